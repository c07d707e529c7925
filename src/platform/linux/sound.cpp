#include "platform/sound.h"

#include <algorithm>
#include <cerrno>
#include <vector>

#include "platform/linux/alsa.h"

namespace zt
{
namespace
{

using namespace std::chrono_literals;
using std::chrono::milliseconds;

/// The device moves sound in steps of this length; nothing is gained by looking much more often.
constexpr std::chrono::microseconds kPeriod = 20ms;
constexpr milliseconds kShortestSleep = 10ms;
constexpr std::chrono::microseconds kBuffer = 400ms;

/// A stream of the default device that never blocks.
class CAlsaStream
{
public:
    CAlsaStream(snd_pcm_stream_t direction, const PcmFormat& format) : m_format(format)
    {
        const CAlsaQuiet quiet;
        if (snd_pcm_open(&m_pcm, kAlsaDefaultDevice, direction, SND_PCM_NONBLOCK) < 0)
            m_pcm = nullptr;
    }

    ~CAlsaStream()
    {
        const CAlsaQuiet quiet;
        if (m_pcm)
            snd_pcm_close(m_pcm);
    }

    CAlsaStream(const CAlsaStream&) = delete;
    CAlsaStream& operator=(const CAlsaStream&) = delete;

    /// Afterwards the stream starts with the first frame that is written or asked for.
    bool Configure()
    {
        const CAlsaQuiet quiet;
        snd_pcm_hw_params_t* hardware = nullptr;
        snd_pcm_hw_params_alloca(&hardware);
        auto period = static_cast<unsigned>(kPeriod.count());
        auto buffer = static_cast<unsigned>(kBuffer.count());
        return m_pcm && snd_pcm_hw_params_any(m_pcm, hardware) >= 0 &&
               snd_pcm_hw_params_set_access(m_pcm, hardware, SND_PCM_ACCESS_RW_INTERLEAVED) >= 0 &&
               snd_pcm_hw_params_set_format(m_pcm, hardware, SND_PCM_FORMAT_S16_LE) >= 0 &&
               snd_pcm_hw_params_set_channels(m_pcm, hardware, m_format.u32Channels) >= 0 &&
               snd_pcm_hw_params_set_rate(m_pcm, hardware, m_format.u32SampleRate, 0) >= 0 &&
               snd_pcm_hw_params_set_period_time_near(m_pcm, hardware, &period, nullptr) >= 0 &&
               snd_pcm_hw_params_set_buffer_time_near(m_pcm, hardware, &buffer, nullptr) >= 0 &&
               snd_pcm_hw_params(m_pcm, hardware) >= 0 &&
               snd_pcm_hw_params_get_buffer_size(hardware, &m_bufferFrames) >= 0;
    }

    /// Passes a count of frames through. After an underrun, an overrun or a suspension the stream is emptied and made
    /// ready again, which counts as no frames. Nothing when the device is lost.
    std::optional<size_t> Checked(snd_pcm_sframes_t result)
    {
        if (result >= 0)
            return result;
        if (result == -EAGAIN || result == -EINTR)
            return 0;
        if ((result == -EPIPE || result == -ESTRPIPE) && snd_pcm_prepare(m_pcm) >= 0)
            return 0;
        return std::nullopt;
    }

    milliseconds SleepFor(uint64_t frames) const
    {
        return std::max(milliseconds(frames * std::milli::den / m_format.u32SampleRate + 1), kShortestSleep);
    }

    snd_pcm_t* Pcm() const { return m_pcm; }
    size_t FrameBytes() const { return m_format.FrameBytes(); }
    size_t BufferFrames() const { return m_bufferFrames; }

private:
    PcmFormat m_format;
    snd_pcm_t* m_pcm = nullptr;
    snd_pcm_uframes_t m_bufferFrames = 0;
};

/// ALSA knows one stream of frames, so the blocks are followed by the positions at which they end.
class CAlsaOutput final : public IPcmOutput
{
public:
    explicit CAlsaOutput(const PcmFormat& format) : m_stream(SND_PCM_STREAM_PLAYBACK, format) {}

    bool Configure() { return m_stream.Configure(); }

    bool Write(std::span<const uint8_t> block) override
    {
        m_unsent.insert(m_unsent.end(), block.begin(), block.end());
        m_blockEnds.push_back(m_sent + m_unsent.size() / m_stream.FrameBytes());
        return Send();
    }

