/*
 * Reduces a message of 64-byte blocks to 16 bytes. The transform mixes a block into the four state
 * words and counts it; the final function pads what remains, adds the length worked out from that
 * count and writes the result. It works on its own copy of the digest, so the caller's stays as it
 * was.
 */
#include "h264/post/wm_digest.h"

#include <algorithm>
#include <bit>
#include <utility>

#include "base/bytes.h"

namespace zt
{
namespace
{

constexpr size_t kSteps = 64;
constexpr size_t kStepsPerRound = 16;

/// floor(2^32 * |sin(step + 1)|)
constexpr uint32_t kSines[kSteps] = {
    0xD76AA478, 0xE8C7B756, 0x242070DB, 0xC1BDCEEE, 0xF57C0FAF, 0x4787C62A, 0xA8304613, 0xFD469501,
    0x698098D8, 0x8B44F7AF, 0xFFFF5BB1, 0x895CD7BE, 0x6B901122, 0xFD987193, 0xA679438E, 0x49B40821,
    0xF61E2562, 0xC040B340, 0x265E5A51, 0xE9B6C7AA, 0xD62F105D, 0x02441453, 0xD8A1E681, 0xE7D3FBC8,
    0x21E1CDE6, 0xC33707D6, 0xF4D50D87, 0x455A14ED, 0xA9E3E905, 0xFCEFA3F8, 0x676F02D9, 0x8D2A4C8A,
    0xFFFA3942, 0x8771F681, 0x6D9D6122, 0xFDE5380C, 0xA4BEEA44, 0x4BDECFA9, 0xF6BB4B60, 0xBEBFBC70,
    0x289B7EC6, 0xEAA127FA, 0xD4EF3085, 0x04881D05, 0xD9D4D039, 0xE6DB99E5, 0x1FA27CF8, 0xC4AC5665,
    0xF4292244, 0x432AFF97, 0xAB9423A7, 0xFC93A039, 0x655B59C3, 0x8F0CCC92, 0xFFEFF47D, 0x85845DD1,
    0x6FA87E4F, 0xFE2CE6E0, 0xA3014314, 0x4E0811A1, 0xF7537E82, 0xBD3AF235, 0x2AD7D2BB, 0xEB86D391};

/// One step of RFC 1321 section 3.4. Each is a function of its own, so that all its choices are made by the compiler.
template <size_t Step>
void RunStep(std::array<uint32_t, 4>& state, const H264WmBlock& block)
{
    constexpr size_t kRound = Step / kStepsPerRound;
    constexpr int kRotations[4][4] = {{7, 12, 17, 22}, {5, 9, 14, 20}, {4, 11, 16, 23}, {6, 10, 15, 21}};
    // The entry for the step's round is taken modulo 16 below. Step 17 is in round 1: 5 * 17 + 1 =
    // 86 and 86 % 16 = 6, so it reads word 6, at byte 24.
    constexpr size_t kWords[4] = {Step, 5 * Step + 1, 3 * Step + 5, 7 * Step};

    const auto [a, b, c, d] = state;
    const uint32_t mixes[4] = {(b & c) | (~b & d), (b & d) | (c & ~d), b ^ c ^ d, c ^ (b | ~d)};
    const uint32_t word = LoadLe<uint32_t>(&block[4 * (kWords[kRound] % kStepsPerRound)]);
    // The words move on by one place a step, so after 64 steps they are back in their own places
    // for the addition in the transform.
    state = {d, b + std::rotl(a + word + kSines[Step] + mixes[kRound], kRotations[kRound][Step % 4]), b, c};
}

template <size_t... Steps>
void RunSteps(std::array<uint32_t, 4>& state, const H264WmBlock& block, std::index_sequence<Steps...> /*steps*/)
{
    (RunStep<Steps>(state, block), ...);
}

} // namespace

void H264D_WmMd5Transform(H264WmDigest& digest, const H264WmBlock& block)
{
    std::array<uint32_t, 4> state = digest.au32State;
    RunSteps(state, block, std::make_index_sequence<kSteps>());
    for (size_t i = 0; i < state.size(); ++i)
        digest.au32State[i] += state[i];
    ++digest.u32Blocks;
}

H264WmBytes H264D_WmDigestFinal(H264WmDigest digest, std::span<const uint8_t> tail)
{
    constexpr uint8_t kFirstPadding = 0x80;
    constexpr size_t kLengthOffset = kWmBlockBytes - sizeof(uint32_t);

    // Worked out before the padding goes through the transform, which raises the block count.
    const auto messageBits = static_cast<uint32_t>(8 * (digest.u32Blocks * kWmBlockBytes + tail.size()));
    H264WmBlock block{};
    std::ranges::copy(tail, block.begin());
    block[tail.size()] = kFirstPadding;
    // After 59 bytes of tail the padding byte still fits in front of the length at byte 60. From
    // 60 on it does not, so this block is sent off and a zeroed one takes the length.
    if (tail.size() >= kLengthOffset)
        H264D_WmMd5Transform(digest, std::exchange(block, {}));
    StoreLe<uint32_t>(&block[kLengthOffset], messageBits);
    H264D_WmMd5Transform(digest, block);

    H264WmBytes result{};
    std::ranges::reverse(digest.au32State);
    for (size_t i = 0; i < digest.au32State.size(); ++i)
        StoreLe<uint32_t>(&result[4 * i], digest.au32State[i]);
    return result;
}

} // namespace zt
