#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>

namespace zt
{

/// An open file, unbuffered: what a write has accepted is visible to readers and survives the end of the process.
/// Others may read and write the file meanwhile. One thread at a time uses an object.
class IFile
{
public:
    virtual ~IFile() = default;

    /// Fills the buffer, or as much of it as the file holds, and gives the count; nothing on a read error.
    [[nodiscard]] virtual std::optional<size_t> ReadAt(uint64_t offset, std::span<uint8_t> buffer) = 0;

    /// False unless every byte was written; some may have been. FileMode::Append ignores the offset.
    [[nodiscard]] virtual bool WriteAt(uint64_t offset, std::span<const uint8_t> bytes) = 0;

    /// The size at this moment.
    [[nodiscard]] virtual std::optional<uint64_t> Size() = 0;

    [[nodiscard]] virtual bool Truncate(uint64_t size) = 0;

    /// Closes the file ahead of the destructor, to learn of a write error that the system reports late.
    [[nodiscard]] virtual bool Close() = 0;
};

enum class FileMode
{
    Read,   ///< An existing regular file.
    Create, ///< A new file for writing; an existing one is emptied.
    Append  ///< Every write goes to the end; the file is made when it is missing.
};

class IFileSystem
{
public:
    virtual ~IFileSystem() = default;

    /// Null when the file cannot be opened.
    virtual std::unique_ptr<IFile> Open(const std::string& path, FileMode mode) = 0;

    /// All free bytes of the volume that holds the directory, whoever may use them.
    virtual std::optional<uint64_t> FreeSpace(const std::string& directory) = 0;

    /// True for a file that exists and is marked as read-only, or as one of the system's.
    virtual bool IsWriteProtected(const std::string& /*path*/) { return false; }
};

/// The machine's own files. Any thread may use it.
IFileSystem& SystemFiles();

/// The directory in which a file of this path lies, with its closing separator; "." for a bare name.
std::string DirectoryOf(const std::string& path);

} // namespace zt
