#include "record/picture_lead.h"

#include <algorithm>
#include <array>
#include <new>

namespace zt
{
namespace
{

/// Units without a slice wait for their picture up to this many bytes.
constexpr size_t kMaxHeldBytes = size_t{64} * 1024;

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

bool CPictureLead::Hold(std::span<const uint8_t> unit)
{
    if (m_bytes.size() + unit.size() > kMaxHeldBytes)
        return false;
    try
    {
        m_bytes.insert(m_bytes.end(), unit.begin(), unit.end());
        return true;
    }
    catch (const std::bad_alloc&)
    {
        return false;
    }
}

} // namespace zt
