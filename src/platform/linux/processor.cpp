#include "platform/processor.h"

#include <cpuid.h>

namespace zt
{

// A 64-bit kernel always keeps the XMM registers, so the processor's word is enough.
ProcessorFeatures QueryProcessorFeatures()
{
    unsigned eax = 0, ebx = 0, ecx = 0, edx = 0;
    if (!__get_cpuid(1, &eax, &ebx, &ecx, &edx))
        return {};
    return {.mmx = (edx & bit_MMX) != 0,
            .cmov = (edx & bit_CMOV) != 0,
            .sse = (edx & bit_SSE) != 0,
            .sse2 = (edx & bit_SSE2) != 0};
}

} // namespace zt
