#include <algorithm>

#include "check.h"
#include "play.h"
#include "viewer.h"

namespace
{

constexpr int32_t kJumpPercent = 10;
constexpr int32_t kLastPercent = 99;
constexpr int kTopSpeed = 8;

/// The keys of a file, and its status line.
class CFileControls
{
public:
    explicit CFileControls(const CViewer& viewer) : m_viewer(viewer), m_player(viewer.Player()) {}

    void OnKey(int key)
    {
        if (key == ' ')
            TogglePause();
        else if (key == '.')
            Check(ZT_PLAYER_OneByOne(m_player), "step");
        else if (key == KEY_UP || key == KEY_DOWN)
            ChangeSpeed(key == KEY_UP);
        else if (key == KEY_LEFT || key == KEY_RIGHT)
            GoTo(Position() + (key == KEY_LEFT ? -kJumpPercent : kJumpPercent));
        else if (key >= '0' && key <= '9')
            GoTo((key - '0') * kJumpPercent);
    }

    std::string Status()
    {
        const uint32_t state = m_viewer.State();
        std::string status = state == PLAY_STATE_FILE_PLAYING ? "playing"
                             : state == PLAY_STATE_FILE_STEP  ? "stepping"
                                                              : "paused";
        if (m_speed > 1)
            status += " x" + std::to_string(m_speed);
        return status + " - " + std::to_string(Position()) + " %";
    }

private:
    /// A file that has just ended has no position, and keeps the last one.
    int32_t Position()
    {
        uint32_t percent = 0;
        if (ZT_PLAYER_GetPlayPos(m_player, &percent) == 0)
            m_position = static_cast<int32_t>(percent);
        return m_position;
    }

    void TogglePause()
    {
        if (m_viewer.State() == PLAY_STATE_FILE_PLAYING)
            Check(ZT_PLAYER_Pause(m_player), "pause");
        else
            Check(ZT_PLAYER_Play(m_player, STREAM_MODE_SHOW), "go on");
    }

    /// The player does not tell its speed, so the host keeps count.
    void ChangeSpeed(bool faster)
    {
        if (m_speed == (faster ? kTopSpeed : 1))
            return;
        Check(faster ? ZT_PLAYER_Fast(m_player) : ZT_PLAYER_Slow(m_player), "change the speed");
        m_speed = faster ? m_speed * 2 : m_speed / 2;
    }

    void GoTo(int32_t percent)
    {
        // A stepping file cannot be positioned, but a paused one can.
        if (m_viewer.State() == PLAY_STATE_FILE_STEP)
        {
            TogglePause();
            TogglePause();
        }
        Check(ZT_PLAYER_SetPlayPos(m_player, std::clamp(percent, 0, kLastPercent)), "change the position");

        // A paused file shows nothing of its new position by itself.
        if (m_viewer.State() == PLAY_STATE_FILE_READY)
            Check(ZT_PLAYER_OneByOne(m_player), "step");
    }

    const CViewer& m_viewer;
    PlayerHandle m_player;
    int32_t m_position = 0;
    int m_speed = 1;
};

} // namespace

void PlayFile(const Options& options)
{
    CViewer viewer(options);
    PlayerHandle player = viewer.Player();
    Check(ZT_PLAYER_OpenFile(player, options.path.c_str()), "open " + options.path);

    VideoInfo video{};
    Check(ZT_PLAYER_GetMediaAttr(player, MEDIA_ATTR_VIDEO, &video), "read the video format");
    viewer.Show(video.u32Width, video.u32Height);

    Check(ZT_PLAYER_Play(player, STREAM_MODE_SHOW), "play " + options.path);
    if (!options.snapshotPath.empty())
        viewer.SaveSnapshot(options.snapshotPath);

    CFileControls controls(viewer);
    while (viewer.State() != PLAY_STATE_FILE_STOPPED && viewer.Attend([&](int key) { controls.OnKey(key); }))
        viewer.SetStatus(controls.Status());

    // Refused, harmlessly, when the file has ended by itself.
    ZT_PLAYER_Stop(player);
    Check(ZT_PLAYER_CloseFile(player), "close " + options.path);
    if (video.u32VideoType != VIDEO_TYPE_NONE)
        viewer.ReportPictures();
}
