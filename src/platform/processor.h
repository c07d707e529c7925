#pragma once

namespace zt
{

/// The instruction sets that the processor has and the operating system lets us use.
struct ProcessorFeatures
{
    bool mmx = false;
    bool cmov = false;
    bool sse = false;
    bool sse2 = false;
};

ProcessorFeatures QueryProcessorFeatures();

} // namespace zt
