// Unsupported and damaged streams: nothing worse than missing pictures, and no lasting effect.

#include <gtest/gtest.h>

#include <algorithm>
#include <random>

#include "base/cpu_level.h"
#include "h264/dec_context.h"
#include "h264/decoding.h"
#include "h264/stream_writer.h"
#include "h264/syntax/nal_header.h"

namespace zt::test
{
namespace
{

Bytes LoadClip(const std::string& name)
{
    return LoadFile(MediaPath("h264/" + name + ".264"));
}

/// The clip's pictures are checked against ffmpeg's elsewhere.
void ExpectGoodClipDecodes(H264DecContext& decoder, bool wholeFrames = false)
{
    static const Bytes clip = LoadClip("cabac_smallest");
    static const std::string expected = Md5(DecodeStream(*MakeDecoder(), clip));
    EXPECT_EQ(Md5(wholeFrames ? DecodeFrames(decoder, clip) : DecodeStream(decoder, clip)), expected);
}

void ExpectRefused(const Bytes& stream)
{
    const H264DecoderPtr decoder = MakeDecoder();
    EXPECT_TRUE(DecodeStream(*decoder, stream).empty());
    ExpectGoodClipDecodes(*decoder);
}

TEST(Refusal, UnsupportedClipsGiveNoPicture)
{
    for (const std::string name : {"weighted", "x264_defaults", "mbaff", "chroma_422", "monochrome", "ten_bits",
                                   "lossless", "three_references", "too_wide", "too_narrow"})
    {
        SCOPED_TRACE(name);
        ExpectRefused(LoadClip("refused/" + name));
    }
}

TEST(Refusal, HeadersOutOfRangeGiveNoPicture)
{
    struct Case
    {
        const char* name;
        Sequence sequence;
        Slice slice = {.idr = true};
    };
    const Case cases[] = {
        {"Extended profile", {.profile = 88}},
        {"order count type", {.pocType = 3}},
        {"fields too high", {.heightMbs = 10, .fields = true}},
        {"crop leaves nothing", {.crop = {8, 8, 0, 0}}},
        {"crop sum wraps", {.crop = {0, 0, 0x40000000, 0x40000000}}},
        {"slice groups", {.sliceGroups = 2}},
        {"chroma offset", {.chromaQpOffset = -13}},
        {"redundant picture", {.redundantPictures = true}, {.idr = true, .redundantCount = 1}},
        {"B slice", {}, {.type = kSliceB, .idr = true}},
        {"slice type", {}, {.type = 10, .idr = true}},
        {"unknown parameter set", {}, {.idr = true, .ppsId = 1}},
        {"IDR frame_num", {}, {.idr = true, .frameNum = 1}},
        {"reference count", {}, {.type = kSliceP, .idr = true, .refCount = 33}},
        {"QP too low", {}, {.idr = true, .qp = -1}},
        {"QP too high", {}, {.idr = true, .qp = 52}},
        {"filter mode", {}, {.idr = true, .deblockMode = 3}},
        {"filter offset", {}, {.idr = true, .deblockMode = kDeblockAllEdges, .filterOffset = -7}},
    };
    for (const Case& refused : cases)
    {
        SCOPED_TRACE(refused.name);
        ExpectRefused(CStreamWriter(refused.sequence).Add(refused.slice).Take());
    }

    CStreamWriter limits(
        {.heightMbs = 8, .fields = true, .crop = {8, 7, 0, 31}, .chromaQpOffset = -12, .redundantPictures = true});
    limits.Add({.idr = true, .qp = 51, .deblockMode = kDeblockInsideSlice, .filterOffset = -6});
    EXPECT_EQ(DecodeStream(*MakeDecoder(), limits.Take()).size(), 1U);
}

constexpr uint8_t kNalTypeBits = 0x1F;

void Append(Bytes& stream, ByteSpan bytes)
{
    stream.insert(stream.end(), bytes.begin(), bytes.end());
}

/// Goes on with both sets, sent again after some were withdrawn, a P picture whose references went with them and an
/// IDR picture of the luma 50; gives the luma of each picture shown.
std::vector<int> ShownAsTheSetsReturn(Bytes stream, CStreamWriter& writer)
{
    Append(stream, writer.AddParameterSets().Take());
    Append(stream, writer.Add({.type = kSliceP, .frameNum = 3}).Take());
    Append(stream, writer.Add({.luma = 50, .idr = true}).Take());

    std::vector<int> shown;
    for (const Picture& picture : DecodeStream(*MakeDecoder(), stream))
        shown.push_back(picture.Luma(0, 0));
    return shown;
}

// Until a set of its id is accepted again, nothing may refer to a set that was meant to be replaced. Damage that cuts
// a repeated set short, or gives it a value that the standard does not allow, says nothing against the one before.
TEST(Refusal, ASequenceRefusedForWhatItAsksTakesTheEarlierSetOfItsIdOutOfUse)
{
    const Bytes tooWide = CStreamWriter({.widthMbs = 12}).Take();
    const ByteSpan tooWideSps = SplitNalUnits(tooWide).front();
    const Bytes invalid = CStreamWriter({.pocType = 3}).Take();
    CStreamWriter writer;
    Bytes stream = writer.Add({.luma = 10, .idr = true}).Take();
    const ByteSpan firstSps = SplitNalUnits(stream).front();
    const Bytes fittingSps(firstSps.begin(), firstSps.end());

    Append(stream, std::span(fittingSps).first(8)); // cut short within num_ref_frames
    Append(stream, SplitNalUnits(invalid).front());
    Append(stream, writer.Add({.luma = 20, .frameNum = 1}).Take());
    Append(stream, tooWideSps);
    Append(stream, writer.Add({.luma = 30, .frameNum = 2}).Take());
    Append(stream, tooWide); // its picture parameter set has no sequence to refer to
    Append(stream, writer.Add({.luma = 40, .idr = true}).Take());
    EXPECT_EQ(ShownAsTheSetsReturn(stream, writer), (std::vector<int>{10, 20, 50}));
}

// A picture set that names a sequence set not in use replaces the earlier set of its id by one that cannot be decoded.
// A repeated set damaged to name another sequence is seldom whole and in range to its stop bit, and one that is not
// withdraws nothing.
TEST(Refusal, APictureSetNamingASequenceNotInUseTakesTheEarlierSetOfItsIdOutOfUse)
{
    const Bytes tooWide = CStreamWriter({.spsId = 1, .widthMbs = 12}).Take();
    const Bytes namingMissing = CStreamWriter({.spsId = 2}).Take();
    const ByteSpan whole = SplitNalUnits(namingMissing).back();
    const ByteSpan cutShort = whole.first(whole.size() - 1); // within its last flags
    const Bytes outOfRange = CStreamWriter({.spsId = 2, .chromaQpOffset = 13}).Take();
    const Bytes idOutOfRange = CStreamWriter({.spsId = 32}).Take();
    CStreamWriter writer;
    Bytes stream = writer.Add({.luma = 10, .idr = true}).Take();

    for (const ByteSpan damaged : {cutShort, SplitNalUnits(outOfRange).back(), SplitNalUnits(idOutOfRange).back()})
        Append(stream, damaged);
    Append(stream, writer.Add({.luma = 20, .frameNum = 1}).Take());
    Append(stream, tooWide); // its picture parameter set names the refused sequence
    Append(stream, writer.Add({.luma = 30, .frameNum = 2}).Take());
    EXPECT_EQ(ShownAsTheSetsReturn(stream, writer), (std::vector<int>{10, 20, 50}));
}

// Clips of a small part, a large one and a small one again, and ffmpeg's pictures of the parts that fit.
TEST(Refusal, PicturesLargerThanConfiguredWaitForAStreamThatFits)
{
    struct Case
    {
        const char* clip;
        uint32_t widthMbs;
        uint32_t heightMbs;
        const char* pictures;
        size_t count;
    };
    const Case cases[] = {
        {"h264/resized.264", 11, 9, "h264/resized.yuv", 20},
        // The large part has a sequence set of an id of its own, named by a picture set of the id used before.
        {"player/resized-sps1.264", 22, 18, "player/resized.yuv", 20},
        {"player/resized-sps1.264", 44, 36, "player/resized-parts.yuv", 30},
    };
    for (const Case& test : cases)
    {
        const Bytes clip = LoadFile(MediaPath(test.clip));
        const Bytes expected = LoadFile(MediaPath(test.pictures));
        for (const uint32_t flags : {0U, uint32_t{H264D_CFG_THREADS}})
        {
            for (const bool wholeFrames : {false, true})
            {
                SCOPED_TRACE(std::string(test.clip) + " for " + std::to_string(16 * test.widthMbs) +
                             (flags != 0 ? ", workers" : ", single thread") + (wholeFrames ? ", frames" : ", stream"));
                const H264DecoderPtr decoder = MakeDecoderFor(test.widthMbs, test.heightMbs, flags);
                const Pictures pictures = wholeFrames ? DecodeFrames(*decoder, clip) : DecodeStream(*decoder, clip);
                ASSERT_EQ(pictures.size(), test.count);
                ByteSpan rest = expected;
                for (size_t n = 0; n < pictures.size(); ++n)
                {
                    const size_t size = std::min(pictures[n].samples.size(), rest.size());
                    EXPECT_TRUE(std::ranges::equal(pictures[n].samples, rest.first(size))) << "picture " << n;
                    rest = rest.subspan(size);
                }
                EXPECT_TRUE(rest.empty());
            }
        }
    }
}

/// A unit's RBSP as '0' and '1', from its header byte to the bit before its stop bit.
std::string RbspBits(ByteSpan unit)
{
    constexpr size_t kStartCodeSize = 3;
    constexpr uint8_t kEmulationPrevention = 3;

    std::string bits;
    int zeros = 0;
    for (const uint8_t byte : unit.subspan(kStartCodeSize))
    {
        if (zeros == 2 && byte == kEmulationPrevention)
        {
            zeros = 0;
            continue;
        }
        zeros = byte == 0 ? zeros + 1 : 0;
        for (int bit = 7; bit >= 0; --bit)
            bits += (byte >> bit & 1) != 0 ? '1' : '0';
    }
    return bits.substr(0, bits.find_last_of('1'));
}

/// The bits with a stop bit, as a unit of the byte stream.
Bytes UnitOfBits(std::string bits)
{
    bits += '1';
    bits.resize((bits.size() + 7) / 8 * 8, '0');
    Bytes unit(bits.size() / 8);
    for (size_t i = 0; i < bits.size(); ++i)
        unit[i / 8] = static_cast<uint8_t>(unit[i / 8] | (bits[i] - '0') << (7 - i % 8));
    return EscapedUnit(unit);
}

// A camera repeats its sets before each IDR picture, and a repetition can arrive damaged. Only a set that reads as an
// encoder writes one, and asks for more than the decoder was made for, takes the earlier set out of use.
TEST(Refusal, OnlyASequenceSetThatReadsCleanlyWithdrawsTheOneBefore)
{
    constexpr size_t kPartPictures = 10;

    const Bytes clip = LoadClip("repeated");
    const Bytes expected = LoadFile(MediaPath("h264/repeated.yuv"));
    std::vector<ByteSpan> sets;
    for (const ByteSpan unit : SplitNalUnits(clip))
    {
        if ((unit[3] & kNalTypeBits) == kNalSps)
            sets.push_back(unit);
    }
    ASSERT_EQ(sets.size(), 3U);
    const auto offset = [&](ByteSpan unit) { return static_cast<size_t>(unit.data() - clip.data()); };
    const ByteSpan first = std::span(clip).first(offset(sets[1]));
    const ByteSpan middle = std::span(clip).subspan(offset(sets[1]), offset(sets[2]) - offset(sets[1]));
    const ByteSpan last = std::span(clip).subspan(offset(sets[2]));
    const auto withMiddle = [&](ByteSpan part) {
        Bytes stream(first.begin(), first.end());
        Append(stream, part);
        Append(stream, last);
        return stream;
    };

    // x264's High profile set, from the header byte on: after the id, chroma_format_idc 1, both bit depths 8, no
    // transform bypass or matrix, log2_max_frame_num_minus4 0 and pic_order_cnt_type 2.
    const std::string sps = RbspBits(sets[1]);
    constexpr size_t kChromaFormatIdc = 33;
    constexpr size_t kBitDepthLuma = 36;
    constexpr size_t kPocType = 41;
    ASSERT_EQ(sps.substr(kChromaFormatIdc, 11), "01011001011");
    const auto withSet = [&](const std::string& bits) {
        Bytes part = UnitOfBits(bits);
        Append(part, middle.subspan(sets[1].size()));
        return withMiddle(part);
    };
    const auto replaced = [&](size_t position, size_t count, const char* bits) {
        return withSet(std::string(sps).replace(position, count, bits));
    };

    std::vector<std::pair<std::string, Bytes>> damaged = {
        {"chroma_format_idc 4", replaced(kChromaFormatIdc, 3, "00101")},
        {"bit_depth_luma_minus8 7", replaced(kBitDepthLuma, 1, "0001000")},
        {"log2_max_pic_order_cnt_lsb_minus4 13", replaced(kPocType, 3, "10001110")}, // type 0, then 13
    };
    // Each of these once withdrew the set: in profile_idc, the sample format, the order count type, num_ref_frames,
    // the size and frame_mbs_only_flag.
    for (const size_t bit : {8, 9, 10, 11, 12, 13, 14, 15, 33, 34, 35, 36, 37, 41, 44, 45, 48, 51, 52, 57, 61, 66})
        damaged.emplace_back("bit " + std::to_string(bit), replaced(bit, 1, sps[bit] == '0' ? "1" : "0"));
    std::mt19937 random(1);
    for (int round = 0; round < 40; ++round)
    {
        std::string tail(8 * (1 + random() % 24), '0');
        std::ranges::generate(tail, [&] { return random() % 2 != 0 ? '1' : '0'; });
        damaged.emplace_back("random tail " + std::to_string(round), withSet(sps.substr(0, kChromaFormatIdc) + tail));
    }

    const DecConfig config = {22, 18, 2, 0};
    const size_t pictureSize = 352 * 288 * 3 / 2;
    const auto expectShown = [&](const Bytes& stream, std::initializer_list<size_t> parts) {
        const H264DecoderPtr decoder(H264D_Create(&config));
        ASSERT_NE(decoder, nullptr);
        const Pictures pictures = DecodeStream(*decoder, stream);
        ASSERT_EQ(pictures.size(), kPartPictures * parts.size());
        for (size_t n = 0; n < pictures.size(); ++n)
        {
            const size_t shown = kPartPictures * std::data(parts)[n / kPartPictures] + n % kPartPictures;
            EXPECT_TRUE(
                std::ranges::equal(pictures[n].samples, std::span(expected).subspan(shown * pictureSize, pictureSize)))
                << "picture " << shown;
        }
    };
    for (const auto& [name, stream] : damaged)
    {
        SCOPED_TRACE(name);
        expectShown(stream, {0, 1, 2});
    }
    for (const std::string name : {"704x576", "chroma_422", "three_references"})
    {
        SCOPED_TRACE(name);
        expectShown(withMiddle(LoadClip("changed/" + name)), {0, 2});
    }
}

/// Cuts some units short and flips bits in others.
Bytes Damage(const Bytes& stream, std::mt19937& random)
{
    Bytes damaged;
    for (const ByteSpan unit : SplitNalUnits(stream))
    {
        const uint32_t fate = random() % 8;
        const size_t length = fate == 0 ? 1 + random() % unit.size() : unit.size();
        damaged.insert(damaged.end(), unit.begin(), unit.begin() + length);
        if (fate == 1 || fate == 2)
        {
            const size_t reach = fate == 1 ? length : std::min<size_t>(length, 12);
            damaged[damaged.size() - length + random() % reach] ^= 1 << random() % 8;
        }
    }
    return damaged;
}

/// Returns the checksum of whatever comes out.
std::string DecodeAndRecover(const Bytes& damaged, CpuLevel level, uint32_t flags, bool wholeFrames)
{
    const CCpuLevelCap cap(level);
    const H264DecoderPtr decoder = MakeDecoder(flags, 2);
    const Pictures pictures = wholeFrames ? DecodeFrames(*decoder, damaged) : DecodeStream(*decoder, damaged);
    ExpectGoodClipDecodes(*decoder, wholeFrames);
    return Md5(pictures);
}

TEST(Damage, BothKernelSetsAgreeAndTheNextIdrPictureIsExact)
{
    std::mt19937 random(1);
    for (const std::string name : {"cavlc_high", "cabac_high", "cavlc_short_slices", "cabac_short_slices", "cavlc_pcm",
                                   "cabac_pcm", "cavlc_qp1", "cabac_qp1"})
    {
        const Bytes clip = LoadClip(name);
        for (int round = 0; round < 6; ++round)
        {
            SCOPED_TRACE(name + " round " + std::to_string(round));
            const Bytes damaged = Damage(clip, random);
            const bool wholeFrames = round % 2 != 0;
            const uint32_t flags = (round % 4 < 2 ? H264D_CFG_THREADS : 0) |
                                   (round % 3 == 0 ? H264D_CFG_POC_ORDER | H264D_CFG_WATERMARK : 0);
            EXPECT_EQ(DecodeAndRecover(damaged, CPU_LEVEL_SSE2, flags, wholeFrames),
                      DecodeAndRecover(damaged, CPU_LEVEL_SSE, flags, wholeFrames));
        }
    }
}

constexpr size_t kCameraPictures = 40;

ByteSpan PictureOf(const Bytes& pictures, size_t n)
{
    constexpr size_t kSize = 176 * 144 * 3 / 2;
    return std::span(pictures).subspan(n * kSize, kSize);
}

// A camera's I pictures need not be IDR pictures, and frame_num may wrap between them: after pictures lost on the way
// the next I picture's frame_num may be behind the last one's. Decoding goes on at that I picture, which predicts from
// nothing, and what follows it is exact.
TEST(Damage, DecodingGoesOnAtTheFirstIPictureAfterALossWhateverItsFrameNum)
{
    const Bytes expected = LoadFile(MediaPath("h264/camera.yuv"));
    const struct
    {
        const char* lost; ///< pictures, of frame_num 0 to 15, 0 to 3, then from the IDR picture at 30 on
        size_t before;
        size_t resumesAt;
    } cases[] = {
        {"5-9", 5, 10},    // frame_num 4, then the I picture's 10
        {"12-19", 12, 20}, // 11, then the I picture's 4
        {"14-17", 14, 20}, // 13, then a P picture's 2, which waits for the I picture
        {"16-19", 16, 20}, // 15, then the I picture's 4, ahead of the 0 expected
    };
    for (const auto& [lost, before, resumesAt] : cases)
    {
        const std::string name = "damaged/camera_lost_" + std::string(lost);
        const Bytes stream = LoadClip(name);
        const auto check = [&](uint32_t flags, bool wholeFrames) {
            const H264DecoderPtr decoder = MakeDecoder(flags);
            const Pictures pictures = wholeFrames ? DecodeFrames(*decoder, stream) : DecodeStream(*decoder, stream);
            ASSERT_EQ(pictures.size(), before + kCameraPictures - resumesAt);
            for (size_t n = 0; n < pictures.size(); ++n)
            {
                const size_t shown = n < before ? n : n - before + resumesAt;
                EXPECT_TRUE(std::ranges::equal(pictures[n].samples, PictureOf(expected, shown))) << "picture " << shown;
            }
        };
        for (const uint32_t flags : {0U, uint32_t{H264D_CFG_THREADS}})
        {
            for (const bool wholeFrames : {false, true})
            {
                SCOPED_TRACE(name + (flags != 0 ? " workers" : "") + (wholeFrames ? " frames" : " stream"));
                check(flags, wholeFrames);
            }
        }
    }
}

// An old P picture that comes again refers to pictures that are no longer those before it: it is refused, and
// decoding waits for an I picture, here the IDR picture at 30.
TEST(Damage, RepeatOfAnOldPPictureWaitsForAnIPicture)
{
    constexpr size_t kRepeated = 22;
    constexpr size_t kLastBefore = 24;
    constexpr size_t kIdr = 30;
    const Bytes clip = LoadClip("camera");
    const Bytes expected = LoadFile(MediaPath("h264/camera.yuv"));
    std::vector<ByteSpan> slices;
    Bytes stream;
    for (const ByteSpan unit : SplitNalUnits(clip))
    {
        const uint32_t type = unit[3] & kNalTypeBits;
        if (type == kNalSlice || type == kNalIdrSlice)
            slices.push_back(unit);
        Append(stream, unit);
        if (slices.size() == kLastBefore + 1 && type == kNalSlice)
            Append(stream, slices[kRepeated]);
    }
    const Pictures pictures = DecodeStream(*MakeDecoder(), stream);
    ASSERT_EQ(pictures.size(), kLastBefore + 1 + kCameraPictures - kIdr);
    for (size_t n = 0; n < pictures.size(); ++n)
    {
        const size_t shown = n <= kLastBefore ? n : n - kLastBefore - 1 + kIdr;
        EXPECT_TRUE(std::ranges::equal(pictures[n].samples, PictureOf(expected, shown))) << "picture " << shown;
    }
}

/// Stands for memory that nobody cleared before the decoder took it: every slot's planes hold the pattern.
void Scribble(H264DecContext& decoder, uint8_t pattern)
{
    const size_t lumaBytes = size_t{decoder.stCapacity.MbCount()} * kLumaMbSize * kLumaMbSize;
    for (const H264PictureRecord& frame : decoder.stPool.Frames())
    {
        std::fill_n(frame.stPlanes.pu8Y, lumaBytes, pattern);
        std::fill_n(frame.stPlanes.pu8Cb, lumaBytes / 4, pattern);
        std::fill_n(frame.stPlanes.pu8Cr, lumaBytes / 4, pattern);
    }
}

Pictures DecodeOver(uint8_t pattern, const Bytes& stream, uint32_t flags, bool wholeFrames)
{
    const DecConfig config = {22, 18, 2, flags};
    const H264DecoderPtr decoder(H264D_Create(&config));
    if (!decoder)
        throw std::runtime_error("H264D_Create failed");
    Scribble(*decoder, pattern);
    return wholeFrames ? DecodeFrames(*decoder, stream) : DecodeStream(*decoder, stream);
}

TEST(Damage, WhatNoSliceCoversShowsNothingOfEarlierMemory)
{
    const std::pair<const char*, size_t> clips[] = {{"lost_slices", 12}, {"cut_slices", 12}, {"cabac_lost_slices", 8}};
    for (const auto& [name, pictures] : clips)
    {
        const Bytes stream = LoadClip("damaged/" + std::string(name));
        for (const CpuLevel level : {CPU_LEVEL_SSE2, CPU_LEVEL_SSE})
        {
            const CCpuLevelCap cap(level);
            for (const uint32_t flags : {0U, uint32_t{H264D_CFG_THREADS}})
            {
                for (const bool wholeFrames : {false, true})
                {
                    SCOPED_TRACE(std::string(name) + (level == CPU_LEVEL_SSE ? " portable" : " SSE2") +
                                 (flags != 0 ? " workers" : "") + (wholeFrames ? " frames" : " stream"));
                    const Pictures clean = DecodeOver(0x00, stream, flags, wholeFrames);
                    EXPECT_EQ(clean.size(), pictures);
                    EXPECT_EQ(Md5(DecodeOver(0xA5, stream, flags, wholeFrames)), Md5(clean));
                }
            }
        }
    }
}

} // namespace
} // namespace zt::test
