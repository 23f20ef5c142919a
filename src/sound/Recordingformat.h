#pragma once
// The format of everything the program records, analyses and saves: 16-bit signed PCM, mono, 11025 Hz,
// and the block it is analysed in: the input delivers one block per buffer, the formant track holds one
// value per block, and the F0 pass measures levels per block.

#include <cstdint>

#include "sound/Soundformat.h"

namespace vowelscope {

inline constexpr uint32_t kRecordingRate = 11025;  // Hz

// One block: 25 ms, truncated to whole frames as every conversion of seconds to frames is.
inline constexpr double kRecordingBlockSeconds = 0.025;
inline constexpr uint32_t kRecordingBlockFrames = kRecordingRate * 25 / 1000;  // 275
static_assert(kRecordingBlockFrames == static_cast<uint32_t>(kRecordingRate * kRecordingBlockSeconds));

SoundFormat RecordingFormat();

}  // namespace vowelscope
