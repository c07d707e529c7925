#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

namespace zt
{

/// What a parser has cut from the start of its input.
struct ParsedUnit
{
    size_t advance = 0; ///< The bytes consumed.

    /// Empty when they gave no frame. It lies in the input or in the parser, and is valid until the next call.
    std::span<const uint8_t> frame;
    bool key = false;
    bool delimiter = false; ///< The frame only announces the next picture.

    /// Of a frame that is no key frame, the bytes at its head that only a decoder needs: parameter sets put in front of
    /// an I picture, so that one that has none yet can begin there. A recording, which begins at a key frame, is
    /// given the frame without them.
    size_t decoderLead = 0;
};

/// Cuts the pushed byte stream into whole frames.
class IStreamParser
{
public:
    virtual ~IStreamParser() = default;

    /// Takes the buffers for pictures of this width; ERR_NULL_POINTER when memory is short.
    virtual uint32_t Init(uint32_t /*width*/) { return 0; }

    /// Forgets the stream so far.
    virtual uint32_t Reset() { return 0; }

    /// Consumes one unit from the start of the bytes. When it gives nothing, the next call must pass the same bytes
    /// with more behind them, or Discard() must come first.
    virtual std::optional<ParsedUnit> Parse(std::span<const uint8_t> bytes) = 0;

    /// For a caller that can hold no more of a unit that Parse() has not found whole: consumes, with no frame, what
    /// Parse() has seen of it, and the rest as it arrives.
    virtual ParsedUnit Discard() { return {}; }
};

/// For the video type that is accepted but never shown: swallows everything.
class CNullFrameParser final : public IStreamParser
{
public:
    std::optional<ParsedUnit> Parse(std::span<const uint8_t> bytes) override { return ParsedUnit{bytes.size()}; }
};

} // namespace zt
