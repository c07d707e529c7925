#pragma once

#include <cstdint>

// The fields of an ASF data packet (5.2). In order: error correction flags and data (optional); length type flags;
// property flags; packet length; sequence; padding length; send time (u32, ms); duration (u16, ms); with multiple
// payloads, the payload flags; the payloads; padding.
//
// A payload: stream number and key bit; media object number; offset into the object; replicated data length;
// replicated data; with multiple payloads, the payload length; the bytes.

namespace zt::asf
{

/// The width of a field, as two bits of a flags byte give it.
enum LengthType : uint8_t
{
    LENGTH_ABSENT = 0,
    LENGTH_BYTE = 1,
    LENGTH_WORD = 2,
    LENGTH_DWORD = 3
};

/// Where in its flags byte the length type of a field lies.
struct LengthField
{
    uint8_t u8Shift;

    constexpr LengthType TypeIn(uint8_t flags) const { return static_cast<LengthType>(flags >> u8Shift & 3); }
    constexpr uint8_t Flags(LengthType type) const { return static_cast<uint8_t>(type << u8Shift); }
};

// Error correction flags.
constexpr uint8_t kErrorCorrectionPresent = 0x80;
constexpr uint8_t kErrorCorrectionLengthMask = 0x0F;

// Length type flags.
constexpr uint8_t kMultiplePayloads = 0x01;
constexpr LengthField kSequenceField{1};
constexpr LengthField kPaddingField{3};
constexpr LengthField kPacketLengthField{5};

// Property flags.
constexpr LengthField kReplicatedLengthField{0};
constexpr LengthField kObjectOffsetField{2};
constexpr LengthField kObjectNumberField{4};
constexpr LengthField kStreamNumberField{6}; ///< Always LENGTH_BYTE.

// Payload flags.
constexpr uint8_t kPayloadCountMask = 0x3F;
constexpr LengthField kPayloadLengthField{6};

/// Beside the stream number of a payload.
constexpr uint8_t kKeyFrameBit = 0x80;

/// Replicated data begins with the size of the media object (u32) and its presentation time (u32, ms).
constexpr uint32_t kReplicatedBytes = 8;

/// This replicated data length marks a compressed payload: a run of small whole objects (5.2.3.2).
constexpr uint32_t kCompressedPayload = 1;

} // namespace zt::asf
