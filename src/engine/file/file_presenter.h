#pragma once

#include <atomic>
#include <cstdint>

#include "engine/file/file_commands.h"
#include "engine/file/frame_queue.h"

namespace zt
{

class CFileSound;
class CVideoRenderer;

/// The work of the render thread: shows the decoded pictures of a file, each at its time.
///
/// Any thread may read the shown time. Restart() needs that Run() has returned.
class CFilePresenter
{
public:
    CFilePresenter(CFileCommands& commands, CFrameQueue& queue, CVideoRenderer& renderer, const CFileSound& sound,
                   uint32_t frameRate);

    /// Returns at FILE_CMD_QUIT.
    void Run();

    /// Gives back the shown picture, and goes on as if one of this time had been shown.
    void Restart(uint64_t time);

    uint64_t ShownTime() const { return m_shownTime; }

private:
    void PlayOne();
    void StepOne();
    void ShowNext();
    void HoldPicture(uint32_t shownAt);
    void Rest();

    CFileCommands& m_commands;
    CFrameQueue& m_queue;
    CVideoRenderer& m_renderer;
    const CFileSound& m_sound;
    const uint32_t m_nominalInterval;

    CDecFrameDesc* m_shown = nullptr;
    bool m_hasDrawn = false;
    std::atomic<uint64_t> m_shownTime = 0;
    uint32_t m_interval;    ///< Ticks from the shown picture to the next, at normal speed.
    uint32_t m_carried = 0; ///< The ticks that the last wait left over, because the timer counts milliseconds.
};

} // namespace zt
