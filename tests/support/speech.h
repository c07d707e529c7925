/*
 * Converts between raw bytes and 16-bit samples in the machine's byte order, loads the speech clip
 * that way, and measures how far a copy strays from its original.
 */
#pragma once

#include <algorithm>
#include <cmath>
#include <cstring>
#include <span>
#include <vector>

#include "support/test_files.h"

namespace zt::test
{

using Samples = std::vector<int16_t>;

inline Samples ToSamples(const Bytes& bytes)
{
    // An odd last byte is dropped.
    Samples samples(bytes.size() / sizeof(int16_t));
    if (!samples.empty())
        std::memcpy(samples.data(), bytes.data(), samples.size() * sizeof(int16_t));
    return samples;
}

inline Bytes ToBytes(std::span<const int16_t> samples)
{
    const auto* first = reinterpret_cast<const uint8_t*>(samples.data());
    return {first, first + samples.size_bytes()};
}

// The second parameter takes no part in deduction, so a vector can be passed where the span is
// due.
template <typename T>
void Append(std::vector<T>& to, std::span<const std::type_identity_t<T>> more)
{
    to.insert(to.end(), more.begin(), more.end());
}

/// Two seconds at 8 kHz, from the recipe "speech".
inline Samples LoadSpeech()
{
    return ToSamples(LoadFile(MediaPath("speech/speech.s16")));
}

/// Signal to noise in decibels.
inline double Snr(const Samples& original, const Samples& copy)
{
    double signal = 0;
    // Starting at 1 keeps the division defined for an exact copy.
    double noise = 1;
    for (size_t i = 0; i < original.size(); ++i)
    {
        signal += std::pow(original[i], 2);
        // Throws when the copy is shorter.
        noise += std::pow(original[i] - copy.at(i), 2);
    }
    return 10 * std::log10(signal / noise);
}

} // namespace zt::test
