#pragma once

#include <cstdint>

#include "base/container_info.h"
#include "base/handle.h"
#include "input/chunk_result.h"
#include "platform/file.h"

// Reads a RIFF AVI file. Times come from two clocks, video and audio, which advance by a fixed step with each chunk.

namespace zt
{

struct AviReader;

void AVIR_Close(AviReader* reader);
using AviHandle = Handle<AviReader, AVIR_Close>;

/// Null unless the file is an AVI file whose headers can be read.
AviHandle AVIR_Open(const char* path, IFileSystem& files);

const ContainerFileInfo& AVIR_GetFileInfo(const AviReader& reader);
const ContainerVideoInfo& AVIR_GetVideoInfo(const AviReader& reader);
const ContainerAudioInfo& AVIR_GetAudioInfo(const AviReader& reader);

/// The next media chunk; an empty one only advances its clock. The data end at "idx1" or with the file, whatever the
/// sizes in the headers say. A chunk that is cut off, or longer than kMaxFrameBytes, is a failure and stays the next.
ChunkResult AVIR_ReadChunk(AviReader& reader, ChunkFrame& frame);

/// Goes to the first key frame at or after the time. False, with nothing changed, when the index has none.
bool AVIR_SeekTime(AviReader& reader, uint64_t milliseconds);

struct AviChunkClass
{
    ChunkKind kind;
    uint32_t stream; ///< Has a meaning only for the kinds that belong to a stream.
};

AviChunkClass AVIR_ClassifyChunkId(uint32_t id);

} // namespace zt
