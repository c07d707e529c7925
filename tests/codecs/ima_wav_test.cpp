/*
 * Encodes a signal block by block as IMA ADPCM, wraps the payloads in a WAV file and expects sox
 * to decode it to the same samples as our decoder.
 */
#include "base/bytes.h"
#include "codecs/voice_stream.h"

namespace zt::test
{
namespace
{

constexpr uint16_t kBlockSamples = 481;
// 4 head bytes, which hold the first sample, and 480 codes of 4 bits: 4 + 240 = 244.
constexpr uint16_t kBlockBytes = 244;

Bytes ImaWavFile(const Bytes& blocks)
{
    Bytes file(48);
    CByteWriter head(file);
    head.U32(FourCc("RIFF"));
    head.U32(file.size() + blocks.size() - 8);
    // 4058 is the byte rate, 8000 * 244 / 481 rounded down.
    for (const uint32_t word : {FourCc("WAVE"), FourCc("fmt "), 20u, /*IMA ADPCM, mono*/ 0x00010011u, 8000u, 4058u})
        head.U32(word);
    for (const int word : {int{kBlockBytes}, /*bits*/ 4, /*bytes that follow*/ 2, int{kBlockSamples}})
        head.U16(word);
    head.U32(FourCc("data"));
    head.U32(blocks.size());
    Append(file, blocks);
    return file;
}

TEST(ImaAdpcm, PayloadsAreWavBlocksThatSoxDecodesAlike)
{
    // Silence, speech and a full-scale square wave reach both ends of the step table and of the samples.
    Samples pcm(kBlockSamples);
    Append(pcm, LoadSpeech());
    for (int i = 0; i < 3 * kBlockSamples; ++i)
        pcm.push_back(i / 30 % 2 ? INT16_MAX : INT16_MIN);

    auto encoder = Encoder(VOICE_MODE_IMA);
    Bytes blocks;
    Samples decoded;
    for (size_t at = 0; at + kBlockSamples <= pcm.size(); at += kBlockSamples)
    {
        const Bytes frame = encoder.Encode(std::span(pcm).subspan(at, kBlockSamples));
        Append(blocks, Payload(frame));
        // Each block gets a new decoder, while the encoder runs on: a block must carry all that is
        // needed to decode it.
        Append(decoded, Decoder(VOICE_MODE_IMA).Decode(frame));
    }

    const CTempDir folder;
    SaveFile(folder.Path("ima.wav"), ImaWavFile(blocks));
    // The -D keeps sox from adding dither, which would break the exact comparison.
    EXPECT_EQ(decoded, ToSamples(RunCommand("sox -D " + folder.Path("ima.wav") + " -t raw -e signed -b 16 -")));
}

} // namespace
} // namespace zt::test
