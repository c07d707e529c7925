/*
 * Carries out the file interfaces with POSIX descriptors. Reads and writes name their own offset,
 * so no file position carries over from one call to the next. The file system object makes a file
 * object, has it open itself and hands it over only if that worked. Each file object owns one
 * descriptor, which is closed either on request or by the destructor.
 */
#include "platform/file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

namespace zt
{
namespace
{

constexpr mode_t kNewFilePermissions = 0666;

int OpenFlags(FileMode mode)
{
    // Without O_NONBLOCK, opening a named pipe would wait for its other end. Regular files ignore the flag.
    constexpr int kCommon = O_CLOEXEC | O_NONBLOCK;
    if (mode == FileMode::Read)
        return kCommon | O_RDONLY;
    // On Linux, O_APPEND makes pwrite add to the end whatever offset it is given.
    return kCommon | O_WRONLY | O_CREAT | (mode == FileMode::Append ? O_APPEND : O_TRUNC);
}

class CPosixFile final : public IFile
{
public:
    ~CPosixFile() override { static_cast<void>(Close()); }

    bool Open(const std::string& path, FileMode mode)
    {
        m_descriptor = open(path.c_str(), OpenFlags(mode), kNewFilePermissions);
        if (m_descriptor < 0)
            return false;
        struct stat status = {};
        // A directory can be opened for reading without an error, so the type has to be checked
        // afterwards. When the check fails, the destructor closes the descriptor.
        return mode != FileMode::Read || (fstat(m_descriptor, &status) == 0 && S_ISREG(status.st_mode));
    }

    std::optional<size_t> ReadAt(uint64_t offset, std::span<uint8_t> buffer) override
    {
        size_t done = 0;
        while (done < buffer.size())
        {
            const ssize_t count = pread(m_descriptor, &buffer[done], buffer.size() - done, off_t(offset + done));
            // Zero means the end of the file, so the caller gets a short count and not an error.
            if (count == 0)
                break;
            if (count > 0)
                done += size_t(count);
            else if (errno != EINTR)
                return std::nullopt;
        }
        return done;
    }

    bool WriteAt(uint64_t offset, std::span<const uint8_t> bytes) override
    {
        size_t done = 0;
        while (done < bytes.size())
        {
            const ssize_t count = pwrite(m_descriptor, &bytes[done], bytes.size() - done, off_t(offset + done));
            // A short write goes on with the rest and an interrupted one is repeated. A count of
            // zero ends the loop, which could otherwise spin forever.
            if (count > 0)
                done += size_t(count);
            else if (count == 0 || errno != EINTR)
                return false;
        }
        return true;
    }

    std::optional<uint64_t> Size() override
    {
        struct stat status = {};
        if (fstat(m_descriptor, &status) != 0)
            return std::nullopt;
        return status.st_size;
    }

    bool Truncate(uint64_t size) override { return ftruncate(m_descriptor, off_t(size)) == 0; }

    // The member becomes -1 before the result is known, so the destructor cannot close a number
    // that the system may have given to another file. Closing again reports success.
    bool Close() override { return m_descriptor < 0 || close(std::exchange(m_descriptor, -1)) == 0; }

private:
    int m_descriptor = -1;
};

class CPosixFileSystem final : public IFileSystem
{
public:
    std::unique_ptr<IFile> Open(const std::string& path, FileMode mode) override
    {
        auto file = std::make_unique<CPosixFile>();
        return file->Open(path, mode) ? std::move(file) : nullptr;
    }

    std::optional<uint64_t> FreeSpace(const std::string& directory) override
    {
        struct statvfs volume = {};
        if (statvfs(directory.c_str(), &volume) != 0)
            return std::nullopt;
        // f_bfree includes the blocks reserved for the superuser, and f_frsize is the unit in
        // which it counts.
        return uint64_t{volume.f_bfree} * volume.f_frsize;
    }

    bool IsWriteProtected(const std::string& path) override
    {
        struct stat status = {};
        // Looks at the mode bits and not at the caller's rights: 0444 counts as protected, 0644
        // does not.
        return stat(path.c_str(), &status) == 0 && (status.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0;
    }
};

} // namespace

IFileSystem& SystemFiles()
{
    static CPosixFileSystem files;
    return files;
}

std::string DirectoryOf(const std::string& path)
{
    const size_t separator = path.rfind('/');
    // "/a/b" gives "/a/", and "/b" gives "/".
    return separator == std::string::npos ? "." : path.substr(0, separator + 1);
}

} // namespace zt
