#pragma once

#include <cstdint>
#include <optional>

#include "asf/header_reader.h"
#include "asf/payload_reader.h"
#include "asf/result.h"
#include "asf/sample_assembler.h"
#include "base/frame_desc.h"
#include "base/handle.h"
#include "base/read_only_file_stream.h"

namespace zt
{

/// Hands out the coded samples of an ASF file's video and audio stream, in file order. Results are those of the ASF
/// layer. One thread at a time uses it.
class CAsfReader
{
public:
    CAsfReader() = default;
    CAsfReader(const CAsfReader&) = delete;
    CAsfReader& operator=(const CAsfReader&) = delete;

    /// A stream of an unknown codec is left out, with ASF_ERR_VIDEO_IGNORED or ASF_ERR_AUDIO_IGNORED; the file is open
    /// all the same.
    uint32_t Open(const char* path, IFileSystem& files);
    uint32_t Close();
    bool IsOpen() const { return m_payloads.has_value(); }

    /// Fills all but u32Show; u32StreamKind is the stream number. The bytes are valid until the next read or seek.
    /// Samples that are damaged are passed over.
    uint32_t ReadSample(FrameInfo& sample);

    /// Goes to the last key frame at or before the time, which must not exceed the duration in whole seconds.
    uint32_t Seek(uint64_t milliseconds);

    /// Gives the result of Open() again.
    uint32_t GetInfo(AsfMediaInfo& info) const;

private:
    uint32_t SelectionResult() const;
    bool ReadsVideo() const { return m_header.media.eVideoCodec != ASF_CODEC_NONE; }
    bool ReadsAudio() const { return m_header.media.eAudioCodec != ASF_CODEC_NONE; }
    asf::CSampleAssembler* AssemblerOf(uint32_t stream);
    void Describe(const asf::Payload& object, FrameInfo& sample);
    uint32_t VideoDuration(int64_t time);
    uint32_t AudioDuration(uint32_t bytes) const;

    CReadOnlyFileStream m_file;
    asf::Header m_header;
    std::optional<asf::CPayloadReader> m_payloads;
    asf::CSampleAssembler m_video;
    asf::CSampleAssembler m_audio;
    std::optional<int64_t> m_previousVideoTime;
};

uint32_t ASFR_Close(CAsfReader* reader);
using AsfReaderHandle = Handle<CAsfReader, ASFR_Close>;

/// Whether the file begins with the GUID of the ASF header, whatever follows.
bool ASFR_HasSignature(const char* path, IFileSystem& files);

/// The handle is written when the file is open, with or without a warning.
uint32_t ASFR_Open(AsfReaderHandle& handle, const char* path, IFileSystem& files);

// The operations of CAsfReader; a null handle gives ASF_ERR_INVALID_ARG.
uint32_t ASFR_GetInfo(const CAsfReader* reader, AsfMediaInfo& info);
uint32_t ASFR_ReadSample(CAsfReader* reader, FrameInfo& sample);
uint32_t ASFR_Seek(CAsfReader* reader, uint64_t milliseconds);

} // namespace zt
