#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>

#include "base/mem_util.h"
#include "base/stream_formats.h"
#include "platform/file.h"

namespace zt
{

/// A file seen through a window that is filled in large blocks, so that a reader can parse and hand out its bytes in
/// place. The end of the file is never remembered: what is appended shows at the next look.
class CReadOnlyFileStream
{
public:
    /// Opens an existing regular file.
    [[nodiscard]] bool Open(const char* path, IFileSystem& files);
    void Close();
    bool IsOpen() const { return m_file != nullptr; }

    /// The count bytes at the offset, valid until the next view. Fewer when the file ends first, or after a failure.
    /// The window grows to the largest view; a count above kMaxFrameBytes is a failure.
    std::span<const uint8_t> View(uint64_t offset, size_t count);

    /// Whether the latest view fell short for another reason than the end of the file.
    bool Failed() const { return m_failed; }

    /// The same file through an empty window of its own, for a search that must leave the latest view valid.
    CReadOnlyFileStream Fork() const;

    /// Reads past the window, for a few bytes far from the last ones; gives the part of the buffer that was filled.
    std::span<const uint8_t> Sample(uint64_t offset, std::span<uint8_t> buffer);

    /// The size at this moment; 0 when it cannot be told.
    uint64_t Size();

    /// The offset behind the last byte in the window.
    uint64_t ReadAheadEnd() const { return m_start + m_held.size(); }

    /// Empties the window and puts it at the offset.
    void MoveTo(uint64_t offset);

private:
    bool Refill(uint64_t offset, size_t count);

    std::shared_ptr<IFile> m_file;
    CAlignedBuffer<> m_buffer;
    std::span<const uint8_t> m_held; ///< The filled start of the buffer.
    uint64_t m_start = 0;            ///< Where in the file those bytes lie.
    bool m_failed = false;
};

} // namespace zt
