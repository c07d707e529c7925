#include "engine/media_attributes.h"

#include <cstddef>
#include <cstring>
#include <utility>

#include "display/video_renderer.h"
#include "engine/media_validation.h"
#include "ztplayer/result.h"

namespace zt
{
namespace
{

template <typename Forward>
uint32_t ApplyField(uint32_t& stored, uint32_t value, uint32_t highest, Forward forward)
{
    if (value > highest)
        return ERR_INVALID_PARAM;
    return std::exchange(stored, value) == value ? 0 : forward(value);
}

uint32_t ApplyMirror(DisplayAttr& stored, const DisplayAttr& wanted, CVideoRenderer& renderer)
{
    if (wanted.u32MirrorH > 1 || wanted.u32MirrorV > 1)
        return ERR_INVALID_PARAM;
    if (wanted.u32MirrorH == stored.u32MirrorH && wanted.u32MirrorV == stored.u32MirrorV)
        return 0;
    stored.u32MirrorH = wanted.u32MirrorH;
    stored.u32MirrorV = wanted.u32MirrorV;
    return renderer.SetMirror(wanted.u32MirrorH, wanted.u32MirrorV);
}

} // namespace

MediaRecords CMediaAttributes::Records() const
{
    const std::scoped_lock lock(m_lock);
    return m_records;
}

void CMediaAttributes::SetRecords(const MediaRecords& records)
{
    const std::scoped_lock lock(m_lock);
    m_records = records;
}

AudioFormat CMediaAttributes::TalkAudio() const
{
    const std::scoped_lock lock(m_lock);
    return m_talkAudio;
}

DisplayAttr CMediaAttributes::Display() const
{
    const std::scoped_lock lock(m_lock);
    return m_display;
}

uint32_t CMediaAttributes::SetVideo(const VideoInfo& video)
{
    if (const uint32_t result = ValidateVideoInfo(&video))
        return result;
    const std::scoped_lock lock(m_lock);
    m_records.video = video;
    return 0;
}

uint32_t CMediaAttributes::SetAudio(AudioFormat& stored, const AudioFormat& audio)
{
    if (const uint32_t result = ValidateAudioFormat(&audio))
        return result;
    const std::scoped_lock lock(m_lock);
    CopyAudioWords(stored, audio);
    return 0;
}

void CMediaAttributes::CopyAudioWords(AudioFormat& to, const AudioFormat& from)
{
    std::memcpy(&to, &from, offsetof(AudioFormat, u32Reserved2));
}

uint32_t CMediaAttributes::SetDisplay(const DisplayAttr& display, CVideoRenderer& renderer)
{
    const std::scoped_lock lock(m_lock);
    const uint32_t results[] = {
        ApplyField(m_display.u32Freeze, display.u32Freeze, 1, [&](uint32_t on) { return renderer.SetFreeze(on); }),
        ApplyField(m_display.u32VSync, display.u32VSync, 1, [&](uint32_t on) { return renderer.SetVSync(on); }),
        ApplyField(m_display.u32OsdSurface, display.u32OsdSurface, 1,
                   [&](uint32_t on) { return on ? renderer.ApplyOsdSurface1() : renderer.ApplyOsdSurface0(); }),
        ApplyMirror(m_display, display, renderer),
        ApplyField(m_display.u32PixelFormatMode, display.u32PixelFormatMode, PIXEL_FORMAT_GDI,
                   [&](uint32_t mode) { return renderer.SetPixelFormatMode(mode); })};

    // An invalid field outweighs the renderer's failures, of which the last counts.
    uint32_t outcome = 0;
    for (const uint32_t result : results)
        if (result != 0 && outcome != ERR_INVALID_PARAM)
            outcome = result;
    return outcome;
}

} // namespace zt
