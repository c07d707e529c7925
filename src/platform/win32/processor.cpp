#include "platform/processor.h"

#include <cpuid.h>
#include <windows.h>

namespace zt
{

// Windows reports an XMM instruction set only when it also keeps the registers. It has no query for CMOV.
ProcessorFeatures QueryProcessorFeatures()
{
    unsigned eax = 0, ebx = 0, ecx = 0, edx = 0;
    if (!__get_cpuid(1, &eax, &ebx, &ecx, &edx))
        return {};
    return {.mmx = (edx & bit_MMX) != 0,
            .cmov = (edx & bit_CMOV) != 0,
            .sse = IsProcessorFeaturePresent(PF_XMMI_INSTRUCTIONS_AVAILABLE) != FALSE,
            .sse2 = IsProcessorFeaturePresent(PF_XMMI64_INSTRUCTIONS_AVAILABLE) != FALSE};
}

} // namespace zt
