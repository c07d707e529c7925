/** @file
 * The deinterlacer: makes frames from a stream of separately coded 4:2:0 fields.
 *
 * The even lines of a frame are the first field of a pair. Each sample of the odd lines is the average of the two
 * neighbouring second fields where the picture has been still for four frames, and is interpolated along the edges of
 * the first field elsewhere. Chroma is that of the first field, with every line doubled.
 *
 * The functions use the plain C calling convention. Handles share nothing; calls on one handle must not overlap.
 */
#ifndef ZTPLAYER_DEINTERLACE_H
#define ZTPLAYER_DEINTERLACE_H

#include <stdint.h>

#include "linkage.h"

#define DEINT_ERR_INIT (-1) /**< The processor lacks SSE, or memory ran out. */
#define DEINT_ERR_SIZE (-2) /**< The width, the line count or a stride is out of range. */
#define DEINT_ERR_NULL (-3) /**< A required pointer is null. */
#define DEINT_ERR_MODE (-4) /**< The mode is not one of the two below. */

#define DEINT_MODE_STORE 1 /**< The first field of a pair: it is kept, and nothing is written. */
#define DEINT_MODE_MERGE 2 /**< The second field: the frame is written. */

#define DEINT_MIN_WIDTH     128
#define DEINT_MAX_WIDTH     720
#define DEINT_MIN_LINES     4
#define DEINT_MAX_LINES     288
#define DEINT_MAX_Y_STRIDE  784 /**< Of the input; the output strides have no upper limit. */
#define DEINT_MAX_UV_STRIDE 392

/** The bytes that VN_GetVersion() writes. */
#define DEINT_VERSION_SIZE 8

/** Remembers the last four fields of one stream. They are mid-grey at first. */
typedef struct DeintHandle DeintHandle;

/**
 * Makes a deinterlacer, with all the memory that it will ever need.
 *
 * @param[out] handle  receives the handle, or null on failure
 * @return 0, DEINT_ERR_NULL or DEINT_ERR_INIT
 */
ZT_API int32_t VN_InitDeinterlace(DeintHandle** handle);

/**
 * Takes the next field. A refused call changes nothing.
 *
 * The field has width x lines luma samples and width / 2 x lines / 2 samples in each chroma plane, rounded down. The
 * frame has width x 2 * lines and width / 2 x lines. Nothing outside these samples is written.
 *
 * The output planes are required in both modes; inU and inV only with DEINT_MODE_STORE. No stride may be less than the
 * width of its plane. Input rows are read up to their stride, the last one too.
 *
 * @return 0, DEINT_ERR_NULL, DEINT_ERR_SIZE or DEINT_ERR_MODE
 */
ZT_API int32_t VN_Deinterlace(DeintHandle* handle, uint8_t* outY, uint8_t* outU, uint8_t* outV, const uint8_t* inY,
                              const uint8_t* inU, const uint8_t* inV, int32_t width, int32_t lines, int32_t inYStride,
                              int32_t inUVStride, int32_t outYStride, int32_t outUVStride, int32_t mode);

/** @return 0, or DEINT_ERR_NULL for a null handle */
ZT_API int32_t VN_ReleaseDeinterlace(DeintHandle* handle);

/**
 * Writes the deinterlacer's version, "1.1.0.6", into the caller's buffer.
 *
 * @param version  points to the address of DEINT_VERSION_SIZE bytes
 * @return 0, or DEINT_ERR_NULL when either pointer is null
 */
ZT_API int32_t VN_GetVersion(char** version);

#endif
