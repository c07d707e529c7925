#include "input/h264_frame_parser.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <utility>

#include "base/bytes.h"
#include "ztplayer/result.h"

namespace zt
{
namespace
{

/// nal_unit_type (Table 7-1).
enum NalType : uint32_t
{
    NAL_SLICE = 1,
    NAL_IDR_SLICE = 5,
    NAL_SEI = 6,
    NAL_SPS = 7,
    NAL_PPS = 8,
    NAL_DELIMITER = 9
};

constexpr uint32_t kNalTypeMask = 0x1F;
constexpr size_t kStartCodeBytes = 3;

/// A start code and the NAL unit header.
constexpr size_t kNalPrefixBytes = kStartCodeBytes + 1;

struct Limits
{
    int32_t widthAbove;
    uint32_t windowBytes;
    uint32_t unitBytes; ///< The longest unit that the key frame buffer is first made for.
};

constexpr Limits kLimits[] = {
    {1300, 1'048'576, 1'048'572}, {800, 634'880, 524'284}, {360, 317'440, 317'440}, {INT32_MIN, 158'720, 158'720}};

/// Up to this length a unit is cached whole; of a longer one, only the parameter set that begins it.
constexpr uint32_t kMaxWholeCachedBytes = 100;

const Limits& LimitsOf(uint32_t width)
{
    const auto applies = [width](const Limits& limits) { return static_cast<int32_t>(width) > limits.widthAbove; };
    return *std::find_if(std::begin(kLimits), std::end(kLimits) - 1, applies);
}

/// The offset of the first 00 00 01 in [from, limit), or limit. Two more bytes lie behind limit.
size_t FindStartCode(std::span<const uint8_t> bytes, size_t from, size_t limit)
{
    // In coded data only one byte in 256 is a 01, and memchr is the fastest scan that the machine has.
    const uint8_t* const lastBytes = bytes.data() + kStartCodeBytes - 1;
    while (from < limit)
    {
        const auto* const one = static_cast<const uint8_t*>(std::memchr(lastBytes + from, 1, limit - from));
        if (!one)
            break;
        from = static_cast<size_t>(one - lastBytes);
        if (bytes[from] == 0 && bytes[from + 1] == 0)
            return from;
        ++from;
    }
    return limit;
}

/// The ue(v) that opens a slice header (7.3.3, 9.1), from at most 32 bits; nothing while it is incomplete.
std::optional<uint32_t> ReadFirstMb(std::span<const uint8_t> header)
{
    constexpr size_t kWordBits = 32;
    uint8_t known[sizeof(uint32_t)] = {};
    const size_t count = std::min(header.size(), sizeof known);
    std::copy_n(header.data(), count, known);

    const uint32_t word = LoadBe<uint32_t>(known);
    const size_t codeBits = 2 * static_cast<size_t>(std::countl_zero(word)) + 1;
    if (count < sizeof known && codeBits > 8 * count)
        return std::nullopt;
    if (word == 0)
        return UINT32_MAX;
    return static_cast<uint32_t>((uint64_t{word} << kWordBits >> (2 * kWordBits - codeBits)) - 1);
}

/// Whether a slice header gives slice_type I (7.4.3), its second ue(v) (9.1). Eight bytes hold both codes: that of
/// first_mb_in_slice is at most 33 bits long in the largest picture, and that of a slice_type, at most 9, 7 bits.
bool IsIntraSlice(std::span<const uint8_t> header)
{
    constexpr int kLongestFirstMb = 33;
    constexpr int kLongestSliceType = 7;
    constexpr uint64_t kSliceI = 2;
    constexpr uint64_t kSliceIOnly = 7; ///< I, and so is every other slice of the picture.

    uint8_t known[sizeof(uint64_t)] = {};
    std::copy_n(header.data(), std::min(header.size(), sizeof known), known);
    uint64_t bits = LoadBe<uint64_t>(known);

    const int firstMbBits = 2 * std::countl_zero(bits) + 1;
    if (firstMbBits > kLongestFirstMb)
        return false;
    bits <<= firstMbBits;
    const int typeBits = 2 * std::countl_zero(bits) + 1;
    if (typeBits > kLongestSliceType)
        return false;
    const uint64_t sliceType = (bits >> (8 * sizeof bits - typeBits)) - 1;
    return sliceType == kSliceI || sliceType == kSliceIOnly;
}

/// Where the header of the NAL unit behind the start code, of three or four bytes, at the head of the bytes is.
size_t FirstNalHeaderAt(std::span<const uint8_t> bytes)
{
    return bytes[kStartCodeBytes - 1] != 0 ? kStartCodeBytes : kStartCodeBytes + 1;
}

/// The type of that NAL unit, in at least five bytes.
uint32_t FirstNalType(std::span<const uint8_t> bytes)
{
    return bytes[FirstNalHeaderAt(bytes)] & kNalTypeMask;
}

/// Where the first start code of a unit begins, with the zero_byte of a four-byte one (B.1.1). Only the first unit
/// of a stream can have bytes before it, which belong to no NAL unit: leading_zero_8bits, a head of the sender's own,
/// or the end of a picture where the stream was joined. Every later unit begins where a start code ended the one
/// before.
size_t FirstStartCode(std::span<const uint8_t> unit)
{
    const size_t code = FindStartCode(unit, 0, unit.size() - (kStartCodeBytes - 1));
    return code > 0 && unit[code - 1] == 0 ? code - 1 : code;
}

std::span<const uint8_t> FirstNalUnit(std::span<const uint8_t> unit)
{
    const size_t limit = unit.size() - (kStartCodeBytes - 1);
    const size_t next = FindStartCode(unit, kNalPrefixBytes, limit);
    return next < limit ? unit.first(next) : unit;
}

/// The first NAL unit of a unit from its header to its last byte, which is never zero: the same, whatever start code
/// and trailing zero bytes (B.1.1) a stream puts around it.
std::span<const uint8_t> FirstNalBody(std::span<const uint8_t> unit)
{
    const std::span<const uint8_t> nal = FirstNalUnit(unit).subspan(FirstNalHeaderAt(unit));
    const auto last = std::find_if(nal.rbegin(), nal.rend(), [](uint8_t byte) { return byte != 0; });
    return nal.first(static_cast<size_t>(nal.rend() - last));
}

} // namespace

uint32_t CH264FrameParser::WindowBytes(uint32_t width)
{
    return LimitsOf(width).windowBytes;
}

uint32_t CH264FrameParser::OrdinaryFrameBytes(uint32_t width)
{
    constexpr uint32_t kCachedParameterSets = 3;
    return kCachedParameterSets * CCachedUnit::kCapacity + kMaxWholeCachedBytes + LimitsOf(width).unitBytes;
}

uint32_t CH264FrameParser::Init(uint32_t width)
{
    m_keyFrame = CAlignedBuffer<>(OrdinaryFrameBytes(width));
    return m_keyFrame ? 0 : ERR_NULL_POINTER;
}

uint32_t CH264FrameParser::Reset()
{
    m_scan = {};
    m_caches = {};
    return 0;
}

std::optional<ParsedUnit> CH264FrameParser::Parse(std::span<const uint8_t> bytes)
{
    const std::optional<size_t> end = FindUnitEnd(bytes);
    if (!end)
        return std::nullopt;
    const Scan scan = std::exchange(m_scan, {});
    if (scan.lost)
        return ParsedUnit{*end};
    const size_t start = FirstStartCode(bytes.first(*end));
    const std::span<const uint8_t> unit = bytes.subspan(start, *end - start);
    const size_t sliceHeader = scan.sliceAt + kNalPrefixBytes;
    ParsedUnit parsed = scan.sliceType != 0
                            ? TakePicture(unit, scan.sliceType, bytes.subspan(sliceHeader, *end - sliceHeader))
                            : TakeUnit(unit, FirstNalType(unit));
    parsed.advance += start;
    return parsed;
}

// The scan goes on where it was, so the next unit is still found where it begins.
ParsedUnit CH264FrameParser::Discard()
{
    m_scan.lost = true;
    return ParsedUnit{std::exchange(m_scan.resumeAt, 0)};
}

std::optional<size_t> CH264FrameParser::FindUnitEnd(std::span<const uint8_t> bytes)
{
    // A NAL unit is looked at once the byte behind its header has arrived. No unit is longer than a frame may be.
    if (bytes.size() <= kNalPrefixBytes)
        return std::nullopt;
    const size_t limit = std::min<size_t>(bytes.size() - kNalPrefixBytes, kMaxFrameBytes + 1);

    size_t& at = m_scan.resumeAt;
    for (; (at = FindStartCode(bytes, at, limit)) < limit; ++at)
    {
        const uint32_t type = bytes[at + kStartCodeBytes] & kNalTypeMask;
        const bool slice = type == NAL_SLICE || type == NAL_IDR_SLICE;
        // Behind the last slice of a picture, an SEI is the first NAL unit of the next access unit (7.4.1.2.3).
        if (type == NAL_SEI && m_scan.sliceType != 0)
            return at;
        if (!slice && type != NAL_SPS && type != NAL_PPS && type != NAL_DELIMITER)
        {
            // A header of zero is the first byte of a start code behind it, which must not cut it off.
            m_scan.led = m_scan.led || bytes[at + kStartCodeBytes] != 0;
            continue;
        }

        const std::optional<uint32_t> firstMb = slice ? ReadFirstMb(bytes.subspan(at + kNalPrefixBytes)) : 0u;
        if (!firstMb)
            return std::nullopt;
        // Units before a parameter set or a delimiter, as at the head of a stream, are cut off: the parameter set is
        // kept, and a delimiter goes on as one.
        if (m_scan.started ? *firstMb <= m_scan.lastFirstMb : m_scan.led && !slice)
            return at;
        // A unit that a parameter set or delimiter starts stays theirs, whatever slices follow.
        if (slice && !m_scan.started)
        {
            m_scan.sliceType = type;
            m_scan.sliceAt = at;
        }
        m_scan.started = true;
        m_scan.lastFirstMb = *firstMb;
    }
    return std::nullopt;
}

// An I picture is where a decoder that has no parameter sets yet can begin: where the stream was joined within a
// picture group, or after a stream mode that decoded nothing. Sets that repeat those cached give it them there, and
// tell one that has them nothing new. Sets that differ, once a key frame has gone, are most likely a damaged
// repetition (a sequence may change only at an IDR picture), and reach the decoder, as before, with the next key
// frame only.
ParsedUnit CH264FrameParser::TakePicture(std::span<const uint8_t> unit, uint32_t type,
                                         std::span<const uint8_t> sliceHeader)
{
    const SetsAhead sets = std::exchange(m_caches.setsAhead, SetsAhead::None);
    if (type == NAL_IDR_SLICE)
        return WithParameterSets(unit, true);
    const bool setsHelp = sets == SetsAhead::Repeated || (sets == SetsAhead::Changed && !m_caches.keyFrameBuilt);
    if (setsHelp && IsIntraSlice(sliceHeader))
        return WithParameterSets(unit, false);
    return {.advance = unit.size(), .frame = unit};
}

ParsedUnit CH264FrameParser::TakeUnit(std::span<const uint8_t> unit, uint32_t type)
{
    switch (type)
    {
    case NAL_SEI:
    case NAL_SPS:
    case NAL_PPS:
        if (Cache(unit, type) || type != NAL_SEI)
            return {unit.size()};
        // Too long to repeat before key frames, an SEI goes on alone, in front of the picture that it belongs to.
        return {.advance = unit.size(), .frame = unit, .delimiter = true};
    default:
        return {.advance = unit.size(), .frame = unit, .delimiter = type == NAL_DELIMITER};
    }
}

bool CH264FrameParser::Cache(std::span<const uint8_t> unit, uint32_t type)
{
    if (unit.size() > kMaxWholeCachedBytes)
    {
        unit = FirstNalUnit(unit);
        if (type == NAL_SEI || unit.size() > CCachedUnit::kCapacity)
            return false;
    }
    if (type == NAL_PPS)
    {
        NoteParameterSet(unit, {&m_caches.olderPps, &m_caches.newerPps});
        m_caches.olderPps = m_caches.newerPps;
        m_caches.newerPps.Store(unit);
    }
    else if (type == NAL_SPS)
    {
        NoteParameterSet(unit, {&m_caches.sps});
        m_caches.sps.Store(unit);
    }
    else
    {
        m_caches.sei.Store(unit);
    }
    return true;
}

// Only the set itself counts: an SEI behind it, kept with it, may change from one picture to the next.
void CH264FrameParser::NoteParameterSet(std::span<const uint8_t> set, std::initializer_list<const CCachedUnit*> cached)
{
    const auto repeats = [set](const CCachedUnit* unit) {
        return !unit->Bytes().empty() && std::ranges::equal(FirstNalBody(unit->Bytes()), FirstNalBody(set));
    };
    const SetsAhead seen = std::ranges::any_of(cached, repeats) ? SetsAhead::Repeated : SetsAhead::Changed;
    m_caches.setsAhead = std::max(m_caches.setsAhead, seen);
}

// Without its parameter sets, or memory to put them before it, a picture is no place to start from, and goes on as an
// ordinary frame.
ParsedUnit CH264FrameParser::WithParameterSets(std::span<const uint8_t> unit, bool key)
{
    // The older picture parameter set comes first: where both have one id, the newer must win.
    const CCachedUnit* const head[] = {&m_caches.sps, &m_caches.olderPps, &m_caches.newerPps, &m_caches.sei};
    size_t frameBytes = unit.size();
    for (const CCachedUnit* cached : head)
        frameBytes += cached->Bytes().size();
    if (m_caches.sps.Bytes().empty() || m_caches.newerPps.Bytes().empty() ||
        !m_keyFrame.Reserve(frameBytes, kMaxFrameBytes))
        return {unit.size(), unit};

    CByteWriter frame(m_keyFrame.Span());
    for (const CCachedUnit* cached : head)
        frame.Bytes(cached->Bytes());
    frame.Bytes(unit);
    m_caches.keyFrameBuilt = m_caches.keyFrameBuilt || key;
    return {.advance = unit.size(),
            .frame = frame.Written(),
            .key = key,
            .decoderLead = key ? 0 : frameBytes - unit.size()};
}

void CH264FrameParser::CCachedUnit::Store(std::span<const uint8_t> unit)
{
    std::ranges::copy(unit, m_bytes.begin());
    m_size = unit.size();
}

} // namespace zt
