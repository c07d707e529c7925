#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace zt
{

/// The H.264 units that have come of the next picture before its first slice: an access unit delimiter, SEI or
/// parameter sets, which the live input hands on by themselves. A container whose samples are pictures puts them in
/// front of the picture that follows, so that none of its samples lacks a picture.
class CPictureLead
{
public:
    /// Whether the unit is NAL units of a byte stream (Annex B) of which none is a slice (Table 7-1), so that it holds
    /// no picture. Anything else counts as a picture, the later pieces of an overlong one included.
    static bool LacksAPicture(std::span<const uint8_t> unit);

    /// Keeps the unit after those before it. When the units held would be longer than the longest frame that the
    /// live input cuts, or memory is short, it is refused: then the caller writes Bytes() and the unit as samples.
    bool Hold(std::span<const uint8_t> unit);

    /// Whether the units held can go in front of this one in its sample: none are held, or the sample is no longer
    /// than a frame may be. Otherwise they go as a sample of their own, which a reader will not refuse.
    bool FitsBefore(std::span<const uint8_t> unit) const;

    std::span<const uint8_t> Bytes() const { return m_bytes; }
    void Clear() { m_bytes.clear(); }

private:
    std::vector<uint8_t> m_bytes;
};

} // namespace zt
