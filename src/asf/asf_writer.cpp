/*
 * Takes a file through the states Created, Opened, StreamsAdded, Writing and Ended. Open only
 * keeps the path, and the Add methods fill a profile. Begin builds a muxer and the stream writers
 * from that profile and creates the file. WriteSample picks the writer for each frame, and End
 * finishes the file. The ASFW functions forward to these for handles that may be null; opening,
 * beginning and writing also report a lack of memory as a result.
 */
#include "asf/asf_writer.h"

#include <new>

#include "asf/muxer.h"
#include "asf/result.h"

namespace zt
{
namespace
{

/// Runs an operation that may run out of memory.
template <typename Operation>
uint32_t OrNoMemory(Operation operation)
{
    // Only std::bad_alloc becomes a result; other exceptions pass through to the caller.
    try
    {
        return operation();
    }
    catch (const std::bad_alloc&)
    {
        return ASF_ERR_NO_MEMORY;
    }
}

} // namespace

CAsfWriter::CAsfWriter(IFileSystem& files) : m_files(files) {}

CAsfWriter::~CAsfWriter()
{
    // In any other state this only returns an error. A failure to finish goes unreported here, so
    // a caller who needs the result calls End first.
    End();
}

uint32_t CAsfWriter::Open(const char* path)
{
    if (m_state != State::Created)
        return ASF_ERR_WRONG_STATE;
    if (!path || *path == '\0')
        return ASF_ERR_INVALID_ARG;
    m_path = path;
    // The state is still Created at this point, so after a refusal Open can be called again with
    // another path.
    if (m_files.IsWriteProtected(m_path))
        return ASF_ERR_FILE_ACCESS;
    m_state = State::Opened;
    return 0;
}

template <typename Params>
uint32_t CAsfWriter::AddStream(uint32_t* stream, const Params* params, uint32_t& keptStream, Params& keptParams)
{
    // keptStream is the profile's number for this kind of stream; once it is set, a second stream
    // of the same kind is refused.
    if ((m_state != State::Opened && m_state != State::StreamsAdded) || keptStream != 0)
        return ASF_ERR_WRONG_STATE;
    if (!stream || !params)
        return ASF_ERR_INVALID_ARG;
    if (const uint32_t result = asf::Validate(*params))
        return result;
    // All checks lie behind, so a refused call has changed nothing in the profile.
    keptParams = *params;
    keptStream = m_profile.StreamCount() + 1;
    *stream = keptStream;
    m_state = State::StreamsAdded;
    return 0;
}

uint32_t CAsfWriter::AddAudioStream(uint32_t* stream, const AsfAudioParams* params)
{
    return AddStream(stream, params, m_profile.audioStream, m_profile.audio);
}

uint32_t CAsfWriter::AddVideoStream(uint32_t* stream, const AsfVideoParams* params)
{
    return AddStream(stream, params, m_profile.videoStream, m_profile.video);
}

uint32_t CAsfWriter::Begin()
{
    if (m_state == State::Writing)
        return ASF_ERR_SDK_FAILED; // Admitted, but the profile has gone into the file.
    if (m_state != State::StreamsAdded)
        return ASF_ERR_WRONG_STATE;

    // The file comes last, so that a lack of memory does not cost one that exists.
    auto muxer = std::make_unique<asf::CMuxer>(m_profile);
    // Moving the unique_ptr further down changes the muxer's owner but not its address, so
    // whatever the writers keep of it stays valid.
    CAsfStreamWriterPair writers(m_profile, *muxer);
    // On failure the locals are dropped and the state stays StreamsAdded, so Begin can be tried
    // again.
    if (!muxer->Create(m_files, m_path))
        return ASF_ERR_SDK_FAILED;
    m_muxer = std::move(muxer);
    m_writers = std::move(writers);
    m_state = State::Writing;
    return 0;
}

uint32_t CAsfWriter::WriteSample(uint32_t stream, uint64_t timeMs, const uint8_t* data, uint32_t length,
                                 uint32_t keyFlag)
{
    if (m_state != State::StreamsAdded && m_state != State::Writing)
        return ASF_ERR_WRONG_STATE;
    if (stream > m_profile.StreamCount() || !data || length == 0 || keyFlag > 1)
        return ASF_ERR_INVALID_ARG;
    // Before Begin, bad arguments give ASF_ERR_INVALID_ARG and good ones arrive here. Stream 0
    // passes the range test above and is turned away here too.
    if (stream == 0 || m_state != State::Writing)
        return ASF_ERR_SDK_FAILED;
    // The number now lies between 1 and the stream count, so one that is not the video stream must
    // be the audio stream.
    CAsfStreamWriter* const writer = stream == m_profile.videoStream ? m_writers.GetVideo() : m_writers.GetAudio();
    return writer->Write(stream, timeMs, {data, length}, keyFlag == 1);
}

uint32_t CAsfWriter::End()
{
    if (m_state != State::Writing)
        return ASF_ERR_WRONG_STATE;
    // Set before finishing, so that a failed Finish also ends the writer and the destructor does
    // not try again.
    m_state = State::Ended;
    const bool finished = m_muxer->Finish();
    // The writers were built on the muxer, so they go first.
    m_writers = {};
    m_muxer.reset();
    return finished ? 0 : ASF_ERR_WRITE_FAILED;
}

uint32_t ASFW_Open(std::unique_ptr<CAsfWriter>* handle, const char* path, IFileSystem& files)
{
    if (!handle)
        return ASF_ERR_INVALID_ARG;
    return OrNoMemory([&] {
        auto writer = std::make_unique<CAsfWriter>(files);
        const uint32_t result = writer->Open(path);
        if (result == 0)
            *handle = std::move(writer);
        return result;
    });
}

uint32_t ASFW_AddVideoStream(CAsfWriter* handle, uint32_t* stream, const AsfVideoParams* params)
{
    return handle ? handle->AddVideoStream(stream, params) : ASF_ERR_INVALID_ARG;
}

uint32_t ASFW_AddAudioStream(CAsfWriter* handle, uint32_t* stream, const AsfAudioParams* params)
{
    return handle ? handle->AddAudioStream(stream, params) : ASF_ERR_INVALID_ARG;
}

uint32_t ASFW_Begin(CAsfWriter* handle)
{
    return handle ? OrNoMemory([&] { return handle->Begin(); }) : ASF_ERR_INVALID_ARG;
}

uint32_t ASFW_WriteSample(CAsfWriter* handle, uint32_t stream, uint64_t timeMs, const uint8_t* data, uint32_t length,
                          uint32_t keyFlag)
{
    if (!handle)
        return ASF_ERR_INVALID_ARG;
    return OrNoMemory([&] { return handle->WriteSample(stream, timeMs, data, length, keyFlag); });
}

uint32_t ASFW_End(CAsfWriter* handle)
{
    return handle ? handle->End() : ASF_ERR_INVALID_ARG;
}

} // namespace zt
