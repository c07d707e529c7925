/*
 * Implements files and disk queries on the Win32 API. Reads and writes carry their own offset and
 * loop until the whole buffer is done, so callers see a short read only at the end of the file.
 * The file system hands out a file only after it has opened, and the file closes its handle when
 * destroyed. DirectoryOf works on the path text alone.
 */
#include "platform/file.h"

#include <windows.h>

#include <algorithm>
#include <utility>

namespace zt
{
namespace
{

// Win32 takes a DWORD count, which a 64-bit size can exceed; larger transfers go in pieces of at
// most 1 GiB.
constexpr size_t kLargestTransfer = size_t{1} << 30;

OVERLAPPED PositionAt(uint64_t offset)
{
    OVERLAPPED position{};
    // The cast keeps the low 32 bits: offset 0x100000005 becomes Offset 5 and OffsetHigh 1.
    position.Offset = static_cast<DWORD>(offset);
    position.OffsetHigh = static_cast<DWORD>(offset >> 32);
    return position;
}

DWORD TransferSize(size_t remaining)
{
    // The minimum is taken before the cast, which would otherwise cut 4 GiB down to 0.
    return static_cast<DWORD>(std::min(remaining, kLargestTransfer));
}

class CWin32File final : public IFile
{
public:
    ~CWin32File() override { static_cast<void>(Close()); }

    bool Open(const std::string& path, FileMode mode)
    {
        m_append = mode == FileMode::Append;
        const bool read = mode == FileMode::Read;
        // Append access without the general right to write data lets the system put every write at
        // the end.
        const DWORD access = read ? GENERIC_READ : m_append ? FILE_APPEND_DATA | FILE_READ_ATTRIBUTES : GENERIC_WRITE;
        // Appending keeps what an existing file holds, while plain writing empties it. Reading
        // does not create a missing file.
        const DWORD creation = read ? OPEN_EXISTING : m_append ? OPEN_ALWAYS : CREATE_ALWAYS;
        m_handle = CreateFileA(path.c_str(), access, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, creation,
                               FILE_ATTRIBUTE_NORMAL, nullptr);
        // Reading needs a real disk file, as pipes and devices have no offsets to read at. If this
        // refuses an opened handle, the destructor closes it.
        return m_handle != INVALID_HANDLE_VALUE && (!read || GetFileType(m_handle) == FILE_TYPE_DISK);
    }

    std::optional<size_t> ReadAt(uint64_t offset, std::span<uint8_t> buffer) override
    {
        size_t done = 0;
        while (done < buffer.size())
        {
            OVERLAPPED position = PositionAt(offset + done);
            DWORD count = 0;
            // With an explicit position, a read at or past the end fails with ERROR_HANDLE_EOF.
            // That is no error here: the count stays 0 and ends the loop. Any other failure
            // discards the bytes already read.
            if (!ReadFile(m_handle, &buffer[done], TransferSize(buffer.size() - done), &count, &position) &&
                GetLastError() != ERROR_HANDLE_EOF)
                return std::nullopt;
            if (count == 0)
                break;
            done += count;
        }
        return done;
    }

    bool WriteAt(uint64_t offset, std::span<const uint8_t> bytes) override
    {
        size_t done = 0;
        while (done < bytes.size())
        {
            // An offset of all ones asks Windows to write at the current end, so in append mode
            // the caller's offset is ignored.
            OVERLAPPED position = PositionAt(m_append ? kEndOfFile : offset + done);
            DWORD count = 0;
            // A write that takes nothing counts as failure, or the loop would never end.
            if (!WriteFile(m_handle, &bytes[done], TransferSize(bytes.size() - done), &count, &position) || count == 0)
                return false;
            done += count;
        }
        return true;
    }

    std::optional<uint64_t> Size() override
    {
        LARGE_INTEGER size{};
        if (!GetFileSizeEx(m_handle, &size))
            return std::nullopt;
        return size.QuadPart;
    }

    bool Truncate(uint64_t size) override
    {
        LARGE_INTEGER end{};
        end.QuadPart = static_cast<LONGLONG>(size);
        // Moving the file pointer disturbs no transfer, since ReadAt and WriteAt state their own
        // positions.
        return SetFilePointerEx(m_handle, end, nullptr, FILE_BEGIN) && SetEndOfFile(m_handle);
    }

    bool Close() override
    {
        // The handle is cleared as it is closed, so a second Close, or the destructor after it,
        // does nothing and succeeds.
        return m_handle == INVALID_HANDLE_VALUE || CloseHandle(std::exchange(m_handle, INVALID_HANDLE_VALUE));
    }

private:
    static constexpr uint64_t kEndOfFile = ~uint64_t{0};

    HANDLE m_handle = INVALID_HANDLE_VALUE;
    bool m_append = false;
};

class CWin32FileSystem final : public IFileSystem
{
public:
    std::unique_ptr<IFile> Open(const std::string& path, FileMode mode) override
    {
        auto file = std::make_unique<CWin32File>();
        return file->Open(path, mode) ? std::move(file) : nullptr;
    }

    std::optional<uint64_t> FreeSpace(const std::string& directory) override
    {
        ULARGE_INTEGER forCaller{}, total{}, free{};
        // Reports the free space of the whole disk, which can exceed what a quota leaves to the
        // caller.
        if (GetDiskFreeSpaceExA(directory.c_str(), &forCaller, &total, &free))
            return free.QuadPart;

        DWORD sectorsPerCluster = 0, bytesPerSector = 0, freeClusters = 0, clusters = 0;
        if (GetDiskFreeSpaceA(directory.c_str(), &sectorsPerCluster, &bytesPerSector, &freeClusters, &clusters))
            return uint64_t{freeClusters} * sectorsPerCluster * bytesPerSector;
        return std::nullopt;
    }

    bool IsWriteProtected(const std::string& path) override
    {
        const DWORD attributes = GetFileAttributesA(path.c_str());
        // The failure value has every bit set, so without the first test a missing file would look
        // write-protected.
        return attributes != INVALID_FILE_ATTRIBUTES &&
               (attributes & (FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_SYSTEM));
    }
};

} // namespace

IFileSystem& SystemFiles()
{
    static CWin32FileSystem files;
    return files;
}

std::string DirectoryOf(const std::string& path)
{
    // In the double-byte code pages a character's second byte can look like a backslash.
    size_t length = 0;
    // The separator is kept: "C:\music\a.wav" gives "C:\music\", "C:a.wav" gives "C:", and a bare
    // "a.wav" gives ".".
    for (size_t i = 0; i < path.size(); ++i)
    {
        if (IsDBCSLeadByte(static_cast<BYTE>(path[i])))
            ++i;
        else if (path[i] == '\\' || path[i] == '/' || path[i] == ':')
            length = i + 1;
    }
    return length == 0 ? "." : path.substr(0, length);
}

} // namespace zt
