#pragma once
// What the capture path measured in one recorded 25 ms block, as one record: its level and formants, its
// live pitch with the score that judged it, and its loudest sample. Listeners hear it on the capture
// thread and hand it on whole (the window queues it as one record), so nothing downstream has to pair
// a block's formants with its pitch again.

#include "analysis/Formantvalue.h"
#include "analysis/Fzero.h"
#include "base/Callback.h"

namespace vowelscope {

struct BlockResult {
  // Power in dB on the 16-bit scale, F1 and F2 in Hz (0 when the block is below the formant threshold).
  FormantValue formant;
  // The live F0: frequency 0 (score 0) when unvoiced; a voiced block's score is at least the F0 chart's
  // threshold, so a block counts as voiced exactly when the chart draws its dot.
  FZeroValue pitch;
  // The largest magnitude of the block's samples on the 16-bit scale: 32767 or 32768 is a clipped block.
  int peak = 0;

  bool Voiced() const { return pitch.frequency > 0.0f; }
};

// Told of each recorded block once it is analysed and stored.
using BlockCallback = Callback<BlockResult>;
using BlockCallbackContainer = CallbackContainer<BlockResult>;

}  // namespace vowelscope
