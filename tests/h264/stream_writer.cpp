/*
 * Builds H.264 byte streams bit by bit. The syntax writers append to m_unit, with m_bitCount as
 * the write position; ending a unit adds the stop bit, escapes the bytes and moves them to the
 * stream. The parameter sets go out on construction, and slices are then written to match the same
 * Sequence, since it decides which header fields exist.
 */
#include "h264/stream_writer.h"

#include <bit>
#include <utility>

namespace zt::test
{

Bytes EscapedUnit(std::span<const uint8_t> unit)
{
    Bytes escaped = {0, 0, 0, 1};
    int zeros = 0;
    for (const uint8_t byte : unit)
    {
        // The bytes 0 0 1 become 0 0 3 1, so that no start code appears inside a unit. The
        // inserted 3 ends the run, so `zeros` never passes 2.
        if (zeros == 2 && byte <= 3)
        {
            escaped.push_back(3);
            zeros = 0;
        }
        escaped.push_back(byte);
        zeros = byte == 0 ? zeros + 1 : 0;
    }
    return escaped;
}

CStreamWriter::CStreamWriter(Sequence sequence) : m_sequence(std::move(sequence))
{
    AddParameterSets();
}

CStreamWriter& CStreamWriter::Add(const Slice& slice)
{
    WriteHeader(slice);
    WriteData(slice);
    EndUnit();
    return *this;
}

CStreamWriter& CStreamWriter::AddParameterSets()
{
    WriteSps();
    WritePps();
    return *this;
}

CStreamWriter& CStreamWriter::AddUnit(const Bytes& unit)
{
    const Bytes escaped = EscapedUnit(unit);
    m_stream.insert(m_stream.end(), escaped.begin(), escaped.end());
    return *this;
}

void CStreamWriter::Bits(uint32_t count, uint32_t value)
{
    for (; count > 0; --count, ++m_bitCount)
    {
        // Bits go in from the highest down: at position 10 the unit has 2 bytes and the shift is
        // 5. The resize would cut off bytes appended directly to m_unit, unless Align has counted
        // them first.
        m_unit.resize(m_bitCount / 8 + 1);
        m_unit.back() |= (value >> (count - 1) & 1) << (7 - m_bitCount % 8);
    }
}

void CStreamWriter::Ue(uint32_t value)
{
    // For 6 this writes two zeros and 111. The value has to be below 0xFFFFFFFF, because the sum
    // would wrap to 0.
    const uint32_t width = std::bit_width(value + 1);
    Bits(width - 1, 0);
    Bits(width, value + 1);
}

/// A flag that says whether there is a list, then the list.
void CStreamWriter::List(const std::vector<uint32_t>& values, uint32_t end)
{
    Bits(1, !values.empty());
    for (const uint32_t value : values)
        Ue(value);
    if (!values.empty())
        Ue(end);
}

void CStreamWriter::Align()
{
    m_bitCount = 8 * m_unit.size();
}

void CStreamWriter::EndUnit()
{
    Bits(1, 1);
    AddUnit(std::exchange(m_unit, {}));
    m_bitCount = 0;
}

void CStreamWriter::WriteSps()
{
    Bits(8, 0x67);
    // Profile, a zero byte of constraint flags and level: 77 and 30 give 0x4D001E. The fields that
    // follow suit profiles without chroma format syntax, such as 66 and 77.
    Bits(24, m_sequence.profile << 16 | m_sequence.level);
    for (const uint32_t value : {m_sequence.spsId, 0U, m_sequence.pocType})
        Ue(value);
    if (m_sequence.pocType == 0)
        Ue(2);
    if (m_sequence.pocType == 1)
    {
        Bits(1, 1);
        Se(-1);
        Se(0);
        Ue(2);
        Se(4);
        Se(2);
    }
    Ue(m_sequence.refFrames);
    Bits(1, m_sequence.gapsAllowed);
    Ue(m_sequence.widthMbs - 1);
    // With fields the height counts pairs of macroblock rows, so heightMbs has to be even.
    Ue(m_sequence.heightMbs / (m_sequence.fields ? 2 : 1) - 1);
    Bits(m_sequence.fields ? 2 : 1, !m_sequence.fields);
    Bits(2, 2 + !m_sequence.crop.empty());
    for (const uint32_t offset : m_sequence.crop)
        Ue(offset);
    Bits(1, 0);
    EndUnit();
}

void CStreamWriter::WritePps()
{
    Bits(8, 0x68);
    Bits(1, 1); // pic_parameter_set_id 0
    Ue(m_sequence.spsId);
    Bits(2, 0); // CAVLC
    Ue(m_sequence.sliceGroups - 1);
    Bits(7, 0b1100011); // one reference, no weights, QP 26
    Se(m_sequence.chromaQpOffset);
    // The leading 1 announces the deblocking fields that every slice header here carries.
    Bits(3, 0b100 + m_sequence.redundantPictures);
    EndUnit();
}

void CStreamWriter::WriteHeader(const Slice& slice)
{
    Bits(8, (slice.reference ? 0x20 : 0) + (slice.idr ? 5 : 1));
    for (const uint32_t value : {slice.firstMb, slice.type, slice.ppsId})
        Ue(value);
    Bits(4, slice.frameNum);
    // The two bits are field_pic_flag and bottom_field_flag, so a top field has to give 2 and a
    // bottom field 3.
    if (m_sequence.fields)
        Bits(slice.structure == kStructureFrame ? 1 : 2, slice.structure == kStructureFrame ? 0 : 1 + slice.structure);
    if (slice.idr)
        Ue(0);
    if (m_sequence.pocType == 0)
        Bits(6, slice.poc.value_or(2 * slice.frameNum + (slice.structure == kStructureBottomField)));
    if (m_sequence.redundantPictures)
        Ue(slice.redundantCount);
    if (slice.type != kSliceI)
    {
        Bits(1, 1);
        Ue(slice.refCount - 1);
        List(slice.modifications, H264ListModification::kEnd);
    }
    if (slice.idr)
        Bits(2, 2 * slice.noOutputOfPriorPics + slice.longTerm);
    else if (slice.reference)
        List(slice.operations, H264MarkingOperation::kEnd);
    // The delta is relative to the 26 set in the picture parameter set.
    Se(slice.qp - 26);
    Ue(slice.deblockMode);
    for (int i = 0; i < 2 && slice.deblockMode != kDeblockOff; ++i)
        Se(slice.filterOffset);
}

void CStreamWriter::WriteData(const Slice& slice)
{
    const uint32_t pictureMbs =
        m_sequence.widthMbs * m_sequence.heightMbs / (slice.structure == kStructureFrame ? 1 : 2);
    const uint32_t mbCount = slice.mbCount.value_or(pictureMbs - slice.firstMb);
    if (slice.type != kSliceI)
    {
        Ue(mbCount);
        return;
    }

    int32_t qp = slice.qp;
    for (const int32_t next : slice.qps)
    {
        Ue(3); // I_16x16_2_0_0
        Ue(0);
        // The exchange yields the previous QP and stores the new one: 36 followed by 40 writes 4.
        Se(next - std::exchange(qp, next));
        Bits(6, 0b01'0'011); // one trailing one, positive, after one zero
    }
    for (uint32_t mb = 0; mb < mbCount && slice.qps.empty(); ++mb)
    {
        Ue(25); // I_PCM
        // The samples start at the next whole byte, and the unused bits before them are already
        // the zeros that alignment requires. Align then moves the write position past the 384
        // bytes.
        m_unit.insert(m_unit.end(), 384, slice.luma);
        Align();
    }
}

} // namespace zt::test
