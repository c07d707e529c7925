#pragma once

#include <cstdint>

#include "base/container_info.h"
#include "base/handle.h"
#include "input/chunk_result.h"
#include "platform/file.h"

// Reads a device recording: a 512-byte header and a chunk stream. Video is stream 0, timed from its first chunk;
// audio is stream 1 and has no times.

namespace zt
{

struct RecFileReader;

void RECF_Close(RecFileReader* reader);
using RecFileHandle = Handle<RecFileReader, RECF_Close>;

/// Null unless the file has the header and at least one chunk tag behind it.
RecFileHandle RECF_Open(const char* path, IFileSystem& files);

const ContainerFileInfo& RECF_GetFileInfo(const RecFileReader& reader);
const ContainerVideoInfo& RECF_GetVideoInfo(const RecFileReader& reader);
const ContainerAudioInfo& RECF_GetAudioInfo(const RecFileReader& reader);

/// The data end at the first bytes that are no chunk, and at a chunk that is cut off, which is tried again by the next
/// read. A payload above 1 MiB is a failure. In a recording that had no audio when it was opened, the first audio chunk
/// adds its stream to the file's and the audio's records.
ChunkResult RECF_ReadChunk(RecFileReader& reader, ChunkFrame& frame);

/// Goes to the first key frame from a little before the position on, and writes back where that lies.
/// False, with nothing changed, when there is none.
bool RECF_SeekPosition(RecFileReader& reader, uint64_t& position);

uint64_t RECF_GetFileSize(RecFileReader& reader);

/// Where the next chunk begins.
uint64_t RECF_GetPosition(RecFileReader& reader);

} // namespace zt
