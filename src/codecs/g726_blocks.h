#pragma once

#include <algorithm>
#include <bit>
#include <cstdlib>

// The blocks of ITU-T G.726 (clause 4.2) that the exact coder and the compact one have in common. Blocks and
// variables have the Recommendation's names, and its figures are written as it writes them.

namespace zt::g726
{

constexpr int kMinYu = 544;
constexpr int kMaxYu = 5120;
constexpr int kResetYl = kMinYu << 6;

/// AP after a transition: the scale factor is unlocked.
constexpr int kUnlockedAp = 256;

/// LOG: the base-2 logarithm with seven fractional bits; 0 for 0.
constexpr int Log(int magnitude)
{
    const int exponent = std::bit_width(static_cast<unsigned>(magnitude >> 1));
    return (exponent << 7) + ((magnitude << 7) >> exponent & 127);
}

/// ANTILOG, without the sign. DQL has 12 bits.
constexpr int Antilog(int dql)
{
    const int exponent = dql >> 7 & 15;
    return dql < 0 ? 0 : ((128 + (dql & 127)) << exponent) >> 7;
}

/// LIMA: the weight of the fast scale factor, in 64ths.
constexpr int Lima(int ap)
{
    return std::min(ap, kUnlockedAp) >> 2;
}

/// FILTD and LIMB: the next YU.
constexpr int FiltdLimb(int y, int wi)
{
    return std::clamp(y + (((wi << 5) - y) >> 5), kMinYu, kMaxYu);
}

/// FILTA: the next DMS.
constexpr int Filta(int dms, int fi)
{
    return dms + (((fi << 9) - dms) >> 5);
}

/// FILTB: the next DML.
constexpr int Filtb(int dml, int fi)
{
    return dml + (((fi << 11) - dml) >> 7);
}

/// SUBTC: whether the scale factor should adapt quickly.
inline bool Subtc(int dms, int dml, int y, bool tone)
{
    return std::abs((dms << 2) - dml) >= dml >> 3 || y < 1536 || tone;
}

/// LIMC: keeps the second pole stable.
constexpr int Limc(int a2)
{
    return std::clamp(a2, -12288, 12288);
}

/// UPA1 and LIMD: the next A1. The direction is -1, 0 or 1.
constexpr int Upa1Limd(int a1, int direction, int a2p)
{
    const int limit = 15360 - a2p;
    return std::clamp(a1 - (a1 >> 8) + 192 * direction, -limit, limit);
}

/// TONE: whether the signal looks like that of a modem.
constexpr bool Tone(int a2p)
{
    return a2p < -11776;
}

} // namespace zt::g726
