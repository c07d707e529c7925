// Lookup tables for the variable-length codes of residual blocks (H.264 clause 9.2), indexed by the next bits.
#pragma once

#include <array>
#include <cstdint>

namespace zt
{

struct CoeffToken
{
    uint8_t u8Length = 0;
    uint8_t u8TotalCoeff = 0;
    uint8_t u8TrailingOnes = 0;
    bool bInvalid = false;
};

/// The columns of Table 9-5.
enum TokenClass : uint8_t
{
    kTokenClassNc0To1,
    kTokenClassNc2To3,
    kTokenClassNc4To7,
    kTokenClassNc8Up,
    kTokenClassChromaDc,
    kTokenClassCount,
};

constexpr uint32_t kShortTokenBits = 8;
constexpr uint32_t kLongTokenRows = 16;
constexpr uint32_t kLongTokenTailBits = 3;

struct CoeffTokenTable
{
    /// By the next eight bits. Length 0: the code is longer.
    std::array<CoeffToken, 1 << kShortTokenBits> astShort;
    /// By the number of leading zeros and the three bits that follow the first one.
    std::array<std::array<CoeffToken, 1 << kLongTokenTailBits>, kLongTokenRows> astLong;
};

/// Where a table has no code, nothing is read and the value is 0.
struct CodeValue
{
    uint8_t u8Length;
    uint8_t u8Value;
};

constexpr uint32_t kTotalZerosBits = 9;

/// The shortest run_before whose code has more than three bits. In the table it stands for all of them.
constexpr uint32_t kLongRun = 7;

using TotalZerosTable = std::array<std::array<CodeValue, 1 << kTotalZerosBits>, 16>;
using ThreeBitCodeTable = std::array<std::array<CodeValue, 8>, 16>;

extern const std::array<CoeffTokenTable, kTokenClassCount> g_astCoeffTokens;
extern const TotalZerosTable g_astTotalZeros;           ///< by TotalCoeff
extern const ThreeBitCodeTable g_astChromaDcTotalZeros; ///< by TotalCoeff
extern const ThreeBitCodeTable g_astRunBefore;          ///< by zerosLeft; without any left, nothing is read

} // namespace zt
