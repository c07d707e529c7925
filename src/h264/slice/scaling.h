// Inverse scanning and scaling of transform coefficients (H.264 clauses 8.5.6 to 8.5.13).
#pragma once

#include <array>
#include <cstdint>
#include <optional>

#include "h264/parameter_sets.h"

namespace zt
{

constexpr uint32_t kQpCount = 52;

/// Where the coefficient at one scan position belongs in its block, and what its level is multiplied by.
class CScanStep
{
public:
    /// The factor counts in 64ths, which makes one rounding serve blocks of both sizes.
    static constexpr uint32_t kFractionBits = 6;
    static constexpr uint32_t kUnitFactor = 1 << kFractionBits;

    constexpr CScanStep() = default;
    constexpr CScanStep(uint32_t position, uint32_t factor) : m_packed(factor << 8 | position) {}

    /// Wraps for levels that no conforming stream holds.
    int32_t Multiply(int32_t level) const { return int32_t(uint32_t(level) * (m_packed >> 8)); }

    void Place(int32_t level, int16_t* block) const
    {
        block[m_packed & 0xFF] = int16_t((uint32_t(Multiply(level)) + kUnitFactor / 2) >> kFractionBits);
    }

private:
    uint32_t m_packed = 0;
};

/// Chroma DC levels come in raster order and are scaled after their transform.
constexpr std::array<CScanStep, 4> kChromaDcScan = {{
    {0, CScanStep::kUnitFactor},
    {1, CScanStep::kUnitFactor},
    {2, CScanStep::kUnitFactor},
    {3, CScanStep::kUnitFactor},
}};

/// The scan steps of every kind of block at every QP, so that placing a coefficient takes one look-up.
class CScalingTables
{
public:
    struct Setup
    {
        H264ScalingLists stLists;
        bool bFieldScan;
        /// CAVLC codes an 8x8 block as four blocks of 16 steps, each of which takes every fourth scan position.
        bool bInterleaved8x8;

        bool operator==(const Setup&) const = default;
    };

    /// Costs a comparison when the setup is that of the last slice.
    void Prepare(const Setup& setup);

    const CScanStep* Scan4x4(uint32_t qp, bool inter, uint32_t plane) const
    {
        return m_byQp[qp].blocks4x4[(inter ? 3 : 0) + plane].data();
    }

    const CScanStep* Scan8x8(uint32_t qp, bool inter) const { return m_byQp[qp].blocks8x8[inter ? 1 : 0].data(); }

    /// Leaves the levels as they are: those of an Intra_16x16 DC block are scaled after their transform.
    const CScanStep* LumaDcScan() const { return m_lumaDc.data(); }

private:
    struct Steps
    {
        std::array<std::array<CScanStep, 16>, 6> blocks4x4;
        std::array<std::array<CScanStep, 64>, 2> blocks8x8;
    };

    static void Build(const Setup& setup, uint32_t qp, Steps& steps);

    std::optional<Setup> m_setup;
    std::array<CScanStep, 16> m_lumaDc;
    std::array<Steps, kQpCount> m_byQp;
};

} // namespace zt
