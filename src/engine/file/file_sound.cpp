#include "engine/file/file_sound.h"

#include "audio/audio_decode_stage.h"
#include "audio/wave_out_player.h"
#include "base/bytes.h"
#include "ztplayer/result.h"

namespace zt
{
namespace
{

using namespace std::chrono_literals;

constexpr auto kRetry = 20ms;

// In packets. A file's sound is never dropped to catch up: the reader waits for it instead.
constexpr int32_t kLowWatermark = 0;
constexpr int32_t kHighWatermark = 2000;
constexpr uint32_t kPacketsAhead = 10;

// The recorders store an IMA ADPCM frame of this length without its voice frame head.
constexpr uint32_t kHeadlessFrameBytes = 164;
constexpr uint32_t kUsualFrameTicks = 40 * kTicksPerMs;

} // namespace

CFileSound::CFileSound(const PlayComponents& components, const CFileCommands& commands, const OpenedFile& file)
    : m_decoder(components.audioDecoder), m_output(components.audioOut), m_commands(commands), m_file(file),
      m_setsThePace(!file.HasVideo())
{
    if (file.reader.HasAudioStream())
        TakeFormat();
}

// Once for each playback: when it is prepared, or else when the file has gained its audio stream.
void CFileSound::TakeFormat()
{
    m_formatTaken = true;
    m_format = m_file.records.audio;
    m_chunksAreFrames = m_file.chunked || m_format.u32AudioType == AUDIO_TYPE_ADPCM;
    if (!CAudioDecodeStage::CanDecode(m_format) || m_reframer.Setup(&m_format) != 0 ||
        m_decoder.CreateDecoder(&m_format) != 0)
        return;
    m_output.SetWatermarks(kLowWatermark, kHighWatermark);
    m_output.SetBacklogSkip(false);
    m_output.SetFormat(m_decoder.GetOutputFormat());
    const std::scoped_lock lock(m_followLock);
    m_hasAudio = true;
}

CFileSound::~CFileSound()
{
    m_output.Stop();
    m_output.Flush();
    m_decoder.DestroyDecoder();
}

void CFileSound::FollowCommands()
{
    const std::scoped_lock lock(m_followLock);
    if (m_hasAudio && m_commands.SoundWanted())
    {
        m_output.Start();
        return;
    }
    HeardTime();
    m_output.Stop();
    // A pause keeps what is queued. Steps and higher speeds move on without it.
    if (m_commands.Command() == FILE_CMD_STEP || m_commands.SpeedLevel() != 0)
        m_output.Flush();
}

void CFileSound::Restart(uint64_t time)
{
    m_output.Flush();
    m_reframer.Drop();
    m_frame.Reset();
    m_heardTime = time;
}

void CFileSound::Offer(const CFrameDesc& chunk)
{
    m_frame.Reset();
    if (!m_formatTaken && m_file.reader.HasAudioStream())
    {
        // A recording that is still being written has begun its sound: it is heard from here on.
        TakeFormat();
        FollowCommands();
    }
    if (!m_hasAudio)
        return;
    if (m_chunksAreFrames)
    {
        m_frame.CopyInfo(chunk);
        if (m_format.u32AudioType == AUDIO_TYPE_ADPCM && chunk.info.u32Length == kHeadlessFrameBytes)
            m_reframer.AddVoiceHead(&m_frame);
    }
    else if (m_reframer.Feed(&chunk, &m_frame) != 0)
    {
        m_frame.Reset();
    }
}

std::optional<std::chrono::milliseconds> CFileSound::Pump()
{
    for (const FrameInfo& frame = m_frame.info; frame.u32Length != 0; CutNextFrame())
    {
        // One reading of the command for each frame, so that a pause which comes in between keeps the frame for the
        // play that follows instead of passing it over.
        const FileCommand command = m_commands.Command();
        if (command == FILE_CMD_IDLE)
            return kRetry;
        const bool audible = Audible(command);
        if (!audible && m_setsThePace)
            return CountOffSilently();
        if (m_setsThePace && FarAhead())
            return kRetry;
        if (audible && m_decoder.DecodeAndQueue(frame.pu8Data, frame.u32Length, LowWord(frame.s64Time),
                                                HighWord(frame.s64Time)) == ERR_NO_BUFFER)
            return kRetry;
    }
    return std::nullopt;
}

void CFileSound::CutNextFrame()
{
    if (m_chunksAreFrames || m_reframer.Feed(nullptr, &m_frame) != 0)
        m_frame.Reset();
}

std::chrono::milliseconds CFileSound::CountOffSilently()
{
    const uint32_t ticks = m_chunksAreFrames ? kUsualFrameTicks : m_frame.info.u32Duration;
    m_heardTime = static_cast<uint64_t>(m_frame.info.s64Time);
    CutNextFrame();
    return std::chrono::milliseconds((ticks >> m_commands.SpeedLevel()) / kTicksPerMs);
}

// Without a picture queue to hold the reader back it would fill the ring with seconds of sound, all of which a higher
// speed or a missing device would then skip.
bool CFileSound::FarAhead() const
{
    uint32_t packets = 0;
    m_output.GetQueuedCount(&packets);
    return packets >= (m_output.GetFlow() == AudioFlow::Playing ? kPacketsAhead : 1);
}

bool CFileSound::Audible(FileCommand command) const
{
    return m_hasAudio && m_commands.SoundWanted(command) && m_output.GetFlow() != AudioFlow::NoDevice;
}

bool CFileSound::PlayedOut() const
{
    return !Audible() || m_output.IsDrained();
}

std::optional<uint32_t> CFileSound::PacketsIfFlowing() const
{
    uint32_t packets = 0;
    if (m_output.GetFlow() != AudioFlow::Playing || m_output.GetQueuedCount(&packets) != 0)
        return std::nullopt;
    return packets;
}

// The wave output's clock reads 0 whenever it is silent, so the last real reading is kept.
uint64_t CFileSound::HeardTime() const
{
    uint64_t time = 0;
    if (m_output.GetCurrentTime(&time) == 0 && time != 0)
        m_heardTime = time;
    return m_heardTime;
}

} // namespace zt
