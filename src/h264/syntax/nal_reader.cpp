#include "h264/syntax/nal_reader.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "h264/bit_reader.h"

namespace zt
{
namespace
{

// Two zero bytes and a marker byte make a start code or an emulation prevention sequence (clauses B.1 and 7.4.1).
constexpr uint32_t kMarkerZeros = 2;
constexpr uint8_t kStartCodeMarker = 1;
constexpr uint8_t kEscapeMarker = 3;
constexpr std::array<uint8_t, 4> kLongStartCode = {0, 0, 0, kStartCodeMarker};

constexpr size_t kMaxMbBytes = 400; // the 3200 bits of clause A.3.1
constexpr size_t kHeaderRoomBytes = 4096;

} // namespace

size_t H264NalReader::BufferBytes(uint32_t mbCount)
{
    return mbCount * kMaxMbBytes + kHeaderRoomBytes + kBitReaderPadding;
}

void H264NalReader::SetStreamInput(std::span<const uint8_t> input)
{
    m_input = input;
    m_inputEndsUnit = false;
}

void H264NalReader::SetWholeInput(std::span<const uint8_t> input)
{
    m_input = input;
    m_inputEndsUnit = true;
    m_zeroRun = 0;
}

void H264NalReader::SetFlushInput()
{
    SetStreamInput(kLongStartCode);
}

std::optional<H264NalUnit> H264NalReader::NextUnit()
{
    while (HasInput())
    {
        const size_t plainBytes = FindMarker();
        Collect(m_input.first(plainBytes));
        m_input = m_input.subspan(plainBytes);

        if (HasInput())
        {
            const uint8_t marker = m_input.front();
            m_input = m_input.subspan(1);
            if (marker == kEscapeMarker)
                ++m_escapes;
            else if (const auto unit = EndUnit(kMarkerZeros, 1))
                return unit;
        }
        if (!HasInput() && m_inputEndsUnit)
            return EndUnit(0, kLongStartCode.size());
    }
    return std::nullopt;
}

/// The position of the next marker byte in the input, or the input's size. Moves the zero run past it.
size_t H264NalReader::FindMarker()
{
    for (size_t position = 0; position < m_input.size(); ++position)
    {
        if (m_zeroRun == 0)
        {
            const void* zero = std::memchr(&m_input[position], 0, m_input.size() - position);
            if (zero == nullptr)
                break;
            position = static_cast<size_t>(static_cast<const uint8_t*>(zero) - m_input.data());
        }
        const uint8_t byte = m_input[position];
        const bool isMarker = m_zeroRun == kMarkerZeros && (byte == kStartCodeMarker || byte == kEscapeMarker);
        m_zeroRun = byte == 0 ? std::min(m_zeroRun + 1, kMarkerZeros) : 0;
        if (isMarker)
            return position;
    }
    return m_input.size();
}

void H264NalReader::Collect(std::span<const uint8_t> bytes)
{
    if (m_inUnit && bytes.size() <= m_buffer.size() - kBitReaderPadding - m_fill)
    {
        std::ranges::copy(bytes, m_buffer.subspan(m_fill).begin());
        m_fill += bytes.size();
    }
    else
    {
        m_inUnit = false;
        m_fill = 0;
    }
}

/// @param startCodeZeros  bytes of the next start code that were collected with the unit
/// @param startCodeRest   its other bytes, which the coded size counts too
std::optional<H264NalUnit> H264NalReader::EndUnit(size_t startCodeZeros, uint32_t startCodeRest)
{
    const size_t collected = m_fill;
    const uint32_t codedSize = static_cast<uint32_t>(collected) + m_escapes + startCodeRest;
    m_inUnit = true;
    m_fill = 0;
    m_escapes = 0;
    if (collected <= startCodeZeros + 1)
        return std::nullopt;

    size_t length = collected - startCodeZeros;
    while (length > 1 && m_buffer[length - 1] == 0)
        --length;
    std::ranges::fill(m_buffer.subspan(length, kBitReaderPadding), 0);
    return H264NalUnit{m_buffer.first(length), codedSize};
}

} // namespace zt
