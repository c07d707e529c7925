// What the exports admit, refuse and remember.

#include <algorithm>
#include <cstring>

#include <gtest/gtest.h>

#include "system/test_player.h"

namespace zt::test
{
namespace
{

uint32_t ZT_CALL IgnoreTalk(PlayerHandle, const uint8_t*, uint32_t, uint32_t, uint32_t, void*)
{
    return 0;
}

/// Talk that was left running would refuse a new talk format.
uint32_t TalkBriefly(PlayerHandle player)
{
    const uint32_t result = ZT_PLAYER_StartTalk(player, IgnoreTalk, nullptr);
    ZT_PLAYER_StopTalk(player);
    return result;
}

// Goes back to idle and takes the route to `state` from there. By the table below, Stop and
// CloseFile lead to 0 from every other state: 2, 3 and 5 pass through 4, while 4 refuses the Stop
// but takes the CloseFile. Such refusals are expected, so the results are ignored.
void Enter(CTestPlayer& player, uint32_t state)
{
    if (player.State() == state)
        return;
    ZT_PLAYER_Stop(player);
    ZT_PLAYER_CloseFile(player);
    if (state == PLAY_STATE_STREAM)
        player.StartLive();
    // Opening leaves state 2, and one further call from there gives 3, 4 or 5, so all four file
    // states need the file opened first.
    if (state >= PLAY_STATE_FILE_READY)
        player.Open(MediaPath("player/endless.avi"));
    if (state == PLAY_STATE_FILE_PLAYING)
        ZT_PLAYER_Play(player, 0);
    if (state == PLAY_STATE_FILE_STOPPED)
        ZT_PLAYER_Stop(player);
    if (state == PLAY_STATE_FILE_STEP)
        ZT_PLAYER_OneByOne(player);
    // A failed ASSERT returns from this helper only; the calling loop still goes on to the
    // operation.
    ASSERT_EQ(player.State(), state);
}

struct Operation
{
    const char* name;
    // Play has "1-3-33": from 0 it goes to 1, from 2, 4 and 5 to 3, and states 1 and 3 refuse it.
    // A digit equal to its own position means that the call is admitted and the state stays.
    const char* nextStates; ///< From each of the states 0 to 5; a dash is a refusal.
    std::function<uint32_t(PlayerHandle)> call;
};

TEST(Interface, EveryStateAdmitsAndRefusesAsItShould)
{
    const CTempDir folder;
    const std::string clip = MediaPath("player/clip.avi");
    const std::string recording = folder.Path("a.avi");
    Bytes buffer(ZT_MIN_BMP_CAPACITY);
    uint32_t word = 0;
    int32_t size = 0;
    FileAttr file;
    PlayBackAttr playBack;
    // Shared by two rows. The StopRecord row starts a recording itself, so it does not depend on
    // the row before; the comma drops that result and passes on what StopRecord returned.
    const auto record = [&](auto h) { return ZT_PLAYER_StartRecord(h, recording.c_str(), 4, 1, kClipInfo, kAlaw); };

    const Operation operations[] = {
        {"SetDrawWnd", "012345", [](auto h) { return ZT_PLAYER_SetDrawWnd(h, nullptr); }},
        {"Play", "1-3-33", [](auto h) { return ZT_PLAYER_Play(h, 2); }},
        {"Pause", "---2--", ZT_PLAYER_Pause},
        {"Stop", "-044-4", ZT_PLAYER_Stop},
        {"InputVideoData", "-1----", [&](auto h) { return ZT_PLAYER_InputVideoData(h, &word, 4, 0, 0); }},
        {"InputAudioData", "-1----", [&](auto h) { return ZT_PLAYER_InputAudioData(h, &word, 4, 0, 0); }},
        {"StartTalk", "-1----", TalkBriefly},
        {"OpenFile", "2-----", [&](auto h) { return ZT_PLAYER_OpenFile(h, clip.c_str()); }},
        {"CloseFile", "--0-0-", ZT_PLAYER_CloseFile},
        {"SetPlayPos", "--232-", [](auto h) { return ZT_PLAYER_SetPlayPos(h, 0); }},
        {"GetPlayPos", "--23-5", [&](auto h) { return ZT_PLAYER_GetPlayPos(h, &word); }},
        {"Fast", "--23-5", ZT_PLAYER_Fast},
        {"Slow", "--23-5", ZT_PLAYER_Slow},
        {"OneByOne", "--55-5", ZT_PLAYER_OneByOne},
        {"StartRecord", "-1----", record},
        {"StopRecord", "-1----", [&](auto h) { return record(h), ZT_PLAYER_StopRecord(h); }},
        {"SnapBMP", "-1-3--", [&](auto h) { return ZT_PLAYER_SnapBMP(h, buffer.data(), &(size = 7372854)); }},
        {"SnapJPEG", "-1-3--", [&](auto h) { return ZT_PLAYER_SnapJPEG(h, buffer.data(), &(size = 3686400), 1); }},
        {"video", "0-----", [](auto h) { return ZT_PLAYER_SetMediaAttr(h, MEDIA_ATTR_VIDEO, &kClipInfo); }},
        {"audio", "0-----", [](auto h) { return ZT_PLAYER_SetMediaAttr(h, MEDIA_ATTR_STREAM_AUDIO, &kAlaw); }},
        {"talk", "01----", [](auto h) { return ZT_PLAYER_SetMediaAttr(h, MEDIA_ATTR_TALK_AUDIO, &kAlaw); }},
        {"GetFileAttr", "--2345", [&](auto h) { return ZT_PLAYER_GetFileAttr(h, &file); }},
        {"SetPlayBackAttr", "0---4-", [](auto h) { return ZT_PLAYER_SetPlayBackAttr(h, 0, 0, 0, 0); }},
        {"GetPlayBackAttr", "012345", [&](auto h) { return ZT_PLAYER_GetPlayBackAttr(h, &playBack); }},
    };

    for (uint32_t state = 0; state <= PLAY_STATE_FILE_STEP; ++state)
    {
        // One player goes through all rows of a state, so its settings carry over from row to row;
        // Enter puts only the play state right.
        CTestPlayer player;
        for (const Operation& operation : operations)
        {
            SCOPED_TRACE(testing::Message() << operation.name << " in state " << state);
            Enter(player, state);
            const char next = operation.nextStates[state];
            EXPECT_EQ(operation.call(nullptr), ERR_NULL_POINTER);
            // Only the refusal is compared, not success: an admitted call may still fail with
            // another error.
            EXPECT_EQ(operation.call(player) == ERR_NOT_ALLOWED, next == '-');
            // A refused call must leave the state as it was. Pause has '2' at state 3, so 2 is
            // expected; at state 2 it has a dash, so 2 stays.
            EXPECT_EQ(player.State(), next == '-' ? state : uint32_t(next - '0'));
        }
    }
}

// The player is never started, so calls that need play or a file would be refused for the state.
// An ERR_INVALID_PARAM or ERR_NULL_POINTER from them shows that the arguments were looked at
// first. The ERR_NOT_ALLOWED rows pin the limits from the other side: 7679 octets of audio pass
// the argument check and 7680 do not.
TEST(Interface, ArgumentsAreCheckedBeforeTheState)
{
    const CTestPlayer player;
    uint32_t word = 0;
    int32_t small = ZT_MIN_JPEG_CAPACITY;
    const std::pair<uint32_t, uint32_t> cases[] = {
        {ZT_PLAYER_InputVideoData(player, nullptr, 0, 0, 0), ERR_NULL_POINTER},
        {ZT_PLAYER_InputVideoData(player, &word, 0, 0, 0), ERR_INVALID_PARAM},
        {ZT_PLAYER_InputVideoData(player, &word, 4713984, 0, 0), ERR_INVALID_PARAM},
        {ZT_PLAYER_InputVideoData(player, &word, 4713983, 0, 0), ERR_NOT_ALLOWED},
        {ZT_PLAYER_InputAudioData(player, &word, 7680, 0, 0), ERR_INVALID_PARAM},
        {ZT_PLAYER_InputAudioData(player, &word, 7679, 0, 0), ERR_NOT_ALLOWED},
        {ZT_PLAYER_SetPlayPos(player, -1), ERR_INVALID_PARAM},
        {ZT_PLAYER_SetPlayPos(player, 101), ERR_INVALID_PARAM},
        {ZT_PLAYER_SnapBMP(player, &word, &small), ERR_INVALID_PARAM},
        {ZT_PLAYER_SnapBMP(player, &word, nullptr), ERR_NULL_POINTER},
        {ZT_PLAYER_SnapJPEG(player, &word, &small, 101), ERR_INVALID_PARAM},
        {ZT_PLAYER_StartRecord(player, "a", 4, 3, kClipInfo, kAlaw), ERR_INVALID_PARAM},
        {ZT_PLAYER_SetPlayeDirection(player, 1), 0xFFFFFFFF},
        {ZT_PLAYER_SetPlayeDirection(player, 2), ERR_INVALID_PARAM},
        {ZT_PLAYER_ChangeStream(player, 1), 0xFFFFFFFF},
        {ZT_PLAYER_GetState(player, 3, &word), ERR_INVALID_PARAM},
        {ZT_PLAYER_GetMediaAttr(player, 4, &word), ERR_INVALID_PARAM},
        {ZT_PLAYER_GetMediaCaps(player, nullptr, nullptr, nullptr), ERR_NULL_POINTER},
        {ZT_PLAYER_SetStateCallBack(player, nullptr, nullptr), ERR_NULL_POINTER},
        {ZT_PLAYER_SetVolume(player, 0, 65536, 0), ERR_INVALID_PARAM},
        {ZT_PLAYER_SetVolume(player, 0, 0, -1), ERR_INVALID_PARAM},
        {ZT_PLAYER_GetVolume(player, 2, &word, nullptr), ERR_INVALID_PARAM},
        {ZT_PLAYER_SetWatermarkKey(player, 0, nullptr), 0},
        {ZT_PLAYER_EnableWatermarkLOG(player, 1, nullptr), 0},
    };
    for (const auto& row : cases)
        EXPECT_EQ(row.first, row.second) << "case " << &row - cases;
}

TEST(Interface, RemembersWhatIsValidOfItsSettings)
{
    const CTestPlayer player;
    // The 77 marks a field that the getter must leave alone: `initial` expects it back beside the
    // values that the player fills in.
    AudioFormat audio{.u32Reserved2 = 77};
    const AudioFormat initial{1, 8000, 16, 16000, 2, 1, 0, 20, 77};
    ZT_PLAYER_GetMediaAttr(player, MEDIA_ATTR_TALK_AUDIO, &audio);
    EXPECT_EQ(std::memcmp(&audio, &initial, sizeof audio), 0);

    // The result is an error, yet VSync is stored; the other three fields read back as 0, even
    // MirrorH, which was sent as 1.
    DisplayAttr display{.u32MirrorH = 1, .u32MirrorV = 2, .u32VSync = 1, .u32Freeze = 2};
    const DisplayAttr kept{.u32VSync = 1};
    EXPECT_EQ(ZT_PLAYER_SetMediaAttr(player, MEDIA_ATTR_DISPLAY, &display), ERR_INVALID_PARAM);
    ZT_PLAYER_GetMediaAttr(player, MEDIA_ATTR_DISPLAY, &display);
    EXPECT_EQ(std::memcmp(&display, &kept, sizeof display), 0);

    uint32_t mute = 0;
    // Reported as invalid and kept all the same. `mute` starts at 0, so the 5 can only come from
    // the player.
    EXPECT_EQ(ZT_PLAYER_SetMute(player, VOLUME_TARGET_TALK, 5), ERR_INVALID_PARAM);
    ZT_PLAYER_GetMute(player, VOLUME_TARGET_TALK, &mute);
    EXPECT_EQ(mute, 5u);
}

TEST(Interface, AFailedStartLeavesThePlayerUsable)
{
    CTestPlayer player;
    ZT_PLAYER_SetWatermarkKey(player, 1, "short");
    // The key of five characters fails both kinds of start, live and from a file, and neither may
    // report a state.
    EXPECT_EQ(ZT_PLAYER_Play(player, 2), ERR_NULL_POINTER);
    EXPECT_EQ(ZT_PLAYER_OpenFile(player, MediaPath("player/clip.avi").c_str()), ERR_NULL_POINTER);
    EXPECT_TRUE(player.PlayStates().empty());

    const CTempDir folder;
    ZT_PLAYER_SetWatermarkKey(player, 1, "8 octets");
    ZT_PLAYER_EnableWatermarkLOG(player, 1, folder.Path("log").c_str());
    player.Open(MediaPath("player/clip.avi"));
    player.PlayAtTopSpeed();
    ASSERT_TRUE(player.WaitForEnd());
    // The player still has the file open here, so the log's lines must be readable by the time the
    // end is reported.
    EXPECT_GE(std::ranges::count(LoadFile(folder.Path("log")), '\n'), 100);

    // The key is checked again when the stopped file is played once more.
    ZT_PLAYER_SetWatermarkKey(player, 1, nullptr);
    EXPECT_EQ(ZT_PLAYER_Play(player, 0), ERR_NULL_POINTER);
    ZT_PLAYER_SetWatermarkKey(player, 0, nullptr);
    // The failed start left the file stopped but open, so it plays again without another OpenFile.
    EXPECT_EQ(ZT_PLAYER_Play(player, 0), 0u);
}

} // namespace
} // namespace zt::test
