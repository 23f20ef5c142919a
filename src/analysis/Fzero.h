#pragma once
// F0 (pitch) by the normalised autocorrelation of the sound, in five stages:
// 1. The sound through a 50 Hz high-pass (HighPassStream): DC and rumble neither lift a quiet stretch
//    nor make the shortest lags correlate.
// 2. For every whole lag of the searched range, the Pearson correlation between the frame (two of the
//    longest periods searched) and the frame shifted by that lag (LagCorrelation).
// 3. The peaks of that curve, each moved to its true lag and height between whole lags by interpolation
//    (PitchCandidateFinder): a period that is not a whole number of samples no longer loses to its own
//    double, which does line up, and the frequency is not rounded to a whole lag.
// 4. The voicing checks (PitchVoicing): how far the frame's centre lies below the take's loudest level,
//    which candidates sit at the edge of the range, which are a multiple of the pitch a sub-harmonic's
//    harmonics show. They give every frame an unvoiced candidate and mark suspect ones.
// 5. Over the frames that have peaks, one candidate (or unvoiced) per frame by a path that favours the
//    higher of two near-equal candidates and penalises octave jumps and changes of voicing (PitchPath),
//    so that a track neither drops to a subharmonic, nor flips between octaves, nor flickers.
// The value of a voiced frame: the chosen frequency and its score, the correlation at the refined peak
// plus a small bias (0.00008 per Hz) toward higher frequencies. A frame the path finds unvoiced keeps its
// strongest candidate's frequency with a score of at most 0.5; a frame without any peak (silence, a
// curve rising or falling all the way) the best whole lag's, likewise at most 0.5. The score is kept, and
// IsVoiced below is the one rule by which the charts, the live pitch, the practice panel and the batch
// tables call a frame voiced: unvoiced sound and silence stay well below its score.
// Analyze runs on the worker thread of the F0 pass and calls its progress listeners on that thread.

#include <memory>
#include <vector>

#include "base/Callback.h"

namespace vowelscope {

class SoundStream;

// One F0 frame; all three are 0 for a frame that was not analysed.
struct FZeroValue {
  float frequency = 0.0f;  // Hz: sample rate / chosen lag (between whole lags)
  float score = 0.0f;      // correlation at the chosen lag + 0.00008 * frequency
  float power = 0.0f;      // dB on the integer sample scale, 0 when the frame's mean square is not positive
};

// A frame scoring at least this, at a frequency above 0, is voiced.
inline constexpr double kVoicedScore = 0.7;

inline bool IsVoiced(const FZeroValue& value) {
  return static_cast<double>(value.score) >= kVoicedScore && value.frequency > 0.0f;
}

// The F0 track of a stretch or a whole recording; value k stands for time k * frameShift.
class FZeroResult {
 public:
  FZeroResult(double frameShift, unsigned count) : frameShift(frameShift), values(count) {}
  virtual ~FZeroResult() = default;

  double frameShift;  // seconds between consecutive values
  std::vector<FZeroValue> values;
};

// Analyses one stretch of a sound stream frame by frame. Frames hold 2 * lagMax samples (lagMax =
// rate / minimum frequency, lagMin = rate / maximum frequency, integer divisions) and lags lagMin ..
// lagMax - 1 are searched; a refined frequency stays within the minimum and maximum frequency. Frame k
// is centred k * frameShift after the start of the stretch.
class FZeroAnalyzer {
 public:
  FZeroAnalyzer() = default;
  virtual ~FZeroAnalyzer() = default;
  FZeroAnalyzer(const FZeroAnalyzer&) = delete;
  FZeroAnalyzer& operator=(const FZeroAnalyzer&) = delete;

  void SetFrameShift(double seconds) { frameShift = seconds; }
  void SetMinFrequency(int hertz) { minFrequency = hertz; }
  void SetMaxFrequency(int hertz) { maxFrequency = hertz; }
  // The take's loudest level (dB on the integer sample scale, as the values' power): frames about 30 dB
  // below it are unvoiced. Without it a stretch is judged on its own correlations and edges only.
  void SetReferenceLevel(double powerDb) { referenceLevel = powerDb; hasReference = true; }
  double GetFrameShift() const { return frameShift; }
  int GetMinFrequency() const { return minFrequency; }
  int GetMaxFrequency() const { return maxFrequency; }

  // Told before each frame (position = frame index, maximum = frames of the stretch) and once at the end
  // (position = maximum).
  void AddProgressCallback(const ProgressCallback& callback) { progress.Add(callback); }

  // One value per frame of source frames start .. start + count (count 0: to the end of the source).
  // Null, without any progress report, when the frequencies are not positive or the minimum exceeds
  // the maximum, when the range holds no whole lag, when the frame shift is less than one sample, when
  // the source is not mono 16-bit integer or 32-bit float, when the stretch gives no frame, and when
  // memory or reading fails. A maximum frequency above the sample rate searches from a lag of 1.
  std::unique_ptr<FZeroResult> Analyze(SoundStream& source, unsigned start, unsigned count);

 private:
  double frameShift = 0.01;
  int minFrequency = 100;
  int maxFrequency = 400;
  double referenceLevel = 0.0;
  bool hasReference = false;
  CallbackContainer<ProgressCallbackParams> progress;
};

}  // namespace vowelscope
