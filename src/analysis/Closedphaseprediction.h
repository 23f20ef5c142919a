#pragma once
// The vocal tract's resonances read from the closed phases of the glottal cycles of one 25 ms frame.
//
// A fit to the spectrum (linear prediction, the all-pole fit to the harmonics) sees the resonances through
// the glottal source: at a high pitch only two or three harmonics lie near F1, and the source's own shape
// there (a pressed voice's weak first harmonic, a soft pulse's strong one) moves the fitted F1 by a harmonic
// or more, in either direction. In the time domain the source is plain to see instead. Each cycle the
// glottis closes with a sharp excitation, and until it opens again the sound is the free ringing of the
// tract, which an all-pole model predicts exactly, whatever the source looked like before. So this model
// predicts only those samples: linear prediction in covariance form (the prediction error summed over
// chosen samples, each predicted from the p before it, which may lie anywhere) over the first 40 % of each
// period after a closure (a shorter closed phase than that is a lax voice's), pooled over the 6 to 10 cycles
// of the frame.
//
// The closures are the strongest peaks of the frame inverse-filtered by the formants read so far (they need
// only be near: the resonances' ringing is gone and the excitations stand out), one per period of the pitch the
// frame was found to have. Which sign is the closing pulse the residual's skew usually tells (a recording may
// be inverted), but each pulse is led by a lobe of the other sign (the flow's fall steepening before it stops,
// a converter's low-pass ringing before the pulse), and a guide's F1 far from the tract's leaves enough of F1's
// ringing in the residual to tip the skew to the lobes; the closed phases would then start on the pulses. So
// the peaks of both signs are taken in turn, and the closures are those whose closed phases the model
// predicts with the smaller share of error. Where the residual's energy is not concentrated at the peaks of
// either sign (less than 35 % within a sample of them: noise that buries the excitation, a voice that never
// quite closes) the frame is left alone. A recording's steady noise is no such burial: the pre-emphasis and the
// inverse filter lift it most at the top of the band, where the voice is weakest, so under a floor 45 dB below the
// peak it makes up three quarters of the residual and more, and a sharp closure's share falls under a third. Where
// the pauses showed that noise (SetNoise), its expected part is taken off the residual's energy and off each
// sample at the closures, and the share is the voice's (a frame whose voice part does not stand above the noise's
// own spread over the frame cannot be judged, and is left alone too). A guide far from the tract, though, leaves
// F1 ringing in the residual that takes that share from the closures as well, so such a frame is judged once more
// on the residual of the resonances its closed phases gave, which leave the excitation alone as the tract's own
// would. Nor can this model tell a closed phase from a glottis that only closes softly and opens again early (a
// breathy voice, or a lax one whose return phase and next opening fill the period): there it takes in the source
// and reads F1 low, so the caller asks it only of a voice whose source slope is not breathy. The frame is
// pre-emphasised as the low path's is (the little spectral slope left of a return phase otherwise takes a resonance
// of its own), and the covariance form does not promise a stable model: a root outside the unit circle is mirrored
// inside, which keeps its frequency.
//
// The frame comes Hann-windowed, as every analysis of a block gets it; the samples where the window is
// above a tenth are divided by it again, since the prediction of one sample from the next ones needs them
// on one scale. Prepare allocates; Analyze allocates nothing and runs on the capture thread.

#include <vector>

#include "analysis/Complexnumber.h"
#include "analysis/Lpc.h"
#include "analysis/Warmroots.h"

namespace vowelscope {

class ClosedPhasePrediction {
 public:
  // Five resonances below the top of 11025 Hz, with no pole spent on the source's slope (the closed
  // phase has none).
  static constexpr int kOrder = 10;
  static constexpr int kGuideFormants = 4;

  // Allocates for Hann-windowed frames of N samples; false, with nothing allocated, when that fails.
  bool Prepare(unsigned N);
  void Release();
  bool IsPrepared() const { return frameLength > 0; }

  // The recording's rate and the widest resonance that counts as a formant (Hz), for the frames analysed next.
  void SetLimits(double sampleRate, double maxBandwidth) {
    rate = sampleRate;
    widest = maxBandwidth;
  }

  // The formants a frame was read as so far (Hz, `count` of them, ascending, 0 after the last): only near the
  // tract's, they find the closures (the first four are used).
  struct Guide {
    const double* frequencies = nullptr;
    const double* bandwidths = nullptr;
    int count = 0;
  };

  // The resonances narrower than the limit set in ascending frequency into count entries (0 after the last),
  // from a frame whose pitch is `pitch` Hz and whose formants were read as `guide` says. False, with zeros,
  // when the frame shows no clear closed phase, the model cannot be had, or no limits were set.
  bool Analyze(const double* frame, double pitch, const Guide& guide, double* frequencies, double* bandwidths,
               int count);

  // The recording's noise as its pauses showed it, for the frames analysed next: its autocorrelation per sample at
  // lags 0 .. kNoiseLags - 1, on the scale of the frames without their window; null for none (a clean recording).
  static constexpr int kNoiseLags = 2 * kGuideFormants + 2;
  void SetNoise(const double* lags);

  // The share of the residual's energy within a sample of the closures of the last frame analysed (0
  // when none were found): near 1 for a sharp closure, low for a breathy voice.
  double LastClosureShare() const { return closureShare; }


 private:
  // The residual of `y` (the pre-emphasised samples from `first` to `last`) inverse-filtered by the guide's
  // formants, into `residual`; the sign of its skew, 0 when no formant was given.
  double Residual(const Guide& guide);
  // The closures of the frame into `closures`, their count: the residual's peaks of `sign`, one per period.
  int Closures(double period, double sign);
  // The closures from the residual left by the guide given, and the prediction coefficients `a` from their
  // closed phases; false when the frame shows no clear closure (then, if a model could be had, its
  // resonances are in `retry`, `guided` of them).
  bool Attempt(double period, const Guide& guide);
  // Adds the covariance of y over samples from .. to - 1 to `covariance`.
  void AddSegment(int from, int to);
  // The prediction coefficients `a` from `covariance`, and the error they leave as a share of the predicted
  // samples' energy; NaN when it is singular.
  double Solve();
  // The resonances of `a` narrower than the limit in ascending frequency; their count.
  int Resonances(Resonance* kept);

  // The noise's power per sample in the residual Residual left last, 0 when no noise is known.
  double ResidualNoise() const;

  unsigned frameLength = 0;
  double rate = 0.0;        // Hz, the recording's (see SetLimits)
  double widest = 0.0;      // Hz, the broadest resonance kept
  int first = 0, last = 0;  // the samples that are predicted: the window above a tenth, less the order
  double closureShare = 0.0;
  std::vector<double> unwindow;    // 1 / Hann where the window is above a tenth, else 0
  std::vector<double> y;           // the frame without the window, pre-emphasised
  std::vector<double> residual;
  std::vector<int> closures;
  std::vector<double> covariance;  // (kOrder + 1) squared
  std::vector<double> normal, a;
  std::vector<double> best;  // the coefficients of the sign whose closed phases were predicted better
  std::vector<ComplexNumber> roots;
  double noise[2 * kGuideFormants + 1] = {};    // the pre-emphasised noise's autocorrelation; all 0 for none
  double inverse[2 * kGuideFormants + 1] = {};  // the inverse filter of the last residual, `inverseOrder` long
  int inverseOrder = 0;
  Resonance retry[kOrder];
  int guided = 0;
  WarmRoots rootFinder;
};

}  // namespace vowelscope
