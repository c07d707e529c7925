/*
 * Gives exit code 0 only when plain C gets the expected version.
 */
#include <stdio.h>
#include <string.h>

#include <ztplayer/player.h>

int main(void)
{
    char version[ZT_VERSION_SIZE];
    char* text = version;
    if (ZT_PLAYER_GetVersion(&text) != 0)
        return 1;
    puts(version);
    return strcmp(version, "2.0.1.1") != 0;
}
