#include "base/read_only_file_stream.h"

#include <algorithm>
#include <bit>
#include <cstring>

namespace zt
{
namespace
{

/// Large enough that system calls do not count, small enough that the window stays in the processor's cache.
constexpr size_t kBlockBytes = 256 * 1024;

/// No file reaches this far, and every system can seek here: only a damaged size leads beyond.
constexpr uint64_t kMaxOffset = uint64_t{1} << 62;

} // namespace

bool CReadOnlyFileStream::Open(const char* path, IFileSystem& files)
{
    Close();
    if (path)
        m_file = files.Open(path, FileMode::Read);
    return IsOpen();
}

void CReadOnlyFileStream::Close()
{
    *this = {};
}

std::span<const uint8_t> CReadOnlyFileStream::View(uint64_t offset, size_t count)
{
    m_failed = false;
    if (offset > kMaxOffset)
        return {};
    if (offset < m_start || offset + count > ReadAheadEnd())
        m_failed = !Refill(offset, count);
    if (m_failed)
        return {};
    const auto rest = m_held.subspan(static_cast<size_t>(offset - m_start));
    return rest.first(std::min(count, rest.size()));
}

// Moves the window to the offset, keeping what it already holds from there on.
bool CReadOnlyFileStream::Refill(uint64_t offset, size_t count)
{
    if (!m_file || count > kMaxFrameBytes)
        return false;
    const bool overlaps = offset >= m_start && offset < ReadAheadEnd();
    const auto kept = m_held.subspan(overlaps ? static_cast<size_t>(offset - m_start) : m_held.size());

    const size_t wanted = std::max(count, kBlockBytes);
    if (wanted > m_buffer.Size())
    {
        CAlignedBuffer<> larger(std::bit_ceil(wanted));
        if (!larger)
            return false;
        std::ranges::copy(kept, larger.Data());
        m_buffer = std::move(larger);
    }
    else if (!kept.empty())
    {
        std::memmove(m_buffer.Data(), kept.data(), kept.size());
    }

    const auto room = m_buffer.Span().first(wanted).subspan(kept.size());
    const std::optional<size_t> read = m_file->ReadAt(offset + kept.size(), room);
    m_start = offset;
    m_held = m_buffer.Span().first(kept.size() + read.value_or(0));
    return read.has_value();
}

CReadOnlyFileStream CReadOnlyFileStream::Fork() const
{
    CReadOnlyFileStream fork;
    fork.m_file = m_file;
    return fork;
}

std::span<const uint8_t> CReadOnlyFileStream::Sample(uint64_t offset, std::span<uint8_t> buffer)
{
    return buffer.first(m_file ? m_file->ReadAt(offset, buffer).value_or(0) : 0);
}

uint64_t CReadOnlyFileStream::Size()
{
    return m_file ? m_file->Size().value_or(0) : 0;
}

void CReadOnlyFileStream::MoveTo(uint64_t offset)
{
    m_start = offset;
    m_held = {};
}

} // namespace zt
