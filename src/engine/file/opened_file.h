#pragma once

#include <cstdint>
#include <string_view>

#include "engine/media_attributes.h"
#include "input/file_reader.h"

namespace zt
{

/// A file from Open to Close: its reader, and what is known about it.
struct OpenedFile
{
    MediaRecords records;
    CFileReader reader;

    /// The name ends as the recorders' own files do, which are sought and measured in bytes instead of time.
    bool rawH264 = false;
    /// The name ends in "264": chunk headers count as bytes read, and each audio chunk is one codec frame.
    bool chunked = false;

    bool HasVideo() const { return records.video.u32VideoType != VIDEO_TYPE_NONE; }

    /// Seconds, or bytes for the kinds of file that have no duration.
    uint64_t Length() const
    {
        const FileAttr& attr = records.file;
        return (uint64_t{attr.u32Hours} * 60 + attr.u32Minutes) * 60 + attr.u64Seconds;
    }

    void NoteExtension(std::string_view path)
    {
        const std::string_view extension = path.substr(path.rfind('.') + 1);
        chunked = extension == "264";
        rawH264 = chunked || extension == "H264" || extension == "h264";
    }
};

} // namespace zt
