#pragma once

#include <atomic>
#include <cstdint>

#include "platform/timer.h"

namespace zt
{

enum FileCommand : int32_t
{
    FILE_CMD_RUN = 0,   ///< Read, decode and show at the file's pace.
    FILE_CMD_IDLE = 1,  ///< Keep the shown picture on the screen.
    FILE_CMD_QUIT = -1, ///< Leave the thread.
    FILE_CMD_STEP = -4  ///< Decode ahead without sound, and show one picture for each step that is owed.
};

/// What the controller wants of the reader and the render thread, and the timers that they sleep on.
///
/// Only the controller writes the command and the speed, so no thread can overwrite what it has not seen; every change
/// wakes both threads. All is atomic.
class CFileCommands
{
public:
    static constexpr uint32_t kTopSpeedLevel = 3;

    FileCommand Command() const { return m_command; }

    /// Steps add up; any other command cancels those still owed.
    void SetCommand(FileCommand command)
    {
        if (command == FILE_CMD_STEP)
            ++m_stepsOwed;
        else
            m_stepsOwed = 0;
        m_command = command;
        WakeBoth();
    }

    /// For the render thread: true when a step was owed, and now no longer is.
    bool TakeStep()
    {
        uint32_t owed = m_stepsOwed;
        while (owed != 0 && !m_stepsOwed.compare_exchange_weak(owed, owed - 1))
        {
        }
        return owed != 0;
    }

    /// Each level halves every wait.
    uint32_t SpeedLevel() const { return m_speedLevel; }

    void SetSpeedLevel(uint32_t level)
    {
        m_speedLevel = level;
        WakeBoth();
    }

    bool SoundWanted() const { return SoundWanted(m_command); }

    /// Whether the command, at the present speed, has the sound heard.
    bool SoundWanted(FileCommand command) const { return command == FILE_CMD_RUN && m_speedLevel == 0; }

    CTimer readerTimer;
    CTimer renderTimer;

private:
    void WakeBoth()
    {
        readerTimer.Interrupt();
        renderTimer.Interrupt();
    }

    std::atomic<FileCommand> m_command = FILE_CMD_IDLE;
    std::atomic<uint32_t> m_stepsOwed = 0;
    std::atomic<uint32_t> m_speedLevel = 0;
};

} // namespace zt