    std::optional<size_t> PendingBlocks() override
    {
        if (m_blockEnds.empty())
            return 0;
        if (!UpdatePosition() || !Send())
            return std::nullopt;
        std::erase_if(m_blockEnds, [this](uint64_t end) { return end <= m_played; });
        return m_blockEnds.size();
    }

    milliseconds SleepLimit() override
    {
        const uint64_t toBlockEnd = m_blockEnds.empty() ? 0 : m_blockEnds.front() - m_played;
        return m_stream.SleepFor(std::min<uint64_t>(toBlockEnd, m_stream.BufferFrames() / 2));
    }

private:
    bool UpdatePosition()
    {
        const CAlsaQuiet quiet;
        const snd_pcm_sframes_t room = snd_pcm_avail(m_stream.Pcm());
        if (!m_stream.Checked(room))
            return false;
        const size_t buffer = m_stream.BufferFrames();
        const uint64_t queued = room < 0 ? 0 : buffer - std::min<size_t>(room, buffer);
        m_played = std::max(m_played, m_sent - std::min(queued, m_sent));
        return true;
    }

    bool Send()
    {
        if (m_unsent.empty())
            return true;
        const CAlsaQuiet quiet;
        const size_t frameBytes = m_stream.FrameBytes();
        const auto taken =
            m_stream.Checked(snd_pcm_writei(m_stream.Pcm(), m_unsent.data(), m_unsent.size() / frameBytes));
        if (!taken)
            return false;
        m_unsent.erase(m_unsent.begin(), m_unsent.begin() + *taken * frameBytes);
        m_sent += *taken;
        return true;
    }

    CAlsaStream m_stream;
    std::vector<uint8_t> m_unsent; ///< What the device's buffer had no room for.

    // Frames since the stream was opened.
    std::vector<uint64_t> m_blockEnds;
    uint64_t m_sent = 0;
    uint64_t m_played = 0;
};

class CAlsaInput final : public IPcmInput
{
public:
    CAlsaInput(const PcmFormat& format, size_t blockBytes)
        : m_stream(SND_PCM_STREAM_CAPTURE, format), m_blockBytes(blockBytes)
    {
    }

    bool Configure()
    {
        const CAlsaQuiet quiet;
        if (!m_stream.Configure() || snd_pcm_start(m_stream.Pcm()) < 0)
            return false;
        m_recorded.resize(m_blockBytes + m_stream.FrameBytes());
        return true;
    }

    Status Read(std::span<uint8_t> block) override
    {
        const CAlsaQuiet quiet;
        const auto frames = m_stream.Checked(snd_pcm_readi(m_stream.Pcm(), &m_recorded[m_fill], MissingFrames()));
        if (!frames)
            return Status::Failed;
        m_fill += *frames * m_stream.FrameBytes();
        if (m_fill < m_blockBytes)
            return Status::NotYet;

        // A block need not end with a frame: the rest of that frame opens the next.
        std::copy_n(m_recorded.begin(), m_blockBytes, block.begin());
        m_fill -= m_blockBytes;
        std::copy_n(m_recorded.begin() + m_blockBytes, m_fill, m_recorded.begin());
        return Status::Filled;
    }

    milliseconds SleepLimit() override { return m_stream.SleepFor(MissingFrames()); }

private:
    size_t MissingFrames() const { return (m_blockBytes - m_fill + m_stream.FrameBytes() - 1) / m_stream.FrameBytes(); }

    CAlsaStream m_stream;
    size_t m_blockBytes;
    std::vector<uint8_t> m_recorded;
    size_t m_fill = 0;
};

template <typename Stream, typename... Arguments>
std::unique_ptr<Stream> Open(const Arguments&... arguments)
{
    auto stream = std::make_unique<Stream>(arguments...);
    return stream->Configure() ? std::move(stream) : nullptr;
}

/// Its streams never set the activity event; they tell how long to sleep instead.
class CAlsaSound final : public ISoundSystem
{
public:
    std::unique_ptr<IPcmOutput> OpenOutput(const PcmFormat& format, CEvent& /*activity*/) override
    {
        return Open<CAlsaOutput>(format);
    }

    std::unique_ptr<IPcmInput> OpenInput(const PcmFormat& format, size_t blockBytes, CEvent& /*activity*/) override
    {
        return Open<CAlsaInput>(format, blockBytes);
    }

    IMixer& Mixer() override { return SystemMixer(); }
};

} // namespace

ISoundSystem& SystemSound()
{
    static CAlsaSound sound;
    return sound;
}

} // namespace zt
