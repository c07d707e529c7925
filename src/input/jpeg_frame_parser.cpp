#include "input/jpeg_frame_parser.h"

#include "base/jpeg_tables.h"
#include "base/stream_formats.h"
#include "ztplayer/result.h"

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

uint32_t CJpegFrameParser::Init(uint32_t /*width*/)
{
    m_collected = CParseBuffer(kMaxFrameBytes);
    m_open = false;
    return m_collected.Capacity() > 0 ? 0 : ERR_NULL_POINTER;
}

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
        m_collected.Consume(m_collected.Held().size());
    }

    m_open = m_collected.Append(bytes) == bytes.size();
    if (!m_open || !EndsWith(m_collected.Held(), JPEG_MARKER_EOI))
        return noFrame;
    m_open = false;
    return ParsedUnit{bytes.size(), m_collected.Held(), true};
}

} // namespace zt
