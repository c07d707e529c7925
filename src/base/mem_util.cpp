#include "base/mem_util.h"

#include "platform/memory.h"

namespace zt
{

// The block always moves up by 1 to 16 bytes, which leaves room to keep that distance in the byte below it.
void* CMemUtil::AlignedAlloc(size_t size)
{
    if (size > SIZE_MAX - kAlignment)
        return nullptr;
    auto* const raw = static_cast<uint8_t*>(AllocateZeroed(size + kAlignment));
    if (!raw)
        return nullptr;
    const size_t distance = kAlignment - reinterpret_cast<uintptr_t>(raw) % kAlignment;
    raw[distance - 1] = static_cast<uint8_t>(distance);
    return raw + distance;
}

void CMemUtil::AlignedFree(void* block)
{
    if (auto* const bytes = static_cast<uint8_t*>(block))
        FreeZeroed(bytes - bytes[-1]);
}

uint64_t CMemUtil::GetDiskFree(const std::string& directory, IFileSystem& files)
{
    return files.FreeSpace(directory).value_or(kDiskFreeUnknown);
}

} // namespace zt
