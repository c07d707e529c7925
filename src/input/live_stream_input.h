#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <span>

#include "base/packet_ring.h"
#include "base/stream_formats.h"
#include "input/key_frame_gate.h"
#include "input/parse_buffer.h"
#include "ztplayer/types.h"

namespace zt
{

class CAudioDecodeStage;
class CAudioReframer;
class IStreamParser;
struct ParsedUnit;

/// Where the live input hands its frames while a recording runs. It is called on the pushing threads, with no lock
/// held, and the input does not act on the results of the writes.
class IRecordHook
{
public:
    virtual ~IRecordHook() = default;

    /// Writes a RecordState. Asked once per video push, so a write may still come after the recording has stopped.
    virtual uint32_t GetState(uint32_t* state) = 0;

    virtual uint32_t WriteVideo(const uint8_t* data, uint32_t length, uint32_t timeLow, uint32_t timeHigh,
                                uint32_t keyFlag) = 0;
    virtual uint32_t WriteAudio(const uint8_t* data, uint32_t length, uint32_t timeLow, uint32_t timeHigh,
                                uint32_t keyFlag) = 0;
};

/// The front of live play. It cuts pushed video into frames for the recording and the video ring, and pushed audio
/// into codec frames for the audio decode stage.
///
/// One thread at a time pushes video and one audio; the two may run at once. Any thread may set the drop threshold
/// and set or read the flow-control switch. All else, Reset() and destruction included, needs that no push is under
/// way, so it must not be done from inside the record hook. There is no lock: what the threads share is atomic.
class CLiveStreamInput
{
public:
    static constexpr int32_t kMaxVideoPush = kMaxFrameBytes - sizeof(RingRecord);
    static constexpr int32_t kMaxAudioPush = 7680;

    CLiveStreamInput();
    virtual ~CLiveStreamInput();

    /// The ring receives each admitted frame with attr1 = the low word of the time and attr2 = the key flag.
    uint32_t SetVideoRing(CPacketRing* ring);
    uint32_t SetRecordHook(IRecordHook* hook);
    uint32_t SetAudioDecodeStage(CAudioDecodeStage* stage);

    /// Chooses the frame parser, takes the buffers and sets up the audio re-framer. The records are not kept.
    uint32_t SetStreamFormat(const VideoInfo* video, const AudioFormat* audio);

    /// The longest frame of an ordinary stream of this format, for which the buffers that hold a frame are first made.
    /// The ring's own size bounds it too. A longer frame, up to kMaxFrameBytes, makes them grow: the parser's and the
    /// ring, here, and any packet buffer at its consumer.
    static uint32_t OrdinaryFrameBytes(const VideoInfo& video);

    /// 1: every audio packet is one codec frame and goes to the decoder whole.
    void SetAudioRawMode(uint32_t raw);

    /// The ring fill, in hundredths of a percent, from which frames are dropped; 6000 at first.
    uint32_t SetDropThreshold(int32_t threshold);
    uint32_t SetFlowControlOff(uint32_t off);
    uint32_t GetFlowControlOff(uint32_t* off) const;

    /// Takes the next bytes of the stream; the frames that they complete carry this push's time.
    /// ERR_INPUT_BUFFER_FULL, with nothing taken, when the ring has no room for that many bytes.
    uint32_t PushVideo(const uint8_t* data, int32_t length, uint32_t timeLow, uint32_t timeHigh);

    /// Decodes every codec frame that the packet completes and gives the decode stage's first failure, if any.
    uint32_t PushAudio(const uint8_t* data, int32_t length, uint32_t timeLow, uint32_t timeHigh);

    /// Frees the parser, the buffers and the re-framer. The ring, hook, stage and switches stay.
    uint32_t Reset();

private:
    void FlowControl();
    void MakeRingHold(size_t frameBytes);
    void CutThroughBuffer(std::span<const uint8_t> bytes, uint64_t time);
    bool GrowBuffer();
    size_t CutFrames(std::span<const uint8_t> bytes, uint64_t time);
    void DeliverVideo(const ParsedUnit& unit, uint64_t time);
    uint32_t ReframeAudio(std::span<const uint8_t> packet, uint64_t time);
    uint32_t DeliverAudio(std::span<const uint8_t> frame, uint64_t time);

    CPacketRing* m_ring = nullptr;
    IRecordHook* m_hook = nullptr;
    CAudioDecodeStage* m_audioStage = nullptr;

    // The video thread's.
    std::unique_ptr<IStreamParser> m_parser;
    uint32_t m_ordinaryFrameBytes = 0;
    CParseBuffer m_buffer; ///< Only H.264 has one: the other parsers consume each push whole.
    CKeyFrameGate m_gate;

    // The audio thread's.
    std::unique_ptr<CAudioReframer> m_reframer;
    bool m_audioRaw = false;

    std::atomic<bool> m_recording = false; ///< As the latest video push found it.
    std::atomic<int32_t> m_dropThreshold = CKeyFrameGate::kDefaultDropThreshold;
    std::atomic<uint32_t> m_flowControlOff = 0;
};

} // namespace zt
