#pragma once

#include <optional>

#include "asf/payload_reader.h"
#include "base/mem_util.h"

namespace zt::asf
{

/// Joins the fragments of one stream into whole media objects. An object that lacks a fragment, contradicts its own
/// size or exceeds kMaxFrameBytes is dropped.
class CSampleAssembler
{
public:
    /// The object that this payload completes, if any. Its bytes last until the next call, and no longer than the
    /// payload's.
    std::optional<Payload> Add(const Payload& payload);

    /// Drops an unfinished object.
    void Reset() { m_filled = 0; }

private:
    bool Begin(const Payload& payload);
    bool Continues(const Payload& payload) const;

    CAlignedBuffer<> m_buffer; ///< Grows to the largest object.
    Payload m_first;
    uint32_t m_filled = 0;
};

} // namespace zt::asf
