#pragma once
// One analysed block of a recording (kRecordingBlockFrames, 25 ms): value k covers frames
// k * kRecordingBlockFrames to (k + 1) * kRecordingBlockFrames - 1.

#include "base/Callback.h"

namespace vowelscope {

struct FormantValue {
  double power = 0.0;  // dB on the 16-bit sample scale (full scale is about 90.3 dB); 0 for silence
  double f1 = 0.0;     // Hz, 0 when none
  double f2 = 0.0;     // Hz, 0 when none
};

// Told of each block as the capture thread analyses it.
using FormantTrackCallback = Callback<FormantValue>;
using FormantTrackCallbackContainer = CallbackContainer<FormantValue>;

}  // namespace vowelscope
