#include "picture_reader.h"

#include <span>
#include <stdexcept>
#include <utility>

namespace
{

/// A start code, the NAL unit header, and the byte that begins with first_mb_in_slice.
constexpr size_t kSliceHeadSize = 5;

constexpr uint8_t kTypeMask = 0x1F;

/// nal_unit_type (Table 7-1).
enum NalType : uint8_t
{
    NAL_SLICE = 1,
    NAL_IDR_SLICE = 5,
    NAL_SEI = 6,
    NAL_DELIMITER = 9,
    NAL_PREFIX = 14,
    NAL_LAST_RESERVED = 18
};

/// The first of these after a picture's last slice begins the next access unit (7.4.1.2.3): SEI, a parameter set, a
/// delimiter, a prefix, a subset parameter set, or a type reserved among them.
bool LeadsAccessUnit(uint8_t type)
{
    return (type >= NAL_SEI && type <= NAL_DELIMITER) || (type >= NAL_PREFIX && type <= NAL_LAST_RESERVED);
}

} // namespace

CPictureReader::CPictureReader(const std::string& path)
{
    if (!m_file.open(path, std::ios::in | std::ios::binary))
        throw std::runtime_error("cannot open " + path);
}

std::vector<uint8_t> CPictureReader::Next()
{
    constexpr uint8_t kFirstMacroblock = 0x80; // The Exp-Golomb code of 0 is a single 1.

    for (int byte = m_file.sbumpc(); byte != std::filebuf::traits_type::eof(); byte = m_file.sbumpc())
    {
        m_bytes.push_back(static_cast<uint8_t>(byte));
        if (m_bytes.size() < kSliceHeadSize)
            continue;
        const std::span<const uint8_t, kSliceHeadSize> head = std::span(m_bytes).last<kSliceHeadSize>();
        if (head[0] != 0 || head[1] != 0 || head[2] != 1)
            continue;

        // A four-byte start code begins with its zero_byte (B.1.1).
        size_t unitStart = m_bytes.size() - kSliceHeadSize;
        if (unitStart > 0 && m_bytes[unitStart - 1] == 0)
            --unitStart;

        const uint8_t type = head[3] & kTypeMask;
        if (type != NAL_SLICE && type != NAL_IDR_SLICE)
        {
            if (m_inPicture && !m_lead && LeadsAccessUnit(type))
                m_lead = unitStart;
            continue;
        }
        const bool beginsPicture = (head[4] & kFirstMacroblock) != 0;
        if (!beginsPicture || !std::exchange(m_inPicture, true))
        {
            m_lead.reset(); // What lies between the slices of a picture stays with it.
            continue;
        }

        const auto next = m_bytes.begin() + static_cast<ptrdiff_t>(std::exchange(m_lead, {}).value_or(unitStart));
        std::vector<uint8_t> accessUnit(m_bytes.begin(), next);
        m_bytes.erase(m_bytes.begin(), next);
        return accessUnit;
    }
    return std::exchange(m_bytes, {});
}
