#pragma once

#include <vector>

#include "input/stream_parser.h"

namespace zt
{

/// Collects Motion-JPEG pictures. It looks only at the edges of each push, and so must be given every push whole: a
/// picture opens with a push that begins with SOI, and closes with one that ends with EOI. Other bytes are discarded.
class CJpegFrameParser final : public IStreamParser
{
public:
    uint32_t Reset() override;
    std::optional<ParsedUnit> Parse(std::span<const uint8_t> bytes) override;

private:
    std::vector<uint8_t> m_collected; ///< Grows to the largest picture that has come in pieces.
    bool m_open = false;
};

} // namespace zt
