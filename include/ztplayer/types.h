/** @file
 * The enumerations, records and callbacks of the player interface.
 *
 * Enumerations travel as uint32_t. Handles, user values and pointers are pointer-sized; every other field has the
 * same width on all targets.
 */
#ifndef ZTPLAYER_TYPES_H
#define ZTPLAYER_TYPES_H

#include <stdint.h>

#include "linkage.h"

/** One player, from ZT_PLAYER_Initialize() to ZT_PLAYER_Uninitialize(). */
typedef void* PlayerHandle;

/** An HWND on Windows; on Linux an X11 window id, cast through uintptr_t. */
typedef void* WindowHandle;

/** What a player is doing. Each function says in which states it is allowed. */
typedef enum PlayState
{
    PLAY_STATE_IDLE = 0,         /**< Nothing plays: the live stream can be configured or a file opened. */
    PLAY_STATE_STREAM = 1,       /**< The live stream plays. */
    PLAY_STATE_FILE_READY = 2,   /**< A file is open and not playing: just opened, or paused. */
    PLAY_STATE_FILE_PLAYING = 3, /**< The file plays. */
    PLAY_STATE_FILE_STOPPED = 4, /**< The file was stopped or has reached its end. */
    PLAY_STATE_FILE_STEP = 5     /**< The file advances one picture per step. */
} PlayState;

/** The kinds of state that StateCallBack reports and ZT_PLAYER_GetState() reads. */
typedef enum PlayerEventType
{
    EVENT_PLAY_STATE = 0,   /**< The value is a PlayState. */
    EVENT_RECORD_STATE = 1, /**< The value is a RecordState. */
    EVENT_TALK_STATE = 2    /**< The value is a TalkState. */
} PlayerEventType;

/** The values of EVENT_RECORD_STATE. */
typedef enum RecordState
{
    RECORD_STOPPED = 0,    /**< No recording runs; also reported when a recording had to end by itself. */
    RECORD_RUNNING = 1,    /**< A recording runs. */
    RECORD_SIZE_LIMIT = 2, /**< With every frame once 1.8 GiB of video are recorded. The recording goes on. */
    RECORD_DISK_LOW = 3    /**< With every 100th frame while no more than 1 GiB is free. The recording goes on. */
} RecordState;

/** The values of EVENT_TALK_STATE. */
typedef enum TalkState
{
    TALK_STOPPED = 0,
    TALK_RUNNING = 1
} TalkState;

/** Selects the record of ZT_PLAYER_GetMediaAttr() and ZT_PLAYER_SetMediaAttr(). */
typedef enum MediaAttrType
{
    MEDIA_ATTR_VIDEO = 0,        /**< VideoInfo of the live stream. */
    MEDIA_ATTR_DISPLAY = 1,      /**< DisplayAttr. */
    MEDIA_ATTR_STREAM_AUDIO = 2, /**< AudioFormat of the pushed live audio. */
    MEDIA_ATTR_TALK_AUDIO = 3    /**< AudioFormat of talk. */
} MediaAttrType;

/** What the mute and volume functions act on. */
typedef enum VolumeTarget
{
    VOLUME_TARGET_PLAY = 0, /**< Playback and the speaker. */
    VOLUME_TARGET_TALK = 1  /**< Talk and the microphone. */
} VolumeTarget;

/** How much work is spent on the live stream. Values above 2 act as STREAM_MODE_SHOW. */
typedef enum StreamMode
{
    STREAM_MODE_DROP = 0,   /**< Frames are thrown away undecoded. A recording still receives them. */
    STREAM_MODE_DECODE = 1, /**< Frames are decoded and reach DecCallBack, but are not drawn. */
    STREAM_MODE_SHOW = 2    /**< Frames are decoded and drawn. */
} StreamMode;

typedef enum VideoType
{
    VIDEO_TYPE_MPEG4 = 3, /**< Accepted, but never decoded. */
    VIDEO_TYPE_H264 = 4,
    VIDEO_TYPE_MJPEG = 5,
    VIDEO_TYPE_NONE = 6 /**< A file without video, or with a codec that is not recognised. */
} VideoType;

