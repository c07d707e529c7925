/*
 * Decodes small JPEG files with the JPGD_ functions and compares the planes with stored reference
 * pictures or with an earlier decode. Many of the bad or odd inputs are made by editing a good
 * file: the helpers find a marker, then cut, patch or insert bytes there. The fixture keeps one
 * decoder context, which remembers tables and old samples between frames, so the order of decodes
 * within a test matters; Create gives a fresh start. The last test runs the two inverse transforms
 * by themselves on random blocks.
 */
#include <gtest/gtest.h>

#include <random>

#include "base/bytes.h"
#include "base/jpeg_tables.h"
#include "decode/jpeg/decoder.h"
#include "decode/jpeg/idct.h"
#include "decode/planes.h"

namespace zt::test
{
namespace
{

// Returns the end when the pair is absent. It scans raw bytes rather than segments, so the first
// match counts wherever it lies.
Bytes::iterator FindMarker(Bytes& image, uint8_t code)
{
    const uint8_t marker[] = {JPEG_MARKER_PREFIX, code};
    return std::ranges::search(image, marker).begin();
}

Bytes Without(Bytes image, uint8_t code)
{
    // The length field counts itself but not the marker, hence the extra 2. Erasing invalidates
    // the iterator, so the search starts again after each cut.
    for (auto at = FindMarker(image, code); at != image.end(); at = FindMarker(image, code))
        image.erase(at, at + 2 + LoadBe<uint16_t>(&at[2]));
    return image;
}

Bytes Patched(Bytes image, uint8_t code, int offset, uint8_t value)
{
    // The offset counts from the 0xFF: in a frame header 4 is the precision, 6 the low byte of the
    // height and 8 that of the width. The marker must be present, since the position is written
    // without a check.
    FindMarker(image, code)[offset] = value;
    return image;
}

Bytes Inserted(Bytes image, uint8_t beforeCode, const Bytes& bytes)
{
    image.insert(FindMarker(image, beforeCode), bytes.begin(), bytes.end());
    return image;
}

/// A DHT segment for AC table 1 with the given number of codes of one length.
Bytes HuffSegment(int length, uint8_t codes)
{
    // The length covers itself, the table byte, 16 counts and the symbols: 2 + 1 + 16 + codes.
    Bytes segment = {0xFF, JPEG_MARKER_DHT, 0, uint8_t(19 + codes), 0x11};
    segment.resize(21 + codes);
    // The counts for lengths 1 to 16 lie at indices 5 to 20. The symbols after them stay zero.
    segment[4 + length] = codes;
    return segment;
}

class JpegDecoder : public testing::Test
{
protected:
    void SetUp() override { Create(); }

    /// The maxima are those of the images, and so not whole MCUs.
    void Create()
    {
        const JpegDecParams params{kImageWidth, kImageHeight};
        context.reset(JPGD_Create(&params));
        ASSERT_TRUE(context);
    }

    // The two user values are not zero, so a test can see that a refused image clears them from
    // the output.
    int32_t Decode(const Bytes& image) { return JPGD_Decode(context.get(), image.data(), image.size(), 7, 9, &output); }

