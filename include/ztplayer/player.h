/** @file
 * The player interface: live play, file play, talk, recording and snapshots.
 *
 * Every function returns 0 or a code of result.h. A null handle or a null required pointer gives ERR_NULL_POINTER, an
 * argument outside its range ERR_INVALID_PARAM, and a call in a PlayState that does not admit it ERR_NOT_ALLOWED; a
 * function that names no state is allowed in all. No function raises an exception. Paths are 8-bit strings.
 *
 * Players are independent of each other. One player may be called from several threads, typically one that pushes the
 * live data and one that controls it.
 */
#ifndef ZTPLAYER_PLAYER_H
#define ZTPLAYER_PLAYER_H

#include "result.h"
#include "types.h"

#define ZT_VERSION_SIZE      8       /**< Bytes that ZT_PLAYER_GetVersion() writes. */
#define ZT_MAX_VIDEO_PACKET  4713983 /**< The longest packet of ZT_PLAYER_InputVideoData(). */
#define ZT_MAX_AUDIO_PACKET  7679    /**< The longest packet of ZT_PLAYER_InputAudioData(). */
#define ZT_MIN_BMP_CAPACITY  7372854 /**< The smallest buffer that ZT_PLAYER_SnapBMP() accepts. */
#define ZT_MIN_JPEG_CAPACITY 3686400 /**< The smallest buffer that ZT_PLAYER_SnapJPEG() accepts. */
#define ZT_MAX_VOLUME        65535

/* ---- The player ---- */

/** Creates a player in PLAY_STATE_IDLE. On failure *handle is null. */
ZT_API uint32_t ZT_CALL ZT_PLAYER_Initialize(PlayerHandle* handle);

/**
 * Stops whatever runs, finishes a recording and destroys the player.
 *
 * No other call on this handle may be running or follow, and a callback must not make this call.
 */
ZT_API uint32_t ZT_CALL ZT_PLAYER_Uninitialize(PlayerHandle handle);

/** Writes the version text with its terminator to *text, a buffer of the caller's of ZT_VERSION_SIZE bytes. */
ZT_API uint32_t ZT_CALL ZT_PLAYER_GetVersion(char** text);

/** Sets the window that pictures are stretched into. The window stays the caller's. */
ZT_API uint32_t ZT_CALL ZT_PLAYER_SetDrawWnd(PlayerHandle handle, WindowHandle window);

/**
 * In PLAY_STATE_IDLE starts the live stream, with the formats last set and the given StreamMode.
 *
 * With a file that is ready, stepping or stopped, plays the file (a stopped one from its beginning) and ignores the
 * mode.
 *
 * @retval ERR_NULL_POINTER  a live H.264 stream, or a stopped file with H.264 video, is started with the watermark
 *                           check on and a key that is not 8 characters long (see ZT_PLAYER_SetWatermarkKey())
 */
ZT_API uint32_t ZT_CALL ZT_PLAYER_Play(PlayerHandle handle, uint32_t streamMode);

/**
 * Stops the live stream, with its talk and recording, and returns to PLAY_STATE_IDLE; or stops a file that is ready,
 * playing or stepping, which stays open in PLAY_STATE_FILE_STOPPED. No picture is delivered after it returns, unless a
 * later call plays again; that call's state is then the last one reported.
 *
 * Calls from the state callback that reports the stop are such later calls: a ZT_PLAYER_Play() from there plays the
 * file again from its beginning, before this function returns 0, and PLAY_STATE_FILE_PLAYING is the last state
 * reported.
 */
ZT_API uint32_t ZT_CALL ZT_PLAYER_Stop(PlayerHandle handle);

/** Reads the current value of a PlayerEventType. */
ZT_API uint32_t ZT_CALL ZT_PLAYER_GetState(PlayerHandle handle, uint32_t type, uint32_t* value);

/** Registers the state callback. It can be replaced but not removed: null is refused. */
ZT_API uint32_t ZT_CALL ZT_PLAYER_SetStateCallBack(PlayerHandle handle, StateCallBack callback, void* user);

