// Client programs are already compiled against these sizes.

#include <cstddef>

#include "base/frame_desc.h"
#include "ztplayer/types.h"

// Compile-time checks that stop the build when one of these records changes size, or when
// u64Seconds moves within FileAttr; nothing here runs.
static_assert(sizeof(VideoInfo) == 20);
static_assert(sizeof(AudioFormat) == 36);
static_assert(sizeof(DisplayAttr) == 24);
static_assert(sizeof(VideoCaps) == 24);
static_assert(sizeof(AudioCaps) == 36);
static_assert(sizeof(PlayBackAttr) == 12);
static_assert(sizeof(FileAttr) == 800 && offsetof(FileAttr, u64Seconds) == 776);
static_assert(sizeof(DecPicture) == (sizeof(void*) == 4 ? 48 : 64));
// Where pointers are not 4 bytes wide, the first half already holds.
static_assert(sizeof(void*) != 4 || sizeof(zt::FrameInfo) == 40);
