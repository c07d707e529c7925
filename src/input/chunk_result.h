#pragma once

#include "base/read_only_file_stream.h"

namespace zt
{

/// What the AVI reader and the device recording reader say of a read.
enum ChunkResult
{
    CHUNK_READ = 0,
    CHUNK_FAILED = 1,
    CHUNK_END = 2
};

/// The result of a read whose latest view fell short.
inline ChunkResult EndOrFailure(const CReadOnlyFileStream& file)
{
    return file.Failed() ? CHUNK_FAILED : CHUNK_END;
}

} // namespace zt
