#pragma once

#include <atomic>
#include <chrono>
#include <mutex>
#include <optional>

#include "audio/audio_reframer.h"
#include "engine/file/file_commands.h"
#include "engine/file/opened_file.h"
#include "engine/play_components.h"

namespace zt
{

/// The sound of a file, on its way from the reader to the wave output.
///
/// Sound never stands in the way of play: what cannot be decoded, is not wanted at this speed or has no device is
/// dropped. Only in a file without video is it then counted off in silence, because nothing else sets the pace.
///
/// The reader thread calls Offer, Pump and PlayedOut. Restart needs that thread at rest; any thread may call the rest.
/// The reader thread alone writes the decoding state. m_followLock guards m_hasAudio, which a recording that gains its
/// sound while it plays sets on that thread, and makes the wave output follow the commands in turn.
class CFileSound
{
public:
    CFileSound(const PlayComponents& components, const CFileCommands& commands, const OpenedFile& file);
    ~CFileSound();

    /// Starts or stops the wave output as the commands now ask.
    void FollowCommands();

    /// Forgets all sound and goes on from this time.
    void Restart(uint64_t time);

    /// Takes a chunk of the file's audio. Its bytes must stay until Pump has finished with them.
    void Offer(const CFrameDesc& chunk);

    /// Passes on what has been offered. Gives how long to wait before the next try, or nothing when all is done.
    std::optional<std::chrono::milliseconds> Pump();

    /// Nothing is left that will be heard.
    bool PlayedOut() const;

    /// The packets queued for the device, but only while sound is really flowing.
    std::optional<uint32_t> PacketsIfFlowing() const;

    /// The time in the file that the sound has reached.
    uint64_t HeardTime() const;

private:
    void TakeFormat();
    bool Audible() const { return Audible(m_commands.Command()); }
    bool Audible(FileCommand command) const;
    bool FarAhead() const;
    void CutNextFrame();
    std::chrono::milliseconds CountOffSilently();

    CAudioDecodeStage& m_decoder;
    CWaveOutPlayer& m_output;
    const CFileCommands& m_commands;
    const OpenedFile& m_file;
    const bool m_setsThePace;
    AudioFormat m_format{};
    bool m_chunksAreFrames = false;
    bool m_formatTaken = false;

    std::mutex m_followLock;
    bool m_hasAudio = false; ///< Written under m_followLock; only the reader thread reads it without.

    CAudioReframer m_reframer;
    CFrameDesc m_frame; ///< The codec frame that is next; of no length when there is none.
    mutable std::atomic<uint64_t> m_heardTime = 0;
};

} // namespace zt
