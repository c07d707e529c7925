#pragma once

#include <mutex>

#include "ztplayer/types.h"

namespace zt
{

class CVideoRenderer;

/// The three records that describe what plays. Opening a file overwrites as much of them as the file tells.
struct MediaRecords
{
    FileAttr file;
    VideoInfo video;
    AudioFormat audio;
};

/// The records that the caller sets and reads. Any thread may call; m_lock guards them all.
class CMediaAttributes
{
public:
    MediaRecords Records() const;
    void SetRecords(const MediaRecords& records);

    AudioFormat TalkAudio() const;
    DisplayAttr Display() const;

    /// Each validates the record and stores it, or stores nothing.
    uint32_t SetVideo(const VideoInfo& video);
    uint32_t SetStreamAudio(const AudioFormat& audio) { return SetAudio(m_records.audio, audio); }
    uint32_t SetTalkAudio(const AudioFormat& audio) { return SetAudio(m_talkAudio, audio); }

    /// Stores each valid field that has changed and passes it to the renderer, whatever the other fields hold.
    uint32_t SetDisplay(const DisplayAttr& display, CVideoRenderer& renderer);

    /// Copies all of an audio record but its last word.
    static void CopyAudioWords(AudioFormat& to, const AudioFormat& from);

private:
    static constexpr VideoInfo kDefaultVideo{VIDEO_TYPE_H264, 288, 352, 2'000'000, 25};
    static constexpr AudioFormat kDefaultAudio{AUDIO_TYPE_G711A, 8000, 16, 16'000, 2, 1, 0, 20, 0};

    uint32_t SetAudio(AudioFormat& stored, const AudioFormat& audio);

    mutable std::mutex m_lock;
    MediaRecords m_records{.video = kDefaultVideo, .audio = kDefaultAudio};
    AudioFormat m_talkAudio = kDefaultAudio;
    DisplayAttr m_display{};
};

} // namespace zt
