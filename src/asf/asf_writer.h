#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "asf/stream_params.h"
#include "asf/stream_writer.h"
#include "platform/file.h"

namespace zt
{

/// Writes coded frames, unchanged, into one ASF file with at most one video and one audio stream.
///
/// The operations give results of the ASF layer. One that its state does not admit gives ASF_ERR_WRONG_STATE, and
/// one that fails leaves the state as it was; only End() always ends. One thread at a time uses a writer.
class CAsfWriter
{
public:
    enum class State : uint32_t
    {
        Created,
        Opened,
        StreamsAdded,
        Writing,
        Ended
    };

    explicit CAsfWriter(IFileSystem& files = SystemFiles());

    /// Finishes a file that is still being written.
    ~CAsfWriter();

    /// Names the file, which is not touched before Begin(). One that is write-protected gives ASF_ERR_FILE_ACCESS.
    uint32_t Open(const char* path);

    /// Streams are numbered from 1 in the order in which they are added.
    uint32_t AddAudioStream(uint32_t* stream, const AsfAudioParams* params);
    uint32_t AddVideoStream(uint32_t* stream, const AsfVideoParams* params);

    uint32_t Begin();
    uint32_t WriteSample(uint32_t stream, uint64_t timeMs, const uint8_t* data, uint32_t length, uint32_t keyFlag);
    uint32_t End();

    State GetState() const { return m_state; }

private:
    template <typename Params>
    uint32_t AddStream(uint32_t* stream, const Params* params, uint32_t& keptStream, Params& keptParams);

    IFileSystem& m_files;
    State m_state = State::Created;
    std::string m_path;
    asf::Profile m_profile;
    std::unique_ptr<asf::CMuxer> m_muxer;
    CAsfStreamWriterPair m_writers;
};

// The operations of CAsfWriter on a handle that may be null, which gives ASF_ERR_INVALID_ARG.

/// Makes a writer and opens it. The handle is written only on success.
uint32_t ASFW_Open(std::unique_ptr<CAsfWriter>* handle, const char* path, IFileSystem& files = SystemFiles());
uint32_t ASFW_AddVideoStream(CAsfWriter* handle, uint32_t* stream, const AsfVideoParams* params);
uint32_t ASFW_AddAudioStream(CAsfWriter* handle, uint32_t* stream, const AsfAudioParams* params);
uint32_t ASFW_Begin(CAsfWriter* handle);
uint32_t ASFW_WriteSample(CAsfWriter* handle, uint32_t stream, uint64_t timeMs, const uint8_t* data, uint32_t length,
                          uint32_t keyFlag);
uint32_t ASFW_End(CAsfWriter* handle);

} // namespace zt
