/** @file
 * The voice codec: G.711, IMA ADPCM and G.726, one frame of up to 481 samples of 16-bit PCM at a time.
 *
 * Each direction of each stream has a state block, which is the caller's memory and needs no alignment and no
 * release. The codec keeps nothing else, so different blocks may be used on different threads at once. A refused
 * call changes neither the block nor the output, except where it says so. Success is 0.
 */
#ifndef ZTPLAYER_VOICE_H
#define ZTPLAYER_VOICE_H

#include <stdint.h>

#include "linkage.h"

/**
 * The codec and the layout of a frame's payload. A frame of n samples has, in 16-bit words and rounded down:
 * n / 2 for G.711; n / 4 of codes for IMA ADPCM; n * bits / 16 for G.726. Samples beyond the last whole word are lost.
 */
typedef enum VoiceMode
{
    VOICE_MODE_G711A = 1,        /**< A-law, one byte per sample. */
    VOICE_MODE_G711U = 2,        /**< u-law, one byte per sample. */
    VOICE_MODE_DVI4 = 3,         /**< IMA ADPCM: predictor word, step index word, then codes, high nibble first. */
    VOICE_MODE_G726_16 = 4,      /**< G.726 with 2 bits per sample, packed from the lowest bit of each byte. */
    VOICE_MODE_G726_24 = 5,      /**< The same with 3 bits. */
    VOICE_MODE_G726_32 = 6,      /**< The same with 4 bits. */
    VOICE_MODE_G726_40 = 7,      /**< The same with 5 bits. */
    VOICE_MODE_IMA = 35,         /**< A block of an IMA ADPCM WAV file: the first sample travels uncoded. */
    VOICE_MODE_G726_16_MSB = 36, /**< G.726 with 2 bits per sample, packed from the highest bit of each byte. */
    VOICE_MODE_G726_24_MSB = 37, /**< The same with 3 bits. */
    VOICE_MODE_G726_32_MSB = 38, /**< The same with 4 bits. */
    VOICE_MODE_G726_40_MSB = 39, /**< The same with 5 bits. */
    VOICE_MODE_G711A_SWAP = 65,  /**< A-law with each pair of bytes exchanged. */
    VOICE_MODE_G711U_SWAP = 66,  /**< u-law with each pair of bytes exchanged. */
    VOICE_MODE_ADPCM_RAW = 67,   /**< IMA ADPCM codes alone, high nibble first; no frame may be lost. */
    VOICE_MODE_G726_16_WORD = 68 /**< The recorders' compact 16 kbit/s ADPCM, which is not G.726 bit for bit. */
} VoiceMode;

/** What VN_VOICE_TransCodeFrame() turns into what. */
typedef enum VoiceTransMode
{
    VOICE_TRANS_G711A = 97,   /**< VOICE_MODE_G711A_SWAP into VOICE_MODE_G711A. */
    VOICE_TRANS_G711U = 98,   /**< VOICE_MODE_G711U_SWAP into VOICE_MODE_G711U. */
    VOICE_TRANS_ADPCM = 99,   /**< VOICE_MODE_ADPCM_RAW into VOICE_MODE_DVI4; the frame grows by 4 bytes. */
    VOICE_TRANS_G726_16 = 100 /**< VOICE_MODE_G726_16_WORD into VOICE_MODE_G726_16. */
} VoiceTransMode;

/** The start of every frame. The payload follows directly. */
typedef struct VoiceFrameHead
{
    uint8_t u8Zero;  /**< Written as 0, never read. */
    uint8_t u8Kind;  /**< Written as 1; a reader requires the two low bits to be 01. */
    uint8_t u8Words; /**< The length of the payload in 16-bit words. */
    uint8_t u8Pad;   /**< Written as 0, never read. */
} VoiceFrameHead;

#define VOICE_MAX_SAMPLES          481 /**< In one frame. */
#define VOICE_MAX_FRAME_SIZE       484 /**< The longest frame that the encoder writes. */
#define VOICE_MAX_INPUT_FRAME_SIZE 514 /**< The longest frame that a head can announce. */

#define VOICE_G711_STATE_SIZE  2    /**< The state block of modes 1, 2, 65 and 66. */
#define VOICE_ADPCM_STATE_SIZE 5    /**< Of modes 3, 35 and 67. */
#define VOICE_G726S_STATE_SIZE 52   /**< Of mode 68. */
#define VOICE_STATE_SIZE       108  /**< Of the G.726 modes, and enough for every other. */
#define VOICE_TRANS_STATE_SIZE 2100 /**< Of the transcoder. */

#define ERR_VOICE_ENC_MODE    0xA1220001u /**< The encoder's mode is no VoiceMode. */
#define ERR_VOICE_ENC_LENGTH  0xA1220002u /**< The sample count lies outside 1 to VOICE_MAX_SAMPLES. */
#define ERR_VOICE_DEC_MODE    0xA1220011u /**< The decoder's mode is no VoiceMode. */
#define ERR_VOICE_DEC_LENGTH  0xA1220012u /**< The frame is empty, or its length does not suit the mode. */
#define ERR_VOICE_DEC_HEAD    0xA1220013u /**< The frame's kind is wrong. */
#define ERR_VOICE_NULL_STATE  0xA1220101u /**< The state block is null. */
#define ERR_VOICE_NULL_INPUT  0xA1220102u /**< The input is null. */
#define ERR_VOICE_NULL_OUTPUT 0xA1220103u /**< An output is null. */
#define ERR_VOICE_TRANS_NULL  0xA1221001u /**< The transcoder's state block is null. */
#define ERR_VOICE_TRANS_MODE  0xA1221002u /**< The transcoder's mode is no VoiceTransMode. */

/**
 * Starts a stream to be encoded in a VoiceMode.
 *
 * @retval ERR_VOICE_ENC_MODE  the value is stored all the same, so every frame is refused until the next reset
 */
ZT_API uint32_t VN_VOICE_EncReset(void* state, uint16_t mode);

/** As VN_VOICE_EncReset(), for a stream to be decoded; it fails with ERR_VOICE_DEC_MODE. */
ZT_API uint32_t VN_VOICE_DecReset(void* state, uint16_t mode);

/**
 * Encodes 1 to VOICE_MAX_SAMPLES samples into one frame of 4 + 2 * u8Words bytes, VOICE_MAX_FRAME_SIZE at most.
 *
 * Outside IMA ADPCM, only a frame made of a multiple of 80 samples can be decoded.
 */
ZT_API uint32_t VN_VOICE_EncodeFrame(void* state, const int16_t* pcm, uint8_t* frame, int16_t samples);

/**
 * Decodes one frame. The caller vouches that it is as long as its head says.
 *
 * In the four MSB modes the frame's payload is left repacked from the lowest bit of each byte.
 *
 * @param samples  receives the number of samples written, at most VOICE_MAX_SAMPLES; 0 when the frame is refused
 */
ZT_API uint32_t VN_VOICE_DecodeFrame(void* state, uint8_t* frame, int16_t* pcm, uint16_t* samples);

/** Starts a stream to be transcoded in a VoiceTransMode, in a block of VOICE_TRANS_STATE_SIZE bytes. */
ZT_API uint32_t VN_VOICE_TransCodeReset(void* state, int16_t mode);

/**
 * Rewrites one frame in place, from a recorder's own mode into the standard mode of the same codec.
 *
 * An ADPCM frame that cannot be decoded is left as it was, and the decoder's code is returned.
 */
ZT_API uint32_t VN_VOICE_TransCodeFrame(void* state, uint8_t* frame);

#endif
