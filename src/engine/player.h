#pragma once

#include <atomic>
#include <string>

#include "audio/audio_decode_stage.h"
#include "audio/talk_controller.h"
#include "audio/wave_out_player.h"
#include "base/sinks.h"
#include "decode/video_decode_stage.h"
#include "display/video_renderer.h"
#include "engine/callback_hub.h"
#include "engine/file/file_play_controller.h"
#include "engine/live/live_play_controller.h"
#include "engine/media_attributes.h"
#include "engine/operation_gate.h"
#include "engine/record_controller.h"
#include "engine/snapshot_controller.h"
#include "engine/state_table.h"
#include "engine/volume_control.h"
#include "engine/watermark_control.h"

namespace zt
{

/// The object behind a player handle. Each operation does what the exported function of its name promises, once that
/// function has checked its pointers and ranges; an operation throws when memory or a thread cannot be had.
///
/// Any of the caller's threads may enter, also from inside a callback. Operations that depend on the play state take
/// turns at m_gate; pushes, snapshots and settings pass it by and rely on the locks of their components. The play
/// state is written only by OnEvent, during a turn.
class CPlayer final : private IFrameSink, private IPlayerEventSink, private IDecodedFrameSink
{
public:
    explicit CPlayer(IGraphics& graphics = SystemGraphics(), ISoundSystem& sound = SystemSound(),
                     IFileSystem& recordDisk = SystemFiles());

    /// Connects the components. After a failure the player is only fit to be deleted.
    uint32_t Startup();

    /// Ends all activity and refuses everything from then on. ERR_NOT_ALLOWED, and no effect, from inside a callback.
    uint32_t Shutdown();

    static uint32_t GetVersion(char* text);
    uint32_t SetDrawWnd(WindowHandle window) { return m_renderer.SetWindow(window); }
    uint32_t Play(uint32_t streamMode);
    uint32_t Stop();
    uint32_t GetState(uint32_t type, uint32_t* value);

    uint32_t SetStateCallBack(StateCallBack function, void* user);
    uint32_t SetDecCallBack(DecCallBack function, void* user);
    uint32_t SetPostDrawCallBack(PostDrawCallBack function, void* user);

    uint32_t SetMediaAttr(uint32_t type, const void* record);
    uint32_t GetMediaAttr(uint32_t type, void* record) const;
    static uint32_t GetMediaCaps(VideoCaps* video, AudioCaps* streamAudio, AudioCaps* talkAudio);

    uint32_t InputVideoData(const uint8_t* data, int32_t length, uint32_t timeLow, uint32_t timeHigh);
    uint32_t InputAudioData(const uint8_t* data, int32_t length, uint32_t timeLow, uint32_t timeHigh);
    uint32_t ChangeStream(uint32_t streamMode);
    uint32_t StartTalk(TalkCallBack function, void* user);
    uint32_t StopTalk();
    uint32_t StartRecord(const char* path, uint32_t format, uint32_t streams, const VideoInfo* video,
                         const AudioFormat* audio);
    uint32_t StopRecord();

    uint32_t OpenFile(const char* path);
    uint32_t CloseFile();
    uint32_t GetFileAttr(FileAttr* attr) const;
    uint32_t SetPlayBackAttr(const PlayBackAttr& attr);
    uint32_t GetPlayBackAttr(PlayBackAttr* attr);
    uint32_t Pause();
    uint32_t OneByOne();
    uint32_t Fast();
    uint32_t Slow();
    uint32_t SetPlayPos(int32_t percent);
    uint32_t GetPlayPos(uint32_t* percent);
    static uint32_t SetPlayeDirection(uint32_t /*direction*/) { return ERR_UNSPECIFIED; }

    uint32_t SnapBMP(uint8_t* buffer, int32_t* size);
    uint32_t SnapJPEG(uint8_t* buffer, int32_t* size, int32_t quality);

    uint32_t SetMute(uint32_t target, uint32_t mute) { return m_volume.SetMute(target, mute); }
    uint32_t GetMute(uint32_t target, uint32_t* mute) const { return m_volume.GetMute(target, mute); }
    uint32_t SetVolume(uint32_t target, uint32_t left, uint32_t right);
    uint32_t GetVolume(uint32_t target, uint32_t* left, uint32_t* right) const;

    uint32_t EnhanceImage(uint32_t enable, uint32_t level);
    uint32_t GetEnhanceState(uint32_t* enable, uint32_t* level);
    uint32_t SetWatermarkKey(uint32_t enable, const std::string& key) { return m_watermark.SetCheck(enable, key); }
    uint32_t EnableWatermarkOSD(uint32_t enable) { return m_watermark.EnableOsd(enable); }
    uint32_t EnableWatermarkLOG(uint32_t enable, const char* path) { return m_watermark.EnableLog(enable, path); }

private:
    uint32_t OnFrame(const CFrameDesc* frame) override;
    uint32_t OnEvent(PlayerEventType type, uint32_t value) override;
    uint32_t OnDecodedFrame(const DecPicture* picture, uint32_t reserved) override;

    /// Runs the work in a turn of the gate, if the state admits the operation then.
    template <typename Work>
    uint32_t Admit(PlayOp operation, Joins joins, Work work)
    {
        return m_gate.Run(joins, [&] {
            const uint32_t refusal = CheckStateOp(m_state, operation);
            return refusal != 0 ? refusal : work();
        });
    }

    uint32_t SetState(PlayState state) { return OnEvent(EVENT_PLAY_STATE, state); }
    uint32_t StartLivePlay(uint32_t streamMode);
    uint32_t ResetLivePlay();
    void CloseFilePlay();
    bool IsTalking() const;
    uint32_t SetVideoAttr(const VideoInfo& video);
    void GetVideoAttr(VideoInfo* video) const;

    std::atomic<PlayState> m_state = PLAY_STATE_IDLE;
    CCallbackHub m_callbacks{this};
    COperationGate m_gate{m_callbacks};
    CMediaAttributes m_attributes;

    // Each is destroyed before those above it, which it may borrow.
    CRecordController m_record;
    CVideoRenderer m_renderer;
    CVideoDecodeStage m_decodeStage;
    CWaveOutPlayer m_audioOut;
    CAudioDecodeStage m_audioDecoder;
    CWatermarkControl m_watermark;
    CSnapshotController m_snapshot;
    CLivePlayController m_live{{m_decodeStage, m_renderer, m_audioDecoder, m_audioOut}, m_record};
    CFilePlayController m_file{{m_decodeStage, m_renderer, m_audioDecoder, m_audioOut}, m_gate, *this};
    CTalkController m_talk;
    CVolumeControl m_volume{m_audioOut, m_talk};
};

} // namespace zt
