#pragma once

#include <algorithm>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

namespace zt::test
{

/// What a device recording says of itself; all four channels get the same picture.
struct RecordingHeader
{
    uint8_t sizeCode = 2; ///< 0: 720x576, 1: 720x288, 2: 352x288, 3: 176x144.
    uint8_t frameRate = 25;
    uint8_t audioBits = 8;
    uint32_t audioBitRate = 0; ///< 0: it follows from the bits and the sample rate.
    uint32_t sampleRate = 8000;
};

/// Builds a raw chunk stream, or a device recording, as a recorder writes them.
class CChunkWriter
{
public:
    static constexpr size_t kHeaderBytes = 512;

    /// A raw chunk stream.
    CChunkWriter() = default;

    /// A device recording.
    explicit CChunkWriter(const RecordingHeader& header)
    {
        PadTo(56);
        Number(1, 1); // audio channels
        Number(header.audioBits, 3);
        Number(header.audioBitRate, 4);
        Number(header.sampleRate, 4);
        PadTo(80);
        Text("TPLX53WG_2_R");
        for (size_t record = 96; record < 96 + 4 * 40; record += 40)
        {
            PadTo(record + 5);
            Number(header.frameRate, 1);
            Number(header.sizeCode, 1);
        }
        PadTo(kHeaderBytes);
    }

    /// Both give the offset of the chunk.
    size_t Video(std::span<const uint8_t> payload, bool key, uint64_t microseconds = 0, uint16_t extensionBytes = 0)
    {
        const size_t offset = bytes.size();
        Number(channel, 1);
        Text(key ? "0dcH264" : "1dcH264");
        Number(payload.size(), 4);
        Number(extensionBytes, 4);
        Number(microseconds, 8);
        Padded(std::vector<uint8_t>(extensionBytes, 0xEE));
        Padded(payload);
        return offset;
    }

    /// The codec is '1' AMR, '2' G.726, '3' IMA ADPCM, '4' A-law or '5' u-law.
    size_t Audio(std::span<const uint8_t> payload, char codec = '4')
    {
        const size_t offset = bytes.size();
        Number(channel, 1);
        Number(codec, 1);
        Text("wb");
        Number(payload.size(), 4);
        Padded(payload);
        return offset;
    }

    char channel = '0';
    std::vector<uint8_t> bytes;

private:
    void PadTo(size_t size) { bytes.resize(size); }

    void Text(std::string_view text)
    {
        for (const char letter : text)
            Number(letter, 1);
    }

    void Number(uint64_t value, size_t width)
    {
        for (; width > 0; --width, value >>= 8)
            bytes.push_back(static_cast<uint8_t>(value));
    }

    void Padded(std::span<const uint8_t> data)
    {
        const size_t start = bytes.size();
        PadTo(start + (data.size() + 7) / 8 * 8);
        std::ranges::copy(data, bytes.data() + start);
    }
};

/// The frames as a recorder stores them, 40 ms apart from 5 s on with a key frame every 25, either as a raw chunk
/// stream or as a device recording of 176x144.
inline std::vector<uint8_t> ChunkedFrames(std::span<const std::vector<uint8_t>> frames, bool withHeader)
{
    CChunkWriter writer = withHeader ? CChunkWriter(RecordingHeader{.sizeCode = 3}) : CChunkWriter();
    for (size_t n = 0; n < frames.size(); ++n)
        writer.Video(frames[n], n % 25 == 0, 5'000'000 + n * 40'000);
    return writer.bytes;
}

} // namespace zt::test
