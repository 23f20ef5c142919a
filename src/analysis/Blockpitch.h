#pragma once
// The pitch of each formant block, from its autocorrelation divided by the window's own (so that a long lag
// is not penalised for the window's taper): the formant analysis needs it to choose its model, and it runs
// on the capture thread for every 25 ms block, so it reuses what the last block found. A voice moves its
// pitch by a few per cent from one block to the next: the lags within 8 % of the last block's period, and
// those around half of it (a voice that jumps an octave up), by direct sums, are enough (Near). Every fifth
// block, and whenever that finds no period, the frame gets every lag (Full), its correlation from the power
// spectrum by one more transform, which HarmonicFormants has at hand for its harmonic peaks. The first
// periodic frame after one without a period has nothing to follow, and the next blocks follow what it takes
// (looking at half of it, never at a third), so its periodic peaks are judged again by their correlation
// coefficients, which the window's division at long lags cannot flatter (FirstPeriod). Either search
// takes a shorter lag within 10 % of its best peak's correlation, so that a frame does not take twice its
// period; the lag it passed over is kept (PassedOver) for the caller to judge on the block's spectrum, which
// tells a higher pitch from a voice whose odd harmonics are merely weak, as the correlation cannot: at twice or
// four times the lag taken, the octave below it; at three or five times, the best itself (a man through a
// telephone line, F1 on his fifth harmonic, correlates at a fifth of his period about as well as at it). On a
// recording that has lost its low end the full search also passes over the longest lag at a multiple of the one
// taken whose correlation comes within 10 % of it, as the shorter lag is taken.
//
// All work arrays are allocated by Prepare: Near and Full allocate nothing.

#include <cstddef>
#include <vector>

namespace vowelscope {

class BlockPitch {
 public:
  // Allocates for Hann-windowed frames of N samples and a correlation at lags 0 .. lags - 1; false, with
  // nothing allocated, when that fails.
  bool Prepare(unsigned N, size_t lags);
  void Release();
  // The Hann window's energy: the sum of its squared weights.
  double WindowEnergy() const { return windowEnergy; }
  // The windowed frame less its offset (a recording's DC, times the window), into out: a constant under the
  // window correlates with itself at every lag as well as a period does once divided by the window's own
  // correlation, so the quiet stretches of a recording with an offset read as a pitch of several hundred hertz,
  // had no pause, and taught no noise floor.
  void TakeOutOffset(const double* frame, double* out) const;

  // The search near the last block's period: true when that settled the frame's pitch (Hz, 0 for none),
  // false when it needs the full search. The frame holds the N windowed samples.
  bool Near(const double* frame, double sampleRate, double& pitch);
  // The full search, over the frame's autocorrelation at lags 0 .. Longest(sampleRate) + 1 as the caller
  // wrote it to Correlation() (unnormalised): the pitch in Hz, 0 when the frame is not periodic.
  int Longest(double sampleRate) const;
  double* Correlation() { return correlation.data(); }
  // The frame is the one Near was given.
  double Full(const double* frame, double sampleRate);
  // The pitch of the longer lag that Near or Full passed over for a shorter one within 10 % of its correlation
  // (Hz, 0 when they took the best peak): the shorter one is taken because a frame should not take twice its
  // period, but a voice whose odd harmonics are weak (F1 on the second, the first 12 dB under it) correlates
  // at half its period almost as well as at its period, and only its spectrum tells the two apart (the
  // caller's, see HarmonicFormants::Pitch).
  double PassedOver(double sampleRate) const;
  // The block's pitch as taken (Hz, 0 for none), where the next block looks: a frame without a period
  // sends the next one back to the full search.
  void Follow(double pitch, double sampleRate) { lastLag = pitch > 0.0 ? sampleRate / pitch : 0.0; }
  // Whether the recording has lost its low end to its channel (a telephone line): the full search then also passes
  // over the longest lag at a multiple of the one it takes that comes within 10 % of it (why, in the .cpp).
  void SetLineCut(bool cut) { lineCut = cut; }

 private:
  int Shortest(double sampleRate) const;
  // Over the correlation at lags from .. to (and one either side): the highest local peak (0 when
  // there is none, best its value), the first peak of at least atLeast (else otherwise), and where
  // between whole lags the peak at lag lies.
  int BestPeak(int from, int to, double& best) const;
  int ShortestPeak(int from, int to, double atLeast, int otherwise) const;
  double PeakShift(int lag) const;
  // The longest peak within 2 % of a multiple of `lag` up to `longest` and within 10 % of its correlation, 0 when
  // there is none.
  int LongestMultiple(int lag, int longest) const;
  // A voice's first period, where the window's division chose the lag `chosen` (why, in the .cpp).
  int FirstPeriod(const double* frame, int shortest, int chosen) const;
  // The frame's correlation coefficient at lag, its two stretches weighted alike.
  double Coefficient(const double* frame, int lag) const;

  unsigned frameLength = 0;
  double windowEnergy = 0.0;
  double lastLag = 0.0;     // the last frame's period in samples, 0 when it had none
  int passedLag = 0;        // the longer lag this frame passed over, 0 for none
  int sinceFullSearch = 0;  // frames since the pitch was last searched over every lag
  bool lineCut = false;     // the recording has lost its low end
  bool fresh = true;        // the last frame had no period: nothing is known of the voice
  std::vector<double> windowCorrelation;  // the Hann window's own autocorrelation, normalised
  std::vector<double> correlation;        // the frame's autocorrelation, normalised where searched
  std::vector<double> window;             // the Hann window
  std::vector<double> inverseWindow;      // 1 / the Hann window, 0 where the window is
};

}  // namespace vowelscope
