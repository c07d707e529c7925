/*
 * Wraps one direction of a voice stream, encoder or decoder, so that tests can pass frames and
 * samples as containers and compare codec states byte by byte. Each call also checks the result
 * code, and Encode checks that nothing is written behind the frame.
 */
#pragma once

#include <gtest/gtest.h>

#include "support/speech.h"
#include "ztplayer/voice.h"

namespace zt::test
{

// Bytes of state that a mode may use. The size is exact, so that a write beyond it leaves the
// allocation.
inline size_t StateSize(int mode)
{
    switch (mode)
    {
    case 1:
    case 2:
    case 65:
    case 66:
        return 2;
    case 3:
    case 35:
    case 67:
        return 5;
    case 68:
        return 52;
    default:
        return 108;
    }
}

/// One direction of a stream. The state lies at an odd address and ends with its allocation, where the sanitizers
/// watch.
class CVoiceStream
{
public:
    CVoiceStream(uint32_t (*reset)(void*, uint16_t), uint16_t mode) : m_memory(1 + StateSize(mode), 0xEE)
    {
        EXPECT_EQ(reset(Block(), mode), 0u);
    }

    void* Block() { return &m_memory[1]; }
    const Bytes& Memory() const { return m_memory; }

    Bytes Encode(std::span<const int16_t> pcm)
    {
        Bytes frame(VOICE_MAX_FRAME_SIZE, 0xEE);
        EXPECT_EQ(VN_VOICE_EncodeFrame(Block(), pcm.data(), frame.data(), static_cast<int16_t>(pcm.size())), 0u);
        const size_t size = 4 + 2 * frame[2];
        // The filler behind the last payload word must be untouched.
        EXPECT_EQ(Bytes(frame.begin() + size, frame.end()), Bytes(frame.size() - size, 0xEE));
        frame.resize(size);
        return frame;
    }

    // The frame is taken by value because decoding may repack it in place.
    Samples Decode(Bytes frame, uint32_t expected = 0)
    {
        Samples pcm(VOICE_MAX_SAMPLES);
        // Starts at 1 so that a refused frame shows whether the count was set to 0.
        uint16_t count = 1;
        EXPECT_EQ(VN_VOICE_DecodeFrame(Block(), frame.data(), pcm.data(), &count), expected);
        pcm.resize(count);
        return pcm;
    }

private:
    Bytes m_memory;
};

inline CVoiceStream Encoder(uint16_t mode)
{
    return {VN_VOICE_EncReset, mode};
}

inline CVoiceStream Decoder(uint16_t mode)
{
    return {VN_VOICE_DecReset, mode};
}

inline Bytes Payload(const Bytes& frame)
{
    return {frame.begin() + 4, frame.end()};
}

inline Bytes Frame(const Bytes& payload)
{
    // The head counts 16-bit words in one byte, so a payload needs an even size of at most 510
    // bytes.
    Bytes frame = {0, 1, static_cast<uint8_t>(payload.size() / 2), 0};
    Append(frame, payload);
    return frame;
}

} // namespace zt::test