typedef enum AudioType
{
    AUDIO_TYPE_G711A = 1, /**< G.711 A-law. */
    AUDIO_TYPE_G711U = 2, /**< G.711 u-law. */
    AUDIO_TYPE_ADPCM = 3, /**< IMA ADPCM. */
    AUDIO_TYPE_G726 = 4,  /**< G.726; the bit rate selects 16, 24, 32 or 40 kbit/s. */
    AUDIO_TYPE_AMR = 5,   /**< AMR-NB. */
    AUDIO_TYPE_MPEG4 = 7, /**< Reported for some ASF files, but never decoded. */
    AUDIO_TYPE_PCM = 8,   /**< Linear 16-bit PCM. */
    AUDIO_TYPE_NONE = 10  /**< A file without usable audio. */
} AudioType;

/** The container of a recording. */
typedef enum RecordFormat
{
    RECORD_FORMAT_ASF = 2,
    RECORD_FORMAT_AVI = 4,
    RECORD_FORMAT_RAW = 5 /**< The coded video frames, one after the other. */
} RecordFormat;

/** The streams that a recording declares. Only video is ever written. */
typedef enum RecordStreams
{
    RECORD_STREAMS_BOTH = 0,
    RECORD_STREAMS_VIDEO = 1,
    RECORD_STREAMS_AUDIO = 2
} RecordStreams;

/** How pictures reach the window. A forced format has no fallback, and X11 offers neither YUV format. */
typedef enum PixelFormatMode
{
    PIXEL_FORMAT_AUTO = 0, /**< The first of the four below that works. */
    PIXEL_FORMAT_YUY2 = 1,
    PIXEL_FORMAT_UYVY = 2,
    PIXEL_FORMAT_RGB = 3, /**< A surface in the screen's own format. */
    PIXEL_FORMAT_GDI = 4  /**< A plain image upload. */
} PixelFormatMode;

/** A video stream. Mind the order: height comes before width. The default is {4, 288, 352, 2000000, 25}. */
typedef struct VideoInfo
{
    uint32_t u32VideoType; /**< A VideoType. */
    uint32_t u32Height;    /**< 4 to 1536. */
    uint32_t u32Width;     /**< 128 to 2048. */
    uint32_t u32BitRate;   /**< Bits per second, at least 1. */
    uint32_t u32FrameRate; /**< Frames per second, 1 to 30. */
} VideoInfo;

/**
 * An audio stream. The default is {1, 8000, 16, 16000, 2, 1, 0, 20, 0}, which ZT_PLAYER_SetMediaAttr() itself would
 * refuse; G.711 A-law is properly {1, 8000, 8, 64000, 1, 1}.
 */
typedef struct AudioFormat
{
    uint32_t u32AudioType;     /**< An AudioType. */
    uint32_t u32SampleRate;    /**< Samples per second and channel. */
    uint32_t u32BitsPerSample; /**< Of the coded stream; 0 for AMR-NB. */
    uint32_t u32BitRate;       /**< Bits per second. */
    uint32_t u32BlockAlign;    /**< Bytes per coded block; for AMR-NB the frame size, header byte included. */
    uint32_t u32Channels;
    uint32_t u32Reserved0;
    uint32_t u32Reserved1;
    uint32_t u32Reserved2; /**< Neither read nor written by the media attribute functions. */
} AudioFormat;

/**
 * Display settings, all 0 by default. Every field but the first is 0 or 1.
 *
 * A change of the mirroring is always stored, but gives ERR_DISP_NO_MIRROR once pictures have been drawn in an RGB
 * format or on a device that could not mirror them.
 */
typedef struct DisplayAttr
{
    uint32_t u32PixelFormatMode; /**< A PixelFormatMode. */
    uint32_t u32MirrorH;         /**< Stored; has no effect. */
    uint32_t u32MirrorV;         /**< Stored; has no effect. */
    uint32_t u32VSync;           /**< Stored; has no effect. */
    uint32_t u32Freeze;          /**< Keeps the window on its current picture; snapshots still get the new ones. */
    uint32_t u32OsdSurface;      /**< Stored; has no effect. */
} DisplayAttr;

/** A fixed capability table: 0, 0, 0, 0, 1, 0. */
typedef struct VideoCaps
{
    uint32_t au32Caps[6];
} VideoCaps;

