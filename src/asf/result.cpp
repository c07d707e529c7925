#include "asf/result.h"

#include "base/code_table.h"
#include "ztplayer/result.h"

namespace zt
{

uint32_t ASF_MapResult(uint32_t result)
{
    static constexpr CodeRow<uint32_t, uint32_t> kPlayerResults[] = {{0, 0},
                                                                     {ASF_ERR_INVALID_ARG, ERR_INVALID_PARAM},
                                                                     {ASF_ERR_WRONG_STATE, ERR_WRITER_STATE},
                                                                     {ASF_ERR_NO_MEMORY, ERR_NULL_POINTER},
                                                                     {ASF_ERR_NO_STREAM, ERR_UNSUPPORTED_CODEC},
                                                                     {ASF_ERR_AUDIO_IGNORED, ERR_AUDIO_UNSUPPORTED},
                                                                     {ASF_ERR_VIDEO_IGNORED, ERR_VIDEO_UNSUPPORTED},
                                                                     {ASF_ERR_OPEN_FAILED, ERR_OPEN_FAILED},
                                                                     {ASF_ERR_SEEK_RANGE, ERR_SEEK_RANGE},
                                                                     {ASF_ERR_SEEK_FAILED, ERR_NOT_SEEKABLE},
                                                                     {ASF_ERR_FILE_ACCESS, ERR_FILE_ACCESS},
                                                                     {ASF_ERR_END_OF_STREAM, ERR_END_OF_FILE},
                                                                     {ASF_ERR_READ_FAILED, ERR_READ_FAILED},
                                                                     {ASF_ERR_WRITE_FAILED, ERR_FRAME_FAILED}};
    return FindValue(kPlayerResults, result, ERR_CONTAINER_FAILED);
}

} // namespace zt
