#include "decode/jpeg/marker_walk.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <optional>

#include "base/bytes.h"
#include "decode/jpeg/scan.h"
#include "decode/jpeg/segments.h"

namespace zt
{
namespace
{

/// In entropy-coded data, this byte after JPEG_MARKER_PREFIX says that the prefix is data (B.1.1.5).
constexpr uint8_t kStuffing = 0x00;

/// The bytes up to the first JPEG_MARKER_PREFIX, or all of them.
size_t BytesBeforePrefix(std::span<const uint8_t> bytes)
{
    const void* const prefix = bytes.empty() ? nullptr : std::memchr(bytes.data(), JPEG_MARKER_PREFIX, bytes.size());
    return prefix ? static_cast<size_t>(static_cast<const uint8_t*>(prefix) - bytes.data()) : bytes.size();
}

class CMarkerWalk
{
public:
    CMarkerWalk(JpegDecContext& context, std::span<const uint8_t> frame) : m_context(context), m_input(frame) {}

    JpegWalkResult Run()
    {
        m_context.u32RestartInterval = 0;
        std::optional<uint8_t> marker = NextMarker();
        while (marker && Act(*marker))
            marker = NextMarker();
        return {.bPicture = m_state == State::InScan, .bDamaged = m_damaged};
    }

private:
    enum class State
    {
        BeforeImage,
        InImage,
        InFrame,
        InScan,
        Failed
    };

    using SegmentParser = JpegStatus (*)(JpegDecContext&, std::span<const uint8_t>);

    /// Any number of prefixes may stand before the code (B.1.1.2).
    std::optional<uint8_t> NextMarker()
    {
        m_input.Skip(BytesBeforePrefix(m_input.Rest()));
        uint8_t code = JPEG_MARKER_PREFIX;
        while (code == JPEG_MARKER_PREFIX)
            code = m_input.U8();
        return m_input.Ok() ? std::optional(code) : std::nullopt;
    }

    /// False ends the walk; the frame then stands or falls by the state that it has reached.
    bool Act(uint8_t marker)
    {
        switch (marker)
        {
        case JPEG_MARKER_SOI:
            m_state = State::InImage;
            return true;
        case JPEG_MARKER_EOI:
            return false;
        case JPEG_MARKER_DQT:
            return Parse(JPGD_ParseDqt);
        case JPEG_MARKER_DHT:
            return Parse(JPGD_ParseDht);
        case JPEG_MARKER_DRI:
            return Parse(JPGD_ParseDri) || Fail();
        case JPEG_MARKER_SOF0:
            return Advance(State::InImage, JPGD_ParseSof0, State::InFrame);
        case JPEG_MARKER_SOS:
            return Advance(State::InFrame, JPGD_ParseSos, State::InScan) && DecodeInterval();
        case JPEG_MARKER_DNL:
            return Fail();
        default:
            return ActOnFamily(marker);
        }
    }

    bool ActOnFamily(uint8_t marker)
    {
        if (marker >= JPEG_MARKER_RST0 && marker <= JPEG_MARKER_RST7)
            return DecodeInterval();
        if (marker > JPEG_MARKER_SOF0 && marker <= JPEG_MARKER_SOF15)
            return Fail(); // Every coding process but the baseline.
        if (marker >= JPEG_MARKER_APP0 && marker <= JPEG_MARKER_COM)
            NextSegment();
        return true;
    }

    bool Fail()
    {
        m_state = State::Failed;
        return false;
    }

    /// The length field counts itself. A segment that the input cuts short fails the reader.
    std::span<const uint8_t> NextSegment()
    {
        const size_t length = m_input.U16Be();
        return m_input.Bytes(length - std::min(length, sizeof(uint16_t)));
    }

    bool Parse(SegmentParser parser)
    {
        const auto segment = NextSegment();
        return m_input.Ok() && parser(m_context, segment) == JPGD_OK;
    }

    /// A header that comes out of its turn is ignored.
    bool Advance(State from, SegmentParser parser, State to)
    {
        if (m_state != from)
            return true;
        if (!Parse(parser))
            return false;
        m_state = to;
        return true;
    }

    bool DecodeInterval()
    {
        if (m_state != State::InScan)
            return true;
        if (!ReserveWorkBuffer())
            return Fail();
        if (JPGD_DecodeScan(m_context, UnstuffInterval()) != JPGD_OK)
            m_damaged = true;
        return true;
    }

    /// No interval is longer than the rest of the frame. Frames all differ in length, so the buffer grows by doubling.
    bool ReserveWorkBuffer()
    {
        const size_t most = m_context.u32WorkBufSize;
        const size_t size = std::min(std::bit_ceil(std::min(m_input.Remaining(), most) + kJpegIntervalPadding), most);
        if (m_context.pu8WorkBuf.Size() < size)
            m_context.pu8WorkBuf = CAlignedBuffer<>(size);
        return static_cast<bool>(m_context.pu8WorkBuf);
    }

    /// Copies the entropy-coded data up to the next marker into the work buffer, or as much of it as fits there.
    std::span<const uint8_t> UnstuffInterval()
    {
        const auto buffer = m_context.pu8WorkBuf.Span();
        CByteWriter copy(buffer.first(buffer.size() - kJpegIntervalPadding));
        for (;;)
        {
            copy.Bytes(m_input.Bytes(std::min(BytesBeforePrefix(m_input.Rest()), copy.Remaining())));
            const auto rest = m_input.Rest();
            const bool atMarker = rest.size() > 1 && rest[1] != kStuffing;
            if (rest.empty() || atMarker || copy.Remaining() == 0)
                return copy.Written();
            copy.U8(m_input.U8());
            m_input.Skip(sizeof kStuffing);
        }
    }

    JpegDecContext& m_context;
    CByteReader m_input;
    State m_state = State::BeforeImage;
    bool m_damaged = false;
};

} // namespace

JpegWalkResult JPGD_WalkMarkers(JpegDecContext& context, std::span<const uint8_t> frame)
{
    return CMarkerWalk(context, frame).Run();
}

} // namespace zt
