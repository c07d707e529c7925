// Cuts an Annex B byte stream into NAL units and removes their emulation prevention bytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

namespace zt
{

struct H264NalUnit
{
    /// From the header byte to the last non-zero byte, followed by the padding that a bit reader needs.
    std::span<const uint8_t> bytes;
    /// What the unit took of the input, with the start code that follows it.
    uint32_t u32CodedSize;
};

class H264NalReader
{
public:
    /// The size of a buffer that holds any unit of a picture of so many macroblocks.
    static size_t BufferBytes(uint32_t mbCount);

    /// Units are collected in `buffer` from now on; one that does not fit is dropped. Call only between units.
    void SetBuffer(std::span<uint8_t> buffer) { m_buffer = buffer; }

    /// Replaces what is unread by the next piece of a stream. A unit may span any number of pieces.
    void SetStreamInput(std::span<const uint8_t> input);

    /// Replaces what is unread by a buffer whose end is also the end of a unit.
    void SetWholeInput(std::span<const uint8_t> input);

    /// Replaces what is unread by a start code, which completes the last unit of a stream.
    void SetFlushInput();

    /// Reads on until a unit is complete, or to the end of the input. The unit is valid until the next call.
    std::optional<H264NalUnit> NextUnit();

    bool HasInput() const { return !m_input.empty(); }

private:
    size_t FindMarker();
    void Collect(std::span<const uint8_t> bytes);
    std::optional<H264NalUnit> EndUnit(size_t startCodeZeros, uint32_t startCodeRest);

    std::span<uint8_t> m_buffer;
    std::span<const uint8_t> m_input;
    bool m_inputEndsUnit = false;
    bool m_inUnit = false; ///< false before the first start code and after a unit that did not fit
    size_t m_fill = 0;
    uint32_t m_escapes = 0;
    uint32_t m_zeroRun = 0; ///< the zero bytes just read, counted up to two
};

} // namespace zt
