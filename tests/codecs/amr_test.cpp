/*
 * Tests the AMR encoder and decoder through their exported functions, in three frame formats and
 * all eight speech modes. Encode and Decode run a whole signal through one fresh state, so that a
 * test can compare complete streams. The references are files made by sox, the published homing
 * frame, and the module's own output in another format or after a reset. Further tests cover
 * pauses, lost frames and the order in which arguments are checked.
 */
#include "ztplayer/amr.h"

#include <gtest/gtest.h>

#include "support/speech.h"

namespace zt::test
{
namespace
{

using Frames = std::vector<Bytes>;

constexpr size_t kFileMagicBytes = 6;
// Frame type 8, a SID frame, in the storage format's head layout of type << 3 | 0x04.
constexpr uint8_t kStoredSid = 0x44;
constexpr uint8_t kNoData[] = {0x7C, 0xF0, 0x0F};

/// By format and frame type.
constexpr size_t kSizes[3][9] = {
    {13, 14, 16, 18, 20, 21, 27, 32, 6}, {15, 16, 18, 20, 22, 23, 29, 34, 8}, {13, 14, 16, 18, 19, 21, 26, 31, 6}};

// The encoder homing frame: 160 samples of 8, a value that survives the cut to 13 bits.
const Samples kHomingPcm(AMR_FRAME_SAMPLES, 8);

// The length of pcm must be a multiple of AMR_FRAME_SAMPLES. It is taken by value because the
// encoder changes its input.
Frames Encode(Samples pcm, int mode, int format = AMR_FORMAT_MMS, bool dtx = false)
{
    void* state = nullptr;
    EXPECT_EQ(AMR_Encode_Init(&state, dtx), 0u);
    Frames frames;
    for (size_t at = 0; at < pcm.size(); at += AMR_FRAME_SAMPLES)
    {
        Bytes frame(AMR_MAX_FRAME_SIZE, 0xEE);
        frame.resize(AMR_Encode_Frame(state, &pcm[at], frame.data(), mode, format));
        // AMR_Get_Length leaves out the head byte, hence the 1 added here.
        EXPECT_EQ(AMR_Get_Length(format, frame[0]) + 1u, frame.size());
        frames.push_back(frame);
    }
    AMR_Encode_Exit(&state);
    EXPECT_EQ(state, nullptr);
    return frames;
}

/// Returns the samples from the given frame on.
Samples Decode(const Frames& frames, int format = AMR_FORMAT_MMS, size_t from = 0)
{
    void* state = nullptr;
    EXPECT_EQ(AMR_Decode_Init(&state), 0u);
    // The filler makes samples that the decoder fails to write stand out.
    Samples pcm(frames.size() * AMR_FRAME_SAMPLES, 0x7777);
    for (size_t i = 0; i < frames.size(); ++i)
        EXPECT_EQ(AMR_Decode_Frame(state, frames[i].data(), &pcm[i * AMR_FRAME_SAMPLES], format), 0u);
    AMR_Decode_Exit(&state);
    return {pcm.begin() + from * AMR_FRAME_SAMPLES, pcm.end()};
}

Samples Speech(size_t frames)
{
    Samples pcm = LoadSpeech();
    pcm.resize(frames * AMR_FRAME_SAMPLES);
    return pcm;
}

TEST(Amr, StorageFormatEqualsSoxsInEveryMode)
{
    const Samples pcm = ToSamples(LoadFile(MediaPath("speech/paused.s16")));
    for (int mode = 0; mode < 8; ++mode)
    {
        SCOPED_TRACE(mode);
        const Frames frames = Encode(pcm, mode, AMR_FORMAT_MMS, /*dtx*/ true);
        EXPECT_EQ(Decode(frames), ToSamples(LoadFile(MediaPath("speech/amr-" + std::to_string(mode) + ".s16"))));

        // But for the mode in a SID frame, which sox writes lowest bit first.
        Bytes stream;
        for (Bytes frame : frames)
        {
            if (frame[0] == kStoredSid)
            {
                EXPECT_EQ(frame[5] & 0x0F, mode << 1);
                // Our SID frame has the mode in bits 3 to 1, highest first. Turning it round swaps
                // the outer bits, and the mask 0xF4 keeps the middle one: mode 1 goes from 0010 to
                // 1000, mode 6 from 1100 to 0110.
                frame[5] = (frame[5] & 0xF4) | (mode & 1) << 3 | (mode & 4) >> 1;
            }
            Append(stream, frame);
        }
        const Bytes file = LoadFile(MediaPath("speech/" + std::to_string(mode) + ".amr"));
        EXPECT_EQ(stream, Bytes(file.begin() + kFileMagicBytes, file.end()));
    }
}

TEST(Amr, AllFormatsCarryTheSameSoundAndPauses)
{
    Samples pcm = Speech(4);
    // The 20 silent frames after the speech make the encoder start a pause.
    pcm.resize(24 * AMR_FRAME_SAMPLES);
    for (int mode = 0; mode < 8; ++mode)
    {
        const Samples expected = Decode(Encode(pcm, mode, AMR_FORMAT_MMS, true));
        for (int format = 0; format < 3; ++format)
        {
            SCOPED_TRACE(std::to_string(mode) + " " + std::to_string(format));
            const Frames frames = Encode(pcm, mode, format, true);
            EXPECT_EQ(Decode(frames, format), expected);
            EXPECT_EQ(frames[0].size(), kSizes[format][mode]);

            // SID frames are shorter than speech frames of any mode, so the size alone finds the
            // first one. Two frames later than the empty frame behind it comes the first SID
            // update.
            const auto sid = std::ranges::find(frames, kSizes[format][8], &Bytes::size);
            ASSERT_LT(sid + 3, frames.end());
            EXPECT_EQ(sid[1], Bytes{kNoData[format]});
            const Bytes& update = sid[3];
            // The 35 comfort noise bits are followed by the update flag and the mode. In IF2 they
            // start after the 4-bit type, so the flag is bit 39, the top of byte 4, and the mode
            // opens byte 5. In the other formats they start on a byte, which puts the flag at 0x10
            // of the last byte and the mode below it.
            if (format == AMR_FORMAT_IF2)
                EXPECT_EQ((Bytes{uint8_t(update[0] & 15), uint8_t(update[4] >> 7), update[5]}),
                          (Bytes{8, 1, uint8_t(mode)}));
            else
                EXPECT_EQ(update.back() & 0x1F, 0x10 | mode << 1);
            if (format == AMR_FORMAT_IF1)
            {
                EXPECT_EQ(Bytes(update.begin(), update.begin() + 3), (Bytes{0x88, uint8_t(mode << 5), 0}));
            }
        }
    }
}

TEST(Amr, HomingFrameHasItsPublishedBytesInEachFormat)
{
    const Bytes bits = {0x08, 0x55, 0x6D, 0x94, 0x4C, 0x71, 0xA1, 0xA0};
    // The first two formats share the bytes that follow their heads. IF2 has the same bits, but
    // after a 4-bit type and filled from the lowest bit up: once the first four are used, 1000
    // 0101 becomes 0xA1.
    const Bytes starts[] = {{0x3C}, {0x7F, 0xE0, 0x00}, {0x07, 0xA1, 0x6A, 0x9B, 0x22, 0xE3, 0x58, 0x58}};
    for (int format = 0; format < 3; ++format)
    {
        Bytes expected = starts[format];
        if (format != AMR_FORMAT_IF2)
            Append(expected, bits);
        Bytes frame = Encode(kHomingPcm, AMR_MODE_MR122, format)[0];
        frame.resize(expected.size());
        EXPECT_EQ(frame, expected);
    }
}

TEST(Amr, HomingFramesResetEncoderAndDecoder)
{
    const Samples speech = Speech(2);
    Samples interrupted = speech;
    Append(interrupted, kHomingPcm);
    Append(interrupted, speech);
    for (int mode = 0; mode < 8; ++mode)
    {
        SCOPED_TRACE(mode);
        const Frames fresh = Encode(speech, mode);
        const Frames frames = Encode(interrupted, mode);
        // Frame 2 is the homing frame. The encoder starts afresh after it, so frames 3 and 4 must
        // equal those of a new encoder.
        EXPECT_EQ(Frames(frames.begin() + 3, frames.end()), fresh);

        const Bytes homing = Encode(kHomingPcm, mode)[0];
        EXPECT_EQ(Decode({homing}), kHomingPcm);
        // After speech, the first homing frame is decoded like any other and only then resets the
        // decoder. Only a second one gives the homing samples.
        EXPECT_NE(Decode({fresh[0], homing}, 0, 1), kHomingPcm);
        EXPECT_EQ(Decode({fresh[0], homing, homing}, 0, 2), kHomingPcm);
        EXPECT_EQ(Decode({fresh[1], homing, fresh[0], fresh[1]}, 0, 2), Decode(fresh));

        // At home only the spectrum and the first subframe count: TS 26.073 gives them this many bits.
        constexpr int kFirstSubframeBits[] = {48, 46, 51, 55, 58, 61, 72, 91};
        int tested = 0;
        // Flips each bit behind the head byte in turn and counts those that make the decoder leave
        // the homing output. In mode 0 the frame has 13 bytes, so 96 bits are flipped and 48 of
        // them must count.
        for (size_t bit = 8; bit < 8 * homing.size(); ++bit)
        {
            Bytes altered = homing;
            altered[bit / 8] ^= 1 << bit % 8;
            tested += Decode({altered}) != kHomingPcm;
        }
        EXPECT_EQ(tested, kFirstSubframeBits[mode]);
    }
}

TEST(Amr, OneDecodersHomingDoesNotTouchAnother)
{
    const Bytes homing = Encode(kHomingPcm, AMR_MODE_MR122)[0];
    // This decoder is set up before another one decodes speech, so state shared between the two
    // would show in its output.
    void* resting = nullptr;
    ASSERT_EQ(AMR_Decode_Init(&resting), 0u);
    Decode(Encode(Speech(1), AMR_MODE_MR122));

    Samples pcm(AMR_FRAME_SAMPLES);
    EXPECT_EQ(AMR_Decode_Frame(resting, homing.data(), pcm.data(), AMR_FORMAT_MMS), 0u);
    EXPECT_EQ(pcm, kHomingPcm);
    AMR_Decode_Exit(&resting);
}

TEST(Amr, DamagedAndUnusedFramesAreConcealedLikeLostOnes)
{
    const Frames frames = Encode(Speech(4), AMR_MODE_MR515);
    const auto with = [&](const Bytes& third) { return Decode({frames[0], frames[1], third, frames[3]}); };
    const Samples lost = with({0x7C});
    // Concealment must be audible in the samples, or the comparisons below would prove nothing.
    EXPECT_NE(lost, Decode(frames));

    Bytes damaged = frames[2];
    // Clears the quality bit, which marks the frame as damaged although its speech bits are
    // intact.
    damaged[0] &= ~0x04;
    EXPECT_EQ(with(damaged), lost);
    for (int type = 9; type < 15; ++type)
    {
        const auto head = static_cast<uint8_t>(type << 3 | 0x04);
        EXPECT_EQ(with({head}), lost);
        EXPECT_EQ(static_cast<uint32_t>(AMR_Get_Length(AMR_FORMAT_MMS, head)), ERR_AMR_FORMAT);
    }
}

TEST(Amr, EncoderChecksItsArgumentsAndOnlyCutsItsInputTo13Bits)
{
    void* state = nullptr;
    ASSERT_EQ(AMR_Encode_Init(&state, 0), 0u);
    Samples expected = Speech(1);
    Samples pcm = expected;
    uint8_t out[AMR_MAX_FRAME_SIZE];
    // Errors come back through a signed return value and are cast for comparison with the unsigned
    // codes.
    const auto encode = [](auto... arguments) { return static_cast<uint32_t>(AMR_Encode_Frame(arguments...)); };

    // Each call puts one more argument right, which fixes the order of the checks: state, input,
    // output, mode, format.
    EXPECT_EQ(encode(nullptr, nullptr, nullptr, 9, 3), ERR_AMR_NULL_STATE);
    EXPECT_EQ(encode(state, nullptr, nullptr, 9, 3), ERR_AMR_NULL_INPUT);
    EXPECT_EQ(encode(state, pcm.data(), nullptr, 9, 3), ERR_AMR_NULL_OUTPUT);
    EXPECT_EQ(encode(state, pcm.data(), out, 9, 3), ERR_AMR_MODE);
    EXPECT_EQ(encode(state, pcm.data(), out, 7, 3), ERR_AMR_FORMAT);
    EXPECT_EQ(pcm, expected);

    EXPECT_EQ(encode(state, pcm.data(), out, AMR_MODE_MRDTX, 0), 6u);
    // The low three bits are cleared in the caller's own buffer, and only by the call that
    // succeeds.
    for (int16_t& sample : expected)
        sample &= ~7;
    EXPECT_EQ(pcm, expected);
    AMR_Encode_Exit(&state);
    AMR_Encode_Exit(&state);
    EXPECT_EQ(AMR_Encode_Init(nullptr, 0), ERR_AMR_NULL_STATE);
}

TEST(Amr, DecoderChecksItsArguments)
{
    void* state = nullptr;
    ASSERT_EQ(AMR_Decode_Init(&state), 0u);
    // A frame without data consists of this one byte, so the decoder has no reason to read past
    // it.
    const uint8_t frame = 0x7C;
    int16_t pcm[AMR_FRAME_SAMPLES];
    EXPECT_EQ(AMR_Decode_Frame(nullptr, nullptr, nullptr, -1), ERR_AMR_NULL_STATE);
    EXPECT_EQ(AMR_Decode_Frame(state, nullptr, nullptr, -1), ERR_AMR_NULL_INPUT);
    EXPECT_EQ(AMR_Decode_Frame(state, &frame, nullptr, -1), ERR_AMR_NULL_OUTPUT);
    EXPECT_EQ(AMR_Decode_Frame(state, &frame, pcm, -1), ERR_AMR_FORMAT);
    EXPECT_EQ(static_cast<uint32_t>(AMR_Get_Length(3, frame)), ERR_AMR_FORMAT);
    AMR_Decode_Exit(&state);
    AMR_Decode_Exit(nullptr);
    EXPECT_EQ(AMR_Decode_Init(nullptr), ERR_AMR_NULL_STATE);
}

} // namespace
} // namespace zt::test
