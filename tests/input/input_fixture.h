/*
 * Builds byte strings for the input tests, loads media files with the packet lists that go with
 * them, and runs a file reader over a file in memory. Filler, Join, Le and Patch compose streams
 * whose every byte is known. Probed turns a packet list into records that frames can be checked
 * against. In CFileFixture, Open replaces the file's contents and opens it, then Read collects
 * frames until the count is reached or the reader gives a nonzero result.
 */
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <ostream>
#include <sstream>

#include "input/file_reader.h"
#include "support/memory_files.h"
#include "support/test_files.h"
#include "ztplayer/result.h"

namespace zt::test
{

/// Bytes that differ with the seed and hold no start code, marker or tag.
inline Bytes Filler(size_t size, uint32_t seed = 0)
{
    // 113 is prime, so steps of 7 visit all 113 values before they repeat. They span 0x80 to 0xF0,
    // which leaves out 0, 1 and 0xFF. Seeds 113 apart give the same bytes.
    constexpr size_t kPeriod = 113;
    Bytes bytes(size);
    for (size_t i = 0; i < std::min(size, kPeriod); ++i)
        bytes[i] = static_cast<uint8_t>(0x80 + (seed + i * 7) % kPeriod);
    // Copies the filled front behind itself, doubling it each time. For 300 bytes: 113 from the
    // loop above, then 113, then the last 74.
    for (size_t filled = kPeriod; filled < size; filled *= 2)
        std::memcpy(&bytes[filled], bytes.data(), std::min(filled, size - filled));
    return bytes;
}

inline Bytes Join(std::initializer_list<Bytes> parts)
{
    Bytes joined;
    for (const Bytes& part : parts)
        joined.insert(joined.end(), part.begin(), part.end());
    return joined;
}

inline Bytes Text(std::string_view text)
{
    return {text.begin(), text.end()};
}

/// A little-endian number of 0 to 8 bytes.
inline Bytes Le(uint64_t value, size_t width)
{
    Bytes bytes(width);
    // Takes the lowest byte and shifts the rest down: Le(0x1234, 4) gives 34 12 00 00, and a width
    // of 1 keeps just 34.
    for (uint8_t& byte : bytes)
        byte = static_cast<uint8_t>(std::exchange(value, value >> 8));
    return bytes;
}

inline Bytes Head(const Bytes& bytes, size_t count)
{
    return {bytes.data(), bytes.data() + count};
}

// Overwrites in place and never grows bytes, so offset plus the patch's size must stay within
// them.
inline void Patch(Bytes& bytes, size_t offset, const Bytes& patch)
{
    std::ranges::copy(patch, bytes.data() + offset);
}

inline Bytes Media(const std::string& name)
{
    return LoadFile(MediaPath("input/" + name));
}

/// A packet as ffprobe lists it.
struct ProbedPacket
{
    bool video = false;
    int64_t ticks = 0;
    size_t size = 0;
    bool key = false;
    uint32_t adler32 = 0;
};

inline std::vector<ProbedPacket> Probed(const std::string& name)
{
    std::vector<ProbedPacket> packets;
    std::ifstream list(MediaPath("input/" + name + ".packets"));
    for (std::string line; std::getline(list, line);)
    {
        std::ranges::replace(line, ',', ' ');
        std::istringstream fields(line);
        std::string type, seconds, flags, hash;
        size_t size = 0;
        // A line without all five fields is skipped, and a list that does not open gives no
        // packets.
        if (fields >> type >> seconds >> size >> flags >> hash)
        {
            // Ticks are 100 ns: 0.04 s becomes 400'000, with 0.5 added so that the cast rounds.
            // The hash is read as hexadecimal from behind its colon, or whole if it has none.
            packets.push_back({type == "video", static_cast<int64_t>(std::atof(seconds.c_str()) * 1e7 + 0.5), size,
                               flags[0] == 'K',
                               static_cast<uint32_t>(std::stoul(hash.substr(hash.find(':') + 1), nullptr, 16))});
        }
    }
    return packets;
}

/// A frame with a copy of its bytes.
struct Frame
{
    uint32_t kind = 0;
    int64_t time = 0;
    Bytes bytes;
    uint32_t key = 0;
    uint32_t show = 1;

    bool operator==(const Frame&) const = default;

    friend void PrintTo(const Frame& frame, std::ostream* out)
    {
        *out << "{kind " << frame.kind << ", time " << frame.time << ", " << frame.bytes.size() << " bytes, key "
             << frame.key << ", show " << frame.show << "}";
    }
};

using Frames = std::vector<Frame>;

inline Frames OfKind(Frames frames, uint32_t kind)
{
    std::erase_if(frames, [kind](const Frame& frame) { return frame.kind != kind; });
    return frames;
}

/// A file reader over one file in memory, which a test may change while it is open.
class CFileFixture : public ::testing::Test
{
protected:
    uint32_t Open(Bytes bytes, PlayBackAttr playBack = {})
    {
        // Closed first, so that the contents do not change under a file still open from an earlier
        // call.
        reader.Close();
        File() = std::move(bytes);
        reader.SetOutputs(&attr, &video, &audio);
        return reader.Open(path.c_str(), playBack);
    }

    Bytes& File() { return files.contents[path]; }

    /// Reads up to count frames, and leaves the last result in ending.
    Frames Read(size_t count = SIZE_MAX)
    {
        Frames frames;
        CFrameDesc frame;
        // The count is checked before reading, so no frame beyond it is consumed and ending stays
        // 0 when the count stops the loop.
        while (frames.size() < count && (ending = reader.ReadFrame(&frame)) == 0)
        {
            const FrameInfo& info = frame.info;
            frames.push_back({info.u32StreamKind, info.s64Time, Bytes(info.pu8Data, info.pu8Data + info.u32Length),
                              info.u32KeyFlag, info.u32Show});
        }
        return frames;
    }

    std::string path = "clip";
    CMemoryFiles files;
    // Built from files, which must therefore stay declared above it and is destroyed after it.
    CFileReader reader{files};
    FileAttr attr{};
    VideoInfo video{};
    AudioFormat audio{};
    uint32_t ending = 0;
};

/// The words of a record, to compare it whole.
template <typename Record>
std::vector<uint32_t> Words(const Record& record)
{
    // A record must be trivially copyable and a whole number of 32-bit words long, or the copy
    // would not fit. Padding counts in the comparison too.
    std::vector<uint32_t> words(sizeof record / sizeof(uint32_t));
    std::memcpy(words.data(), &record, sizeof record);
    return words;
}

} // namespace zt::test
