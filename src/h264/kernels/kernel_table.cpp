/*
 * Gathers the decoder's sample-processing functions into two tables of the same type, one portable
 * and one for SSE2, and hands out the one asked for. Code such as the deblocking filter calls
 * through the table in its context, so it is written once and does not know which set runs. Both
 * tables are constants built at compile time: nothing has to be initialised first, and threads can
 * share them without a lock.
 */
#include "h264/kernels/kernel_table.h"

#include "h264/kernels/field_output.h"
#include "h264/kernels/portable/kernels.h"
#include "h264/kernels/sse2/kernels.h"

namespace zt
{
namespace
{

// Members starting with pfn hold one function; those starting with ppfn hold the first element of
// an array of functions. The pointer carries no length, so whoever indexes it must stay in range.
// A new kernel needs an entry in both tables: an initialiser that is left out is no compile error,
// and the member would then hold no function from this list.
constexpr H264KernelTable kPortableKernels = {
    .pfnIdct4x4 = H264D_Idct4x4_C,
    .pfnIdct8x8 = H264D_Idct8x8_C,
    .pfnDeblockBsLeft = H264D_DeblockBsLeft_C,
    .pfnDeblockBsTop = H264D_DeblockBsTop_C,
    .pfnDeblockBsInnerZero = H264D_DeblockBsInnerZero_C,
    .pfnDeblockBsInnerCoef = H264D_DeblockBsInnerCoef_C,
    .pfnLoopFilterLumaBsLt4 = H264D_LoopFilterLumaBsLt4_C,
    .pfnLoopFilterChromaBsLt4 = H264D_LoopFilterChromaBsLt4_C,
    .pfnLoopFilterLumaBs4 = H264D_LoopFilterLumaBs4_C,
    .pfnLoopFilterChromaBs4 = H264D_LoopFilterChromaBs4_C,
    .pfnTranspose8x8 = H264D_Transpose8x8_C,
    .pfnLoadCols4x8T = H264D_LoadCols4x8T_C,
    .pfnStoreCols4x8T = H264D_StoreCols4x8T_C,
    .pfnLoadRows2x8 = H264D_LoadRows2x8_C,
    .pfnCopyRow8 = H264D_CopyRow8_C,
    .pfnLoadRows4x16 = H264D_LoadRows4x16_C,
    .pfnStoreRows3x16 = H264D_StoreRows3x16_C,
    .pfnStoreMbLuma = H264D_StoreMbLuma_C,
    .pfnStoreMbChroma = H264D_StoreMbChroma_C,
    .pfnPrefetch = H264D_Prefetch_C,
    .pfnDeinterlaceField = H264D_DeinterlaceField_C,
    .ppfnIntraPred4x4 = g_apfnIntraPred4x4_C.data(),
    .ppfnIntraPred8x8 = g_apfnIntraPred8x8_C.data(),
    .ppfnIntraPred16x16 = g_apfnIntraPred16x16_C.data(),
    .ppfnIntraPredChroma = g_apfnIntraPredChroma_C.data(),
    .ppfnLumaMc4x4 = g_apfnLumaMc4x4_C.data(),
    .ppfnLumaMc4x8 = g_apfnLumaMc4x8_C.data(),
    .ppfnLumaMc8x4 = g_apfnLumaMc8x4_C.data(),
    .ppfnLumaMc8x8 = g_apfnLumaMc8x8_C.data(),
    .ppfnLumaMc8x16 = g_apfnLumaMc8x16_C.data(),
    .ppfnLumaMc16x8 = g_apfnLumaMc16x8_C.data(),
    .ppfnLumaMc16x16 = g_apfnLumaMc16x16_C.data(),
    .ppfnChromaMc4x2 = g_apfnChromaMc4x2_C.data(),
    .ppfnChromaMc4x4 = g_apfnChromaMc4x4_C.data(),
    .ppfnChromaMc4x8 = g_apfnChromaMc4x8_C.data(),
    .ppfnChromaMc8x4 = g_apfnChromaMc8x4_C.data(),
    .ppfnChromaMc8x8 = g_apfnChromaMc8x8_C.data(),
    .ppfnRecon8x8 = g_apfnRecon8x8_C.data(),
};

// Entry for entry the counterpart of the portable table. H.264 decoding is exact and decoded
// pictures serve as references for later ones, so a prediction, transform or loop filter kernel
// that differed from its portable twin in a single sample would let the error spread from picture
// to picture.
constexpr H264KernelTable kSse2Kernels = {
    .pfnIdct4x4 = H264D_Idct4x4_SSE2,
    .pfnIdct8x8 = H264D_Idct8x8_SSE2,
    .pfnDeblockBsLeft = H264D_DeblockBsLeft_SSE2,
    .pfnDeblockBsTop = H264D_DeblockBsTop_SSE2,
    .pfnDeblockBsInnerZero = H264D_DeblockBsInnerZero_SSE2,
    .pfnDeblockBsInnerCoef = H264D_DeblockBsInnerCoef_SSE2,
    .pfnLoopFilterLumaBsLt4 = H264D_LoopFilterLumaBsLt4_SSE2,
    .pfnLoopFilterChromaBsLt4 = H264D_LoopFilterChromaBsLt4_SSE2,
    .pfnLoopFilterLumaBs4 = H264D_LoopFilterLumaBs4_SSE2,
    .pfnLoopFilterChromaBs4 = H264D_LoopFilterChromaBs4_SSE2,
    .pfnTranspose8x8 = H264D_Transpose8x8_SSE2,
    .pfnLoadCols4x8T = H264D_LoadCols4x8T_SSE2,
    .pfnStoreCols4x8T = H264D_StoreCols4x8T_SSE2,
    .pfnLoadRows2x8 = H264D_LoadRows2x8_SSE2,
    .pfnCopyRow8 = H264D_CopyRow8_SSE2,
    .pfnLoadRows4x16 = H264D_LoadRows4x16_SSE2,
    .pfnStoreRows3x16 = H264D_StoreRows3x16_SSE2,
    .pfnStoreMbLuma = H264D_StoreMbLuma_SSE2,
    .pfnStoreMbChroma = H264D_StoreMbChroma_SSE2,
    .pfnPrefetch = H264D_Prefetch_SSE2,
    .pfnDeinterlaceField = H264D_DeinterlaceField_SSE2,
    .ppfnIntraPred4x4 = g_apfnIntraPred4x4_SSE2.data(),
    .ppfnIntraPred8x8 = g_apfnIntraPred8x8_SSE2.data(),
    .ppfnIntraPred16x16 = g_apfnIntraPred16x16_SSE2.data(),
    .ppfnIntraPredChroma = g_apfnIntraPredChroma_SSE2.data(),
    .ppfnLumaMc4x4 = g_apfnLumaMc4x4_SSE2.data(),
    .ppfnLumaMc4x8 = g_apfnLumaMc4x8_SSE2.data(),
    .ppfnLumaMc8x4 = g_apfnLumaMc8x4_SSE2.data(),
    .ppfnLumaMc8x8 = g_apfnLumaMc8x8_SSE2.data(),
    .ppfnLumaMc8x16 = g_apfnLumaMc8x16_SSE2.data(),
    .ppfnLumaMc16x8 = g_apfnLumaMc16x8_SSE2.data(),
    .ppfnLumaMc16x16 = g_apfnLumaMc16x16_SSE2.data(),
    .ppfnChromaMc4x2 = g_apfnChromaMc4x2_SSE2.data(),
    .ppfnChromaMc4x4 = g_apfnChromaMc4x4_SSE2.data(),
    .ppfnChromaMc4x8 = g_apfnChromaMc4x8_SSE2.data(),
    .ppfnChromaMc8x4 = g_apfnChromaMc8x4_SSE2.data(),
    .ppfnChromaMc8x8 = g_apfnChromaMc8x8_SSE2.data(),
    .ppfnRecon8x8 = g_apfnRecon8x8_SSE2.data(),
};

} // namespace

// Any value other than Sse2 gets the portable set. The processor is not checked here, so the
// caller must ask for Sse2 only where it can run. The reference is to a static constant: it stays
// valid for the whole run and may be kept.
const H264KernelTable& H264D_GetKernelTable(H264KernelSet set)
{
    return set == H264KernelSet::Sse2 ? kSse2Kernels : kPortableKernels;
}

} // namespace zt
