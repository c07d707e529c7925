#include <cstring>

#include "ztplayer/player.h"

// Copies the version text into the caller's buffer, which must hold ZT_VERSION_SIZE bytes.
uint32_t ZT_CALL ZT_PLAYER_GetVersion(char** text)
{
    static_assert(sizeof ZT_VERSION_TEXT == ZT_VERSION_SIZE);
    if (!text || !*text)
        return ERR_NULL_POINTER;
    std::memcpy(*text, ZT_VERSION_TEXT, ZT_VERSION_SIZE);
    return 0;
}
