/*
 * Runs one codec and turns what it decodes into finished output pictures. Open creates the decoder
 * for the video type and hands it the stored watermark settings and sink; Decode feeds it, then
 * copies whole frames or merges fields through the deinterlacer. Results land in the output's own
 * buffer if it has one. The mutex guards the decoder pointer and the settings, not the decoding
 * itself, so Decode and Flush must have returned before Open or Close replaces the decoder.
 */
#include "decode/video_decode_stage.h"

#include <algorithm>
#include <new>

#include "base/bytes.h"
#include "decode/grey_plane.h"
#include "decode/h264_video_decoder.h"
#include "decode/mjpeg_video_decoder.h"
#include "decode/null_video_decoder.h"
#include "ztplayer/result.h"

namespace zt
{
namespace
{

// Merge passes the field signal straight on as the deinterlacer's mode, so the two sets of values
// must agree.
static_assert(FIELD_SIGNAL_FIRST == DEINT_MODE_STORE && FIELD_SIGNAL_SECOND == DEINT_MODE_MERGE);

/// The largest frame that the deinterlacer makes.
constexpr size_t kMergeBufferBytes = 2 * DEINT_MAX_LINES * (DEINT_MAX_Y_STRIDE + DEINT_MAX_UV_STRIDE);

/// DecPicture::u32Flag for chroma planes that are as tall as the luma plane.
constexpr uint32_t kFullHeightChroma = 1;

// Null for an unknown type, which Open reports as ERR_NULL_POINTER.
std::unique_ptr<IVideoDecoder> MakeDecoder(uint32_t videoType, uint32_t mode, IFileSystem& files)
{
    switch (videoType)
    {
    case VIDEO_TYPE_H264:
        return std::make_unique<CH264VideoDecoder>(mode, files);
    case VIDEO_TYPE_MJPEG:
        return std::make_unique<CMjpegVideoDecoder>();
    case VIDEO_TYPE_MPEG4:
        return std::make_unique<CNullVideoDecoder>();
    default:
        return nullptr;
    }
}

uint64_t LumaBytes(const DecPicture& picture)
{
    // Widened before the product, so that large strides and heights cannot wrap in 32 bits.
    return uint64_t{picture.u32StrideY} * picture.u32Height;
}

uint64_t ChromaBytes(const DecPicture& picture)
{
    // The size of one chroma plane. Half height rounds up: 1079 lines have 540 chroma rows.
    const uint32_t rows = picture.u32Flag == kFullHeightChroma ? picture.u32Height : (picture.u32Height + 1) / 2;
    return uint64_t{picture.u32StrideUV} * rows;
}

/// Points the planes into the buffer, one behind the other and with their strides; false when they do not fit.
bool PlaceIn(std::span<uint8_t> buffer, DecPicture& picture)
{
    // Strides of 1920 and 960 at 1080 lines need 2073600 + 2 * 518400 = 3110400 bytes. On failure
    // the picture keeps its old pointers.
    if (LumaBytes(picture) + 2 * ChromaBytes(picture) > buffer.size())
        return false;
    picture.pu8Y = buffer.data();
    picture.pu8U = picture.pu8Y + LumaBytes(picture);
    picture.pu8V = picture.pu8U + ChromaBytes(picture);
    return true;
}

/// Makes the output describe a picture that was placed for it. The attached data is copied, because the decoder
/// reuses its own long before a queued picture is shown.
void Describe(const DecPicture& picture, uint32_t show, CDecFrameDesc& output)
{
    output.picture = picture;
    output.KeepAttachedData();
    // The time is rebuilt from the two words that went through the decoder with the picture.
    output.info.s64Time = static_cast<int64_t>(JoinWords(picture.u32TimeLow, picture.u32TimeHigh));
    output.info.u32Show = show;
}

} // namespace

CVideoDecodeStage::CVideoDecodeStage(IFileSystem& files) : m_files(files)
{
    // The deinterlacer belongs to the stage, not to a decoder, and so outlives Open and Close.
    DeintHandle* handle = nullptr;
    VN_InitDeinterlace(&handle);
    m_deinterlacer.reset(handle);
}

CVideoDecodeStage::~CVideoDecodeStage()
{
    Close();
}

uint32_t CVideoDecodeStage::SetEnhance(uint32_t enable, uint32_t level)
{
    const std::scoped_lock lock(m_mutex);
    // Without a decoder the request is dropped with success; unlike the watermark settings it is
    // not kept for the next one.
    return m_decoder ? m_decoder->SetEnhance(enable, level) : 0;
}

uint32_t CVideoDecodeStage::GetEnhance(uint32_t* enable, uint32_t* level)
{
    const std::scoped_lock lock(m_mutex);
    return m_decoder ? m_decoder->GetEnhance(enable, level) : 0;
}

void CVideoDecodeStage::SetWatermarkKey(uint32_t enable, const std::string& key)
{
    const std::scoped_lock lock(m_mutex);
    // Only stored: InstallDecoder passes it on, so a decoder that is already running does not
    // learn of it. The text is kept only when the feature is on.
    m_watermarkKey = {enable, enable == kWatermarkOn ? key : std::string()};
}

void CVideoDecodeStage::SetWatermarkLog(uint32_t enable, const std::string& path)
{
    const std::scoped_lock lock(m_mutex);
    m_watermarkLog = {enable, enable == kWatermarkOn ? path : std::string()};
}

uint32_t CVideoDecodeStage::SetSink(IDecodedFrameSink* sink)
{
    const std::scoped_lock lock(m_mutex);
    m_sink = sink;
    // Both remembered for later decoders and given to the present one.
    return m_decoder ? m_decoder->SetSink(sink) : 0;
}

uint32_t CVideoDecodeStage::Open(const VideoInfo* info, uint32_t mode)
{
    if (!info)
        return ERR_NULL_POINTER;
    // The old decoder is gone before the new one is made, so a failure below does not leave the
    // old one in use.
    Close();
    try
    {
        InstallDecoder(info->u32VideoType, mode);
        IVideoDecoder* const decoder = Decoder();
        return decoder ? decoder->Open(info) : ERR_NULL_POINTER;
    }
    catch (const std::bad_alloc&)
    {
        return ERR_NULL_POINTER;
    }
}

void CVideoDecodeStage::InstallDecoder(uint32_t videoType, uint32_t mode)
{
    std::unique_ptr<IVideoDecoder> decoder = MakeDecoder(videoType, mode, m_files);
    if (!decoder)
        return;

    // The settings are handed over and the decoder installed under one lock. A concurrent SetSink
    // therefore either comes first and is picked up here, or comes later and finds the new
    // decoder.
    const std::scoped_lock lock(m_mutex);
    decoder->SetWatermarkKey(m_watermarkKey.u32Enable, m_watermarkKey.text);
    decoder->SetWatermarkLog(m_watermarkLog.u32Enable, m_watermarkLog.text);
    decoder->SetSink(m_sink);
    m_decoder = std::move(decoder);
}

uint32_t CVideoDecodeStage::Close()
{
    std::unique_lock lock(m_mutex);
    // Taking the pointer out under the lock makes later callers see no decoder, and only one of
    // two concurrent Close calls gets it. It is destroyed on return, with the lock released.
    const std::unique_ptr<IVideoDecoder> decoder = std::move(m_decoder);
    lock.unlock(); // Closing joins the decoder's threads.
    if (decoder)
        decoder->Close();
    return 0;
}

// The lock covers only the reading of the pointer. The stage keeps ownership, so the result is
// good until the next Close or Open.
IVideoDecoder* CVideoDecodeStage::Decoder()
{
    const std::scoped_lock lock(m_mutex);
    return m_decoder.get();
}

uint32_t CVideoDecodeStage::GetDecoder(IVideoDecoder** decoder)
{
    IVideoDecoder* const current = Decoder();
    if (!current)
        return ERR_NULL_POINTER;
    *decoder = current;
    return 0;
}

uint32_t CVideoDecodeStage::Decode(const CFrameDesc* input, CDecFrameDesc* output, uint32_t flags)
{
    IVideoDecoder* const decoder = Decoder();
    if (!input || !output || !decoder)
        return ERR_NULL_POINTER;

    // An empty frame, with which the loop below asks the decoder for pictures it still holds.
    const CFrameDesc noData;
    CDecFrameDesc decoded;
    uint32_t result = decoder->Decode(input, &decoded, flags);
    // A picture that cannot be post-processed is dropped and the next held one is tried. The loop
    // ends when one gets through or the decoder returns an error, so a decoder must in the end
    // refuse empty input. The caller then sees the decoder's error, not that of PostProcess.
    while (result == 0 && PostProcess(&decoded, output) != 0)
        result = decoder->Decode(&noData, &decoded, flags);
    return result;
}

uint32_t CVideoDecodeStage::Flush()
{
    IVideoDecoder* const decoder = Decoder();
    return decoder ? decoder->Flush() : 0;
}

uint32_t CVideoDecodeStage::PostProcess(const CDecFrameDesc* picture, CDecFrameDesc* output)
{
    if (!picture)
        return ERR_NULL_POINTER;
    return picture->info.u32KeyFlag == FIELD_SIGNAL_FRAME ? CopyPicture(picture, output)
                                                          : DeinterlacePicture(picture, output);
}

uint32_t CVideoDecodeStage::CopyPicture(const CDecFrameDesc* picture, CDecFrameDesc* output)
{
    if (!picture || !output)
        return ERR_NULL_POINTER;
    // The plane copy below is only for an output that brings its own buffer.
    if (output->Buffer().empty())
    {
        output->CopyAll(*picture);
        return 0;
    }

    const DecPicture& source = picture->picture;
    // Keeps the strides of the source while PlaceIn changes the pointers, so each plane can be
    // copied in one run, row padding included.
    DecPicture copy = source;
    if (!PlaceIn(output->Buffer(), copy))
        return ERR_NO_BUFFER;
    std::copy_n(source.pu8Y, LumaBytes(source), copy.pu8Y);
    std::copy_n(source.pu8U, ChromaBytes(source), copy.pu8U);
    std::copy_n(source.pu8V, ChromaBytes(source), copy.pu8V);
    Describe(copy, picture->info.u32Show, *output);
    return 0;
}

// Weaves one field into a frame of twice its height. The first field succeeds but is marked as not
// to be shown; the second completes the frame.
uint32_t CVideoDecodeStage::DeinterlacePicture(const CDecFrameDesc* field, CDecFrameDesc* output)
{
    if (!field || !output)
        return ERR_NULL_POINTER;
    const bool ownsBuffer = !output->Buffer().empty();
    // The stage's own buffer persists between calls, so what one field wrote is still there for
    // the next.
    const std::span<uint8_t> buffer = ownsBuffer ? output->Buffer() : MergeBuffer();
    if (buffer.empty())
        return ERR_OPERATE_FAILED;

    DecPicture frame = field->picture;
    // Two fields of 540 lines make 1080; the strides stay as they are.
    frame.u32Height *= 2;
    // A field that does not fit or is refused by the deinterlacer is delivered by itself, at its
    // own height.
    if (!PlaceIn(buffer, frame) || !Merge(*field, frame))
        return CopyPicture(field, output);

    const bool complete = field->info.u32KeyFlag == FIELD_SIGNAL_SECOND;
    if (complete || !ownsBuffer)
        Describe(frame, field->info.u32Show, *output);
    // Has to follow Describe, which sets u32Show from the field.
    if (!complete)
        output->info.u32Show = 0;
    return 0;
}

std::span<uint8_t> CVideoDecodeStage::MergeBuffer()
{
    // Allocated at the first field that needs it. If that fails the span is empty,
    // DeinterlacePicture gives up, and the next field tries again.
    if (!m_mergeBuffer)
    {
        m_mergeBuffer = CAlignedBuffer<>(kMergeBufferBytes);
        // Lines that no field has written yet then appear grey.
        std::ranges::fill(m_mergeBuffer.Span(), kMidGrey);
    }
    return m_mergeBuffer.Span();
}

bool CVideoDecodeStage::Merge(const CDecFrameDesc& field, const DecPicture& frame)
{
    const DecPicture& in = field.picture;
    // The sizes are those of the single field; only the output planes have the doubled height.
    return VN_Deinterlace(m_deinterlacer.get(), frame.pu8Y, frame.pu8U, frame.pu8V, in.pu8Y, in.pu8U, in.pu8V,
                          int32_t(in.u32Width), int32_t(in.u32Height), int32_t(in.u32StrideY), int32_t(in.u32StrideUV),
                          int32_t(frame.u32StrideY), int32_t(frame.u32StrideUV), int32_t(field.info.u32KeyFlag)) == 0;
}

} // namespace zt
