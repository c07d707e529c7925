/*
 * Turns a player result other than 0 into an exception that says what failed, under which error
 * name and number. Check returns at once on 0; otherwise it looks the name up in a table and adds
 * the number in hexadecimal, so a code without an entry can still be told.
 */
#include "check.h"

#include <ztplayer/result.h>

#include <cstdio>
#include <map>
#include <stdexcept>

// # takes the argument unexpanded, so the text is the constant's name even where that is a macro.
#define NAMED(code) std::pair(code, #code)

namespace
{

std::string NameOf(uint32_t result)
{
    // Built once, at the first failure.
    static const std::map<uint32_t, const char*> names = {
        NAMED(ERR_NULL_POINTER),      NAMED(ERR_INVALID_PARAM),      NAMED(ERR_NO_BUFFER),
        NAMED(ERR_OPERATE_FAILED),    NAMED(ERR_NOT_ALLOWED),        NAMED(ERR_RENDER_NOT_READY),
        NAMED(ERR_INPUT_BUFFER_FULL), NAMED(ERR_WRITER_STATE),       NAMED(ERR_AUDIO_UNSUPPORTED),
        NAMED(ERR_VIDEO_UNSUPPORTED), NAMED(ERR_OPEN_FAILED),        NAMED(ERR_CONTAINER_FAILED),
        NAMED(ERR_SEEK_RANGE),        NAMED(ERR_NOT_SEEKABLE),       NAMED(ERR_FILE_ACCESS),
        NAMED(ERR_END_OF_FILE),       NAMED(ERR_READ_FAILED),        NAMED(ERR_FRAME_FAILED),
        NAMED(ERR_UNSUPPORTED_CODEC), NAMED(ERR_NEED_MORE_DATA),     NAMED(ERR_DISP_SURFACE_FAILED),
        NAMED(ERR_DISP_NULL_POINTER), NAMED(ERR_DISP_INVALID_PARAM), NAMED(ERR_DISP_NO_MIRROR),
        NAMED(ERR_DISP_SNAP_NO_SIZE), NAMED(ERR_DISP_SNAP_TIMEOUT),  NAMED(ERR_DISP_BAD_MODE),
        NAMED(ERR_DISP_NO_SURFACE),   NAMED(ERR_DISP_DDRAW_CREATE),  NAMED(ERR_DISP_COOP_LEVEL),
        NAMED(ERR_DISP_GET_CAPS),     NAMED(ERR_DISP_PRIMARY),       NAMED(ERR_DISP_CLIPPER),
        NAMED(ERR_DISP_GET_DC),       NAMED(ERR_DISP_LOCK),          NAMED(ERR_NO_PICTURE),
        NAMED(ERR_DEC_NO_OUTPUT),     NAMED(ERR_UNSPECIFIED)};
    const auto found = names.find(result);
    return found != names.end() ? found->second : "unknown result";
}

} // namespace

void Check(uint32_t result, const std::string& action)
{
    if (result == 0)
        return;
    // Sized by a sample: 13 characters and the terminator. %08X gives eight digits for a 32-bit
    // value, so the text fits exactly.
    char number[sizeof(" (0x12345678)")];
    std::snprintf(number, sizeof(number), " (0x%08X)", result);
    throw std::runtime_error("cannot " + action + ": " + NameOf(result) + number);
}
