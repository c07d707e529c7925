#pragma once

#include <cstdint>

namespace zt
{

// The result codes of the ASF layer; success is 0.
constexpr uint32_t ASF_ERR_INVALID_ARG = 0x80000001;
constexpr uint32_t ASF_ERR_WRONG_STATE = 0x80000002;
constexpr uint32_t ASF_ERR_NO_MEMORY = 0x80000003;
constexpr uint32_t ASF_ERR_NO_STREAM = 0x80000004;     ///< No stream of a known codec.
constexpr uint32_t ASF_ERR_AUDIO_IGNORED = 0x80000006; ///< A warning: the file is open, without its audio.
constexpr uint32_t ASF_ERR_VIDEO_IGNORED = 0x80000007; ///< A warning: the file is open, without its video.
constexpr uint32_t ASF_ERR_OPEN_FAILED = 0x80000008;
constexpr uint32_t ASF_ERR_SDK_FAILED = 0x80000009; ///< The container code cannot do it: no open file, no such stream.
constexpr uint32_t ASF_ERR_SEEK_RANGE = 0x8000000A;
constexpr uint32_t ASF_ERR_SEEK_FAILED = 0x8000000B;
constexpr uint32_t ASF_ERR_FILE_ACCESS = 0x80000012;
constexpr uint32_t ASF_ERR_END_OF_STREAM = 0x80000013;
constexpr uint32_t ASF_ERR_READ_FAILED = 0x80000014;
constexpr uint32_t ASF_ERR_WRITE_FAILED = 0x80000015;

/// The player's code for a result of the ASF layer; ERR_CONTAINER_FAILED for any that has none of its own.
uint32_t ASF_MapResult(uint32_t result);

} // namespace zt
