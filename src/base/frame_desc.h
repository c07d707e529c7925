#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <span>

#include "base/mem_util.h"
#include "ztplayer/types.h"

namespace zt
{

/// Files and the decoded-frame queue count time in ticks of 100 ns.
constexpr int64_t kTicksPerMs = 10'000;
constexpr int64_t kTicksPerSecond = 1000 * kTicksPerMs;

/// FrameInfo::u32StreamKind, once the file reader has classified the frame.
enum StreamKind : uint32_t
{
    STREAM_KIND_VIDEO = 1,
    STREAM_KIND_AUDIO = 2,
    STREAM_KIND_OTHER = 4
};

/// FrameInfo::u32KeyFlag of a decoded picture.
enum FieldSignal : uint32_t
{
    FIELD_SIGNAL_FRAME = 0,
    FIELD_SIGNAL_FIRST = 1,
    FIELD_SIGNAL_SECOND = 2
};

/// One coded frame or block of audio.
struct FrameInfo
{
    int64_t s64Time = 0;  ///< Ticks for a file; the low word of the caller's time for the live stream.
    int64_t s64Time2 = 0; ///< A second time that some file sources fill.
    uint8_t* pu8Data = nullptr;
    uint32_t u32Length = 0;
    uint32_t u32StreamKind = 0;
    uint32_t u32KeyFlag = 0;  ///< 1 for a coded key frame; the FieldSignal of a decoded picture.
    uint32_t u32Duration = 0; ///< Ticks, where the source knows it.
    uint32_t u32Show = 0;     ///< 0 for a frame that is decoded only to reach a seek target.

    std::span<uint8_t> Bytes() const { return {pu8Data, u32Length}; }
};

/// A FrameInfo with an optional buffer of its own, which it keeps for life.
/// The data pointer starts at that buffer; between resets it may point anywhere.
class CFrameDesc
{
public:
    CFrameDesc() = default;

    /// Buffer() is empty when memory is short.
    explicit CFrameDesc(uint32_t size) : m_buffer(size) { info.pu8Data = m_buffer.Data(); }

    /// The copy describes the same bytes and owns nothing.
    CFrameDesc(const CFrameDesc& other) : info(other.info) {}
    CFrameDesc& operator=(const CFrameDesc&) = delete;
    virtual ~CFrameDesc() = default;

    virtual void Reset() { info = {.pu8Data = m_buffer.Data()}; }
    void CopyInfo(const CFrameDesc& source) { info = source.info; }

    std::span<uint8_t> Buffer() const { return m_buffer.Span(); }

    FrameInfo info;

private:
    CAlignedBuffer<> m_buffer;
};

/// The longest watermark result or private data that a picture carries.
constexpr uint32_t kMaxAttachedBytes = 255;

/// A descriptor for a decoded picture.
class CDecFrameDesc : public CFrameDesc
{
public:
    using CFrameDesc::CFrameDesc;

    void Reset() override
    {
        picture = {};
        CFrameDesc::Reset();
    }

    /// Afterwards the planes point into the source's memory.
    void CopyAll(const CDecFrameDesc& source)
    {
        CopyInfo(source);
        picture = source.picture;
    }

    /// Points the picture at a copy of its attached data, inside this descriptor and followed by a zero byte.
    void KeepAttachedData()
    {
        picture.u32DataLen = std::min(picture.u32DataLen, kMaxAttachedBytes);
        *std::copy_n(picture.pu8Data, picture.u32DataLen, m_attached.data()) = 0;
        picture.pu8Data = picture.u32DataLen != 0 ? m_attached.data() : nullptr;
    }

    DecPicture picture{};

private:
    std::array<uint8_t, kMaxAttachedBytes + 1> m_attached{};
};

} // namespace zt
