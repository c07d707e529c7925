#include <cstdlib>

#include "audio/audio_fixtures.h"
#include "audio/talk_controller.h"
#include "audio/wave_out_player.h"

namespace zt::test
{
namespace
{

/// Leaves ALSA without any device for as long as it lives.
class CEmptyAlsaConfiguration
{
public:
    CEmptyAlsaConfiguration()
    {
        SaveFile(m_folder.Path("alsa.conf"), Bytes{'\n'});
        Choose(m_folder.Path("alsa.conf"));
    }

    ~CEmptyAlsaConfiguration() { Choose(m_previous); }

private:
    static void Choose(const std::string& path)
    {
        // The environment keeps the pointer.
        static char setting[4096];
        std::snprintf(setting, sizeof setting, "ALSA_CONFIG_PATH=%s", path.c_str());
        putenv(setting);
    }

    CTempDir m_folder;
    std::string m_previous = std::getenv("ALSA_CONFIG_PATH") ? std::getenv("ALSA_CONFIG_PATH") : "";
};

TEST(MachineWithoutSound, PlayGoesOnTalkFailsAndNothingIsPrinted)
{
    const CEmptyAlsaConfiguration configuration;
    testing::internal::CaptureStderr();
    {
        CWaveOutPlayer player;
        EXPECT_EQ(player.Start(), 0u);
        EXPECT_EQ(player.GetRing()->Put(Bytes(640), 0), 0u);
        EXPECT_TRUE(Eventually([&] { return player.GetFlow() == AudioFlow::NoDevice; }));
        EXPECT_EQ(player.Stop(), 0u);

        CTalkListener listener;
        CTalkController talk;
        talk.SetAudioFormat(&kAlaw);
        EXPECT_EQ(talk.Start(&listener), ERR_NULL_POINTER);

        uint32_t volume = 1;
        EXPECT_EQ(talk.SetSpeakerVolume(100, 100), 0u);
        EXPECT_EQ(talk.GetSpeakerVolume(&volume, nullptr), 0u);
        EXPECT_EQ(volume, 0u);
    }
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}

} // namespace
} // namespace zt::test
