#pragma once

#include <array>
#include <initializer_list>

#include "base/mem_util.h"
#include "base/stream_formats.h"
#include "input/stream_parser.h"

namespace zt
{

/// Cuts an H.264 Annex B byte stream into access units, and puts the latest parameter sets before every IDR picture,
/// so that decoding or recording can begin at any key frame. Before an I picture that came behind parameter sets it
/// puts them too, for the decoder alone, so that play can begin there.
///
/// A unit ends where the next begins: at a slice whose first_mb_in_slice is not above the previous one's, at a
/// parameter set or delimiter, or at an SEI behind a slice. So each parameter set is a unit of its own, together with
/// any SEI behind it; an SEI in front of a picture is in the picture's unit; and the last picture pushed always waits
/// for the next. No byte is scanned twice, however the stream is divided.
class CH264FrameParser final : public IStreamParser
{
public:
    /// What the caller must hold to see the longest unit that is cut whole, kMaxFrameBytes, and behind it the start
    /// code, header and first_mb_in_slice of the next.
    static constexpr size_t kMaxHeldBytes = kMaxFrameBytes + 2 * sizeof(uint32_t);

    /// How many bytes the caller holds for the parser at first: what the pictures of an ordinary stream of this width
    /// need. A longer unit needs more.
    static uint32_t WindowBytes(uint32_t width);

    /// The longest frame that such a stream gives, for which the frame buffers are first made. A longer one makes the
    /// parser's grow.
    static uint32_t OrdinaryFrameBytes(uint32_t width);

    uint32_t Init(uint32_t width) override;
    uint32_t Reset() override;
    std::optional<ParsedUnit> Parse(std::span<const uint8_t> bytes) override;
    ParsedUnit Discard() override;

private:
    /// A unit that is repeated before key frames, start code included.
    class CCachedUnit
    {
    public:
        static constexpr uint32_t kCapacity = 1024;

        void Store(std::span<const uint8_t> unit);
        std::span<const uint8_t> Bytes() const { return std::span(m_bytes).first(m_size); }

    private:
        std::array<uint8_t, kCapacity> m_bytes{};
        size_t m_size = 0;
    };

    /// The parameter sets that have come since the last picture.
    enum class SetsAhead
    {
        None,
        Repeated, ///< Each is the same as one cached before it.
        Changed
    };

    struct Caches
    {
        CCachedUnit sps;
        CCachedUnit olderPps;
        CCachedUnit newerPps;
        CCachedUnit sei;
        SetsAhead setsAhead = SetsAhead::None;
        bool keyFrameBuilt = false;
    };

    /// How far the search for the end of the current unit has come.
    struct Scan
    {
        size_t resumeAt = 0;
        uint32_t lastFirstMb = 0;
        uint32_t sliceType = 0; ///< The nal_unit_type of the slice that started it; 0 for anything else.
        size_t sliceAt = 0;     ///< Where that slice's start code is.
        bool started = false;   ///< It has met a slice, a parameter set or a delimiter.
        bool led = false;       ///< It has met another NAL unit before any of those.
        bool lost = false;      ///< Its start has been discarded, and the rest is of no use.
    };

    std::optional<size_t> FindUnitEnd(std::span<const uint8_t> bytes);
    /// Takes a unit that a slice started, by that slice's nal_unit_type and header.
    ParsedUnit TakePicture(std::span<const uint8_t> unit, uint32_t type, std::span<const uint8_t> sliceHeader);
    /// Takes a unit that no slice started, by the nal_unit_type of its first NAL unit.
    ParsedUnit TakeUnit(std::span<const uint8_t> unit, uint32_t type);
    /// False for a unit that is not kept.
    bool Cache(std::span<const uint8_t> unit, uint32_t type);
    void NoteParameterSet(std::span<const uint8_t> set, std::initializer_list<const CCachedUnit*> cached);
    ParsedUnit WithParameterSets(std::span<const uint8_t> unit, bool key);

    Scan m_scan;
    Caches m_caches;
    CAlignedBuffer<> m_keyFrame;
};

} // namespace zt
