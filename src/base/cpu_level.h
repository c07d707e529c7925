#pragma once

#include <cstdint>

namespace zt
{

/// Each level includes those below it.
enum CpuLevel : uint32_t
{
    CPU_LEVEL_NONE = 0,
    CPU_LEVEL_MMX = 1,
    CPU_LEVEL_CMOV = 2,
    CPU_LEVEL_SSE = 3,
    CPU_LEVEL_SSE2 = 4
};

enum CpuFeature : uint32_t
{
    CPU_FEATURE_MMX = 0x001,
    CPU_FEATURE_SSE = 0x002,
    CPU_FEATURE_SSE2 = 0x004,
    CPU_FEATURE_CMOV = 0x100
};

/// The CpuFeature bits of the instruction sets that can be used.
uint32_t CPU_GetFeatures();

/// The level of this processor, or the cap when that is lower. Objects ask once, when they are made.
CpuLevel CPU_GetLevel();

/// While it lives, the whole process sees no more than the given level. For tests and tools.
class CCpuLevelCap
{
public:
    explicit CCpuLevelCap(CpuLevel cap);
    ~CCpuLevelCap();

    CCpuLevelCap(const CCpuLevelCap&) = delete;
    CCpuLevelCap& operator=(const CCpuLevelCap&) = delete;

private:
    CpuLevel m_previous;
};

} // namespace zt
