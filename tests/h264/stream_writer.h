// Writes the small streams that no encoder would: CAVLC pictures of I_PCM, skipped and DC-only macroblocks under any
// headers. A picture is recognised by its flat luma value.
#pragma once

#include <optional>
#include <span>
#include <vector>

#include "h264/slice_header.h"
#include "support/test_files.h"

namespace zt::test
{

struct Sequence
{
    uint32_t spsId = 0; ///< the picture parameter set, of the id 0, names it too
    uint32_t profile = 77;
    uint32_t level = 30;
    uint32_t pocType = 0; ///< frame_num has 4 bits, pic_order_cnt_lsb 6; type 1 has the cycle {4, 2} and -1 for others
    uint32_t refFrames = 2;
    bool gapsAllowed = false;
    uint32_t widthMbs = 2;
    uint32_t heightMbs = 4;
    bool fields = false;
    std::vector<uint32_t> crop;

    uint32_t sliceGroups = 1;
    int32_t chromaQpOffset = 0;
    bool redundantPictures = false;
};

struct Slice
{
    uint32_t type = kSliceI; ///< an I slice is I_PCM unless it has `qps`; any other is skipped
    uint8_t luma = 0;
    bool idr = false;
    bool reference = true;
    uint32_t frameNum = 0;
    std::optional<uint32_t> poc; ///< twice frameNum, plus 1 for a bottom field, unless given
    H264Structure structure = kStructureFrame;

    uint32_t firstMb = 0;
    std::optional<uint32_t> mbCount; ///< the rest of the picture unless given
    std::vector<int32_t> qps;        ///< Intra_16x16 macroblocks whose only level is a 1 at the second scan position

    std::vector<uint32_t> modifications; ///< the ue(v) values without the closing 3
    std::vector<uint32_t> operations;    ///< the ue(v) values without the closing 0
    bool noOutputOfPriorPics = false;
    bool longTerm = false;

    uint32_t ppsId = 0;
    uint32_t redundantCount = 0;
    uint32_t refCount = 1;
    int32_t qp = 26;
    uint32_t deblockMode = kDeblockOff;
    int32_t filterOffset = 0;
};

/// A start code and the unit, with the emulation prevention bytes that it needs.
Bytes EscapedUnit(std::span<const uint8_t> unit);

class CStreamWriter
{
public:
    /// Begins with the two parameter sets.
    explicit CStreamWriter(Sequence sequence = {});

    CStreamWriter& Add(const Slice& slice);
    CStreamWriter& AddParameterSets();
    CStreamWriter& AddUnit(const Bytes& unit);

    /// What has been written since the last call.
    Bytes Take() { return std::move(m_stream); }

private:
    void Bits(uint32_t count, uint32_t value);
    void Ue(uint32_t value);
    void Se(int32_t value) { Ue(value > 0 ? 2 * value - 1 : -2 * value); }
    void List(const std::vector<uint32_t>& values, uint32_t end);
    void Align();
    void EndUnit();

    void WriteSps();
    void WritePps();
    void WriteHeader(const Slice& slice);
    void WriteData(const Slice& slice);

    Sequence m_sequence;
    Bytes m_unit;
    size_t m_bitCount = 0;
    Bytes m_stream;
};

} // namespace zt::test