/** Registers the decode callback; null switches it off. A call that is already under way is not waited for. */
ZT_API uint32_t ZT_CALL ZT_PLAYER_SetDecCallBack(PlayerHandle handle, DecCallBack callback, void* user);

/** Stores the post-draw callback. It is never called. */
ZT_API uint32_t ZT_CALL ZT_PLAYER_SetPostDrawCallBack(PlayerHandle handle, PostDrawCallBack callback, void* user);

/* ---- Media attributes ---- */

/**
 * Checks and stores the record that the MediaAttrType selects.
 *
 * The video and stream audio records are allowed in PLAY_STATE_IDLE; the talk record also in PLAY_STATE_STREAM while
 * talk does not run; the display record always. Of a DisplayAttr the valid fields are applied even if others are not.
 *
 * @retval ERR_UNSUPPORTED_CODEC  the record names a type that cannot be played
 */
ZT_API uint32_t ZT_CALL ZT_PLAYER_SetMediaAttr(PlayerHandle handle, uint32_t type, const void* record);

/**
 * Reads the record that the MediaAttrType selects. Opening a file replaces the video and stream audio records by the
 * file's, and they stay after it is closed.
 *
 * When the video record has no height, measured values are given while something plays: the size last drawn, the bit
 * rate in kbit/s and the frame rate. A file without video gives {VIDEO_TYPE_NONE, 0, 0, 0, 0} throughout.
 */
ZT_API uint32_t ZT_CALL ZT_PLAYER_GetMediaAttr(PlayerHandle handle, uint32_t type, void* record);

/** Copies the capability tables. Any two of the pointers may be null. */
ZT_API uint32_t ZT_CALL ZT_PLAYER_GetMediaCaps(PlayerHandle handle, VideoCaps* video, AudioCaps* streamAudio,
                                               AudioCaps* talkAudio);

/* ---- The live stream ---- */

/**
 * Hands the player the next bytes of the live video stream: an H.264 Annex B byte stream, or JPEG pictures.
 *
 * Allowed in PLAY_STATE_STREAM, from one thread at a time. The bytes are copied before the call returns, and a frame
 * carries the time (in milliseconds) of the packet that completes it.
 *
 * H.264 may be divided into packets anywhere. A picture is complete only when the next one begins, so the last one
 * pushed is neither shown nor recorded, and the frames that one packet completes share its time. For every picture to
 * have the time of the packet after its own, push whole access units (ITU-T H.264, 7.4.1.2.3), each from its first NAL
 * unit: the first delimiter, parameter set or SEI before its first slice, or else that slice. A picture may take
 * ZT_MAX_VIDEO_PACKET bytes with its parameter sets; a longer one, or one for which memory cannot be had, is lost
 * unreported. Each slice must keep within the standard's bound: 400 bytes for each macroblock of the size that the
 * VideoInfo names, and 4 KiB for its header. A longer slice is recorded but not decoded.
 *
 * A JPEG picture may take several packets, but must begin at the start of one (FF D8) and end at the end of one
 * (FF D9), with no padding behind it. Packets between pictures are discarded.
 *
 * Frames wait for the decoder in a queue: for H.264, by the width of the VideoInfo, of 256 KiB (up to 360), 1.5 MiB
 * (up to 800), 2 MiB (up to 1300) or 4 MiB, grown if need be to hold four of any picture above 158 KiB, 313 KiB,
 * 515 KiB or 1027 KiB; otherwise of 16 uncompressed pictures. When it is 60 % full, all but key frames and the picture
 * after each are dropped; at 90 % it is emptied. A recording still receives every frame.
 *
 * @param length  1 to ZT_MAX_VIDEO_PACKET, less the 11 bytes that the queue keeps for itself
 * @retval ERR_INPUT_BUFFER_FULL  the queue has no room for that many bytes and nothing was taken, not even for a
 *                                recording; push the packet again later, in pieces if it is as long as the queue
 */
ZT_API uint32_t ZT_CALL ZT_PLAYER_InputVideoData(PlayerHandle handle, const void* data, int32_t length,
                                                 uint32_t timeLow, uint32_t timeHigh);

