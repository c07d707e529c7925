/** @file
 * The result codes of the player functions. Success is 0; the codes are plain numbers, compared for equality.
 */
#ifndef ZTPLAYER_RESULT_H
#define ZTPLAYER_RESULT_H

#define ERR_NULL_POINTER      0xA1888007u /**< A required handle or pointer is missing, or memory ran out. */
#define ERR_INVALID_PARAM     0xA1888008u /**< An argument lies outside its range. */
#define ERR_NO_BUFFER         0xA1888009u /**< Nothing to read, or no room to write. */
#define ERR_OPERATE_FAILED    0xA188800Bu /**< A codec, a device or a file write failed. */
#define ERR_NOT_ALLOWED       0xA188800Cu /**< The operation is not allowed in the current state. */
#define ERR_RENDER_NOT_READY  0xA188800Du /**< The player has no display object. */
#define ERR_INPUT_BUFFER_FULL 0xA188800Eu /**< The live input has no room for the pushed data. */
#define ERR_WRITER_STATE      0xA188800Fu /**< The ASF writer refuses the operation in its current state. */
#define ERR_AUDIO_UNSUPPORTED 0xA1888011u /**< The file's audio stream is not supported. */
#define ERR_VIDEO_UNSUPPORTED 0xA1888012u /**< The file's video stream is not supported. */
#define ERR_OPEN_FAILED       0xA1888013u /**< The file cannot be opened or is not recognised. */
#define ERR_CONTAINER_FAILED  0xA1888014u /**< Any other failure of the ASF container. */
#define ERR_SEEK_RANGE        0xA1888015u /**< The position lies outside the file. */
#define ERR_NOT_SEEKABLE      0xA1888016u /**< The file cannot be sought. */
#define ERR_FILE_ACCESS       0xA1888017u /**< The file cannot be accessed. */
#define ERR_END_OF_FILE       0xA1888018u /**< The end of the file's data was reached. */
#define ERR_READ_FAILED       0xA1888019u /**< Reading the file failed. */
#define ERR_FRAME_FAILED      0xA188801Au /**< A frame could not be produced or written. */
#define ERR_UNSUPPORTED_CODEC 0xA188801Bu /**< A codec that the player does not handle. */
#define ERR_NEED_MORE_DATA    0xA188801Cu /**< No complete unit has arrived yet. */

#define ERR_DISP_SURFACE_FAILED 0xA1888031u /**< An off-screen surface could not be made, or the window moved. */
#define ERR_DISP_NULL_POINTER   0xA1888032u /**< The display was given a null handle or pointer. */
#define ERR_DISP_INVALID_PARAM  0xA1888033u /**< A picture size, pixel-format mode or flag is out of range. */
#define ERR_DISP_NO_MIRROR      0xA1888034u /**< Mirrored drawing is not available. */
#define ERR_DISP_SNAP_NO_SIZE   0xA1888035u /**< The snapshot received no picture size. */
#define ERR_DISP_SNAP_TIMEOUT   0xA1888036u /**< No picture was drawn within a second of the snapshot request. */
#define ERR_DISP_BAD_MODE       0xA1888037u /**< The display mode is neither DirectDraw nor GDI. */
#define ERR_DISP_NO_SURFACE     0xA1888038u /**< The surfaces are missing. */
#define ERR_DISP_DDRAW_CREATE   0xA1888039u /**< The DirectDraw object could not be made. */
#define ERR_DISP_COOP_LEVEL     0xA188803Au /**< The DirectDraw cooperative level could not be set. */
#define ERR_DISP_GET_CAPS       0xA188803Bu /**< The DirectDraw capabilities could not be read. */
#define ERR_DISP_PRIMARY        0xA188803Cu /**< The primary surface could not be made. */
#define ERR_DISP_CLIPPER        0xA1888040u /**< The clipper could not be made. */
#define ERR_DISP_GET_DC         0xA1888042u /**< The text overlay surface gave no drawing context. */
#define ERR_DISP_LOCK           0xA1888043u /**< A surface could not be locked. */

#define ERR_NO_PICTURE    0xA1888050u /**< The file's data ended without a picture. */
#define ERR_DEC_NO_OUTPUT 0xA1888051u /**< The video decoder has no picture for this input. */

/** A failure without a code of its own: -1. */
#define ERR_UNSPECIFIED 0xFFFFFFFFu

#endif
