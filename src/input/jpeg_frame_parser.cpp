#include "input/jpeg_frame_parser.h"

#include "base/jpeg_tables.h"
#include "base/stream_formats.h"

namespace zt
{
namespace
{

constexpr size_t kMarkerBytes = 2;

bool BeginsWith(std::span<const uint8_t> bytes, JpegMarker marker)
{
    return bytes.size() >= kMarkerBytes && bytes[0] == JPEG_MARKER_PREFIX && bytes[1] == marker;
}

bool EndsWith(std::span<const uint8_t> bytes, JpegMarker marker)
{
    return bytes.size() >= kMarkerBytes && BeginsWith(bytes.last(kMarkerBytes), marker);
}

} // namespace

uint32_t CJpegFrameParser::Reset()
{
    m_open = false;
    return 0;
}

std::optional<ParsedUnit> CJpegFrameParser::Parse(std::span<const uint8_t> bytes)
{
    const ParsedUnit noFrame{bytes.size()};
    if (!m_open)
    {
        if (!BeginsWith(bytes, JPEG_MARKER_SOI))
            return noFrame;
        if (EndsWith(bytes, JPEG_MARKER_EOI))
            return ParsedUnit{bytes.size(), bytes, true};
        m_collected.clear();
    }

    m_open = m_collected.size() + bytes.size() <= kMaxFrameBytes;
    if (!m_open)
        return noFrame;
    m_collected.insert(m_collected.end(), bytes.begin(), bytes.end());
    if (!EndsWith(m_collected, JPEG_MARKER_EOI))
        return noFrame;
    m_open = false;
    return ParsedUnit{bytes.size(), m_collected, true};
}

} // namespace zt