/**
 * Hands the player the next packet of live audio: a 4-byte head, then coded audio of the stream audio format.
 *
 * Allowed in PLAY_STATE_STREAM, from one thread at a time, which may run beside the one that pushes video.
 *
 * An IMA ADPCM packet is one whole voice frame, and its head is that frame's. For the other types the head is skipped
 * and packets need not align with frames: every frame that a packet completes is decoded before the call returns, and
 * the rest waits for the next packet. The result is the first failure to decode or queue a frame. The packet has been
 * consumed even then, and must not be pushed again.
 *
 * @param length  1 to ZT_MAX_AUDIO_PACKET
 * @retval ERR_NO_BUFFER  too much sound is waiting to be played; a frame was dropped
 */
ZT_API uint32_t ZT_CALL ZT_PLAYER_InputAudioData(PlayerHandle handle, const void* data, int32_t length,
                                                 uint32_t timeLow, uint32_t timeHigh);

/**
 * Changes the StreamMode of the running live stream.
 *
 * @retval ERR_UNSPECIFIED  the state is not PLAY_STATE_STREAM
 */
ZT_API uint32_t ZT_CALL ZT_PLAYER_ChangeStream(PlayerHandle handle, uint32_t streamMode);

/* ---- Talk ---- */

/**
 * Starts capturing the microphone and hands each frame, coded in the talk format, to the callback.
 *
 * Allowed in PLAY_STATE_STREAM. While talk runs the call is refused, but still replaces the callback.
 */
ZT_API uint32_t ZT_CALL ZT_PLAYER_StartTalk(PlayerHandle handle, TalkCallBack callback, void* user);

/** Stops talk. Allowed in PLAY_STATE_STREAM, also from inside the talk callback. */
ZT_API uint32_t ZT_CALL ZT_PLAYER_StopTalk(PlayerHandle handle);

/* ---- Files ---- */

/**
 * Opens an AVI file, an ASF file, a device recording or a raw chunk stream, and enters PLAY_STATE_FILE_READY.
 *
 * Allowed in PLAY_STATE_IDLE. The kind is told by the content, and ZT_PLAYER_GetFileAttr() names it. A readable file of
 * no other kind, an AVI file with damaged headers included, opens as a raw chunk stream: its video is as the VideoInfo
 * last set says, it has no sound, and without chunks it ends at once. A bare H.264 byte stream is such a file.
 *
 * Device recordings and raw chunk streams can be positioned only when their name ends in ".264", ".h264" or ".H264".
 *
 * @retval ERR_FILE_ACCESS   the file is missing, cannot be read or is not a regular file
 * @retval ERR_OPEN_FAILED   it begins as an ASF file, but its header is damaged or names no known codec
 * @retval ERR_NULL_POINTER  the file has H.264 video and the watermark check is on with a key that is not 8 characters
 *                           long (see ZT_PLAYER_SetWatermarkKey())
 */
ZT_API uint32_t ZT_CALL ZT_PLAYER_OpenFile(PlayerHandle handle, const char* path);

/** Closes a file that is ready or stopped, and returns to PLAY_STATE_IDLE. */
ZT_API uint32_t ZT_CALL ZT_PLAYER_CloseFile(PlayerHandle handle);

/** Describes the open file. */
ZT_API uint32_t ZT_CALL ZT_PLAYER_GetFileAttr(PlayerHandle handle, FileAttr* attr);

/**
 * Sets the PlayBackAttr for the next play. Allowed in PLAY_STATE_IDLE and PLAY_STATE_FILE_STOPPED; a stop clears
 * useTotal.
 */
ZT_API uint32_t ZT_CALL ZT_PLAYER_SetPlayBackAttr(PlayerHandle handle, uint32_t totalLow, uint32_t totalHigh,
                                                  uint32_t useTotal, uint32_t reserved);

/** Reads the PlayBackAttr. */
ZT_API uint32_t ZT_CALL ZT_PLAYER_GetPlayBackAttr(PlayerHandle handle, PlayBackAttr* attr);

/**
 * Pauses a playing file: PLAY_STATE_FILE_READY.
 *
 * A file that is waiting to grow is paused too, although the result is ERR_NOT_ALLOWED.
 */
