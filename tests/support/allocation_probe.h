#pragma once

#include <cstddef>

namespace zt::test
{

/// Watches operator new and CMemUtil::AlignedAlloc, on all threads, for as long as it lives.
class CAllocationProbe
{
public:
    CAllocationProbe();
    ~CAllocationProbe();

    /// Lets count more allocations succeed and fails all after them.
    void FailAfter(size_t count);

    /// The allocations asked for so far.
    size_t Count() const;

private:
    size_t m_start;
};

} // namespace zt::test
