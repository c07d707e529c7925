#pragma once

#include <cstddef>
#include <cstdint>

#include "asf/objects.h"
#include "asf/stream_params.h"

namespace zt::asf
{

/// How much of each stream a player is told to buffer before it starts; also the file's preroll.
constexpr uint32_t kBufferWindowMs = 3000;

/// Room for the header of any profile.
constexpr size_t kMaxHeaderBytes = 2048;

/// In ticks of 100 ns; 0 without video.
uint64_t TimePerFrame(const Profile& profile);

/// Writes all that precedes the first packet: the Header Object and the head of the Data Object.
/// The length depends on the profile alone, so the final header can take the place of the first.
void WriteHeader(CByteWriter& writer, const Profile& profile, const FileProperties& file);

} // namespace zt::asf
