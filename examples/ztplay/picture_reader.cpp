#include "picture_reader.h"

#include <span>
#include <stdexcept>
#include <utility>

namespace
{

/// A start code, the NAL unit header, and the byte that begins with first_mb_in_slice.
constexpr size_t kSliceHeadSize = 5;

bool BeginsPicture(std::span<const uint8_t, kSliceHeadSize> head)
{
    constexpr uint8_t kTypeMask = 0x1F;
    constexpr uint8_t kSlice = 1;
    constexpr uint8_t kIdrSlice = 5;
    constexpr uint8_t kFirstMacroblock = 0x80; // The Exp-Golomb code of 0 is a single 1.

    const uint8_t type = head[3] & kTypeMask;
    return head[0] == 0 && head[1] == 0 && head[2] == 1 && (type == kSlice || type == kIdrSlice) &&
           (head[4] & kFirstMacroblock) != 0;
}

} // namespace

CPictureReader::CPictureReader(const std::string& path)
{
    if (!m_file.open(path, std::ios::in | std::ios::binary))
        throw std::runtime_error("cannot open " + path);
}

std::vector<uint8_t> CPictureReader::Next()
{
    for (int byte = m_file.sbumpc(); byte != std::filebuf::traits_type::eof(); byte = m_file.sbumpc())
    {
        m_bytes.push_back(static_cast<uint8_t>(byte));
        if (m_bytes.size() < kSliceHeadSize || !BeginsPicture(std::span(m_bytes).last<kSliceHeadSize>()))
            continue;
        if (!std::exchange(m_inPicture, true))
            continue;

        const auto nextPicture = m_bytes.end() - kSliceHeadSize;
        std::vector<uint8_t> picture(m_bytes.begin(), nextPicture);
        m_bytes.erase(m_bytes.begin(), nextPicture);
        return picture;
    }
    return std::exchange(m_bytes, {});
}
