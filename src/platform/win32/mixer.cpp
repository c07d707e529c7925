#include <windows.h>

#include <mmsystem.h>

#include <optional>

#include "platform/sound.h"

namespace zt
{
namespace
{

/// The volume control of one line of the first mixer, open for as long as the object lives.
class CVolumeControl
{
public:
    explicit CVolumeControl(MixerLine line)
    {
        if (mixerOpen(&m_mixer, 0, 0, 0, MIXER_OBJECTF_MIXER) != MMSYSERR_NOERROR)
        {
            m_mixer = nullptr;
            return;
        }
        const auto found =
            line == MixerLine::Speakers ? FindLine(MIXERLINE_COMPONENTTYPE_DST_SPEAKERS) : FindMicrophone();
        if (found)
            m_control = FindVolume(*found);
    }

    ~CVolumeControl()
    {
        if (m_mixer)
            mixerClose(m_mixer);
    }

    CVolumeControl(const CVolumeControl&) = delete;
    CVolumeControl& operator=(const CVolumeControl&) = delete;

    uint32_t Get() const
    {
        if (!m_control)
            return 0;
        MIXERCONTROLDETAILS_UNSIGNED value{};
        MIXERCONTROLDETAILS details = Details(value);
        const MMRESULT result = mixerGetControlDetailsA(Object(), &details, MIXER_OBJECTF_HMIXER);
        return result == MMSYSERR_NOERROR ? value.dwValue : IMixer::kReadFailed;
    }

    void Set(uint32_t volume)
    {
        if (!m_control)
            return;
        MIXERCONTROLDETAILS_UNSIGNED value{volume};
        MIXERCONTROLDETAILS details = Details(value);
        mixerSetControlDetails(Object(), &details, MIXER_OBJECTF_HMIXER);
    }

private:
    HMIXEROBJ Object() const { return reinterpret_cast<HMIXEROBJ>(m_mixer); }

    std::optional<MIXERLINEA> QueryLine(MIXERLINEA line, DWORD by) const
    {
        line.cbStruct = sizeof line;
        if (mixerGetLineInfoA(Object(), &line, MIXER_OBJECTF_HMIXER | by) != MMSYSERR_NOERROR)
            return std::nullopt;
        return line;
    }

    std::optional<MIXERLINEA> FindLine(DWORD componentType) const
    {
        return QueryLine({.dwComponentType = componentType}, MIXER_GETLINEINFOF_COMPONENTTYPE);
    }

    /// The one that is recorded; the speakers may have a microphone among their sources too.
    std::optional<MIXERLINEA> FindMicrophone() const
    {
        const auto recorder = FindLine(MIXERLINE_COMPONENTTYPE_DST_WAVEIN);
        for (DWORD index = 0; recorder && index < recorder->cConnections; ++index)
        {
            const auto source =
                QueryLine({.dwDestination = recorder->dwDestination, .dwSource = index}, MIXER_GETLINEINFOF_SOURCE);
            if (!source || source->dwComponentType == MIXERLINE_COMPONENTTYPE_SRC_MICROPHONE)
                return source;
        }
        return std::nullopt;
    }

    std::optional<DWORD> FindVolume(const MIXERLINEA& line) const
    {
        MIXERCONTROLA control{.cbStruct = sizeof control};
        MIXERLINECONTROLSA query{};
        query.cbStruct = sizeof query;
        query.dwLineID = line.dwLineID;
        query.dwControlType = MIXERCONTROL_CONTROLTYPE_VOLUME;
        query.cControls = 1;
        query.cbmxctrl = sizeof control;
        query.pamxctrl = &control;
        if (mixerGetLineControlsA(Object(), &query, MIXER_OBJECTF_HMIXER | MIXER_GETLINECONTROLSF_ONEBYTYPE) !=
            MMSYSERR_NOERROR)
            return std::nullopt;
        return control.dwControlID;
    }

    /// One value for all channels.
    MIXERCONTROLDETAILS Details(MIXERCONTROLDETAILS_UNSIGNED& value) const
    {
        MIXERCONTROLDETAILS details{};
        details.cbStruct = sizeof details;
        details.dwControlID = *m_control;
        details.cChannels = 1;
        details.cbDetails = sizeof value;
        details.paDetails = &value;
        return details;
    }

    HMIXER m_mixer = nullptr;
    std::optional<DWORD> m_control;
};

class CWindowsMixer final : public IMixer
{
public:
    uint32_t GetVolume(MixerLine line) override { return CVolumeControl(line).Get(); }
    void SetVolume(MixerLine line, uint32_t volume) override { CVolumeControl(line).Set(volume); }
};

} // namespace

IMixer& SystemMixer()
{
    static CWindowsMixer mixer;
    return mixer;
}

} // namespace zt
