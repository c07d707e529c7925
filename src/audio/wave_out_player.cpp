#include "audio/wave_out_player.h"

#include <algorithm>
#include <chrono>
#include <exception>

#include "platform/clock.h"
#include "ztplayer/result.h"

namespace zt
{
namespace
{

using namespace std::chrono_literals;

/// Stop does not wait longer than this for a sound driver to let go.
constexpr auto kCloseLimit = 250ms;

/// A device that finishes no block for this long has stopped playing. The longest block lasts half a second.
constexpr auto kStallLimit = 3000ms;

} // namespace

CWaveOutPlayer::~CWaveOutPlayer()
{
    {
        const std::scoped_lock lock(m_lock);
        m_quit = true;
        StopLocked();
    }
    if (m_thread.joinable())
        m_thread.join();
}

uint32_t CWaveOutPlayer::SetFormat(const AudioFormat* format)
{
    if (!format)
        return ERR_NULL_POINTER;
    const std::scoped_lock lock(m_lock);
    m_format = {format->u32SampleRate, format->u32Channels};
    return 0;
}

uint32_t CWaveOutPlayer::SetWatermarks(int32_t low, int32_t high)
{
    const std::scoped_lock lock(m_lock);
    const uint32_t result = m_queue.SetWatermarks(low, high);
    WakeOutputLocked();
    return result;
}

void CWaveOutPlayer::SetBacklogSkip(bool enabled)
{
    const std::scoped_lock lock(m_lock);
    m_skipBacklog = enabled;
}

uint32_t CWaveOutPlayer::SetMute(uint32_t mute)
{
    if (mute > 1)
        return ERR_INVALID_PARAM;
    const std::scoped_lock lock(m_lock);
    m_queue.SetMute(mute == 1);
    return 0;
}

uint32_t CWaveOutPlayer::Start()
{
    const std::scoped_lock lock(m_lock);
    if (m_running)
        return 0;
    m_running = true;
    m_deviceFailed = false;
    m_queue.ArmBacklogSkip(m_skipBacklog);
    WakeOutputLocked();
    return 0;
}

uint32_t CWaveOutPlayer::Stop()
{
    std::unique_lock lock(m_lock);
    if (!m_running)
        return 0;
    StopLocked();
    const bool deviceWanted = m_deviceWanted;
    lock.unlock();

    if (deviceWanted)
        m_deviceClosed.WaitFor(kCloseLimit);
    return 0;
}

uint32_t CWaveOutPlayer::Flush()
{
    const std::scoped_lock lock(m_lock);
    if (m_running)
        return ERR_NOT_ALLOWED;
    m_queue.Clear();
    return 0;
}

uint32_t CWaveOutPlayer::GetCurrentTime(uint64_t* time) const
{
    if (!time)
        return ERR_NULL_POINTER;
    const std::scoped_lock lock(m_lock);
    *time = m_queue.CurrentTime();
    return 0;
}

uint32_t CWaveOutPlayer::GetQueuedCount(uint32_t* count) const
{
    if (!count)
        return ERR_NULL_POINTER;
    const std::scoped_lock lock(m_lock);
    *count = m_queue.RecordCount();
    return 0;
}

bool CWaveOutPlayer::IsDrained() const
{
    const std::scoped_lock lock(m_lock);
    return m_queue.RecordCount() == 0 && m_queue.HeldRecords() == 0;
}

AudioFlow CWaveOutPlayer::GetFlow() const
{
    const std::scoped_lock lock(m_lock);
    if (!m_running)
        return AudioFlow::Stopped;
    if (m_deviceFailed)
        return AudioFlow::NoDevice;
    return m_queue.PendingBlocks() != 0 && m_queue.HasSound() ? AudioFlow::Playing : AudioFlow::Waiting;
}

uint32_t CWaveOutPlayer::CheckRoom(size_t pcmBytes) const
{
    const std::scoped_lock lock(m_lock);
    return m_queue.CheckRoom(pcmBytes);
}

uint32_t CWaveOutPlayer::Put(std::span<const uint8_t> pcm, uint64_t time)
{
    const std::scoped_lock lock(m_lock);
    const uint32_t result = m_queue.Put(pcm, time);
    WakeOutputLocked();
    return result;
}

bool CWaveOutPlayer::NeedsDeviceLocked() const
{
    return m_running && !m_deviceFailed && m_queue.HasSound();
}

void CWaveOutPlayer::WakeOutputLocked()
{
    if (!NeedsDeviceLocked())
        return;
    try
    {
        if (!m_thread.joinable())
            m_thread = std::thread(&CWaveOutPlayer::RunOutput, this);
        m_activity.Set();
    }
    catch (const std::exception&)
    {
        m_deviceFailed = true;
    }
}

void CWaveOutPlayer::StopLocked()
{
    m_running = false;
    ++m_run;
    m_queue.Rewind();
    m_activity.Set();
}

void CWaveOutPlayer::RunOutput()
{
    while (std::optional<Run> run = AwaitSound())
    {
        try
        {
            if (const std::unique_ptr<IPcmOutput> device = m_sound.OpenOutput(run->format, m_activity))
                Play(*device, *run);
        }
        catch (const std::bad_alloc&)
        {
            run->deviceWorked = false;
        }
        EndRun(*run);
    }
}

/// Nothing when the thread must end.
std::optional<CWaveOutPlayer::Run> CWaveOutPlayer::AwaitSound()
{
    for (;; m_activity.Wait())
    {
        m_activity.Reset();
        const std::scoped_lock lock(m_lock);
        if (m_quit)
            return std::nullopt;
        if (NeedsDeviceLocked())
        {
            m_deviceWanted = true;
            m_deviceClosed.Reset();
            return Run{m_run, m_format};
        }
    }
}

/// Returns when the player is stopped, the sound has run out, or the device fails.
void CWaveOutPlayer::Play(IPcmOutput& device, Run& run)
{
    run.lastProgressMs = TickCountMs();
    m_activity.Reset();
    while (Serve(device, run) && std::chrono::milliseconds(TickCountMs() - run.lastProgressMs) < kStallLimit)
    {
        m_activity.WaitFor(std::min(device.SleepLimit(), kStallLimit));
        m_activity.Reset();
    }
}

/// Gives the device all that it needs now. False when the run is over.
bool CWaveOutPlayer::Serve(IPcmOutput& device, Run& run)
{
    std::array<uint8_t, kMaxAudioFrameBytes> block;
    while (const std::optional<size_t> pending = device.PendingBlocks())
    {
        std::unique_lock lock(m_lock);
        if (run.number != m_run)
            break;
        if (*pending < m_queue.PendingBlocks())
        {
            run.deviceWorked = true;
            run.lastProgressMs = TickCountMs();
        }
        m_queue.SetPending(*pending);

        const std::span<const uint8_t> next = m_queue.NextBlock(run.format.FrameBytes());
        if (next.empty())
        {
            run.deviceWorked |= *pending == 0;
            return *pending != 0;
        }
        // Copied, because a Stop may rearrange the queue during the write.
        std::ranges::copy(next, block.begin());
        lock.unlock();

        if (!device.Write(std::span(block).first(next.size())))
            break;
    }
    return false;
}

void CWaveOutPlayer::EndRun(const Run& run)
{
    const std::scoped_lock lock(m_lock);
    if (run.number == m_run)
    {
        // A device that worked and then failed may have been unplugged or suspended, so it gets another chance.
        m_deviceFailed = !run.deviceWorked;
        m_queue.Rewind();
    }
    m_deviceWanted = false;
    m_deviceClosed.Set();
}

} // namespace zt
