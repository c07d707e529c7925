/*
 * Tests the voice codecs and the transcoder built on them. Their output is compared with sox, ITU
 * sequences, checksums, a second packing routine and fixed bytes. Many tests run an encoder and a
 * decoder side by side and require equal state blocks after each frame, since both must track the
 * same prediction. The rest pin down the layout of states and payloads, the accepted lengths and
 * the order of error checks.
 */
#include <numeric>

#include "base/bytes.h"
#include "codecs/voice_stream.h"

namespace zt::test
{
namespace
{

// The common reflected CRC-32, with all bits inverted at the start and at the end.
uint32_t Crc32(const Bytes& bytes)
{
    uint32_t crc = ~0u;
    for (const uint8_t byte : bytes)
    {
        crc ^= byte;
        for (int bit = 0; bit < 8; ++bit)
            crc = crc >> 1 ^ (crc & 1 ? 0xEDB88320 : 0);
    }
    return ~crc;
}

// The last frame may be shorter. The spans point into pcm, which has to outlive them.
std::vector<std::span<const int16_t>> Cut(std::span<const int16_t> pcm, size_t frameSamples)
{
    std::vector<std::span<const int16_t>> frames;
    for (size_t at = 0; at < pcm.size(); at += frameSamples)
        frames.push_back(pcm.subspan(at, std::min(frameSamples, pcm.size() - at)));
    return frames;
}

Bytes EncodePayloads(uint16_t mode, const Samples& pcm, size_t frameSamples)
{
    // One encoder serves all frames, so its state carries over from each to the next.
    auto encoder = Encoder(mode);
    Bytes payloads;
    for (const auto frame : Cut(pcm, frameSamples))
        Append(payloads, Payload(encoder.Encode(frame)));
    return payloads;
}

// The total number of bits must be a multiple of 8, as the buffer has no room for a rest. With 3
// bits, codes 1 and 2 followed by zeros begin with the byte 0x11 when packed lowest bit first and
// with 0x28 when packed highest bit first.
Bytes PackBitByBit(const Bytes& codes, int bits, bool msbFirst)
{
    Bytes packed(codes.size() * bits / 8);
    for (size_t at = 0; at < codes.size() * bits; ++at)
    {
        const int bit = codes[at / bits] >> (msbFirst ? bits - 1 - at % bits : at % bits) & 1;
        packed[at / 8] |= bit << (msbFirst ? 7 - at % 8 : at % 8);
    }
    return packed;
}

TEST(G711, ExpandsEveryCodeAsSoxDoes)
{
    // 320 codes are a length that the decoder takes. The values wrap after 255, so only the first
    // 256 samples are compared.
    Bytes codes(320);
    std::iota(codes.begin(), codes.end(), 0);
    for (const auto& [mode, file] : {std::pair{1, "speech/alaw.s16"}, {2, "speech/ulaw.s16"}})
    {
        Samples pcm = Decoder(mode).Decode(Frame(codes));
        pcm.resize(256);
        EXPECT_EQ(pcm, ToSamples(LoadFile(MediaPath(file))));
    }
}

TEST(G711, CompressesEverySample)
{
    Samples all(65536);
    std::iota(all.begin(), all.end(), -32768);
    EXPECT_EQ(Crc32(EncodePayloads(VOICE_MODE_G711A, all, 256)), 0x9133796Eu);
    EXPECT_EQ(Crc32(EncodePayloads(VOICE_MODE_G711U, all, 256)), 0x3B7C3A3Eu);
}

TEST(G726, GivesTheCodesOfTheItuSequencesInBothPackingsAndDecodesThemInStep)
{
    SKIP_WITHOUT_VECTORS();
    for (const std::string name : {"g726/normal", "g726/overload"})
    {
        const Samples pcm = ToSamples(LoadFile(VectorPath(name + ".s16")));
        for (int bits = 2; bits <= 5; ++bits)
        {
            const Bytes codes = LoadFile(VectorPath(name + "-" + std::to_string(8 * bits) + ".codes"));
            ASSERT_EQ(codes.size(), pcm.size());
            // Each code width has two modes, for example 5 and 37 for 3 bits, which differ in
            // packing but not in the codes.
            for (const auto& [mode, msbFirst] : {std::pair{2 + bits, false}, {34 + bits, true}})
            {
                SCOPED_TRACE(name + " mode " + std::to_string(mode));
                const Bytes packed = PackBitByBit(codes, bits, msbFirst);
                EXPECT_EQ(EncodePayloads(static_cast<uint16_t>(mode), pcm, 256), packed);

                // The sequences hold no decoder output, but a decoder fed the published codes must pass through the
                // states of the encoder that made them. It takes whole multiples of 80 samples, so the last few
                // codes stay out.
                auto encoder = Encoder(static_cast<uint16_t>(mode));
                auto decoder = Decoder(static_cast<uint16_t>(mode));
                const size_t frameBytes = 80 * bits / 8;
                for (size_t at = 0; at + 80 <= pcm.size(); at += 80)
                {
                    encoder.Encode(std::span(pcm).subspan(at, 80));
                    // 80 codes fill 10 * bits bytes, so each step begins on a byte boundary.
                    const auto published = packed.begin() + static_cast<ptrdiff_t>(at * bits / 8);
                    ASSERT_EQ(decoder.Decode(Frame(Bytes(published, published + frameBytes))).size(), 80u);
                    ASSERT_EQ(decoder.Memory(), encoder.Memory()) << "after sample " << at + 80;
                }
            }
        }
    }
}

TEST(G726, DecodingLeavesAnMsbFrameRepacked)
{
    const Samples speech = LoadSpeech();
    const auto pcm = std::span(speech).first(160);
    Bytes frame = Encoder(VOICE_MODE_G726_24_MSB).Encode(pcm);
    Samples out(160);
    uint16_t count = 0;
    // Called directly, because CVoiceStream::Decode works on a copy and would hide the change to
    // the frame.
    ASSERT_EQ(VN_VOICE_DecodeFrame(Decoder(VOICE_MODE_G726_24_MSB).Block(), frame.data(), out.data(), &count), 0u);
    EXPECT_EQ(frame, Encoder(VOICE_MODE_G726_24).Encode(pcm));
}

TEST(G726, OddSizesSendNothingButCodes)
{
    const Samples speech = LoadSpeech();
    const auto first = [&](size_t count) { return std::span(speech).first(count); };

    // 256 bits are no whole number of 3-bit codes, so they stay in the order of mode 5.
    EXPECT_EQ(Encoder(37).Encode(first(90)), Encoder(5).Encode(first(90)));
    // 13 samples fill four words, but only 12 are coded.
    EXPECT_EQ(Encoder(7).Encode(first(13)).back() >> 4, 0);

    auto odd = Encoder(4);
    auto even = Encoder(4);
    EXPECT_EQ(odd.Encode(first(81)), even.Encode(first(80)));
    // The sample that was not sent must not have moved the predictor either, or the decoder would
    // fall out of step.
    EXPECT_EQ(odd.Memory(), even.Memory());
}

TEST(CompactAdpcm, MatchesAModelInUnboundedIntegers)
{
    // Silence, soft noise, a tone that trips the transition detector, and three signals that overflow 16 bits.
    Samples pcm;
    uint32_t random = 1;
    for (int i = 0; i < 9600; ++i)
    {
        // Steps for every sample, used or not, so the noise at a given position does not depend on
        // the other parts.
        random = random * 1103515245 + 12345;
        const int noise = static_cast<int16_t>(random >> 16);
        const int tone[] = {0, 7071, 10000, 7071, 0, -7071, -10000, -7071};
        const int parts[] = {0, noise >> 6, tone[i % 8], i / 20 % 2 ? -32768 : 32767, noise, i % 2 ? -32768 : 32767};
        // Six parts of 1600 samples each, in the order of the array.
        pcm.push_back(static_cast<int16_t>(parts[i / 1600]));
    }

    auto encoder = Encoder(VOICE_MODE_G726_16_WORD);
    auto decoder = Decoder(VOICE_MODE_G726_16_WORD);
    Samples decoded;
    for (const auto frame : Cut(pcm, 160))
        Append(decoded, decoder.Decode(encoder.Encode(frame)));
    EXPECT_EQ(Crc32(EncodePayloads(VOICE_MODE_G726_16_WORD, pcm, 160)), 0x32FEDD4Bu);
    EXPECT_EQ(Crc32(ToBytes(decoded)), 0xCE70BB3Au);
}

TEST(VoiceCodec, EveryModeCarriesSpeechWithTheDecoderInStep)
{
    // The word counts follow from the code width: 160 samples of 3 bits are 30 words. Mode 3 adds
    // two words of head to its 40. Mode 35 keeps the first of its 125 samples in the head, which
    // leaves 124 codes in 31 words, plus 2. The last column is the lowest ratio of signal to noise
    // allowed.
    const struct
    {
        uint16_t mode;
        size_t samples;
        uint8_t words;
        double snr;
    } cases[] = {{1, 160, 80, 35},  {2, 160, 80, 35},  {65, 160, 80, 35}, {66, 160, 80, 35},
                 {3, 160, 42, 17},  {35, 125, 33, 17}, {67, 160, 40, 17}, {68, 160, 20, 10},
                 {4, 160, 20, 10},  {5, 160, 30, 15},  {6, 160, 40, 20},  {7, 160, 50, 25},
                 {36, 160, 20, 10}, {37, 160, 30, 15}, {38, 160, 40, 20}, {39, 160, 50, 25}};
    const Samples speech = LoadSpeech();
    for (const auto& [mode, samples, words, snr] : cases)
    {
        SCOPED_TRACE(mode);
        auto encoder = Encoder(mode);
        auto decoder = Decoder(mode);
        Samples decoded;
        for (const auto pcm : Cut(speech, samples))
        {
            const Bytes frame = encoder.Encode(pcm);
            // This holds for the last frame too, so the length of the speech has to be a multiple
            // of both 160 and 125 samples.
            ASSERT_EQ(Bytes(frame.begin(), frame.begin() + 4), (Bytes{0, 1, words, 0}));
            Append(decoded, decoder.Decode(frame));
            ASSERT_EQ(decoder.Memory(), encoder.Memory());
        }
        EXPECT_GT(Snr(speech, decoded), snr);
    }
}

TEST(VoiceCodec, AResetLaysOutTheCallersBlock)
{
    // The blocks are filled with 0xEE beforehand.
    const auto block = [](uint16_t mode) {
        const CVoiceStream stream = Encoder(mode);
        return Bytes(stream.Memory().begin() + 1, stream.Memory().end());
    };
    EXPECT_EQ(block(35), (Bytes{35, 0, 0, 0, 0}));

    using G726Words = std::array<uint32_t, 27>;
    // The mode, 37 or 0x25, takes only two bytes. The two behind it are never written and keep the
    // filler.
    EXPECT_EQ(LoadLe<G726Words>(block(37).data()),
              (G726Words{0xEEEE0025, 2,  3,  0,  0,  0,  0, 0, 0,  0,  0, 0,     0,  0,
                         32,         32, 32, 32, 32, 32, 0, 0, 32, 32, 0, 34816, 544}));

    using CompactWords = std::array<uint16_t, 26>;
    EXPECT_EQ(LoadLe<CompactWords>(block(68).data()), (CompactWords{68, 16, 16, 0,  0, 0, 0, 0,   0, 0, 0, 32,    32,
                                                                    32, 32, 32, 32, 0, 0, 0, 544, 0, 0, 0, 34816, 0}));
}

TEST(VoiceCodec, PayloadsHaveTheirModesOrder)
{
    // Two codes fill a word, so the third sample is dropped. Modes 65 and 66 swap the two bytes of
    // each word.
    const Samples loud = {0, 32767, 0};
    EXPECT_EQ(Encoder(1).Encode(loud), Frame({0xD5, 0xAA}));
    EXPECT_EQ(Encoder(65).Encode(loud), Frame({0xAA, 0xD5}));
    EXPECT_EQ(Encoder(66).Encode(loud), Frame({0x80, 0xFF}));

    // From rest, these give the IMA codes 7, 0, 15 and 7.
    const Samples steps = {11, 13, -1000, 1000};
    // Modes 67 and 3 put the first code in the high half of a byte, mode 35 in the low half. Mode
    // 35 also starts from its first sample, 0x100, so 0x10B and 0x10D are the same steps of 11 and
    // 13 from there.
    EXPECT_EQ(Encoder(67).Encode(steps), Frame({0x70, 0xF7}));
    EXPECT_EQ(Encoder(3).Encode(steps), Frame({0, 0, 0, 0, 0x70, 0xF7}));
    EXPECT_EQ(Encoder(35).Encode(Samples{0x100, 0x10B, 0x10D, -1000, 1000}), Frame({0, 1, 0, 0, 0x07, 0x7F}));
}

TEST(VoiceCodec, AStepIndexBeyondTheTableIsItsLastEntry)
{
    // The third payload byte is the step index. The table ends at 88, and 255 must decode as that.
    for (const uint16_t mode : {3, 35})
        EXPECT_EQ(Decoder(mode).Decode(Frame({0, 0, 255, 0, 0x19, 0x80})),
                  Decoder(mode).Decode(Frame({0, 0, 88, 0, 0x19, 0x80})));
}

TEST(VoiceCodec, TakesOnlyTheLengthsOfItsMode)
{
    constexpr int kRefused = -1;
    // Mode, payload words and expected samples. 25 words are 400 bits, or 80 codes of 5 bits; 12
    // words in mode 68 would be 96 samples, no multiple of 80; 70 words in mode 4 would be 560,
    // too many. In mode 3 two words are a bare head without samples, while in mode 35 that head
    // already holds one, so 122 words give 1 + 480.
    const int cases[][3] = {{1, 0, kRefused}, {1, 100, kRefused},  {1, 120, 240},      {1, 240, 480},
                            {7, 25, 80},      {7, 26, kRefused},   {4, 70, kRefused},  {68, 12, kRefused},
                            {67, 120, 480},   {67, 121, kRefused}, {3, 1, kRefused},   {3, 2, 0},
                            {35, 2, 1},       {35, 122, 481},      {35, 123, kRefused}};
    for (const auto& [mode, words, samples] : cases)
    {
        SCOPED_TRACE(std::to_string(mode) + " " + std::to_string(words));
        auto decoder = Decoder(mode);
        const Samples pcm =
            decoder.Decode(Frame(Bytes(2 * words, 0x35)), samples == kRefused ? ERR_VOICE_DEC_LENGTH : 0);
        EXPECT_EQ(static_cast<int>(pcm.size()), std::max(samples, 0));
        // A refused frame must leave the state as it was after the reset.
        EXPECT_TRUE(samples != kRefused || decoder.Memory() == Decoder(mode).Memory());
    }
}

TEST(VoiceCodec, RefusesBadCalls)
{
    auto stream = Encoder(1);
    void* state = stream.Block();
    Bytes frame = Frame(Bytes(80));
    int16_t pcm[482] = {};
    uint16_t count = 0;

    EXPECT_EQ(VN_VOICE_EncReset(nullptr, 1), ERR_VOICE_NULL_STATE);
    EXPECT_EQ(VN_VOICE_EncodeFrame(nullptr, nullptr, nullptr, 0), ERR_VOICE_NULL_STATE);
    EXPECT_EQ(VN_VOICE_EncodeFrame(state, nullptr, nullptr, 0), ERR_VOICE_NULL_INPUT);
    EXPECT_EQ(VN_VOICE_EncodeFrame(state, pcm, nullptr, 0), ERR_VOICE_NULL_OUTPUT);
    EXPECT_EQ(VN_VOICE_EncodeFrame(state, pcm, frame.data(), 0), ERR_VOICE_ENC_LENGTH);
    // 481 samples are the most that any mode takes.
    EXPECT_EQ(VN_VOICE_EncodeFrame(state, pcm, frame.data(), 482), ERR_VOICE_ENC_LENGTH);
    EXPECT_EQ(VN_VOICE_DecodeFrame(nullptr, nullptr, nullptr, nullptr), ERR_VOICE_NULL_STATE);
    EXPECT_EQ(VN_VOICE_DecodeFrame(state, nullptr, nullptr, nullptr), ERR_VOICE_NULL_INPUT);
    EXPECT_EQ(VN_VOICE_DecodeFrame(state, frame.data(), pcm, nullptr), ERR_VOICE_NULL_OUTPUT);

    frame[1] = 3;
    stream.Decode(frame, ERR_VOICE_DEC_HEAD);
    // The head is not compared with fixed bytes: a second byte of 3 is refused, but 5 passes, and
    // so do other values in the first and last.
    frame[0] = frame[1] = frame[3] = 5;
    stream.Decode(frame);

    // A refused reset still changes the block: the mode 1 set earlier is gone and later calls
    // fail. These checks therefore come last.
    EXPECT_EQ(VN_VOICE_EncReset(state, 8), ERR_VOICE_ENC_MODE);
    EXPECT_EQ(VN_VOICE_EncodeFrame(state, pcm, frame.data(), 80), ERR_VOICE_ENC_MODE);
    // The low byte alone would be the valid mode 1, so all 16 bits must be checked.
    EXPECT_EQ(VN_VOICE_DecReset(state, 0x101), ERR_VOICE_DEC_MODE);
    EXPECT_EQ(VN_VOICE_DecodeFrame(state, frame.data(), pcm, &count), ERR_VOICE_DEC_MODE);
}

TEST(Transcoder, GivesTheStandardModesFramesOfTheSameSound)
{
    const Samples speech = LoadSpeech();
    for (int codec = 0; codec < 4; ++codec)
    {
        // The extra byte puts the transcoder's state at an odd address.
        Bytes memory(1 + 2100);
        ASSERT_EQ(VN_VOICE_TransCodeReset(&memory[1], 97 + codec), 0u);
        auto recorder = Encoder(65 + codec);
        auto listener = Decoder(65 + codec);
        auto standard = Encoder(1 + codec);
        for (const auto pcm : Cut(std::span(speech).first(800), 160))
        {
            Bytes frame = recorder.Encode(pcm);
            // For the two G.711 codecs the result equals encoding the original samples. The others
            // are decoded and encoded again, so the reference takes the same detour and its
            // losses.
            const Bytes expected = codec < 2 ? standard.Encode(pcm) : standard.Encode(listener.Decode(frame));
            // Transcoding works in place and the result may be longer, so the frame needs room
            // beforehand: mode 67 sends 40 words for 160 samples, mode 3 sends 42.
            frame.resize(expected.size());
            ASSERT_EQ(VN_VOICE_TransCodeFrame(&memory[1], frame.data()), 0u);
            ASSERT_EQ(frame, expected) << codec;
        }
    }
}

TEST(Transcoder, ReportsWhatItRefuses)
{
    Bytes state(2100);
    // 242 bytes are 121 words, one more than the ADPCM decoder takes.
    const Bytes tooLong = Frame(Bytes(242, 0x35));
    Bytes frame = tooLong;
    EXPECT_EQ(VN_VOICE_TransCodeReset(nullptr, 97), ERR_VOICE_TRANS_NULL);
    EXPECT_EQ(VN_VOICE_TransCodeReset(state.data(), 101), ERR_VOICE_TRANS_MODE);
    EXPECT_EQ(VN_VOICE_TransCodeFrame(nullptr, frame.data()), ERR_VOICE_TRANS_NULL);
    EXPECT_EQ(VN_VOICE_TransCodeFrame(state.data(), nullptr), ERR_VOICE_NULL_INPUT);
    // No reset has succeeded on this block yet, so it has no mode.
    EXPECT_EQ(VN_VOICE_TransCodeFrame(state.data(), frame.data()), ERR_VOICE_TRANS_MODE);

    ASSERT_EQ(VN_VOICE_TransCodeReset(state.data(), VOICE_TRANS_ADPCM), 0u);
    EXPECT_EQ(VN_VOICE_TransCodeFrame(state.data(), frame.data()), ERR_VOICE_DEC_LENGTH);
    // A refused frame comes back unchanged, although transcoding otherwise overwrites it.
    EXPECT_EQ(frame, tooLong);
}

} // namespace
} // namespace zt::test
