/*
 * Reads and sets the speaker and microphone volumes through ALSA's simple mixer elements. Each
 * request opens the default device's mixer, finds the line's element, converts between the
 * element's own range and the interface's scale, and closes the mixer again. Nothing is kept
 * between requests, so a change made by another program is seen by the next one.
 */
#include <algorithm>
#include <cstdint>
#include <memory>
#include <string_view>

#include "platform/linux/alsa.h"
#include "platform/sound.h"

namespace zt
{
namespace
{

/// ALSA has one set of functions for each direction.
struct LineAccess
{
    const char* name;
    decltype(&snd_mixer_selem_get_playback_volume_range) getRange;
    decltype(&snd_mixer_selem_get_playback_volume) get;
    decltype(&snd_mixer_selem_set_playback_volume_all) setAll;
};

const LineAccess kSpeakers = {"Master", snd_mixer_selem_get_playback_volume_range, snd_mixer_selem_get_playback_volume,
                              snd_mixer_selem_set_playback_volume_all};
const LineAccess kMicrophone = {"Capture", snd_mixer_selem_get_capture_volume_range, snd_mixer_selem_get_capture_volume,
                                snd_mixer_selem_set_capture_volume_all};

// Rounds to the nearest step: 2 of 3 on a scale of 10 is (20 + 1) / 3 = 7. The value must not be
// negative and fromRange must be above zero.
int64_t Rescale(int64_t value, int64_t fromRange, int64_t toRange)
{
    return (value * toRange + fromRange / 2) / fromRange;
}

/// The volume control of one line, open for as long as the object lives.
class CVolumeControl
{
public:
    // Whatever step fails, m_element stays null; Get() then gives 0 and Set() does nothing.
    explicit CVolumeControl(MixerLine line) : m_access(line == MixerLine::Speakers ? kSpeakers : kMicrophone)
    {
        snd_mixer_t* mixer = nullptr;
        if (snd_mixer_open(&mixer, 0) < 0)
            return;
        // Owned from here on, so the early returns below close it too.
        m_mixer.reset(mixer);
        if (snd_mixer_attach(mixer, kAlsaDefaultDevice) < 0 || snd_mixer_selem_register(mixer, nullptr, nullptr) < 0 ||
            snd_mixer_load(mixer) < 0)
            return;

        for (auto* element = snd_mixer_first_elem(mixer); element && !m_element; element = snd_mixer_elem_next(element))
        {
            // An element whose range is empty is passed over, because Get() divides by the width
            // of the range.
            if (std::string_view(snd_mixer_selem_get_name(element)) == m_access.name &&
                m_access.getRange(element, &m_min, &m_max) == 0 && m_min < m_max)
                m_element = element;
        }
    }

    uint32_t Get() const
    {
        if (!m_element)
            return 0;
        long level = 0;
        // One channel speaks for all of them, while Set() writes every channel.
        if (m_access.get(m_element, SND_MIXER_SCHN_MONO, &level) < 0)
            return IMixer::kReadFailed;
        return static_cast<uint32_t>(
            Rescale(std::clamp(level, m_min, m_max) - m_min, m_max - m_min, IMixer::kMaxVolume));
    }

    void Set(uint32_t volume)
    {
        // Writing back what was read would still flatten the balance and any boost.
        if (m_element && volume != Get())
            m_access.setAll(m_element, m_min + Rescale(volume, IMixer::kMaxVolume, m_max - m_min));
    }

private:
    // Declared ahead of m_mixer, so that ALSA is quiet before the mixer opens and until it has
    // closed.
    const CAlsaQuiet m_quiet;
    const LineAccess& m_access;
    std::unique_ptr<snd_mixer_t, int (*)(snd_mixer_t*)> m_mixer{nullptr, snd_mixer_close};
    snd_mixer_elem_t* m_element = nullptr;
    long m_min = 0;
    long m_max = 0;
};

class CAlsaMixer final : public IMixer
{
public:
    uint32_t GetVolume(MixerLine line) override { return CVolumeControl(line).Get(); }
    void SetVolume(MixerLine line, uint32_t volume) override { CVolumeControl(line).Set(volume); }
};

} // namespace

IMixer& SystemMixer()
{
    static CAlsaMixer mixer;
    return mixer;
}

} // namespace zt
