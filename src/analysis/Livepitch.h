#pragma once
// F0 of each 25 ms block while recording. The whole-take analysis waits for the end of the take and
// chooses its track by a path through every frame; live there is only the sound so far. So each block's
// value comes from one frame of the newest sound (two of the longest periods searched, at most two
// blocks), through the same 50 Hz high-pass (run causally, block by block), with the same lag
// correlation, refined peaks and voicing checks as the whole-take analysis (PitchVoicing: the newest
// block's level against the take's loudest frame so far, suspect edges of the range, sub-harmonics), and one rule in
// place of the path: the strongest candidate, unless one near the last voiced block's pitch is almost as
// strong, so that a held note does not flip to its octave for a block while a real jump is followed. The
// block is voiced when that candidate beats the unvoiced one and scores as the chart draws.
// Prepare runs on the user-interface thread before a recording; Next on the capture thread, where it
// allocates nothing.

#include <cstdint>
#include <memory>
#include <vector>

#include "analysis/Fzero.h"
#include "analysis/Highpass.h"
#include "analysis/Pitchcandidates.h"
#include "analysis/Pitchpath.h"
#include "analysis/Pitchvoicing.h"

namespace vowelscope {

class LagCorrelation;

class LivePitch {
 public:

  LivePitch();
  ~LivePitch();
  LivePitch(const LivePitch&) = delete;
  LivePitch& operator=(const LivePitch&) = delete;

  // Sizes everything for blocks of up to blockLength samples and the F0 range minFrequency ..
  // maxFrequency Hz (swapped when reversed); frames of a power below powerThreshold (dB on the 16-bit
  // scale, as the F0 pass's threshold) are unvoiced. False, and every block unvoiced, when the range
  // holds no whole lag or memory fails.
  bool Prepare(unsigned sampleRate, unsigned blockLength, int minFrequency, int maxFrequency, double powerThreshold);
  // Forgets the sound so far (a new take).
  void Reset();

  // The value of the newest block: frequency and score of the chosen candidate and the frame's power,
  // or frequency 0 (score 0) when unvoiced, quiet or while less sound than one frame has arrived.
  FZeroValue Next(const int16_t* samples, unsigned count);

  // Samples of the frame each value is taken from.
  unsigned FrameLength() const { return frameLength; }

 private:
  unsigned rate = 0;
  unsigned frameLength = 0;
  unsigned levelSpan = 0;  // the newest samples whose level the relative check judges
  double threshold = 0.0;
  std::vector<int16_t> ring;  // the newest samples, written at `head`
  unsigned head = 0;
  unsigned filled = 0;
  std::vector<double> frame;
  std::vector<double> curve;  // correlations from lag curveStart on
  unsigned curveStart = 0;
  std::unique_ptr<LagCorrelation> correlation;
  std::unique_ptr<PitchCandidateFinder> finder;
  std::unique_ptr<PitchPath> strength;  // only its strength of a lone candidate
  HighPassFilter highPass{11025.0};
  bool primed = false;         // the high-pass has seen the take's first sample
  PitchVoicing voicing;
  double loudest = -1e30;      // the loudest frame's power so far in the take
  double lastFrequency = 0.0;  // of the last voiced block, 0 after a gap
  unsigned gap = 0;            // unvoiced blocks since then
};

}  // namespace vowelscope
