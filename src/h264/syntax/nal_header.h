// The first byte of a NAL unit (ITU-T H.264 clause 7.3.1 and Table 7-1).
#pragma once

#include "h264/bit_reader.h"

namespace zt
{

enum H264NalType : uint32_t
{
    kNalSlice = 1,
    kNalIdrSlice = 5,
    kNalPrivateMessage = 6, ///< the recorders put their own messages where the standard has SEI
    kNalSps = 7,
    kNalPps = 8,
    kNalAccessUnitDelimiter = 9,
    kNalEndOfSequence = 10,
    kNalEndOfStream = 11,
    kNalFiller = 12,
};

struct H264NalHeader
{
    uint32_t u32RefIdc;
    H264NalType eType;
};

inline H264NalHeader H264D_ReadNalHeader(H264BitReader& bits)
{
    H264D_SkipBits(1, bits); // forbidden_zero_bit
    const uint32_t refIdc = H264D_ReadBits(2, bits);
    return {refIdc, static_cast<H264NalType>(H264D_ReadBits(5, bits))};
}

} // namespace zt
