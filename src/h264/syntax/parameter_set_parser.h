// Reads parameter sets into their tables and refuses those that the instance cannot decode.
#pragma once

#include <array>
#include <optional>

#include "h264/bit_reader.h"
#include "h264/errors.h"
#include "h264/parameter_sets.h"

namespace zt
{

/// The largest stream that an instance has room for.
struct H264Capacity
{
    uint32_t u32WidthMbs;
    uint32_t u32HeightMbs;
    uint32_t u32RefFrames;

    uint32_t MbCount() const { return u32WidthMbs * u32HeightMbs; }
};

/// Indexed by the sets' ids.
struct H264ParameterSets
{
    std::array<std::optional<H264SpsRecord>, 32> astSps;
    std::array<std::optional<H264PpsRecord>, 256> astPps;
    uint32_t u32SpsCount = 0; ///< accepted so far

    /// Null for any id that has not been received, or whose set has been withdrawn.
    const H264SpsRecord* FindSps(uint32_t id) const { return Find(astSps, id); }
    const H264PpsRecord* FindPps(uint32_t id) const { return Find(astPps, id); }

private:
    template <typename Record, size_t Count>
    static const Record* Find(const std::array<std::optional<Record>, Count>& table, uint32_t id)
    {
        if (id >= Count)
            return nullptr;
        const std::optional<Record>& entry = table[id];
        return entry ? &*entry : nullptr;
    }
};

// The reader stands after the NAL unit header. A sequence set that asks for what the instance cannot decode, and reads
// as an encoder writes it, withdraws the earlier set of its id, so that nothing is decoded by a description that the
// stream has replaced; any other refusal leaves the tables as they were.
H264Error H264D_ParseSps(const H264Capacity& capacity, H264BitReader& bits, H264ParameterSets& sets);

// Likewise a picture set that names a sequence set not in use, and is whole and in range to its stop bit, withdraws
// the earlier set of its id; any other refusal leaves the tables as they were.
H264Error H264D_ParsePps(H264BitReader& bits, H264ParameterSets& sets);

} // namespace zt
