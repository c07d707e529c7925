/*
 * Stores a mute switch and a left and right volume per target and passes each change on while
 * m_lock is held, so device calls happen in the order of the stored values. Mute goes to the talk
 * component or to the wave player, depending on the target. Volume is read back from the mixer
 * where possible, and the stored copy serves as the fallback.
 */
#include "engine/volume_control.h"

#include "audio/talk_controller.h"
#include "audio/wave_out_player.h"

namespace zt
{

uint32_t CVolumeControl::SetMute(uint32_t target, uint32_t mute)
{
    if (target > VOLUME_TARGET_TALK)
        return ERR_INVALID_PARAM;
    const std::scoped_lock lock(m_lock);
    // Stored before the device is called, so OnTalkStarted() can apply a mute that was set
    // earlier.
    m_settings[target].mute = mute;
    return target == VOLUME_TARGET_TALK ? m_talk.SetMute(mute) : m_audioOut.SetMute(mute);
}

uint32_t CVolumeControl::GetMute(uint32_t target, uint32_t* mute) const
{
    if (target > VOLUME_TARGET_TALK)
        return ERR_INVALID_PARAM;
    const std::scoped_lock lock(m_lock);
    *mute = m_settings[target].mute;
    return 0;
}

uint32_t CVolumeControl::SetVolume(uint32_t target, uint32_t left, uint32_t right)
{
    // The target check also bounds the index, since m_settings ends at VOLUME_TARGET_TALK.
    if (left > ZT_MAX_VOLUME || right > ZT_MAX_VOLUME || target > VOLUME_TARGET_TALK)
        return ERR_INVALID_PARAM;
    const std::scoped_lock lock(m_lock);
    m_settings[target].left = left;
    m_settings[target].right = right;
    if (target == VOLUME_TARGET_TALK)
        m_talk.SetMicVolume(left, right);
    else
        m_talk.SetSpeakerVolume(left, right);
    return 0;
}

uint32_t CVolumeControl::GetVolume(uint32_t target, uint32_t* left, uint32_t* right) const
{
    if (!left && !right)
        return ERR_NULL_POINTER;
    if (target > VOLUME_TARGET_TALK)
        return ERR_INVALID_PARAM;

    const std::scoped_lock lock(m_lock);
    Setting mixer;
    const uint32_t result = target == VOLUME_TARGET_TALK ? m_talk.GetMicVolume(&mixer.left, &mixer.right)
                                                         : m_talk.GetSpeakerVolume(&mixer.left, &mixer.right);
    // A failed mixer read selects the stored pair, so the call still returns 0.
    const Setting& volume = result == 0 ? mixer : m_settings[target];
    if (left)
        *left = volume.left;
    if (right)
        *right = volume.right;
    return 0;
}

void CVolumeControl::OnTalkStarted()
{
    const std::scoped_lock lock(m_lock);
    Setting& talk = m_settings[VOLUME_TARGET_TALK];
    if (m_talk.GetMicVolume(&talk.left, &talk.right) == 0)
        m_talk.SetMicVolume(talk.left, talk.right);
    m_talk.SetMute(talk.mute);
}

} // namespace zt
