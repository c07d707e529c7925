#pragma once

#include <cstdint>
#include <span>

#include "base/container_info.h"
#include "platform/file.h"

// Writes a RIFF AVI file: a header of fixed size, a chunk for each frame and, on closing, the index.
//
// Every chunk goes to the file at once, and the header is brought up to date with a stream's first chunk and once in
// each second of video, so a file that is never closed lacks only its index. One thread at a time uses a context.

namespace zt
{

struct AviWriterContext;

/// The values of ChunkFrame::u32Stream that the writer knows.
constexpr uint32_t kAviWriterVideoStream = 1;
constexpr uint32_t kAviWriterAudioStream = 2;

/// Creates or empties the file. One of the descriptions may be null. Null when file or memory cannot be had.
AviWriterContext* AVIW_Create(const char* path, const ContainerVideoInfo* video, const ContainerAudioInfo* audio,
                              IFileSystem& files = SystemFiles());

/// Appends the frame, or ignores one of a stream that was not described, and gives 0. The lead bytes come before the
/// frame's payload in the same chunk, which takes the frame's key flag.
/// Gives -1, with the file as it was, when the disk does not take the frame or the finished file would reach 4 GiB.
int32_t AVIW_WriteFrame(AviWriterContext* context, const ChunkFrame* frame, std::span<const uint8_t> lead = {});

/// Brings the header up to date; the final one has the index appended as well. 0, or -1 when a write failed.
int32_t AVIW_WriteHeader(AviWriterContext* context, bool isFinal);

/// Writes the final header and frees the context, which may be null. 0, or -1 when a write failed.
int32_t AVIW_Close(AviWriterContext* context);

/// Closes the file as it is and frees the context, which may be null.
void AVIW_Free(AviWriterContext* context);

} // namespace zt