/** A fixed capability table: 1, 1, 0, 1, 1, 0, 0, 1, 0. */
typedef struct AudioCaps
{
    uint32_t au32Caps[9];
} AudioCaps;

/** Announces a file that is still being written, so that play waits at its end for more. */
typedef struct PlayBackAttr
{
    uint32_t u32TotalLow;  /**< Low word of the size in bytes that the file will reach. */
    uint32_t u32TotalHigh; /**< High word of that size. */
    uint32_t u32UseTotal;  /**< 1: the file is still growing; anything else: it is complete. */
} PlayBackAttr;

/**
 * The open file. A stream that it lacks has a number that none of its streams has: 0xFFFFFFFF in AVI files and device
 * recordings, 0 in the others. A file without video is sought only when it is ASF.
 */
typedef struct FileAttr
{
    char s8Name[256]; /**< The container's name. */
    char s8Path[512];
    uint32_t u32Hours;
    uint32_t u32Minutes;
    uint64_t u64Seconds; /**< The rest of the duration; for device recordings and raw streams the size in bytes. */
    uint32_t u32StreamCount;
    uint32_t u32VideoStream; /**< Stream number of the video. */
    uint32_t u32AudioStream; /**< Stream number of the audio. */
    uint32_t u32Seekable;    /**< 1 when ZT_PLAYER_SetPlayPos() works. */
} FileAttr;

/** A decoded picture in planar 4:2:0: each chroma plane has half the width and half the height of the luma plane. */
typedef struct DecPicture
{
    uint8_t* pu8Y;
    uint8_t* pu8U; /**< Cb. */
    uint8_t* pu8V; /**< Cr. */
    uint32_t u32Width;
    uint32_t u32Height;
    uint32_t u32Flag;     /**< 0 in every decoded picture; 1 would mark chroma planes of full height. */
    uint32_t u32StrideY;  /**< Bytes from one luma line to the next. */
    uint32_t u32StrideUV; /**< Bytes from one chroma line to the next. */
    uint32_t u32TimeLow;  /**< Live: the low word of the pushed time. File: the time in units of 100 ns. */
    uint32_t u32TimeHigh;
    uint32_t u32DataLen; /**< Length of the attached watermark result or private data; 0 when there is none. */
    uint8_t* pu8Data;    /**< That data. */
} DecPicture;

/**
 * Reports a state. The same state may be reported more than once.
 *
 * Runs on the thread that caused the event: the caller's own inside a player function, the thread that pushes video
 * (recording events), or a thread of the player (the end of a file). No lock is held, so it may call the player, but
 * not ZT_PLAYER_Uninitialize().
 *
 * Calls on one player from several threads take effect one after the other, and their states are reported in that
 * order, those of calls from this callback too: the last state reported is the one that holds. The order is kept as
 * long as no callback holds up the callback of another thread for more than 100 ms.
 *
 * @param type  a PlayerEventType
 */
typedef uint32_t(ZT_CALL* StateCallBack)(PlayerHandle handle, uint32_t type, uint32_t value, void* user);

/**
 * Delivers every decoded picture, before it is deinterlaced or drawn. The picture is valid only during the call.
 *
 * Runs on the player's decoding thread, so it must not call a function that waits for that thread: stop, close,
 * position, snapshot or uninitialize.
 */
typedef uint32_t(ZT_CALL* DecCallBack)(PlayerHandle handle, const DecPicture* picture, void* user, uint32_t reserved);

/** Delivers every coded talk frame, on the capture thread. The bytes are valid only during the call. */
typedef uint32_t(ZT_CALL* TalkCallBack)(PlayerHandle handle, const uint8_t* data, uint32_t length, uint32_t timeLow,
                                        uint32_t timeHigh, void* user);

/** The form of the post-draw callback. The player stores it and never calls it. */
typedef uint32_t(ZT_CALL* PostDrawCallBack)(PlayerHandle handle, void* drawContext, uint32_t pictureWidth,
                                            uint32_t pictureHeight, uint32_t windowWidth, uint32_t windowHeight,
                                            uint32_t timeLow, uint32_t timeHigh, void* user);

#endif
