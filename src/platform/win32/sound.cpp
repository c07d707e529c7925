#include "platform/sound.h"

#include <windows.h>

#include <mmsystem.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <climits>
#include <vector>

namespace zt
{
namespace
{

using namespace std::chrono_literals;

/// The driver sets the activity event for every block, so this only bounds the cost of a driver that forgets.
constexpr auto kSleepLimit = 500ms;

/// Runs on the driver's thread, where setting an event is one of the few things allowed.
void CALLBACK OnDeviceMessage(HANDLE /*device*/, UINT /*message*/, DWORD_PTR activity, DWORD_PTR, DWORD_PTR)
{
    reinterpret_cast<CEvent*>(activity)->Set();
}

/// Calls waveOutOpen or waveInOpen for the default device; null when that fails.
template <typename Handle>
Handle OpenMapper(MMRESULT(WINAPI* open)(Handle*, UINT, LPCWAVEFORMATEX, DWORD_PTR, DWORD_PTR, DWORD),
                  const PcmFormat& format, CEvent& activity)
{
    if (format.u32SampleRate == 0 || format.u32Channels == 0 || format.FrameBytes() > USHRT_MAX)
        return nullptr;
    const WAVEFORMATEX wave{.wFormatTag = WAVE_FORMAT_PCM,
                            .nChannels = static_cast<WORD>(format.u32Channels),
                            .nSamplesPerSec = format.u32SampleRate,
                            .nAvgBytesPerSec = static_cast<DWORD>(format.u32SampleRate * format.FrameBytes()),
                            .nBlockAlign = static_cast<WORD>(format.FrameBytes()),
                            .wBitsPerSample = sizeof(int16_t) * CHAR_BIT};
    Handle device = nullptr;
    const MMRESULT result = open(&device, WAVE_MAPPER, &wave, reinterpret_cast<DWORD_PTR>(&OnDeviceMessage),
                                 reinterpret_cast<DWORD_PTR>(&activity), CALLBACK_FUNCTION);
    return result == MMSYSERR_NOERROR ? device : nullptr;
}

struct WaveBlock
{
    WAVEHDR header{};
    std::vector<uint8_t> bytes;

    WAVEHDR* FreshHeader()
    {
        header = {.lpData = reinterpret_cast<LPSTR>(bytes.data()), .dwBufferLength = static_cast<DWORD>(bytes.size())};
        return &header;
    }

    /// The driver's thread sets the flag.
    bool IsDone() { return (std::atomic_ref(header.dwFlags).load() & WHDR_DONE) != 0; }
};

class CWaveOutput final : public IPcmOutput
{
public:
    CWaveOutput(const PcmFormat& format, CEvent& activity) : m_device(OpenMapper(waveOutOpen, format, activity)) {}

    ~CWaveOutput() override
    {
        if (!m_device)
            return;
        waveOutReset(m_device);
        for (WaveBlock& block : m_blocks)
            waveOutUnprepareHeader(m_device, &block.header, sizeof(WAVEHDR));
        waveOutClose(m_device);
    }

    CWaveOutput(const CWaveOutput&) = delete;
    CWaveOutput& operator=(const CWaveOutput&) = delete;

    bool IsOpen() const { return m_device != nullptr; }

    bool Write(std::span<const uint8_t> bytes) override
    {
        WaveBlock& block = m_blocks[(m_oldest + m_pending) % kMaxBlocks];
        block.bytes.assign(bytes.begin(), bytes.end());
        if (waveOutPrepareHeader(m_device, block.FreshHeader(), sizeof(WAVEHDR)) != MMSYSERR_NOERROR ||
            waveOutWrite(m_device, &block.header, sizeof(WAVEHDR)) != MMSYSERR_NOERROR)
            return false;
        ++m_pending;
        return true;
    }

    std::optional<size_t> PendingBlocks() override
    {
        for (; m_pending != 0 && m_blocks[m_oldest].IsDone(); --m_pending, m_oldest = (m_oldest + 1) % kMaxBlocks)
        {
            if (waveOutUnprepareHeader(m_device, &m_blocks[m_oldest].header, sizeof(WAVEHDR)) != MMSYSERR_NOERROR)
                return std::nullopt;
        }
        return m_pending;
    }

    std::chrono::milliseconds SleepLimit() override { return kSleepLimit; }

private:
    HWAVEOUT m_device;
    std::array<WaveBlock, kMaxBlocks> m_blocks;
    size_t m_oldest = 0;
    size_t m_pending = 0;
};

class CWaveInput final : public IPcmInput
{
public:
    CWaveInput(const PcmFormat& format, CEvent& activity) : m_device(OpenMapper(waveInOpen, format, activity)) {}

    ~CWaveInput() override
    {
        if (!m_device)
            return;
        waveInReset(m_device);
        for (WaveBlock& block : m_blocks)
            waveInUnprepareHeader(m_device, &block.header, sizeof(WAVEHDR));
        waveInClose(m_device);
    }

    CWaveInput(const CWaveInput&) = delete;
    CWaveInput& operator=(const CWaveInput&) = delete;

    bool Start(size_t blockBytes)
    {
        if (!m_device)
            return false;
        for (WaveBlock& block : m_blocks)
        {
            block.bytes.resize(blockBytes);
            if (!Queue(block))
                return false;
        }
        return waveInStart(m_device) == MMSYSERR_NOERROR;
    }

    Status Read(std::span<uint8_t> bytes) override
    {
        // Every block goes back to the driver, also one that came with nothing in it.
        for (size_t looked = 0; looked < kBlocks && m_blocks[m_oldest].IsDone(); ++looked)
        {
            WaveBlock& block = m_blocks[m_oldest];
            m_oldest = (m_oldest + 1) % kBlocks;

            const size_t recorded = std::min<size_t>(block.header.dwBytesRecorded, bytes.size());
            std::copy_n(block.bytes.begin(), recorded, bytes.begin());
            std::ranges::fill(bytes.subspan(recorded), uint8_t{0});
            if (waveInUnprepareHeader(m_device, &block.header, sizeof(WAVEHDR)) != MMSYSERR_NOERROR || !Queue(block))
                return Status::Failed;
            if (recorded != 0)
                return Status::Filled;
        }
        return Status::NotYet;
    }

    std::chrono::milliseconds SleepLimit() override { return kSleepLimit; }

private:
    bool Queue(WaveBlock& block)
    {
        return waveInPrepareHeader(m_device, block.FreshHeader(), sizeof(WAVEHDR)) == MMSYSERR_NOERROR &&
               waveInAddBuffer(m_device, &block.header, sizeof(WAVEHDR)) == MMSYSERR_NOERROR;
    }

    HWAVEIN m_device;
    std::array<WaveBlock, kBlocks> m_blocks;
    size_t m_oldest = 0;
};

class CWindowsSound final : public ISoundSystem
{
public:
    void LoadDrivers() override { waveOutGetNumDevs(); }

    std::unique_ptr<IPcmOutput> OpenOutput(const PcmFormat& format, CEvent& activity) override
    {
        auto output = std::make_unique<CWaveOutput>(format, activity);
        return output->IsOpen() ? std::move(output) : nullptr;
    }

    std::unique_ptr<IPcmInput> OpenInput(const PcmFormat& format, size_t blockBytes, CEvent& activity) override
    {
        auto input = std::make_unique<CWaveInput>(format, activity);
        return input->Start(blockBytes) ? std::move(input) : nullptr;
    }

    IMixer& Mixer() override { return SystemMixer(); }
};

} // namespace

ISoundSystem& SystemSound()
{
    static CWindowsSound sound;
    return sound;
}

} // namespace zt