    JpegDecoderPtr context;
    JpegDecOutput output;
};

TEST_F(JpegDecoder, EverySamplingIsWithinOneOfTheReferenceWithBothTransforms)
{
    // The picture is 75 x 53, so halved sides are rounded up to 38 and 27.
    const struct
    {
        std::string name;
        JpegChromaFormat format;
        size_t chromaWidth, chromaHeight;
    } samplings[] = {{"420", JPEG_FMT_420, 38, 27},
                     {"422", JPEG_FMT_422, 38, 53},
                     {"444", JPEG_FMT_444, 75, 53},
                     {"440", JPEG_FMT_440, 75, 27},
                     {"gray", JPEG_FMT_GRAY, 0, 0}};

    for (const CpuLevel level : {CPU_LEVEL_CMOV, CPU_LEVEL_SSE2})
    {
        const CCpuLevelCap cap(level);
        for (const auto& sampling : samplings)
        {
            // A failing ASSERT leaves just this lambda, and the test goes on with the next image.
            const auto expectPlanes = [&](const Bytes& image, const std::string& name) {
                SCOPED_TRACE(name + " at level " + std::to_string(level));
                ASSERT_EQ(Decode(image), 0);
                EXPECT_EQ(output.u32Format, sampling.format);
                EXPECT_EQ(output.u32ErrorFlag, 0u);
                const Bytes planes = Pack(output, sampling.chromaWidth, sampling.chromaHeight);
                EXPECT_LE(LargestDifference(planes, LoadReference(name)), 1);
            };
            const auto withoutTables = [](const std::string& name) {
                return Without(Without(LoadImage(name), JPEG_MARKER_DHT), JPEG_MARKER_DQT);
            };

            // A frame without tables takes those of Annex K at first, and those of the frame before it later.
            Create();
            expectPlanes(withoutTables(sampling.name + "-standard"), sampling.name + "-standard");
            // "-fine" has to come last, because the decode after this loop relies on the tables it
            // leaves behind.
            for (const char* variant : {"-standard", "-restarts", "-fine"})
                expectPlanes(LoadImage(sampling.name + variant), sampling.name + variant);
            expectPlanes(withoutTables(sampling.name + "-fine"), sampling.name + "-fine");
        }
    }
}

TEST_F(JpegDecoder, RefusesWhatItCannotDecode)
{
    const Bytes good = LoadImage("420-restarts");
    // Apart from the files that are refused as they are, each entry spoils one thing in an image
    // that otherwise decodes. Five codes of two bits, for example, cannot exist, as two bits allow
    // four.
    const std::pair<const char*, Bytes> cases[] = {
        {"progressive", LoadImage("progressive")},
        {"arithmetic", LoadImage("arithmetic")},
        {"several scans", LoadImage("three-scans")},
        {"4:1:1", LoadImage("411")},
        {"12 bits", Patched(good, JPEG_MARKER_SOF0, 4, 12)},
        {"no lines", Patched(good, JPEG_MARKER_SOF0, 6, 0)},
        {"too tall", Patched(good, JPEG_MARKER_SOF0, 6, kImageHeight + 1)},
        {"too wide", Patched(good, JPEG_MARKER_SOF0, 8, kImageWidth + 1)},
        {"two components", Patched(good, JPEG_MARKER_SOF0, 9, 2)},
        {"quantisation table 4", Patched(good, JPEG_MARKER_SOF0, 12, 4)},
        {"chroma sampled twice", Patched(good, JPEG_MARKER_SOF0, 14, 0x21)},
        {"16-bit quantisation", Patched(good, JPEG_MARKER_DQT, 4, 0x10)},
        {"Huffman table 2", Patched(good, JPEG_MARKER_DHT, 4, 0x02)},
        {"five codes of two bits", Inserted(good, JPEG_MARKER_SOS, HuffSegment(2, 5))},
        {"unknown scan component", Patched(good, JPEG_MARKER_SOS, 5, 9)},
        {"scan with table 2", Patched(good, JPEG_MARKER_SOS, 6, 0x02)},
        {"no SOI", Patched(good, JPEG_MARKER_SOI, 1, 0)},
        {"segment longer than the frame", Patched(good, JPEG_MARKER_APP0, 2, 0xF0)},
        {"DNL after the scan", Patched(good, JPEG_MARKER_EOI, 1, JPEG_MARKER_DNL)},
        {"long DRI after the scan", Inserted(good, JPEG_MARKER_EOI, {0xFF, JPEG_MARKER_DRI, 0, 5, 0, 0, 0})},
    };
    for (const auto& [name, image] : cases)
    {
        // Fills the output first, so that the empty fields checked below come from the refusal. It
        // also shows that the context recovers from the case before.
        ASSERT_EQ(Decode(good), 0) << name;
        EXPECT_EQ(Decode(image), JPGD_ERR_NO_FRAME) << name;
        EXPECT_TRUE(output.u32Format == JPEG_FMT_NONE && !output.pu8Y && output.u32UserLow == 0) << name;
    }
    EXPECT_EQ(JPGD_Decode(context.get(), nullptr, 0, 0, 0, &output), JPGD_ERR_NULL);
}

TEST_F(JpegDecoder, HarmlessOdditiesLeaveThePictureAlone)
{
    const Bytes good = LoadImage("420-standard");
    ASSERT_EQ(Decode(good), 0);
    const Bytes expected = Pack420(output);

    // The oversubscribed table is ignored here because it follows the scan; the same segment in
    // front of the scan makes the decoder refuse the image.
    const std::pair<const char*, Bytes> cases[] = {
        {"no EOI", Bytes(good.begin(), good.end() - 2)},
        {"fill bytes and noise", Inserted(good, JPEG_MARKER_SOF0, {1, 2, 0xFF, 0x00, 0xFF, 0xFF})},
        {"markers in a comment",
         Inserted(good, JPEG_MARKER_SOF0, {0xFF, JPEG_MARKER_COM, 0, 4, 0xFF, JPEG_MARKER_EOI})},
        {"restart interval 0", Inserted(good, JPEG_MARKER_SOF0, {0xFF, JPEG_MARKER_DRI, 0, 4, 0, 0})},
        {"second frame header", Inserted(good, JPEG_MARKER_SOS, {0xFF, JPEG_MARKER_SOF0, 0, 2})},
        {"bad table after the scan", Inserted(good, JPEG_MARKER_EOI, HuffSegment(2, 5))},
    };
    for (const auto& [name, image] : cases)
    {
        Create();
        ASSERT_EQ(Decode(LoadImage("420-restarts")), 0); // Its restart interval must not carry over.
        ASSERT_EQ(Decode(image), 0) << name;
        EXPECT_EQ(output.u32ErrorFlag, 0u) << name;
        EXPECT_EQ(Pack420(output), expected) << name;
    }
}

TEST_F(JpegDecoder, DamageStaysInsideItsInterval)
{
    Bytes image = LoadImage("gray-restarts");
    ASSERT_EQ(Decode(image), 0);
    const Bytes intact = Pack(output, 0, 0);

    // Every interval is one block. The third begins with sixteen ones, which are no code.
    image.insert(FindMarker(image, JPEG_MARKER_RST0 + 1) + 2, {0xFF, 0x00, 0xFF, 0x00});
    // Damage is reported through the error flag, while the call itself still succeeds.
    ASSERT_EQ(Decode(image), 0);
    EXPECT_EQ(output.u32ErrorFlag, 1u);
    Bytes damaged = Pack(output, 0, 0);
    EXPECT_NE(damaged, intact);
    // The third block covers columns 16 to 23 of the first eight rows. Once its intact samples are
    // put back the pictures must be equal, so no other block has changed.
    for (size_t row = 0; row < 8; ++row)
        std::copy_n(&intact[row * kImageWidth + 16], 8, &damaged[row * kImageWidth + 16]);
    EXPECT_EQ(damaged, intact);
}

TEST_F(JpegDecoder, ACutFrameKeepsGreyOrTheFrameBeforeLast)
{
    const Bytes whole = LoadImage("420-standard");
    const Bytes cut(whole.begin(), whole.end() - 200);
    // The samples from column 64 on belong to the last 16-wide MCU, which the 200 missing bytes
    // leave undecoded.
    const auto lastRow = [&] {
        const uint8_t* const row = output.pu8Y + (kImageHeight - 1) * output.u32StrideY;
        return Bytes(row + 64, row + kImageWidth);
    };

    ASSERT_EQ(Decode(whole), 0);
    const Bytes decoded = lastRow();
    ASSERT_EQ(Decode(cut), 0);
    EXPECT_EQ(output.u32ErrorFlag, 1u);
    EXPECT_EQ(lastRow(), Bytes(decoded.size(), 0x80));
    ASSERT_EQ(Decode(LoadImage("progressive")), JPGD_ERR_NO_FRAME); // A failed frame does not take a turn.
    // Frames alternate between two buffers. The whole picture went into one and the first cut into
    // the other, which was still grey; this cut returns to the first and finds the samples of the
    // whole picture.
    ASSERT_EQ(Decode(cut), 0);
    EXPECT_EQ(lastRow(), decoded);
}

TEST_F(JpegDecoder, ATallerFrameFindsTheOldSamplesAndLeavesTheLastPictureAlone)
{
    constexpr uint8_t kLowHeight = 16;
    Bytes whole = LoadImage("gray-standard");
    const Bytes low = Patched(whole, JPEG_MARKER_SOF0, 6, kLowHeight);
    // Decoding twice puts the 16 lines into both buffers.
    ASSERT_EQ(Decode(low), 0);
    ASSERT_EQ(Decode(low), 0);
    // Copies the pointers and not the samples, so packing it again later shows whether the next
    // decode wrote into that buffer.
    const JpegDecOutput last = output;
    Bytes expected = Pack(last, 0, 0);

    // Without data, only the first block is written.
    const auto scanHeader = FindMarker(whole, JPEG_MARKER_SOS);
    ASSERT_EQ(Decode(Bytes(whole.begin(), scanHeader + 2 + scanHeader[3])), 0);
    EXPECT_EQ(Pack(last, 0, 0), expected);
    expected.resize(kImageWidth * kImageHeight, 0x80);
    // Skips the eight rows touched by the first block. Rows 8 to 15 must hold the low picture from
    // two frames ago, and rows 16 onwards the initial grey.
    EXPECT_TRUE(std::equal(expected.begin() + 8 * kImageWidth, expected.end(), &Pack(output, 0, 0)[8 * kImageWidth]));
}

// The address sanitizer watches the end of each copy.
TEST_F(JpegDecoder, EveryPrefixFailsUntilTheScanBegins)
{
    Bytes image = LoadImage("gray-restarts");
    const auto scanHeader = FindMarker(image, JPEG_MARKER_SOS);
    const auto scan = scanHeader + 2 + scanHeader[3];
    // A prefix that ends exactly at the scan holds no picture data, yet it already counts as a
    // frame.
    for (auto end = image.begin() + 1; end < scan + 100; ++end)
        ASSERT_EQ(Decode(Bytes(image.begin(), end)), end < scan ? JPGD_ERR_NO_FRAME : 0) << end - image.begin();
}

// Codes of 9 to 16 bits with magnitudes of 15 do not fit one refill of a 32-bit window.
TEST_F(JpegDecoder, LongestCodesAndMagnitudesAreRead)
{
    for (const int length : {9, 10, 16})
    {
        // One DC code, all zeros, for magnitudes of 15 bits: +16384 and then -16448, times a quantiser of 16, wrap to 0
        // and -1024. The four bits 1010 end each block.
        Bytes table = HuffSegment(length, 1);
        // Turns the AC segment into DC table 0. Its one symbol, 15, is the number of magnitude
        // bits that follow the code.
        table[4] = 0x00;
        table.back() = 15;
        // The seven zeros at the end fill up the last byte, since the loop below emits whole
        // bytes. No run of ones is longer than seven, so no byte becomes 0xFF and none needs a
        // stuffed zero.
        std::string bits = std::string(length, '0') + "100000000000000" + "1010" + std::string(length, '0') +
                           "011111110111111" + "1010" + "0000000";

        // One component of 16 x 8 samples makes two blocks. There is no quantisation or AC table,
        // so the standard ones apply.
        Bytes image = {0xFF, JPEG_MARKER_SOI, 0xFF, JPEG_MARKER_SOF0, 0, 11, 8, 0, 8, 0, 16, 1, 1, 0x11, 0};
        image.insert(image.end(), table.begin(), table.end());
        image.insert(image.end(), {0xFF, JPEG_MARKER_SOS, 0, 8, 1, 1, 0x00, 0, 63, 0});
        for (; bits.size() >= 8; bits.erase(0, 8))
            image.push_back(uint8_t(std::stoi(bits.substr(0, 8), nullptr, 2)));

        ASSERT_EQ(Decode(image), 0);
        EXPECT_EQ(output.u32ErrorFlag, 0u) << length;
        // A DC of 0 gives the middle value 128, and -1024 / 8 = -128 brings the second block down
        // to 0.
        EXPECT_EQ(output.pu8Y[0], 128) << length;
        EXPECT_EQ(output.pu8Y[8], 0) << length;
    }
}

TEST_F(JpegDecoder, AnIntervalLargerThanTheWorkBufferIsCut)
{
    // Once the stuffed zeros are dropped both kinds of excess are 80,000 bytes long, though the
    // first takes 160,000 in the file.
    Bytes stuffed;
    for (int i = 0; i < 80'000; ++i)
        stuffed.insert(stuffed.end(), {0xFF, 0x00});
    for (const Bytes& excess : {stuffed, Bytes(80'000, 0x55)})
    {
        ASSERT_EQ(Decode(Inserted(LoadImage("420-standard"), JPEG_MARKER_EOI, excess)), 0);
        EXPECT_LE(LargestDifference(Pack420(output), LoadReference("420-standard")), 1);
    }
}

// The sums were worked out apart from this code, in integers of unlimited size. The blocks run from sparse to full and
// from the smallest values to those that wrap or saturate.
TEST(JpegIdct, BothTransformsKeepTheirExactRounding)
{
    const std::pair<JpegIdct, uint32_t> transforms[] = {{JPGD_Idct8x8_C, 0x22044E2D}, {JPGD_Idct8x8_SSE2, 0x3A0BE5B6}};
    for (const auto& [transform, expected] : transforms)
    {
        // The generator restarts for each transform, so both see the same blocks and the two
        // checksums differ by rounding alone.
        std::minstd_rand random;
        uint32_t checksum = 0;
        for (size_t n = 0; n < 1600; ++n)
        {
            // n % 16 selects the range and n / 16 the last coefficient that is set: n = 35 gives
            // values from -8 to 7 in the first three places. The largest range, 65536, just fits
            // 16 bits.
            const int range = 2 << n % 16;
            JpegBlock block{};
            size_t index = 0;
            for (const uint8_t place : JPGD_InitIdctPermutation())
            {
                const int value = int(random() % range) - range / 2;
                block.as16Coeff[place] = int16_t(index++ <= n / 16 ? value : 0);
            }
            uint8_t samples[kJpegBlockSize];
            transform(block, samples, kJpegBlockSide);
            // The multiplication makes the checksum depend on the order of the samples as well as
            // on their values.
            for (const uint8_t sample : samples)
                checksum = checksum * 31 + sample;
        }
        EXPECT_EQ(checksum, expected);
    }
}

} // namespace
} // namespace zt::test
