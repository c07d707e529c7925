#include "audio/audio_fixtures.h"
#include "platform/sound.h"

namespace zt::test
{
namespace
{

// Other tests share the sound server, so the volumes stay high, and one of those tests may overwrite them.
TEST(AlsaMixer, EachLineReadsBackItsOwnVolume)
{
    IMixer& mixer = SystemMixer();
    EXPECT_TRUE(Eventually([&] {
        mixer.SetVolume(MixerLine::Speakers, 65000);
        mixer.SetVolume(MixerLine::Microphone, 64001);
        return mixer.GetVolume(MixerLine::Speakers) == 65000 && mixer.GetVolume(MixerLine::Microphone) == 64001;
    }));
    mixer.SetVolume(MixerLine::Speakers, IMixer::kMaxVolume);
    mixer.SetVolume(MixerLine::Microphone, IMixer::kMaxVolume);
}

} // namespace
} // namespace zt::test
