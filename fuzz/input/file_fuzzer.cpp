// Opens any bytes as a file, reads and seeks it, and requires the same frames of it after a rewind.

#include <cstdlib>

#include "base/stream_formats.h"
#include "input/file_reader.h"
#include "support/memory_files.h"

namespace zt
{
namespace
{

/// A hash of the frames from here to the end.
uint64_t ReadToEnd(CFileReader& reader)
{
    uint64_t hash = 0;
    for (CFrameDesc frame; reader.ReadFrame(&frame) == 0;)
    {
        if (frame.info.u32Length > kMaxFrameBytes)
            std::abort();
        hash = hash * 31 + static_cast<uint64_t>(frame.info.s64Time) + frame.info.u32Show;
        for (const uint8_t byte : frame.info.Bytes())
            hash = hash * 31 + byte;
    }
    return hash;
}

} // namespace
} // namespace zt

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    zt::test::CMemoryFiles files;
    files.contents["file"].assign(data, data + size);
    FileAttr attr{};
    VideoInfo video{};
    AudioFormat audio{};
    zt::CFileReader reader(files);
    reader.SetOutputs(&attr, &video, &audio);
    if (reader.Open("file", {}) != 0)
        return 0;
    const uint64_t frames = zt::ReadToEnd(reader);

    uint64_t position = size / 2;
    reader.SeekPosition(&position);
    reader.SeekTime(1, size % 1000);
    zt::ReadToEnd(reader);

    if (reader.Rewind() != 0 || zt::ReadToEnd(reader) != frames)
        std::abort();
    return 0;
}
