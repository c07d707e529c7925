#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <utility>

#include "platform/file.h"

namespace zt
{

class CMemUtil
{
public:
    static constexpr size_t kAlignment = 16;
    static constexpr uint64_t kDiskFreeUnknown = ~uint64_t{0};

    /// Zero-filled bytes on a 16-byte boundary, or null. The pages of a large block cost no memory until written.
    static void* AlignedAlloc(size_t size);
    static void AlignedFree(void* block);

    /// The free bytes of the volume that holds the directory, or kDiskFreeUnknown.
    static uint64_t GetDiskFree(const std::string& directory, IFileSystem& files = SystemFiles());

    CMemUtil() = delete;
};

/// What a buffer of `size` grows to when it must hold `needed`, which is at most `most`: at least twice as much, so
/// that a stream of ever longer frames costs few moves.
constexpr size_t GrownSize(size_t size, size_t needed, size_t most)
{
    return std::min(std::max(2 * size, needed), most);
}

/// Owns an array from CMemUtil::AlignedAlloc. It is empty when the allocation failed.
template <typename T = uint8_t>
class CAlignedBuffer
{
    static_assert(std::is_trivially_copyable_v<T> && alignof(T) <= CMemUtil::kAlignment);

public:
    CAlignedBuffer() = default;

    explicit CAlignedBuffer(size_t count)
        : m_data(count <= SIZE_MAX / sizeof(T) ? static_cast<T*>(CMemUtil::AlignedAlloc(count * sizeof(T))) : nullptr),
          m_size(m_data ? count : 0)
    {
    }

    CAlignedBuffer(CAlignedBuffer&& other) noexcept { *this = std::move(other); }

    CAlignedBuffer& operator=(CAlignedBuffer&& other) noexcept
    {
        m_data = std::move(other.m_data);
        m_size = std::exchange(other.m_size, 0);
        return *this;
    }

    /// Makes room for at least `count`, up to `most`, by GrownSize(); what the old array held is lost. False, with the
    /// array as it was, when `count` is above `most` or memory is short.
    bool Reserve(size_t count, size_t most)
    {
        if (count <= m_size)
            return true;
        if (count > most)
            return false;
        CAlignedBuffer larger(GrownSize(m_size, count, most));
        if (!larger)
            return false;
        *this = std::move(larger);
        return true;
    }

    explicit operator bool() const { return m_data != nullptr; }
    T& operator[](size_t index) const { return m_data.get()[index]; }

    T* Data() const { return m_data.get(); }
    size_t Size() const { return m_size; }
    std::span<T> Span() const { return {m_data.get(), m_size}; }

private:
    struct Release
    {
        void operator()(T* block) const { CMemUtil::AlignedFree(block); }
    };

    std::unique_ptr<T, Release> m_data;
    size_t m_size = 0;
};

/// The smallest multiple of step that is not below value.
template <typename T>
constexpr T RoundUp(T value, std::type_identity_t<T> step)
{
    return (value + step - 1) / step * step;
}

} // namespace zt
