#include "engine/file/file_presenter.h"

#include <cstring>

#include "base/bytes.h"
#include "display/video_renderer.h"
#include "engine/file/file_pacing.h"
#include "engine/file/file_sound.h"
#include "platform/clock.h"

namespace zt
{
namespace
{

uint64_t TimeOf(const CDecFrameDesc* frame)
{
    return frame ? JoinWords(frame->picture.u32TimeLow, frame->picture.u32TimeHigh) : 0;
}

std::string_view AttachedText(const DecPicture& picture)
{
    const auto* const text = reinterpret_cast<const char*>(picture.pu8Data);
    return {text, strnlen(text, picture.u32DataLen)};
}

} // namespace

CFilePresenter::CFilePresenter(CFileCommands& commands, CFrameQueue& queue, CVideoRenderer& renderer,
                               const CFileSound& sound, uint32_t frameRate)
    : m_commands(commands), m_queue(queue), m_renderer(renderer), m_sound(sound),
      m_nominalInterval(NominalFrameInterval(frameRate)), m_interval(m_nominalInterval)
{
}

void CFilePresenter::Run()
{
    for (FileCommand command; (command = m_commands.Command()) != FILE_CMD_QUIT;)
    {
        if (command == FILE_CMD_IDLE || m_queue.DecodedCount() == 0)
            Rest();
        else if (command == FILE_CMD_RUN)
            PlayOne();
        else
            StepOne();
    }
}

void CFilePresenter::Restart(uint64_t time)
{
    m_queue.PushFree(std::exchange(m_shown, nullptr));
    m_shownTime = time;
    m_interval = m_nominalInterval;
}

void CFilePresenter::PlayOne()
{
    const uint32_t shownAt = TickCountMs();
    ShowNext();
    HoldPicture(shownAt);
}

void CFilePresenter::StepOne()
{
    if (m_commands.TakeStep())
        ShowNext();
    else
        Rest();
}

void CFilePresenter::ShowNext()
{
    m_queue.PushFree(std::exchange(m_shown, m_queue.PopDecoded()));
    m_commands.readerTimer.Interrupt();
    m_shownTime = TimeOf(m_shown);
    if (m_shown->picture.u32DataLen != 0)
        m_renderer.SetOsdText(AttachedText(m_shown->picture));
    m_renderer.Draw(m_shown->picture);
    m_hasDrawn = true;
}

// Counted from before the draw, so a slow draw does not slow the file down. A new speed applies at once, and so
// does the time of a next picture that was not yet decoded.
void CFilePresenter::HoldPicture(uint32_t shownAt)
{
    const int32_t adjustment = AudioAdjustment(m_sound.PacketsIfFlowing());
    while (m_commands.Command() == FILE_CMD_RUN)
    {
        m_interval = FrameInterval(m_shownTime, TimeOf(m_queue.PeekDecoded()), adjustment, m_interval);
        const uint32_t ticks = (m_interval >> m_commands.SpeedLevel()) + m_carried;
        const uint32_t due = ticks / kTicksPerMs;
        const uint32_t elapsed = TickCountMs() - shownAt;
        if (elapsed >= due || m_commands.renderTimer.Wait(std::chrono::milliseconds(due - elapsed)))
        {
            m_carried = ticks % kTicksPerMs;
            return;
        }
    }
}

// With nothing new to show, the picture is drawn again at the frame pace: for the window, and for snapshots.
// After a seek only the display still has it.
void CFilePresenter::Rest()
{
    if (!m_hasDrawn)
        return m_commands.renderTimer.WaitForInterrupt();
    if (!m_commands.renderTimer.Wait(std::chrono::milliseconds(m_nominalInterval / kTicksPerMs)))
        return;
    if (m_shown)
        m_renderer.Draw(m_shown->picture);
    else
        m_renderer.Repaint();
}

} // namespace zt
