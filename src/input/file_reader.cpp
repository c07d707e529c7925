/*
 * Finds out which kind of source can open a file, then serves all reading and seeking through that
 * one source. SetOutputs must come before Open, because the caller's three records are filled
 * there and consulted again later to classify frames and to decide whether seeking is allowed.
 * Each frame passes through ReadFrame, which turns its stream number into a kind and hides it
 * while it lies before a seek target. Peeking and the filtered reads are built on that same path,
 * so they share the one peeked frame and the target.
 */
#include "input/file_reader.h"

#include "asf/asf_reader.h"
#include "base/container_info.h"
#include "input/asf_file_source.h"
#include "input/avi_file_source.h"
#include "input/raw_stream_source.h"
#include "input/rec_file_source.h"

namespace zt
{
namespace
{

constexpr int32_t kMaxPlayedSampleRate = 16'000;

/// A frame counts as having reached a seek target in whole tenths of a second.
constexpr uint64_t kSkipGranularity = kTicksPerSecond / 10;

// The player plays no audio of higher rates.
void LimitSampleRate(AudioFormat& audio)
{
    if (static_cast<int32_t>(audio.u32SampleRate) > kMaxPlayedSampleRate)
        audio.u32AudioType = AUDIO_TYPE_NONE;
}

// The source is handed over only once it has opened; one that fails is destroyed here, and the
// caller's pointer stays as it was.
template <typename Source>
uint32_t OpenAs(const char* path, IFileSystem& files, std::unique_ptr<IFileSource>& opened)
{
    auto source = std::make_unique<Source>(files);
    const uint32_t result = source->Open(path);
    if (result == 0)
        opened = std::move(source);
    return result;
}

} // namespace

CFileReader::CFileReader(IFileSystem& files) : m_files(files) {}

CFileReader::~CFileReader() = default;

uint32_t CFileReader::SetOutputs(FileAttr* file, VideoInfo* video, AudioFormat* audio)
{
    if (!file || !video || !audio)
        return ERR_NULL_POINTER;
    m_fileAttr = file;
    m_video = video;
    m_audio = audio;
    return 0;
}

uint32_t CFileReader::ClearOutputs()
{
    m_fileAttr = nullptr;
    m_video = nullptr;
    m_audio = nullptr;
    DropSource();
    return 0;
}

uint32_t CFileReader::Open(const char* path, PlayBackAttr playBack)
{
    // Testing one record is enough, since SetOutputs accepts all three or none.
    if (!path || !m_fileAttr)
        return ERR_NULL_POINTER;
    // The old file goes before the new one is tried, so a failed open leaves no file open.
    DropSource();
    if (const uint32_t result = Probe(path))
        return result;

    m_source->GetFileAttr(*m_fileAttr, playBack);
    m_source->GetVideoInfo(*m_video);
    m_source->GetAudioFormat(*m_audio);
    LimitSampleRate(*m_audio);
    return 0;
}

// The raw source takes any file that can be opened, so a file that calls itself ASF must not get that far. The ASF
// source is also the last to try a path that no other could open, and the one to report it.
uint32_t CFileReader::Probe(const char* path)
{
    if (!ASFR_HasSignature(path, m_files) &&
        (OpenAs<CAviFileSource>(path, m_files, m_source) == 0 || OpenAs<CRecFileSource>(path, m_files, m_source) == 0 ||
         OpenAs<CRawStreamSource>(path, m_files, m_source) == 0))
        return 0;

    const uint32_t result = OpenAs<CAsfFileSource>(path, m_files, m_source);
    // Only a file access error keeps its own code; any other failure of this last attempt becomes
    // ERR_OPEN_FAILED.
    return result == 0 || result == ERR_FILE_ACCESS ? result : ERR_OPEN_FAILED;
}

uint32_t CFileReader::Close()
{
    return ClearOutputs();
}

void CFileReader::DropSource()
{
    // A peeked frame points to bytes that the source provides, so it must not outlive the source.
    m_source.reset();
    m_peeked.reset();
    m_skipTarget.reset();
}

bool CFileReader::HasAudioStream() const
{
    // An open source implies that the records are set: Open demands them, and ClearOutputs drops
    // the source along with them.
    return m_source && m_fileAttr->u32AudioStream != kNoStream && m_audio->u32AudioType != AUDIO_TYPE_NONE;
}

uint32_t CFileReader::ReadFrame(CFrameDesc* frame)
{
    if (!frame || !m_source)
        return ERR_NULL_POINTER;
    if (m_peeked)
    {
        // This frame was classified and checked against the target when it was peeked. A second
        // pass through KindOf would mistake its kind for a stream number.
        frame->info = *m_peeked;
        m_peeked.reset();
        return 0;
    }
    if (const uint32_t result = m_source->ReadFrame(frame->info))
        return result;
    frame->info.u32StreamKind = KindOf(frame->info.u32StreamKind);
    HideBeforeTarget(frame->info);
    return 0;
}

uint32_t CFileReader::KindOf(uint32_t stream)
{
    if (stream == m_fileAttr->u32VideoStream)
        return STREAM_KIND_VIDEO;
    // The sound is looked for only when a frame is not video and no audio stream is known yet, so
    // the question is not repeated once one has been found.
    if (m_fileAttr->u32AudioStream == kNoStream)
        LearnAudioStream();
    return stream == m_fileAttr->u32AudioStream ? STREAM_KIND_AUDIO : STREAM_KIND_OTHER;
}

// A recording that is still being written may begin its sound after it was opened. It is then described as it would
// have been had it been opened a moment later.
void CFileReader::LearnAudioStream()
{
    // Working on a copy keeps the caller's record unchanged until a stream is found and its rate
    // has been checked.
    AudioFormat audio = *m_audio;
    const uint32_t stream = m_source->GetAudioStream(audio);
    if (stream == kNoStream)
        return;
    m_fileAttr->u32AudioStream = stream;
    ++m_fileAttr->u32StreamCount;
    LimitSampleRate(audio);
    *m_audio = audio;
}

void CFileReader::HideBeforeTarget(FrameInfo& frame)
{
    // With a target of 1250 ms, a frame at 1199 ms is hidden (tenth 11 before 12), while one at
    // 1200 ms is shown. The first frame to reach the target, of whatever stream, clears it, so
    // later frames are not compared any more.
    if (m_skipTarget && static_cast<uint64_t>(frame.s64Time) / kSkipGranularity < *m_skipTarget / kSkipGranularity)
        frame.u32Show = 0;
    else
        m_skipTarget.reset();
}

uint32_t CFileReader::PeekFrameType(uint32_t* kind)
{
    if (!kind)
        return ERR_NULL_POINTER;
    CFrameDesc frame;
    if (const uint32_t result = ReadFrame(&frame))
        return result;
    // Peeking twice gives the same frame: ReadFrame takes it out of m_peeked and this line puts it
    // back.
    m_peeked = frame.info;
    *kind = frame.info.u32StreamKind;
    return 0;
}

uint32_t CFileReader::ReadVideoFrame(CFrameDesc* frame)
{
    return ReadUntil([](const FrameInfo& info) { return info.u32StreamKind == STREAM_KIND_VIDEO; }, frame);
}

uint32_t CFileReader::ReadAudioFrame(CFrameDesc* frame)
{
    return ReadUntil([](const FrameInfo& info) { return info.u32StreamKind == STREAM_KIND_AUDIO; }, frame);
}

// Sources built on CContainerSource flag every frame as a key frame, so for them this stops at the
// next video frame.
uint32_t CFileReader::ReadKeyFrame(CFrameDesc* frame)
{
    return ReadUntil(
        [](const FrameInfo& info) { return info.u32StreamKind == STREAM_KIND_VIDEO && info.u32KeyFlag == 1; }, frame);
}

uint32_t CFileReader::ReadUntil(FrameTest wanted, CFrameDesc* frame)
{
    if (!frame)
        return ERR_NULL_POINTER;
    // Frames are read into a local descriptor, so the caller's stays unchanged if the file ends
    // before a wanted one comes. The frames passed over are consumed all the same.
    CFrameDesc next;
    do
    {
        if (const uint32_t result = ReadFrame(&next))
            return result;
    } while (!wanted(next.info));
    frame->CopyInfo(next);
    return 0;
}

uint32_t CFileReader::Reserved(uint32_t /*value*/)
{
    return 0;
}

uint32_t CFileReader::CheckSeekable() const
{
    if (!m_source)
        return ERR_NULL_POINTER;
    return m_fileAttr->u32Seekable == 1 ? 0 : ERR_NOT_SEEKABLE;
}

uint32_t CFileReader::SeekTime(uint32_t mode, uint64_t milliseconds)
{
    if (const uint32_t result = CheckSeekable())
        return result;
    // The source moves first. If it refuses, the peeked frame and any earlier target are still
    // there, and reading continues unchanged.
    if (const uint32_t result = m_source->SeekTime(mode, milliseconds))
        return result;
    m_peeked.reset();
    // Frame times are in ticks, so the target is converted before it is stored.
    m_skipTarget = milliseconds * kTicksPerMs;
    return 0;
}

uint32_t CFileReader::SeekPosition(uint64_t* position)
{
    if (!position)
        return ERR_NULL_POINTER;
    if (const uint32_t result = CheckSeekable())
        return result;
    if (const uint32_t result = m_source->SeekPosition(*position))
        return result;
    m_peeked.reset();
    return 0;
}

uint32_t CFileReader::Rewind()
{
    // Unlike in the seeks, both are forgotten before the source is asked, so they are gone even if
    // it fails.
    m_peeked.reset();
    m_skipTarget.reset();
    return m_source ? m_source->Rewind() : 0;
}

uint32_t CFileReader::GetFileSize(uint64_t* size)
{
    if (!size)
        return ERR_NULL_POINTER;
    *size = 0;
    // Without an open file this succeeds and reports a size of 0.
    return m_source ? m_source->GetFileSize(*size) : 0;
}

uint32_t CFileReader::GetPosition(uint64_t* position)
{
    if (!position)
        return ERR_NULL_POINTER;
    *position = 0;
    return m_source ? m_source->GetPosition(*position) : 0;
}

} // namespace zt