ZT_API uint32_t ZT_CALL ZT_PLAYER_Pause(PlayerHandle handle);

/** Shows one more picture of a file that is ready, playing or stepping: PLAY_STATE_FILE_STEP. */
ZT_API uint32_t ZT_CALL ZT_PLAYER_OneByOne(PlayerHandle handle);

/** Doubles the speed of a file that is ready, playing or stepping, up to 8 times. Sound plays at normal speed only. */
ZT_API uint32_t ZT_CALL ZT_PLAYER_Fast(PlayerHandle handle);

/** Undoes one ZT_PLAYER_Fast(). There is no speed below normal. */
ZT_API uint32_t ZT_CALL ZT_PLAYER_Slow(PlayerHandle handle);

/**
 * Moves to a position of 0 to 100 percent in a file that is ready, playing or stopped. A stopped file becomes ready.
 *
 * A seek that fails leaves the file ready, at the position that it had.
 *
 * @retval ERR_NOT_SEEKABLE  the file cannot be sought; the state stays as it is
 * @retval ERR_UNSPECIFIED   no key frame lies at or after the position
 */
ZT_API uint32_t ZT_CALL ZT_PLAYER_SetPlayPos(PlayerHandle handle, int32_t percent);

/** Reads the position, 0 to 100 percent, of a file that is ready, playing or stepping. */
ZT_API uint32_t ZT_CALL ZT_PLAYER_GetPlayPos(PlayerHandle handle, uint32_t* percent);

/** Files play forwards only: both directions, 0 and 1, give ERR_UNSPECIFIED. */
ZT_API uint32_t ZT_CALL ZT_PLAYER_SetPlayeDirection(PlayerHandle handle, uint32_t direction);

/* ---- Recording and snapshots ---- */

/**
 * Starts writing the live video to a file, replacing one that exists. Allowed in PLAY_STATE_STREAM while no recording
 * runs.
 *
 * H.264 in ASF or AVI is recorded from the next key frame on, which comes with its parameter sets; a recording stopped
 * before it holds no picture. Motion-JPEG is recorded from the next picture, and the raw video from the next frame.
 * ASF keeps the pushed times, and AVI plays at the given frame rate. A frame is in the file when the push that
 * completes it returns, so a recording that is never stopped still plays. One that cannot go on (a failed write, no
 * more than 500 MiB free, an AVI file at 4 GiB) is finished as a readable file and reported as RECORD_STOPPED. The
 * states that a push raises are reported at its end, and the callback may stop the recording and start the next.
 *
 * The two records describe the streams in the file. ASF takes H.264 or Motion-JPEG at 1 to 30 frames per second and,
 * where audio is declared, a consistent G.711, G.726, AMR-NB or PCM record, which the default AudioFormat is not. A
 * refused format leaves an existing file as it is.
 *
 * @param format   a RecordFormat
 * @param streams  a RecordStreams
 * @retval ERR_NULL_POINTER      the AVI or raw file cannot be created
 * @retval ERR_FILE_ACCESS       the ASF file exists and is write-protected
 * @retval ERR_CONTAINER_FAILED  the ASF file cannot be created
 */
ZT_API uint32_t ZT_CALL ZT_PLAYER_StartRecord(PlayerHandle handle, const char* path, uint32_t format, uint32_t streams,
                                              VideoInfo video, AudioFormat audio);

/**
 * Finishes and closes the recording. Allowed in PLAY_STATE_STREAM while a recording runs.
 *
 * The recording is over even when the disk fails; the file then keeps its frames, but may lack its index.
 *
 * @retval ERR_OPERATE_FAILED  the AVI or raw file could not be finished
 * @retval ERR_FRAME_FAILED    the ASF file could not be finished
 */
ZT_API uint32_t ZT_CALL ZT_PLAYER_StopRecord(PlayerHandle handle);

