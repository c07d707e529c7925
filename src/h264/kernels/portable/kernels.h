// The portable kernel set: the formulas of the standard, sample by sample.
// H264KernelTable documents the arguments.
#pragma once

#include "h264/kernels/kernel_table.h"

#include <cstddef>
#include <cstdint>

namespace zt
{

// Both transforms overwrite the residual and then zero the coefficients they read (16 or 64 in a
// row), so the buffer is ready for the next block.
H264IdctFn H264D_Idct4x4_C;
H264IdctFn H264D_Idct8x8_C;

// Left and top share one signature. Coefficients decide first, and motion is compared only where
// neither block has any.
H264EdgeStrengthFn H264D_DeblockBsLeft_C;
H264EdgeStrengthFn H264D_DeblockBsTop_C;
void H264D_DeblockBsInnerZero_C(H264MbStrengths& strengths);
// Writes both inner arrays in full, as the zeroing variant does, so neither needs the other to run
// first.
void H264D_DeblockBsInnerCoef_C(const H264MbNeighbourRec& mb, H264MbStrengths& strengths);

// The edge pointer names the first row below the edge, and the rows above it are reached by
// negative steps. Vertical edges must therefore be transposed into rows first.
void H264D_LoopFilterLumaBsLt4_C(uint8_t* edge, ptrdiff_t stride, const H264EdgeLimits& limits);
void H264D_LoopFilterChromaBsLt4_C(uint8_t* cbEdge, uint8_t* crEdge, ptrdiff_t stride, const H264EdgeLimits& cb,
                                   const H264EdgeLimits& cr);
// Takes no stride because it works at kEdgeStride. It reads up to four rows on each side and
// changes at most three.
void H264D_LoopFilterLumaBs4_C(uint8_t* edge, const H264EdgeLimits& limits);
// Cb and Cr lie side by side in the same rows, with Cr kMbChromaSize bytes after Cb.
void H264D_LoopFilterChromaBs4_C(uint8_t* edge, const H264EdgeLimits& cb, const H264EdgeLimits& cr);

void H264D_Transpose8x8_C(const uint8_t* a, const uint8_t* b, ptrdiff_t stride, uint8_t* rows);
void H264D_LoadCols4x8T_C(const uint8_t* a, const uint8_t* b, ptrdiff_t stride, uint8_t* rows);
void H264D_StoreCols4x8T_C(uint8_t* a, uint8_t* b, ptrdiff_t stride, const uint8_t* rows);
void H264D_LoadRows2x8_C(const uint8_t* a, const uint8_t* b, ptrdiff_t stride, uint8_t* rows);
void H264D_CopyRow8_C(const uint8_t* source, uint8_t* destination);
void H264D_LoadRows4x16_C(const uint8_t* source, ptrdiff_t stride, uint8_t* rows);
void H264D_StoreRows3x16_C(uint8_t* destination, ptrdiff_t stride, const uint8_t* rows);
void H264D_StoreMbLuma_C(uint8_t* destination, const uint8_t* work, ptrdiff_t stride);
void H264D_StoreMbChroma_C(uint8_t* cb, uint8_t* cr, const uint8_t* workCb, const uint8_t* workCr, ptrdiff_t stride);

void H264D_Prefetch_C(const uint8_t* luma, ptrdiff_t stride, const uint8_t* cb, const uint8_t* cr);

extern const H264IntraNxNKernels g_apfnIntraPred4x4_C;
extern const H264IntraNxNKernels g_apfnIntraPred8x8_C;
extern const H264IntraMbKernels g_apfnIntraPred16x16_C;
extern const H264IntraMbKernels g_apfnIntraPredChroma_C;

// Entries are ordered by 4 * horizontal + vertical quarter-sample fraction: entry 6 is a quarter
// to the right and a half down.
extern const H264LumaMcKernels g_apfnLumaMc4x4_C;
extern const H264LumaMcKernels g_apfnLumaMc4x8_C;
extern const H264LumaMcKernels g_apfnLumaMc8x4_C;
extern const H264LumaMcKernels g_apfnLumaMc8x8_C;
extern const H264LumaMcKernels g_apfnLumaMc8x16_C;
extern const H264LumaMcKernels g_apfnLumaMc16x8_C;
extern const H264LumaMcKernels g_apfnLumaMc16x16_C;

extern const H264ChromaMcKernels g_apfnChromaMc4x2_C;
extern const H264ChromaMcKernels g_apfnChromaMc4x4_C;
extern const H264ChromaMcKernels g_apfnChromaMc4x8_C;
extern const H264ChromaMcKernels g_apfnChromaMc8x4_C;
extern const H264ChromaMcKernels g_apfnChromaMc8x8_C;

/// Too narrow to gain from vectors, so it serves both sets.
extern const H264ChromaMcKernels g_apfnChromaMc2x2;

// These kernels work in place on a block that already holds the list-0 prediction, and zero the
// residual after adding it.
extern const H264Recon8x8Kernels g_apfnRecon8x8_C;

} // namespace zt
