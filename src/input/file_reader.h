#pragma once

#include <cstdint>
#include <memory>
#include <optional>

#include "base/frame_desc.h"
#include "platform/file.h"
#include "ztplayer/types.h"

namespace zt
{

class IFileSource;

/// Reads a recorded file of any kind that the player knows: AVI, device recording, ASF or raw chunk stream.
///
/// It has no lock: one thread at a time uses it.
class CFileReader
{
public:
    explicit CFileReader(IFileSystem& files = SystemFiles());
    virtual ~CFileReader();

    CFileReader(const CFileReader&) = delete;
    CFileReader& operator=(const CFileReader&) = delete;

    /// Names the records that Open() fills. Close() forgets them.
    uint32_t SetOutputs(FileAttr* file, VideoInfo* video, AudioFormat* audio);

    /// Forgets the records, and with them the file, whose frames cannot be classified without them.
    uint32_t ClearOutputs();

    /// Recognises the file and fills the three records; after a failure they are untouched.
    ///
    /// A file that is of no other kind opens as a raw chunk stream, which leaves the VideoInfo as it was. A missing
    /// file gives ERR_FILE_ACCESS. Audio above 16 kHz is reported as AUDIO_TYPE_NONE. A device recording without
    /// audio still reports an audio type; HasAudioStream() tells. One that is still being written may gain its audio
    /// later: the read of its first audio frame then completes the FileAttr and the AudioFormat.
    uint32_t Open(const char* path, PlayBackAttr playBack);
    uint32_t Close();

    /// Whether the open file has an audio stream, and one whose type is not AUDIO_TYPE_NONE.
    bool HasAudioStream() const;

    /// The next frame in file order, with its StreamKind. The bytes, at most kMaxFrameBytes, are not to be written and
    /// are valid until the next read, rewind or close, or the next seek that succeeds.
    ///
    /// A last frame that is cut off gives ERR_END_OF_FILE, in an AVI file ERR_READ_FAILED; once the file has grown, the
    /// next read delivers it. ERR_READ_FAILED also when the file cannot be read or claims a frame above the limit.
    uint32_t ReadFrame(CFrameDesc* frame);

    /// The StreamKind of the next frame, which the next read then delivers.
    uint32_t PeekFrameType(uint32_t* kind);

    /// Each passes over frames until one of the wanted sort comes.
    uint32_t ReadVideoFrame(CFrameDesc* frame);
    uint32_t ReadAudioFrame(CFrameDesc* frame);
    uint32_t ReadKeyFrame(CFrameDesc* frame);

    uint32_t Reserved(uint32_t value);

    /// For AVI, which goes to the first key frame at or after the time, and ASF, which goes to the last one at or
    /// before it; frames before the time then come with u32Show 0. After a failure reading goes on where it was.
    uint32_t SeekTime(uint32_t mode, uint64_t milliseconds);

    /// For device recordings and raw streams: goes to the next key frame from about that byte on, and reports where
    /// it lies. After a failure reading goes on where it was.
    uint32_t SeekPosition(uint64_t* position);

    /// Back to the first frame; a seek target and a peeked frame are forgotten.
    uint32_t Rewind();

    /// The present size and the read position, in bytes, for device recordings and raw streams. The other kinds write
    /// 0 and give ERR_UNSPECIFIED.
    uint32_t GetFileSize(uint64_t* size);
    uint32_t GetPosition(uint64_t* position);

private:
    using FrameTest = bool (*)(const FrameInfo&);

    uint32_t Probe(const char* path);
    void DropSource();
    uint32_t CheckSeekable() const;
    uint32_t ReadUntil(FrameTest wanted, CFrameDesc* frame);
    uint32_t KindOf(uint32_t stream);
    void LearnAudioStream();
    void HideBeforeTarget(FrameInfo& frame);

    IFileSystem& m_files;
    std::unique_ptr<IFileSource> m_source;
    FileAttr* m_fileAttr = nullptr;
    VideoInfo* m_video = nullptr;
    AudioFormat* m_audio = nullptr;
    std::optional<FrameInfo> m_peeked;
    std::optional<uint64_t> m_skipTarget; ///< Ticks; frames before it are not to be shown.
};

} // namespace zt
