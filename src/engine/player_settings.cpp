// The player's media attributes, capabilities, volumes and enhancement.

#include "engine/player.h"

namespace zt
{
namespace
{

constexpr VideoCaps kVideoCaps{{0, 0, 0, 0, 1, 0}};
constexpr AudioCaps kAudioCaps{{1, 1, 0, 1, 1, 0, 0, 1, 0}};

} // namespace

uint32_t CPlayer::SetMediaAttr(uint32_t type, const void* record)
{
    const auto* const audio = static_cast<const AudioFormat*>(record);
    switch (type)
    {
    case MEDIA_ATTR_VIDEO:
        return Admit(OP_SET_VIDEO_ATTR, JOINS_NOTHING,
                     [&] { return SetVideoAttr(*static_cast<const VideoInfo*>(record)); });
    case MEDIA_ATTR_DISPLAY:
        return m_attributes.SetDisplay(*static_cast<const DisplayAttr*>(record), m_renderer);
    case MEDIA_ATTR_STREAM_AUDIO:
        return Admit(OP_SET_STREAM_AUDIO_ATTR, JOINS_NOTHING, [&] { return m_attributes.SetStreamAudio(*audio); });
    case MEDIA_ATTR_TALK_AUDIO:
        return Admit(OP_SET_TALK_AUDIO_ATTR, JOINS_NOTHING,
                     [&] { return IsTalking() ? ERR_NOT_ALLOWED : m_attributes.SetTalkAudio(*audio); });
    default:
        return ERR_INVALID_PARAM;
    }
}

uint32_t CPlayer::SetVideoAttr(const VideoInfo& video)
{
    const uint32_t result = m_attributes.SetVideo(video);
    if (result == 0)
        m_live.SetFrameRate(video.u32FrameRate);
    return result;
}

bool CPlayer::IsTalking() const
{
    uint32_t state = TALK_STOPPED;
    m_talk.GetState(&state);
    return state != TALK_STOPPED;
}

uint32_t CPlayer::GetMediaAttr(uint32_t type, void* record) const
{
    switch (type)
    {
    case MEDIA_ATTR_VIDEO:
        GetVideoAttr(static_cast<VideoInfo*>(record));
        return 0;
    case MEDIA_ATTR_DISPLAY:
        *static_cast<DisplayAttr*>(record) = m_attributes.Display();
        return 0;
    case MEDIA_ATTR_STREAM_AUDIO:
        CMediaAttributes::CopyAudioWords(*static_cast<AudioFormat*>(record), m_attributes.Records().audio);
        return 0;
    case MEDIA_ATTR_TALK_AUDIO:
        CMediaAttributes::CopyAudioWords(*static_cast<AudioFormat*>(record), m_attributes.TalkAudio());
        return 0;
    default:
        return ERR_INVALID_PARAM;
    }
}

// A file can leave a record without a picture size behind; what is measured then takes its place. The type is the
// record's as it is now, not as the last live stream had it, and a file without video is measured not at all: what was
// drawn before it is not its picture.
void CPlayer::GetVideoAttr(VideoInfo* video) const
{
    const VideoInfo stored = m_attributes.Records().video;
    const PlayState state = m_state;
    const bool playing =
        state == PLAY_STATE_STREAM || state == PLAY_STATE_FILE_READY || state == PLAY_STATE_FILE_PLAYING;
    if (static_cast<int32_t>(stored.u32Height) > 0)
        *video = stored;
    else if (playing && stored.u32VideoType != VIDEO_TYPE_NONE)
        m_live.GetLiveStats(video);
    else
        video->u32Height = video->u32Width = video->u32BitRate = video->u32FrameRate = 0;
    video->u32VideoType = stored.u32VideoType;
}

uint32_t CPlayer::GetMediaCaps(VideoCaps* video, AudioCaps* streamAudio, AudioCaps* talkAudio)
{
    if (!video && !streamAudio && !talkAudio)
        return ERR_NULL_POINTER;
    if (video)
        *video = kVideoCaps;
    for (AudioCaps* audio : {streamAudio, talkAudio})
        if (audio)
            *audio = kAudioCaps;
    return 0;
}

uint32_t CPlayer::SetVolume(uint32_t target, uint32_t left, uint32_t right)
{
    return m_volume.SetVolume(target, left, right);
}

uint32_t CPlayer::GetVolume(uint32_t target, uint32_t* left, uint32_t* right) const
{
    return m_volume.GetVolume(target, left, right);
}

uint32_t CPlayer::EnhanceImage(uint32_t enable, uint32_t level)
{
    m_decodeStage.SetEnhance(enable, level);
    return 0;
}

uint32_t CPlayer::GetEnhanceState(uint32_t* enable, uint32_t* level)
{
    m_decodeStage.GetEnhance(enable, level);
    return 0;
}

} // namespace zt
