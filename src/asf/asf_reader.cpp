/*
 * Turns an ASF file into a sequence of coded samples, each described in a FrameInfo. Open parses
 * the header and sets up the payload reader, whose presence is what marks the file as open.
 * ReadSample then pulls payloads and passes each to the assembler of its stream until one gives
 * back an object. Seek replaces the payload reader and clears the state that belongs to the old
 * position. The ASFR functions add a null check for use through handles.
 */
#include "asf/asf_reader.h"

#include <utility>

#include "asf/key_frame_search.h"
#include "base/fixed_text.h"

namespace zt
{

uint32_t CAsfReader::Open(const char* path, IFileSystem& files)
{
    if (!path)
        return ASF_ERR_INVALID_ARG;
    Close();
    if (!m_file.Open(path, files))
        return ASF_ERR_FILE_ACCESS;

    const std::optional<asf::Header> header = asf::ReadHeader(m_file);
    // A header that could not be read becomes an empty one without codecs, so the test below
    // catches both a damaged file and one with no known stream.
    m_header = header.value_or(asf::Header{});
    if (!ReadsVideo() && !ReadsAudio())
    {
        Close();
        return header ? ASF_ERR_NO_STREAM : ASF_ERR_OPEN_FAILED;
    }
    CopyText(m_header.media.s8Name, "ASF File Format");
    CopyText(m_header.media.s8Path, path);
    m_payloads.emplace(m_file, m_header.layout);
    return SelectionResult();
}

uint32_t CAsfReader::SelectionResult() const
{
    // A stream number with no codec means the stream is declared but its tag is unknown. Both
    // kinds cannot be ignored in an open file, because Open refuses that case, so one result is
    // enough.
    if (m_header.media.u32VideoStream != 0 && !ReadsVideo())
        return ASF_ERR_VIDEO_IGNORED;
    return m_header.media.u32AudioStream != 0 && !ReadsAudio() ? ASF_ERR_AUDIO_IGNORED : 0;
}

uint32_t CAsfReader::Close()
{
    // The payload reader was made over m_file, so it goes before the file is closed. m_header
    // keeps its old contents, which is why IsOpen asks for the payload reader and not for a codec.
    m_payloads.reset();
    m_file.Close();
    m_video = {};
    m_audio = {};
    m_previousVideoTime.reset();
    return 0;
}

uint32_t CAsfReader::GetInfo(AsfMediaInfo& info) const
{
    if (!IsOpen())
        return ASF_ERR_NO_STREAM;
    info = m_header.media;
    return SelectionResult();
}

uint32_t CAsfReader::ReadSample(FrameInfo& sample)
{
    if (!m_payloads)
        return ASF_ERR_READ_FAILED;
    asf::CPayloadReader& payloads = *m_payloads;
    // One call may consume many payloads: those of other streams are skipped, and the loop goes on
    // while Add gives back nothing.
    while (const std::optional<asf::Payload> payload = payloads.Next())
    {
        asf::CSampleAssembler* const assembler = AssemblerOf(payload->stream);
        if (const std::optional<asf::Payload> object = assembler ? assembler->Add(*payload) : std::nullopt)
        {
            Describe(*object, sample);
            return 0;
        }
    }
    // Next also ends the loop when reading fails, so the file has to tell a failure from the real
    // end.
    return m_file.Failed() ? ASF_ERR_READ_FAILED : ASF_ERR_END_OF_STREAM;
}

asf::CSampleAssembler* CAsfReader::AssemblerOf(uint32_t stream)
{
    // The codec test keeps out a declared stream that is being ignored. It also stops a payload
    // numbered 0 from matching a kind that is absent, whose stream number is 0.
    if (ReadsVideo() && stream == m_header.media.u32VideoStream)
        return &m_video;
    return ReadsAudio() && stream == m_header.media.u32AudioStream ? &m_audio : nullptr;
}

void CAsfReader::Describe(const asf::Payload& object, FrameInfo& sample)
{
    sample.s64Time = static_cast<int64_t>(object.timeMs) * kTicksPerMs;
    sample.s64Time2 = sample.s64Time;
    sample.pu8Data = const_cast<uint8_t*>(object.bytes.data());
    sample.u32Length = object.objectBytes;
    sample.u32StreamKind = object.stream;
    sample.u32KeyFlag = object.key;
    const bool video = object.stream == m_header.media.u32VideoStream;
    sample.u32Duration = video ? VideoDuration(sample.s64Time) : AudioDuration(sample.u32Length);
}

// The step from the frame before, or the nominal one where there is none.
uint32_t CAsfReader::VideoDuration(int64_t time)
{
    // Stores the new time and fetches the old one in a single step, so the next frame is measured
    // from this one even when the nominal step is returned.
    const std::optional<int64_t> previous = std::exchange(m_previousVideoTime, time);
    if (previous && time != 0)
        return static_cast<uint32_t>(time - *previous);
    const uint32_t frameRate = m_header.media.u32FrameRate;
    return frameRate != 0 ? static_cast<uint32_t>(kTicksPerSecond / frameRate) : 0;
}

uint32_t CAsfReader::AudioDuration(uint32_t bytes) const
{
    const uint32_t bytesPerSecond = m_header.media.stAudio.u32BytesPerSecond;
    // At 8000 bytes per second, 800 bytes last a tenth of kTicksPerSecond. A rate of 0 gives a
    // duration of 0.
    return bytesPerSecond != 0 ? static_cast<uint32_t>(bytes * kTicksPerSecond / bytesPerSecond) : 0;
}

uint32_t CAsfReader::Seek(uint64_t milliseconds)
{
    if (!IsOpen())
        return ASF_ERR_SDK_FAILED;
    const AsfMediaInfo& media = m_header.media;
    // For 0 h 1 min 30 s this is 90000, so 90001 is out of range. A file that was never finished
    // has a duration of 0 and cannot be sought at all, not even to its start.
    const uint64_t durationMs = ((uint64_t{media.u32Hours} * 60 + media.u32Minutes) * 60 + media.u32Seconds) * 1000;
    if (durationMs == 0)
        return ASF_ERR_SEEK_FAILED;
    if (milliseconds > durationMs)
        return ASF_ERR_SEEK_RANGE;

    // The start of the file is the first packet, with any sound that lies before the first picture.
    const asf::SeekTarget target{ReadsVideo() ? media.u32VideoStream : media.u32AudioStream, !ReadsVideo(),
                                 milliseconds};
    m_payloads = milliseconds == 0 ? asf::CPayloadReader(m_file, m_header.layout)
                                   : asf::FindKeyFrame(m_file, m_header.layout, target);
    // Parts of an object gathered at the old position must not be joined with payloads from the
    // new one. Forgetting the previous time gives the next picture the nominal duration instead of
    // the length of the jump.
    m_video.Reset();
    m_audio.Reset();
    m_previousVideoTime.reset();
    return 0;
}

bool ASFR_HasSignature(const char* path, IFileSystem& files)
{
    CReadOnlyFileStream file;
    return file.Open(path, files) && asf::BeginsWithHeader(file);
}

uint32_t ASFR_Open(AsfReaderHandle& handle, const char* path, IFileSystem& files)
{
    AsfReaderHandle reader(new CAsfReader);
    const uint32_t result = reader->Open(path, files);
    // IsOpen decides here and not the result, which may be a mere warning about an ignored stream.
    if (reader->IsOpen())
        handle = std::move(reader);
    return result;
}

// Also the deleter of AsfReaderHandle, so it frees what ASFR_Open made with new.
uint32_t ASFR_Close(CAsfReader* reader)
{
    const uint32_t result = reader ? 0 : ASF_ERR_INVALID_ARG;
    delete reader;
    return result;
}

uint32_t ASFR_GetInfo(const CAsfReader* reader, AsfMediaInfo& info)
{
    return reader ? reader->GetInfo(info) : ASF_ERR_INVALID_ARG;
}

uint32_t ASFR_ReadSample(CAsfReader* reader, FrameInfo& sample)
{
    return reader ? reader->ReadSample(sample) : ASF_ERR_INVALID_ARG;
}

uint32_t ASFR_Seek(CAsfReader* reader, uint64_t milliseconds)
{
    return reader ? reader->Seek(milliseconds) : ASF_ERR_INVALID_ARG;
}

} // namespace zt
