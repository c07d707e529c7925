/*
 * Keeps each file as a byte vector in a map keyed by path, so a test can prepare and inspect files
 * without a disk. An open file refers to its vector in the map and to the file system object, so
 * writes show in the map at once, and the limit and the read and close switches also act on files
 * already open. Adding paths moves no entry, but an entry must not be erased while it is open.
 */
#pragma once

#include <algorithm>
#include <map>
#include <vector>

#include "platform/file.h"

namespace zt::test
{

/// Files in memory, with failures on demand. One thread at a time uses it, and it outlives its open files.
class CMemoryFiles final : public IFileSystem
{
public:
    std::map<std::string, std::vector<uint8_t>> contents;

    std::optional<uint64_t> freeSpace = uint64_t{1} << 40;
    uint64_t sizeLimit = UINT64_MAX; ///< A write stops here and fails, as on a full disk.
    bool failOpen = false;
    bool failRead = false;
    bool failClose = false;

    std::unique_ptr<IFile> Open(const std::string& path, FileMode mode) override
    {
        if (failOpen || (mode == FileMode::Read && !contents.contains(path)))
            return nullptr;
        if (mode == FileMode::Create)
            contents[path].clear();
        // Indexing the map adds an empty file when a path not opened for reading is new.
        return std::make_unique<CFile>(*this, contents[path], mode);
    }

    std::optional<uint64_t> FreeSpace(const std::string&) override { return freeSpace; }

private:
    class CFile final : public IFile
    {
    public:
        CFile(CMemoryFiles& files, std::vector<uint8_t>& bytes, FileMode mode)
            : m_files(files), m_bytes(bytes), m_mode(mode)
        {
        }

        std::optional<size_t> ReadAt(uint64_t offset, std::span<uint8_t> buffer) override
        {
            if (m_files.failRead)
                return std::nullopt;
            // An offset past the end counts as the end: of 10 bytes, a read of 4 at offset 8 gives
            // 2, and one at 12 gives 0, not a failure.
            const size_t start = size_t(std::min<uint64_t>(offset, m_bytes.size()));
            const size_t count = std::min(buffer.size(), m_bytes.size() - start);
            std::copy_n(m_bytes.data() + start, count, buffer.data());
            return count;
        }

        bool WriteAt(uint64_t offset, std::span<const uint8_t> bytes) override
        {
            const size_t start = m_mode == FileMode::Append ? m_bytes.size() : size_t(offset);
            if (m_mode == FileMode::Read || start > m_files.sizeLimit)
                return false;
            // Stores what fits and then fails: with a limit of 10, 4 bytes at offset 8 store 2.
            const size_t count = size_t(std::min<uint64_t>(bytes.size(), m_files.sizeLimit - start));
            // Keeps the tail when the write lies inside the file, and fills a gap before the write
            // with zeros.
            m_bytes.resize(std::max(m_bytes.size(), start + count));
            std::copy_n(bytes.data(), count, m_bytes.data() + start);
            return count == bytes.size();
        }

        std::optional<uint64_t> Size() override { return m_bytes.size(); }

        bool Truncate(uint64_t size) override
        {
            m_bytes.resize(size_t(size));
            return true;
        }

        bool Close() override { return !m_files.failClose; }

    private:
        CMemoryFiles& m_files;
        std::vector<uint8_t>& m_bytes;
        FileMode m_mode;
    };
};

} // namespace zt::test
