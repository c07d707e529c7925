#pragma once

#include "support/memory_files.h"

namespace zt::test
{

/// Files of 4 GiB that fit into memory: what is written into their middle is forgotten, and reads as zeros.
class CHollowFiles final : public IFileSystem
{
public:
    static constexpr uint64_t kHoleStart = uint64_t{2} << 20;
    static constexpr uint64_t kHoleEnd = (uint64_t{4} << 30) - (uint64_t{8} << 20);

    std::unique_ptr<IFile> Open(const std::string& path, FileMode mode) override
    {
        if (mode == FileMode::Create)
            m_sizes[path] = 0;
        return std::make_unique<CFile>(m_ends.Open(path + " head", mode), m_ends.Open(path + " tail", mode),
                                       m_sizes[path]);
    }

    std::optional<uint64_t> FreeSpace(const std::string& directory) override { return m_ends.FreeSpace(directory); }

    uint64_t SizeOf(const std::string& path) const { return m_sizes.at(path); }

private:
    class CFile final : public IFile
    {
    public:
        CFile(std::unique_ptr<IFile> head, std::unique_ptr<IFile> tail, uint64_t& size)
            : m_head(std::move(head)), m_tail(std::move(tail)), m_size(size)
        {
        }

        std::optional<size_t> ReadAt(uint64_t offset, std::span<uint8_t> buffer) override
        {
            buffer = buffer.first(CountBefore(m_size, offset, buffer.size()));
            std::ranges::fill(buffer, uint8_t{0});
            ForBothEnds(offset, buffer, [](IFile& end, uint64_t at, auto part) { return end.ReadAt(at, part); });
            return buffer.size();
        }

        bool WriteAt(uint64_t offset, std::span<const uint8_t> bytes) override
        {
            m_size = std::max(m_size, offset + bytes.size());
            ForBothEnds(offset, bytes, [](IFile& end, uint64_t at, auto part) { return end.WriteAt(at, part); });
            return true;
        }

        std::optional<uint64_t> Size() override { return m_size; }

        bool Truncate(uint64_t size) override
        {
            m_size = size;
            return true;
        }

        bool Close() override { return true; }

    private:
        /// How many of the count bytes from the offset on lie before the limit.
        static size_t CountBefore(uint64_t limit, uint64_t offset, size_t count)
        {
            return size_t(std::clamp(limit, offset, offset + count) - offset);
        }

        template <typename Byte, typename Transfer>
        void ForBothEnds(uint64_t offset, std::span<Byte> bytes, Transfer transfer)
        {
            if (const size_t count = CountBefore(kHoleStart, offset, bytes.size()))
                transfer(*m_head, offset, bytes.first(count));
            if (const size_t skipped = CountBefore(kHoleEnd, offset, bytes.size()); skipped < bytes.size())
                transfer(*m_tail, offset + skipped - kHoleEnd, bytes.subspan(skipped));
        }

        std::unique_ptr<IFile> m_head;
        std::unique_ptr<IFile> m_tail;
        uint64_t& m_size;
    };

    CMemoryFiles m_ends;
    std::map<std::string, uint64_t> m_sizes;
};

} // namespace zt::test
