#pragma once

#include <optional>
#include <thread>

#include "engine/file/file_commands.h"
#include "engine/file/file_feeder.h"
#include "engine/file/file_presenter.h"
#include "engine/file/file_sound.h"
#include "engine/file/frame_queue.h"
#include "engine/file/opened_file.h"
#include "engine/play_components.h"

namespace zt
{

/// One run through a file, from its preparation to its stop or its end: the two threads and all that they share.
///
///     reader thread: file -> CFileFeeder -> decoder -> CFrameQueue -> CFilePresenter -> display :render thread
///                                 `-> CFileSound -> wave output
///
/// One thread at a time calls it. A member throws when memory or a thread cannot be had.
class CFilePlayback
{
public:
    /// `news` is set whenever Feeder() has something to tell.
    CFilePlayback(const PlayComponents& components, OpenedFile& file, std::optional<uint64_t> finalSize, CEvent& news);
    ~CFilePlayback();

    /// Opens the decoder, and starts the threads idle. The reader is at the beginning of the file.
    uint32_t Start();

    /// FILE_CMD_RUN, FILE_CMD_IDLE or FILE_CMD_STEP.
    void SetCommand(FileCommand command);

    uint32_t SpeedLevel() const { return m_commands.SpeedLevel(); }
    void SetSpeedLevel(uint32_t level);

    /// Leaves the threads idle. After a failure play goes on from where it was.
    uint32_t Seek(uint32_t percent);

    uint32_t Percent() const;

    CFileFeeder& Feeder() { return m_feeder; }

private:
    void StartThreads();
    void JoinThreads();
    uint32_t MoveReader(uint32_t percent);
    uint64_t TotalBytes() const { return m_finalSize.value_or(m_file.Length()); }

    const PlayComponents m_components;
    OpenedFile& m_file;
    const std::optional<uint64_t> m_finalSize;

    CFileCommands m_commands;
    CFrameQueue m_queue;
    CFileSound m_sound;
    CFileFeeder m_feeder;
    CFilePresenter m_presenter;
    std::thread m_readerThread;
    std::thread m_renderThread;
};

} // namespace zt