/**
 * Waits for the next picture that is drawn and writes it to the buffer as a 24-bit BMP file.
 *
 * Allowed in PLAY_STATE_STREAM and PLAY_STATE_FILE_PLAYING, with or without a window.
 *
 * @param size  in: the buffer's capacity, at least ZT_MIN_BMP_CAPACITY; out: the bytes written
 * @retval ERR_DISP_SNAP_TIMEOUT  no picture was drawn within a second
 * @retval ERR_NO_BUFFER          the image is larger than the buffer
 */
ZT_API uint32_t ZT_CALL ZT_PLAYER_SnapBMP(PlayerHandle handle, void* buffer, int32_t* size);

/** As ZT_PLAYER_SnapBMP(), but writes a JPEG file of quality 1 to 100 into at least ZT_MIN_JPEG_CAPACITY bytes. */
ZT_API uint32_t ZT_CALL ZT_PLAYER_SnapJPEG(PlayerHandle handle, void* buffer, int32_t* size, int32_t quality);

/* ---- Sound ---- */

/** Mutes (1) or unmutes (0) a VolumeTarget. */
ZT_API uint32_t ZT_CALL ZT_PLAYER_SetMute(PlayerHandle handle, uint32_t target, uint32_t mute);

/** Reads the value last given to ZT_PLAYER_SetMute(). */
ZT_API uint32_t ZT_CALL ZT_PLAYER_GetMute(PlayerHandle handle, uint32_t target, uint32_t* mute);

/** Sets the system mixer's speaker or microphone volume, 0 to ZT_MAX_VOLUME. A missing mixer is not reported. */
ZT_API uint32_t ZT_CALL ZT_PLAYER_SetVolume(PlayerHandle handle, uint32_t target, int32_t left, int32_t right);

/** Reads the system mixer's speaker or microphone volume. One of the pointers may be null. */
ZT_API uint32_t ZT_CALL ZT_PLAYER_GetVolume(PlayerHandle handle, uint32_t target, uint32_t* left, uint32_t* right);

/* ---- Enhancement and watermark ---- */

/** Switches the picture enhancement of the H.264 stream now playing. The level is stored and has no effect. */
ZT_API uint32_t ZT_CALL ZT_PLAYER_EnhanceImage(PlayerHandle handle, uint32_t enable, uint32_t level);

/** Reads the enhancement setting of the stream now playing; writes nothing when none plays. */
ZT_API uint32_t ZT_CALL ZT_PLAYER_GetEnhanceState(PlayerHandle handle, uint32_t* enable, uint32_t* level);

/**
 * Switches the watermark check on (1) or off from the next play on. Its result travels with each DecPicture.
 *
 * The key is not checked here but when an H.264 decoder is made with it: while the check is on, a key of other than
 * 8 characters, an empty or null one included, makes ZT_PLAYER_Play() of a live H.264 stream and ZT_PLAYER_OpenFile()
 * of a file with H.264 video fail with ERR_NULL_POINTER, and so ZT_PLAYER_Play() of such a file once it has stopped.
 * With the check off the key is not used.
 *
 * @param key  the recorder's key of 8 characters; copied; null counts as empty
 * @return 0, whatever the key
 */
ZT_API uint32_t ZT_CALL ZT_PLAYER_SetWatermarkKey(PlayerHandle handle, uint32_t enable, const char* key);

/** Stores the switch of the watermark text overlay. It has no effect on the picture. */
ZT_API uint32_t ZT_CALL ZT_PLAYER_EnableWatermarkOSD(PlayerHandle handle, uint32_t enable);

/**
 * Switches the log of watermark results on (1) or off from the next play on. It is written while the watermark check is
 * on, and emptied each time an H.264 stream starts with it.
 *
 * The log holds one record for each picture: the picture's order count written as "%8d:", its 16 result bytes, and
 * CR CR LF; a picture without a result has "NULL" and CR CR LF. The result bytes are binary, and each line feed among
 * them is written as CR LF, so a record of a result is 28 bytes and one more for each such line feed, and a result byte
 * can itself look like the end of a line. Read the log by records, not by lines.
 *
 * @param path  the log file; copied; null counts as empty
 */
ZT_API uint32_t ZT_CALL ZT_PLAYER_EnableWatermarkLOG(PlayerHandle handle, uint32_t enable, const char* path);

#endif
