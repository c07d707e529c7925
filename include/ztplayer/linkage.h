/** @file
 * How the library's functions are linked and called.
 */
#ifndef ZTPLAYER_LINKAGE_H
#define ZTPLAYER_LINKAGE_H

/** The calling convention of the player functions and of every callback. The codec functions use plain C calls. */
#if defined(_WIN32) && !defined(_WIN64)
#define ZT_CALL __stdcall
#else
#define ZT_CALL
#endif

/** Marks a function that the library exports. */
#if defined(_WIN32)
#define ZT_VISIBLE
#else
#define ZT_VISIBLE __attribute__((visibility("default")))
#endif

#ifdef __cplusplus
#define ZT_API extern "C" ZT_VISIBLE
#else
#define ZT_API extern ZT_VISIBLE
#endif

#endif
