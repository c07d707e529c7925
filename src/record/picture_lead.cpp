#include "record/picture_lead.h"

#include <algorithm>
#include <array>
#include <new>

#include "base/mem_util.h"
#include "base/stream_formats.h"

namespace zt
{
namespace
{

constexpr std::array<uint8_t, 3> kStartCode = {0, 0, 1};
constexpr std::array<uint8_t, 4> kLongStartCode = {0, 0, 0, 1};
constexpr uint8_t kNalTypeMask = 0x1F;
constexpr uint8_t kNalSlice = 1;
constexpr uint8_t kNalIdrSlice = 5;

bool BeginsWithStartCode(std::span<const uint8_t> bytes)
{
    const auto beginsWith = [bytes](std::span<const uint8_t> code) {
        return bytes.size() >= code.size() && std::ranges::equal(bytes.first(code.size()), code);
    };
    return beginsWith(kStartCode) || beginsWith(kLongStartCode);
}

} // namespace

bool CPictureLead::LacksAPicture(std::span<const uint8_t> unit)
{
    if (!BeginsWithStartCode(unit))
        return false;
    for (auto header = unit.begin();
         (header = std::search(header, unit.end(), kStartCode.begin(), kStartCode.end())) != unit.end();)
    {
        header += kStartCode.size();
        const uint32_t type = header != unit.end() ? *header & kNalTypeMask : 0;
        if (type == kNalSlice || type == kNalIdrSlice)
            return false;
    }
    return true;
}

// A unit as long as the longest that the live input cuts still waits, and so much memory is the most that it takes.
bool CPictureLead::Hold(std::span<const uint8_t> unit)
{
    const size_t held = m_bytes.size() + unit.size();
    if (held > kMaxFrameBytes)
        return false;
    try
    {
        if (held > m_bytes.capacity())
            m_bytes.reserve(GrownSize(m_bytes.capacity(), held, kMaxFrameBytes));
        m_bytes.insert(m_bytes.end(), unit.begin(), unit.end());
        return true;
    }
    catch (const std::bad_alloc&)
    {
        return false;
    }
}

bool CPictureLead::FitsBefore(std::span<const uint8_t> unit) const
{
    return m_bytes.empty() || m_bytes.size() + unit.size() <= kMaxFrameBytes;
}

} // namespace zt
