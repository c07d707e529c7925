#include "engine/file/file_play_controller.h"

#include <algorithm>

#include "base/bytes.h"
#include "engine/file/file_playback.h"

namespace zt
{

CFilePlayController::CFilePlayController(const PlayComponents& components, COperationGate& gate,
                                         IPlayerEventSink& events)
    : m_components(components), m_gate(gate), m_events(events)
{
}

CFilePlayController::~CFilePlayController()
{
    JoinEndThread();
    Release();
}

uint32_t CFilePlayController::Open(const char* path, CMediaAttributes& attributes)
{
    PlayState next{};
    if (const uint32_t refusal = CheckStateOp(m_state, OP_OPEN_FILE, &next))
        return refusal;
    if (!m_endThread.joinable())
        m_endThread = std::thread(&CFilePlayController::RunEndThread, this);

    auto file = std::make_unique<OpenedFile>();
    file->records = attributes.Records();
    file->NoteExtension(path);
    file->reader.SetOutputs(&file->records.file, &file->records.video, &file->records.audio);
    if (const uint32_t result = file->reader.Open(path, m_playBack))
        return result;
    if (const uint32_t result = Prepare(*file))
        return result;

    m_file = std::move(file);
    attributes.SetRecords(m_file->records);
    return SetState(next);
}

uint32_t CFilePlayController::Close()
{
    PlayState next{};
    if (const uint32_t refusal = CheckStateOp(m_state, OP_CLOSE_FILE, &next))
        return refusal;
    if (m_playback)
        FreePlayback();
    Release();
    return SetState(next);
}

uint32_t CFilePlayController::Play()
{
    if (!m_file)
        return ERR_NULL_POINTER;
    if (const uint32_t result = PrepareIfStopped())
        return result;
    return Command(OP_PLAY, FILE_CMD_RUN);
}

// To the state table a file that is held for growth is paused already. Callers know that refusal, and that the
// pause takes effect all the same.
uint32_t CFilePlayController::Pause()
{
    const bool held = m_playback && m_playback->Feeder().Holding();
    const uint32_t result = Command(OP_PAUSE, FILE_CMD_IDLE);
    return held ? ERR_NOT_ALLOWED : result;
}

uint32_t CFilePlayController::OneByOne()
{
    return Command(OP_ONE_BY_ONE, FILE_CMD_STEP);
}

uint32_t CFilePlayController::Stop()
{
    PlayState next{};
    if (const uint32_t refusal = CheckStateOp(m_state, OP_STOP, &next))
        return refusal;
    FreePlayback();
    return SetState(next);
}

uint32_t CFilePlayController::Fast()
{
    if (const uint32_t refusal = CheckStateOp(m_state, OP_FAST))
        return refusal;
    m_playback->SetSpeedLevel(std::min(m_playback->SpeedLevel() + 1, CFileCommands::kTopSpeedLevel));
    return SetState(m_state);
}

uint32_t CFilePlayController::Slow()
{
    if (const uint32_t refusal = CheckStateOp(m_state, OP_SLOW))
        return refusal;
    m_playback->SetSpeedLevel(std::max(m_playback->SpeedLevel(), 1u) - 1);
    return SetState(m_state);
}

uint32_t CFilePlayController::SetPlayPos(int32_t percent)
{
    PlayState next{};
    if (const uint32_t refusal = CheckStateOp(m_state, OP_SET_PLAY_POS, &next))
        return refusal;
    if (percent < 0 || percent > 100)
        return ERR_SEEK_RANGE;
    if (!m_file->records.file.u32Seekable)
        return ERR_NOT_SEEKABLE;
    if (const uint32_t result = PrepareIfStopped())
        return result;

    const uint32_t result = m_playback->Seek(static_cast<uint32_t>(percent));
    if (result != 0)
        next = PLAY_STATE_FILE_READY;
    if (next == PLAY_STATE_FILE_PLAYING)
        m_playback->SetCommand(FILE_CMD_RUN);
    SetState(next);
    return result;
}

uint32_t CFilePlayController::GetPlayPos(uint32_t* percent) const
{
    if (const uint32_t refusal = CheckStateOp(m_state, OP_GET_PLAY_POS))
        return refusal;
    *percent = m_playback->Percent();
    return 0;
}

uint32_t CFilePlayController::SetPlayBackAttr(const PlayBackAttr& attr)
{
    if (const uint32_t refusal = CheckStateOp(m_state, OP_SET_PLAYBACK_ATTR))
        return refusal;
    m_playBack = attr;
    return 0;
}

uint32_t CFilePlayController::Prepare(OpenedFile& file)
{
    std::optional<uint64_t> finalSize;
    if (m_playBack.u32UseTotal == 1)
        finalSize = JoinWords(m_playBack.u32TotalLow, m_playBack.u32TotalHigh);

    auto playback = std::make_unique<CFilePlayback>(m_components, file, finalSize, m_news);
    const uint32_t result = playback->Start();
    if (result == 0)
        m_playback = std::move(playback);
    return result;
}

uint32_t CFilePlayController::PrepareIfStopped()
{
    if (m_state != PLAY_STATE_FILE_STOPPED)
        return 0;
    // A seek that could not get its threads may have left one behind.
    m_playback.reset();
    const uint32_t result = m_file->reader.Rewind();
    return result != 0 ? result : Prepare(*m_file);
}

uint32_t CFilePlayController::Command(PlayOp operation, FileCommand command)
{
    PlayState next{};
    if (const uint32_t refusal = CheckStateOp(m_state, operation, &next))
        return refusal;
    m_playback->SetCommand(command);
    return SetState(next);
}

void CFilePlayController::FreePlayback()
{
    m_playback.reset();
    m_playBack.u32UseTotal = 0;
}

void CFilePlayController::Release()
{
    m_playback.reset();
    m_file.reset();
}

uint32_t CFilePlayController::SetState(PlayState state)
{
    m_state = state;
    return m_events.OnEvent(EVENT_PLAY_STATE, state);
}

void CFilePlayController::JoinEndThread()
{
    m_quit = true;
    m_news.Set();
    if (m_endThread.joinable())
        m_endThread.join();
}

void CFilePlayController::RunEndThread()
{
    for (;;)
    {
        m_news.Wait();
        m_news.Reset();
        if (m_quit)
            return;
        // The reader is joined only once it has finished, so this turn never waits for a decode callback.
        m_gate.Run(JOINS_NOTHING, [this] { return OnNews(); });
    }
}

uint32_t CFilePlayController::OnNews()
{
    if (m_state != PLAY_STATE_FILE_PLAYING && m_state != PLAY_STATE_FILE_STEP)
        return 0;
    if (m_playback->Feeder().TakeResumed() && m_state == PLAY_STATE_FILE_PLAYING)
        SetState(m_state);
    if (!m_playback->Feeder().Finished())
        return 0;
    m_playback.reset();
    return SetState(PLAY_STATE_FILE_STOPPED);
}

} // namespace zt
