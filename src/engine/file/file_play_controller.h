#pragma once

#include <atomic>
#include <memory>
#include <thread>

#include "base/sinks.h"
#include "engine/file/file_commands.h"
#include "engine/file/opened_file.h"
#include "engine/operation_gate.h"
#include "engine/play_components.h"
#include "engine/state_table.h"
#include "platform/event.h"

namespace zt
{

class CFilePlayback;

/// Plays one file at a time, and owns the play state while a file is open: every operation ends by reporting it.
///
/// All members but the destructor and JoinEndThread run in a turn of the gate, so there is no lock here.
/// The end thread takes such a turn, too, whenever the playback has news. It then looks at the playback as it is now,
/// so an end that a seek, a stop or another file has overtaken is never reported.
class CFilePlayController
{
public:
    CFilePlayController(const PlayComponents& components, COperationGate& gate, IPlayerEventSink& events);
    ~CFilePlayController();

    /// On success the attributes have been overwritten with what the file tells.
    uint32_t Open(const char* path, CMediaAttributes& attributes);
    uint32_t Close();

    uint32_t Play();
    uint32_t Pause();
    uint32_t Stop();
    uint32_t OneByOne();
    uint32_t Fast();
    uint32_t Slow();

    uint32_t SetPlayPos(int32_t percent);
    uint32_t GetPlayPos(uint32_t* percent) const;

    uint32_t SetPlayBackAttr(const PlayBackAttr& attr);
    PlayBackAttr GetPlayBackAttr() const { return m_playBack; }

    PlayState GetState() const { return m_state; }

    /// Waits for a state callback that the end thread may be inside. The gate is closed by now.
    void JoinEndThread();

private:
    uint32_t Prepare(OpenedFile& file);
    uint32_t PrepareIfStopped();
    uint32_t Command(PlayOp operation, FileCommand command);
    void FreePlayback();
    void Release();
    uint32_t SetState(PlayState state);

    void RunEndThread();
    uint32_t OnNews();

    const PlayComponents m_components;
    COperationGate& m_gate;
    IPlayerEventSink& m_events;

    PlayState m_state = PLAY_STATE_IDLE;
    PlayBackAttr m_playBack{};
    std::unique_ptr<OpenedFile> m_file;        ///< In every state but idle.
    std::unique_ptr<CFilePlayback> m_playback; ///< While ready, playing or stepping.

    CEvent m_news;
    std::atomic<bool> m_quit = false;
    std::thread m_endThread; ///< From the first Open on. It runs the state callback, so no operation may wait for it.
};

} // namespace zt
