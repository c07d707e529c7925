#include "base/cpu_level.h"

#include <algorithm>
#include <atomic>

#include "platform/processor.h"

namespace zt
{
namespace
{

constinit std::atomic<CpuLevel> g_cap = CPU_LEVEL_SSE2;

} // namespace

uint32_t CPU_GetFeatures()
{
    // Asked once: in a virtual machine every CPUID is a trip to the host.
    static const ProcessorFeatures has = QueryProcessorFeatures();
    return (has.mmx ? CPU_FEATURE_MMX : 0u) | (has.cmov ? CPU_FEATURE_CMOV : 0u) | (has.sse ? CPU_FEATURE_SSE : 0u) |
           (has.sse2 ? CPU_FEATURE_SSE2 : 0u);
}

CpuLevel CPU_GetLevel()
{
    const uint32_t features = CPU_GetFeatures();
    uint32_t level = CPU_LEVEL_NONE;
    for (const CpuFeature next : {CPU_FEATURE_MMX, CPU_FEATURE_CMOV, CPU_FEATURE_SSE, CPU_FEATURE_SSE2})
    {
        if (!(features & next))
            break;
        ++level;
    }
    return std::min(static_cast<CpuLevel>(level), g_cap.load());
}

CCpuLevelCap::CCpuLevelCap(CpuLevel cap) : m_previous(g_cap.exchange(cap)) {}

CCpuLevelCap::~CCpuLevelCap()
{
    g_cap = m_previous;
}

} // namespace zt
