#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "h264/decoder.h"
#include "platform/file.h"

namespace zt
{

/// The file that receives one line for each picture whose watermark was checked.
///
/// Its bytes are the same on every system, because other programs read it: each 0x0A, even one within a result, is
/// stored as 0x0D 0x0A, and so every line ends in 0x0D 0x0D 0x0A. A failure costs lines and is not reported.
class CWatermarkLog
{
public:
    /// Empties an existing file.
    void Open(IFileSystem& files, const std::string& path);
    void Close() { m_file.reset(); }
    bool IsOpen() const { return m_file != nullptr; }

    /// Appends the order count and the picture's first result, or "NULL" when it has none. The log must be open.
    void Write(const DecOutputPicture& picture);

private:
    std::unique_ptr<IFile> m_file;
    uint64_t m_size = 0;
};

} // namespace zt
