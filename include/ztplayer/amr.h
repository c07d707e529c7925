/** @file
 * AMR-NB speech (3GPP TS 26.073), one frame of 20 ms at a time: 160 samples of 16-bit PCM at 8 kHz.
 *
 * A state serves one stream and one thread at a time; different states share nothing. A refused call writes nothing.
 */
#ifndef ZTPLAYER_AMR_H
#define ZTPLAYER_AMR_H

#include <stdint.h>

#include "linkage.h"

/** The bit rate of a frame. */
typedef enum AmrMode
{
    AMR_MODE_MR475 = 0, /**< 4.75 kbit/s; 13 bytes in AMR_FORMAT_MMS. */
    AMR_MODE_MR515 = 1, /**< 5.15 kbit/s; 14 bytes. */
    AMR_MODE_MR59 = 2,  /**< 5.90 kbit/s; 16 bytes. */
    AMR_MODE_MR67 = 3,  /**< 6.70 kbit/s; 18 bytes. */
    AMR_MODE_MR74 = 4,  /**< 7.40 kbit/s; 20 bytes. */
    AMR_MODE_MR795 = 5, /**< 7.95 kbit/s; 21 bytes. */
    AMR_MODE_MR102 = 6, /**< 10.2 kbit/s; 27 bytes. */
    AMR_MODE_MR122 = 7, /**< 12.2 kbit/s; 32 bytes. */
    AMR_MODE_MRDTX = 8  /**< Comfort noise only. */
} AmrMode;

/** How a frame is laid out in bytes. The speech bits are in the order of 3GPP TS 26.101 in all three. */
typedef enum AmrFrameFormat
{
    AMR_FORMAT_MMS = 0, /**< The storage format of RFC 3267: one byte of head. */
    AMR_FORMAT_IF1 = 1, /**< Three bytes of head: type, quality and mode; the requested mode; 0. */
    AMR_FORMAT_IF2 = 2  /**< Interface format 2: the type in the low nibble, bits from the lowest of each byte. */
} AmrFrameFormat;

#define AMR_FRAME_SAMPLES  160
#define AMR_MAX_FRAME_SIZE 34 /**< In any mode and format. */

#define ERR_AMR_MODE        0xB1222001u /**< The mode is no AmrMode. */
#define ERR_AMR_FORMAT      0xB1222002u /**< The format is no AmrFrameFormat, or the frame type is not in use. */
#define ERR_AMR_NULL_STATE  0xB1222011u /**< The state is null. */
#define ERR_AMR_NULL_INPUT  0xB1222012u /**< The input is null. */
#define ERR_AMR_NULL_OUTPUT 0xB1222013u /**< The output is null. */
#define ERR_AMR_INIT        0xB1222101u /**< There is no memory for a state. */
#define ERR_AMR_ENCODE      0xB1222102u /**< The encoder failed. */
#define ERR_AMR_DECODE      0xB1222103u /**< The decoder failed. */

/** Makes a decoder state, to be freed with AMR_Decode_Exit(). Returns 0 or a result code. */
ZT_API uint32_t AMR_Decode_Init(void** state);

/**
 * Decodes one frame into AMR_FRAME_SAMPLES samples. Returns 0 or a result code.
 *
 * The caller vouches that the frame is as long as AMR_Get_Length() says. A frame without data, of an unused type, or
 * with its quality bit clear is concealed. A decoder homing frame resets the state.
 */
ZT_API uint32_t AMR_Decode_Frame(void* state, const uint8_t* frame, int16_t* pcm, int32_t format);

/** Frees the state and clears the pointer. Either may be null. */
ZT_API void AMR_Decode_Exit(void** state);

/** The number of bytes that follow a frame's first byte, or ERR_AMR_FORMAT, which is negative here. */
ZT_API int32_t AMR_Get_Length(int32_t format, uint8_t firstByte);

/**
 * Makes an encoder state, to be freed with AMR_Encode_Exit(). Returns 0 or a result code.
 *
 * @param dtx  not 0: pauses are sent as comfort noise frames and frames without data
 */
ZT_API uint32_t AMR_Encode_Init(void** state, uint16_t dtx);

/**
 * Encodes AMR_FRAME_SAMPLES samples. Returns the frame's length in bytes, or a result code, which is negative here.
 *
 * The three low bits of every sample are cleared in the caller's buffer. The encoder homing frame, in which every
 * sample is 8, resets the state after it has been coded.
 */
ZT_API int32_t AMR_Encode_Frame(void* state, int16_t* pcm, uint8_t* out, int32_t mode, int32_t format);

/** Frees the state and clears the pointer. Either may be null. */
ZT_API void AMR_Encode_Exit(void** state);

#endif
