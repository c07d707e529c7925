#pragma once

#include <cstdint>
#include <mutex>

#include "ztplayer/player.h"

namespace zt
{

class CTalkController;
class CWaveOutPlayer;

/// The mute switch and the volume of each VolumeTarget. The talk component owns the mixer for both.
/// Any thread may call; m_lock guards the stored values and keeps the devices in step with them.
class CVolumeControl
{
public:
    CVolumeControl(CWaveOutPlayer& audioOut, CTalkController& talk) : m_audioOut(audioOut), m_talk(talk) {}

    /// The value is stored even when the device refuses it.
    uint32_t SetMute(uint32_t target, uint32_t mute);
    uint32_t GetMute(uint32_t target, uint32_t* mute) const;

    uint32_t SetVolume(uint32_t target, uint32_t left, uint32_t right);

    /// Without a mixer, gives what was last set. Either pointer may be null.
    uint32_t GetVolume(uint32_t target, uint32_t* left, uint32_t* right) const;

    /// Takes over the microphone's present volume, and applies it and the mute switch to talk that has just begun.
    void OnTalkStarted();

private:
    struct Setting
    {
        uint32_t mute = 0;
        uint32_t left = ZT_MAX_VOLUME;
        uint32_t right = ZT_MAX_VOLUME;
    };

    CWaveOutPlayer& m_audioOut;
    CTalkController& m_talk;

    mutable std::mutex m_lock;
    Setting m_settings[VOLUME_TARGET_TALK + 1];
};

} // namespace zt
