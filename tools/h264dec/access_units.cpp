/*
 * Cuts an Annex B stream into NAL units at their start codes, then groups those units into frames.
 * A change of picture shows only in the slice headers, and these can be parsed only with the
 * parameter sets that came earlier, so one reader goes through the units in stream order and keeps
 * the sets. The results are views into the caller's stream, which must outlive them.
 */
#include "h264dec/access_units.h"

#include <algorithm>
#include <array>
#include <memory>

#include "h264/syntax/nal_reader.h"
#include "h264/syntax/slice_header_parser.h"

namespace zt
{
namespace
{

// The four-byte form 0 0 0 1 matches from its second byte, so its first zero stays at the end of
// the unit before.
constexpr std::array<uint8_t, 3> kStartCode = {0, 0, 1};

/// Reads the headers of a stream's units, one after the other.
class CHeaderReader
{
public:
    CHeaderReader() { m_reader.SetBuffer(m_buffer); }

    /// The unit's slice header, or null when it is no slice that the decoder would take.
    const H264SliceHeader* Read(ByteSpan codedUnit)
    {
        // The header is at the front of a slice, so a long unit is cut to what m_buffer has room
        // for.
        m_reader.SetWholeInput(codedUnit.first(std::min(codedUnit.size(), kLongestHeader)));
        const std::optional<H264NalUnit> unit = m_reader.NextUnit();
        if (!unit)
            return nullptr;

        H264BitReader bits = H264D_OpenBits(unit->bytes);
        const H264NalHeader nal = H264D_ReadNalHeader(bits);
        // Parameter sets are kept for later slices and yield null, so the caller passes over them
        // as it does over other units that are no slices.
        if (nal.eType == kNalSps)
            H264D_ParseSps(kAnySize, bits, m_sets);
        else if (nal.eType == kNalPps)
            H264D_ParsePps(bits, m_sets);
        else if (nal.eType == kNalSlice || nal.eType == kNalIdrSlice)
            return H264D_ParseSliceHeader(nal, m_sets, bits, m_header) == H264D_OK ? &m_header : nullptr;
        return nullptr;
    }

private:
    static constexpr size_t kLongestHeader = 4096;
    static constexpr H264Capacity kAnySize = {UINT16_MAX, UINT16_MAX, kMaxRefFrames};

    std::array<uint8_t, kLongestHeader + kBitReaderPadding> m_buffer{};
    H264NalReader m_reader;
    H264ParameterSets m_sets;
    H264SliceHeader m_header{};
};

// The IDR flag is not compared, so an IDR field can pair with a second field that is not IDR.
bool AreFieldsOfOneFrame(const H264SliceIds& first, const H264SliceIds& second)
{
    return first.eStructure != kStructureFrame && second.eStructure != kStructureFrame &&
           first.eStructure != second.eStructure && first.u32FrameNum == second.u32FrameNum &&
           first.bReference == second.bReference;
}

bool RestartsOrder(const H264SliceHeader& header)
{
    const auto operations = std::span(header.stMarking.astOperations).first(header.stMarking.u32OperationCount);
    return header.stIds.bIdr ||
           std::ranges::count(operations, H264MarkingOperation::kUnmarkAll, &H264MarkingOperation::u32Operation) != 0;
}

} // namespace

std::vector<ByteSpan> SplitNalUnits(ByteSpan stream)
{
    const auto findStartCode = [stream](ByteSpan::iterator from) {
        return std::search(from, stream.end(), kStartCode.begin(), kStartCode.end());
    };
    std::vector<ByteSpan> units;
    auto start = findStartCode(stream.begin());
    while (start != stream.end())
    {
        // The search resumes behind the current start code, or it would find the same one again.
        // In 0 0 1 A 0 0 1 B the units begin at 0 and 4, and the last one runs to the end of the
        // stream.
        const auto next = findStartCode(start + kStartCode.size());
        units.emplace_back(start, next);
        start = next;
    }
    return units;
}

std::vector<CodedFrame> SplitFrames(ByteSpan stream)
{
    const auto headers = std::make_unique<CHeaderReader>();
    std::vector<CodedFrame> frames;
    // The end of the last slice seen. Units between it and the next slice go to the frame of that
    // next slice; those after the final slice go to no frame.
    const uint8_t* unclaimed = stream.data();
    H264SliceIds picture{};
    bool isSecondField = false;
    bool hasFirstMb = false;

    for (const ByteSpan unit : SplitNalUnits(stream))
    {
        const H264SliceHeader* header = headers->Read(unit);
        if (header == nullptr)
            continue;
        const bool startsAtFirstMb = header->u32FirstMb == 0;
        // A second slice at macroblock 0 begins a new picture even when the ids are equal, as with
        // two like pictures in a row.
        if (frames.empty() || header->stIds != picture || (startsAtFirstMb && hasFirstMb))
        {
            // A frame takes two fields at most: after top and bottom, a third field opens a new
            // frame even if it would match the second.
            isSecondField = !frames.empty() && !isSecondField && AreFieldsOfOneFrame(picture, header->stIds);
            if (!isSecondField)
                frames.push_back({{unclaimed, unclaimed}, RestartsOrder(*header)});
            picture = header->stIds;
            hasFirstMb = false;
        }
        hasFirstMb |= startsAtFirstMb;
        unclaimed = unit.data() + unit.size();
        // The frame keeps its start and is stretched to the end of this slice, which also takes in
        // any units skipped on the way.
        frames.back().bytes = {frames.back().bytes.data(), unclaimed};
    }
    return frames;
}

} // namespace zt
