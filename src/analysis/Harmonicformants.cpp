#include "analysis/Harmonicformants.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <numbers>

#include "analysis/Harmonicpeak.h"
#include "analysis/Harmonicspacing.h"
#include "analysis/Harmoniczero.h"
#include "analysis/Lpc.h"
#include "analysis/Mathutilities.h"

namespace vowelscope {

namespace {
constexpr double kPi = std::numbers::pi;
// Hz: the width an F2 read as wide as a high voice's harmonic spacing is held at to place it (a tract's F2 is 50 to
// 150 Hz wide; the levels, seeing it only through the harmonics either side, spread it over the spacing).
constexpr double kHeldF2Width = 100.0;
constexpr int kLowCutHarmonics = 40;     // the harmonics a low voice's spectrum shows the low cut with, at most
constexpr double kLowCutTop = 2000.0;    // Hz, and the highest
constexpr double kOddGone = 0.01;        // the lower pitch's own harmonics under this share of the rest: gone
constexpr double kHighVoice = 165.0;     // Hz: from here up the harmonics are too sparse for plain LPC
constexpr double kLowVoiceLift = 0.8;    // a second first difference on the low path, after the user's
constexpr double kHarmonicPreEmphasis = 0.9;
constexpr double kTopHarmonic = 5300.0;  // Hz: harmonics above are left out (the anti-alias slope)
constexpr double kUsualTilt = HarmonicLevels::kUsualSlope;      // dB: the source the low path's lift was set for
constexpr double kTiltDeadZone = HarmonicLevels::kUsualSpread;  // dB either side of it that are left alone
constexpr double kMaxTilt = 6.0;       // dB per octave: the most one first-order section undoes
constexpr double kTiltSmoothing = 0.5; // weight of each new measurement
constexpr double kDensePitch = 220.0;   // Hz: below it linear prediction still sees the envelope
// The floor a pause taught is taken off three times over: a bin of noise alone lies above three times its mean
// in 5 % of bins only (its power is exponentially distributed), so little of it is left to lift.
constexpr double kOverSubtract = 3.0;
constexpr double kKeptFloor = 0.01;         // of the floor left in a bin where nothing stands above it (-20 dB)
constexpr long kGainSpan = 2;               // bins either side whose power judges a bin's share above the floor
// A harmonic the floor hides keeps a third of the floor's level: the harmonic fit follows a deep valley as
// closely as a peak, and would spend a resonance on one.
constexpr double kKeptUnderHarmonic = 0.3;
// A top the floor hides: at least this many harmonics, and the F1 read below it within this share of the answer's.
constexpr int kLeastHiddenTop = 3;
constexpr double kSameF1 = 0.1;
constexpr double kFloorMatters = 1e-3;   // the lifted floor's share of the lifted block from which it is taken off
constexpr double kBelowSecond = 2.0;     // F1 below this many F0 is read from the first harmonic's level
constexpr double kClearOfFirst = 1.25;   // F1 nearer H1 than this turns its phase as one above H2 would

static_assert(DiscreteAllPole::kMostPeaks <= 64, "hiddenPeaks holds a bit per peak");
static_assert(ClosedPhasePrediction::kNoiseLags <= HarmonicFormants::kLowOrder + 1, "the floor's lags from lagCosine");

// A power of two that holds the frame and its longest pitch lag without the circular correlation
// wrapping onto them.
size_t FftSize(unsigned N) {
  size_t size = 256;
  while (size < N + N / 2 + 2) size *= 2;
  return size;
}

}  // namespace

bool HarmonicFormants::Prepare(unsigned N) {
  static_assert(kWideOrder <= DiscreteAllPole::kMostOrder, "the fit's phasors reach the wider model");
  Release();
  if (N < 16) return false;
  const size_t size = FftSize(N);
  const size_t half = size / 2;
  try {
    centred.assign(N, 0.0);
    work.assign(size, 0.0);
    power.assign(half + 1, 0.0);
    emphasis.assign(half + 1, 0.0);
    r.assign(kMaxOrder + 1, 0.0);
    a.assign(kMaxOrder + 1, 0.0);
    roots.assign(kMaxOrder, {});
    lagCosine.assign(static_cast<size_t>(kLowOrder + 1) * (half + 1), 0.0);
    lifted.assign(half + 1, 0.0);
  } catch (const std::bad_alloc&) {
    Release();
    return false;
  }
  if (!transform.Prepare(size) || !harmonicFit.Prepare() || !rootFinder.Prepare(kMaxOrder) ||
      !closedReading.Prepare(N) || !pitchSearch.Prepare(N, half + 1) || !noiseFloor.Prepare(half + 1)) {
    Release();
    return false;
  }
  band.Prepare(pitchSearch.WindowEnergy());
  for (size_t k = 0; k <= half; ++k) {
    // |1 - c e^{-iw}|^2: the pre-emphasis of the harmonic path, applied to the power spectrum.
    emphasis[k] = 1.0 + kHarmonicPreEmphasis * kHarmonicPreEmphasis -
                  2.0 * kHarmonicPreEmphasis * std::cos(2.0 * kPi * static_cast<double>(k) / static_cast<double>(size));
    // The autocorrelation from the power spectrum, real and even over the whole circle: the bins between 0 and
    // the middle count twice.
    for (int lag = 0; lag <= kLowOrder; ++lag) {
      lagCosine[static_cast<size_t>(lag) * (half + 1) + k] =
          (k == 0 || k == half ? 1.0 : 2.0) *
          std::cos(2.0 * kPi * static_cast<double>(k) * lag / static_cast<double>(size));
    }
  }
  frameLength = N;
  return true;
}

void HarmonicFormants::Release() {
  centred = {};
  work = {};
  transform.Release();
  power = {};
  emphasis = {};
  harmonicFit.Release();
  for (std::vector<double>* v : {&lagCosine, &lifted}) *v = {};
  r = {};
  a = {};
  roots = {};
  rootFinder.Release();
  band.Reset();
  closedReading.Release();
  sourcePhase.Reset();
  sourceLift.Reset();
  pitchSearch.Release();
  tiltExcess = 0.0;
  tiltPitch = 0.0;
  candidates.Forget();
  lowCut.Reset();
  noiseFloor.Release();
  floorLagsFresh = false;
  frameLength = 0;
}

void HarmonicFormants::PowerSpectrum(const double* frame) {
  const int N = static_cast<int>(frameLength);
  const size_t half = transform.Half();
  std::copy(frame, frame + N, work.begin());
  std::fill(work.begin() + N, work.end(), 0.0);
  transform.Transform(work.data());
  for (size_t k = 0; k <= half; ++k) {
    const ComplexNumber X = transform.Bin(k);
    power[k] = X.re * X.re + X.im * X.im;
  }
  haveSpectrum = true;
}

double HarmonicFormants::Pitch(const double* frame) {
  double pitch = 0.0;
  pitchSearch.SetLineCut(lowCut.Cut());
  if (!pitchSearch.Near(frame, sampleRate, pitch)) pitch = FullPitch(frame);
  // The search took a shorter lag than its best peak: a higher pitch whose harmonics the longer lag's lower
  // one also has. Taken only as far as the spectrum bears it out, where the lower pitch's own harmonics (between
  // every second, third or fifth) are gone; a voice with F1 on its second harmonic keeps its first and third
  // 13 dB or so under the rest, and read an octave high it would fit only its even harmonics; a man on a
  // telephone line keeps those beside his F1 on his fifth, and read at five times his pitch would fit only it.
  const double passed = pitchSearch.PassedOver(sampleRate);
  if (!(pitch > 0.0 && passed > 0.0)) return pitch;
  const long divisor = std::lround(pitch / passed);
  if (divisor < 2 || divisor > HarmonicSpacing::kMostSpacing) return pitch;
  if (!haveSpectrum) PowerSpectrum(frame);
  const int spacing = HarmonicSpacing::Spacing(Levels(), passed, static_cast<int>(divisor), kLowCutTop, kOddGone);
  // The lag taken is kept when it is the one the spectrum names: its peak is known better than a multiple's.
  return spacing == divisor ? pitch : spacing * passed;
}

double HarmonicFormants::FullPitch(const double* frame) {
  // The power spectrum, kept for the harmonic peaks, and from it the autocorrelation at every lag:
  // two transforms of half the padded length cost less than the direct sums. Digital silence (pauses
  // in a file) has no pitch and needs neither.
  const int N = static_cast<int>(frameLength);
  if (std::all_of(frame, frame + N, [](double x) { return x == 0.0; })) return 0.0;
  const size_t size = work.size(), half = transform.Half();
  PowerSpectrum(frame);
  for (size_t k = 0; k <= half; ++k) work[k] = power[k];
  for (size_t k = half + 1; k < size; ++k) work[k] = power[size - k];
  transform.Transform(work.data());
  // The power spectrum is real and even, so its transform is the correlation (times the length).
  double* c = pitchSearch.Correlation();
  const int longest = pitchSearch.Longest(sampleRate);
  for (int lag = 0; lag <= longest + 1; ++lag) c[lag] = transform.Bin(static_cast<size_t>(lag)).re;
  return pitchSearch.Full(frame, sampleRate);
}

bool HarmonicFormants::HarmonicPeaks(double pitch) {
  const size_t size = work.size();
  const double binHz = sampleRate / static_cast<double>(size);
  // Below the anti-alias slope, and below the top of the band the recording holds: a cliff there is the
  // channel's, not the voice's, and a fit to it spends resonances on it.
  double top = std::min(kTopHarmonic, 0.5 * sampleRate - 0.5 * pitch);
  if (band.EndsEarly()) top = std::min(top, band.Top());
  harmonicFit.Clear();
  hiddenPeaks = 0;
  const double* floor = noiseFloor.Floor();
  const HarmonicLevels levels = Levels();
  // Each harmonic's peak: the strongest bin within a quarter of F0 of where it should be, refined by the
  // parabola through the log powers of it and its neighbours.
  for (int k = 1; k * pitch < top && harmonicFit.Count() < DiscreteAllPole::kMostPeaks; ++k) {
    // At the harmonic itself: within one frame the pitch is known better than any one peak's place. The
    // pre-emphasised spectrum: the power of the frame's, times that of the first difference.
    double peak = std::exp(levels.Level(k * pitch, pitch, emphasis.data()));
    // Less the recording's floor: a harmonic the floor hides tells nothing of the envelope but the floor.
    if (floor) {
      const size_t bin = static_cast<size_t>(std::lround(k * pitch / binHz));
      const double under = floor[bin] * emphasis[bin];
      const double left = peak - kOverSubtract * under;
      if (!(left > kKeptUnderHarmonic * under)) hiddenPeaks |= std::uint64_t{1} << harmonicFit.Count();
      peak = std::max(left, kKeptUnderHarmonic * under);
    }
    harmonicFit.Add(2.0 * kPi * k * pitch / sampleRate, peak);
  }
  return harmonicFit.Count() > kHighOrder / 2;
}

void HarmonicFormants::FollowTilt(double pitch, const double* frequencies, const double* bandwidths, int count) {
  const double slope = Levels().SourceSlope(pitch, frequencies, bandwidths, count);
  if (!std::isfinite(slope)) return;
  tiltExcess += kTiltSmoothing * (std::clamp(slope - kUsualTilt, -20.0, 20.0) - tiltExcess);
}

double HarmonicFormants::TiltSection(double pitch) const {
  // Beyond the dead zone, stretched so that the most is undone in full.
  const double beyond = std::max(0.0, std::fabs(tiltExcess) - kTiltDeadZone);
  const double undo = std::min(kMaxTilt, beyond * kMaxTilt / (kMaxTilt - kTiltDeadZone));
  if (!(undo > 0.0) || !(pitch > 0.0)) return 0.0;
  // A section 1 - c z^-1 changes the power ratio of w to 2w by q = (a^2 + w^2) / (a^2 + 4 w^2), a = 1 - c,
  // near its corner: the corner a that gives `undo` dB over the octave.
  const double w = 2.0 * kPi * pitch / sampleRate;
  const double q = std::pow(10.0, -undo / 10.0);
  return std::clamp(1.0 - w * std::sqrt(std::max(0.0, (4.0 * q - 1.0) / (1.0 - q))), 0.0, 0.99);
}

void HarmonicFormants::UndoTilt(double pitch) {
  const double c = TiltSection(pitch);
  if (!(c > 0.0)) return;
  const int N = static_cast<int>(frameLength);
  double* x = work.data();
  if (tiltExcess > 0.0) {
    PreEmphasis(x, x, c, N);  // darker: one more lift
  } else {
    for (int n = 1; n < N; ++n) x[n] += c * x[n - 1];  // brighter: its inverse
  }
}

void HarmonicFormants::Choose(const double* frame, double pitch, double* frequencies, double* bandwidths, int count) {
  candidates.Clear();
  candidates.Take(frequencies, bandwidths, count);
  // Most blocks stop here; but at a pitch whose harmonics lie too sparse under F1 and F2 to hold both, an answer
  // that may have put them under one resonance looks no less sure than a front vowel's, and only the wider model
  // tells the two apart (below it, the harmonics hold both).
  const bool mayHaveMerged = pitch >= kDensePitch && FormantCandidates::MayHaveMerged(candidates.At(0));
  if (FormantCandidates::Trusted(candidates.At(0)) && !mayHaveMerged) return;
  double f[kMaxOrder], b[kMaxOrder];
  // The check on the harmonic fit is the frame's own, without the slope the low path follows: that was
  // measured on other blocks, maybe of another vowel (with it, a breathy /u/ after an /i/ in one take
  // read F2 as F1).
  if (pitch < kDensePitch && LowPath(frame, pitch, {.lift = true}, f, b, kMaxOrder)) {
    candidates.Take(f, b, kMaxOrder);
  }
  int score = 0;
  int chosen = candidates.Best(score, true);
  // The wider model when no answer so far is free of doubt, when the answer, broad, would move the trail away
  // from the last block's sure answer (the wider model may continue it), or when the four may have merged F1
  // and F2 (the wider model's evidence decides, see FormantCandidates::Merged).
  const bool moves = candidates.Following() && !FormantCandidates::Trusted(candidates.At(chosen)) &&
                     !candidates.Continues(candidates.At(chosen));
  // A band that ends below F3's range leaves the four resonances more than it holds: with F1 to F3 in it and
  // F1 where a vowel has it, nothing is missing that a fifth could find, and five would spend the spare ones
  // on a pole on one harmonic at the band's top, pulling F1 and F2 off with it.
  const FormantCandidates::Candidate& four = candidates.At(0);
  const bool spare = band.EndsEarly() && band.Top() < FormantCandidates::kTopOfF3 &&
                     FormantCandidates::FormantsBelow(four, band.Top()) >= 3 &&
                     four.f[0] <= FormantCandidates::kHighestF1;
  int besideSpare = -1;  // the wider model's answer when its F1 was read beside a spare resonance it left out
  if ((score > 0 || moves || mayHaveMerged) && !spare && FitHarmonics(kWideOrder, {}, f, b)) {
    FormantCandidates::LeaveOutSlope(f, b, kMaxOrder);
    const bool below = FormantCandidates::LeaveOutSpareBelow(four, f, b, kMaxOrder);
    const bool leftOut = FormantCandidates::LeaveOutSpareBetween(four, f, b, kMaxOrder) || below;
    candidates.Take(f, b, kMaxOrder);
    if (leftOut) besideSpare = candidates.Count() - 1;
    chosen = candidates.Best(score, true);
  }
  // No model of the harmonics found F1 at all (a resonance below the first harmonics can slip between them):
  // linear prediction of the frame sees it whatever the pitch.
  const double f1 = candidates.At(chosen).f[0];
  if (pitch >= kDensePitch && !(f1 > 0.0 && f1 <= FormantCandidates::kHighestF1) &&
      LowPath(frame, pitch, {.lift = true, .undo = true}, f, b, kMaxOrder)) {
    candidates.Take(f, b, kMaxOrder);
    chosen = candidates.Best(score, true);
  }
  // The F1 read beside a spare is pulled by it (up from below, down from above): the four's reading of the same
  // resonance stands.
  const double fourF1 = four.f[0], fourB1 = four.b[0];
  candidates.Give(chosen, frequencies, bandwidths, count);
  if (chosen == besideSpare && count > 0) {
    frequencies[0] = fourF1;
    bandwidths[0] = fourB1;
  }
}

void HarmonicFormants::ReadClosedPhase(const double* frame, double pitch, double* frequencies, double* bandwidths,
                                       int count, bool suspect) {
  // The phases judge against a slope that says breathy on a high voice only.
  SourcePhase* phases = useSourcePhase && pitch >= kHighVoice ? &sourcePhase : nullptr;
  closedReading.SetNoise(FloorLags());
  const ClosedPhaseReading::Block block{
      .frame = frame, .pitch = pitch, .levels = Levels(), .phases = phases, .bandEnds = band.EndsEarly()};
  closedReading.Read(block, frequencies, bandwidths, count, suspect);
}

void HarmonicFormants::FirstHarmonic(const double* frame, double pitch, double* frequencies, double* bandwidths,
                                     int count) {
  // Only where the answer lays F1 between the first two harmonics, so that H1's level decides it. An F1 within a
  // quarter of F0 of H1 turns the phases of H1 and H2 as one between H2 and H3 would, so it is left alone (it is
  // what a high child's /i/ or /u/ has); so is a recording whose band ends early (the phases there are the
  // channel's as much as the voice's).
  if (!(frequencies[0] > kClearOfFirst * pitch && frequencies[0] < kBelowSecond * pitch)) return;
  if (band.EndsEarly()) return;
  // H1 need not stand above H2: a laxer voice's fit may lay F1 (and F2 with it) half a harmonic low with H1
  // under H2 as well, and the phases tell that reading the same way. A telephone line's filter, which takes
  // H1 down and turns its phase, fools the relative phase but not the bend over H2 to H4 (below).
  if (harmonicFit.Count() - 1 <= kHighOrder / 2) return;
  // Only an answer whose resonances leave the source no glottal pulse's bend of the phases over H2 to H4 is in doubt
  // (it needs neither the harmonics above nor the polarity). The reading without H1 must then leave the source a
  // pulse's phase from H1 to H2, clearly better than the answer does (or, where both leave it near one, a pulse's bend
  // where the answer's is clearly not: below), and bend H2 to H4 no further from a pulse's: a filter that turns H1's
  // phase (a telephone line's) fools the first test, not the second. An F2 by H4 (a woman's /o/) turns H4's phase by up
  // to half a turn within its own width, so the bend as read says as much about the fit's F2 as about F1: for that
  // second test each reading's F2 may lie anywhere within the half harmonic the fit cannot place it closer than, and
  // the reading without H1 passes where its bend can then be a pulse's, or be no further from one than the answer's.
  // The doubt itself is judged on the bend as read: within that half harmonic a narrow F2 beside a harmonic can bend
  // the phases almost any way, and would excuse a wrong F1 as well.
  const SourcePhase::Frame measured{frame, static_cast<int>(frameLength), sampleRate, pitch};
  if (!sourcePhase.Measure(measured, 4)) return;
  const double withBend = sourcePhase.Bend(frequencies, bandwidths, count);
  if (!(withBend > SourcePhase::kPhaseMargin) || !sourcePhase.Measure(measured)) return;
  sourcePhase.LearnPolarity(frequencies, bandwidths, count);
  const double with = sourcePhase.Relative(frequencies, bandwidths, count);
  double f[kMaxOrder], b[kMaxOrder];
  if (!FitHarmonics(kHighOrder, {.first = 1}, f, b)) return;
  if (!(f[0] > frequencies[0] && f[0] <= FormantCandidates::kHighestF1)) return;
  double without = sourcePhase.Relative(f, b, kMaxOrder);
  // A broad F1 between H1 and H2 turns the phases of H1 and H2 but little, so both readings may leave the source
  // near a pulse's relative phase (a breathy woman's /o/ at 225 Hz: the answer's within 0.8 rad of it, the truth's
  // within 0.4). The bend then speaks alone: where the reading without H1 leaves a pulse's bend and the answer
  // clearly does not (no filter acting on H1, a telephone line's included, moves the bend). Each reading's F1 may
  // be narrower than the fit read it (see SourcePhase::NarrowerBend): the fit without H1 reads that /o/'s F1 in
  // its place but three to nine times its width, which bends H2 to H4 as far from a pulse's as the wrong F1 does,
  // while no width of the wrong F1 brings its bend within 1.5 rad of a pulse's. The reading's relative phase is
  // then judged at the width that bears its bend out.
  // Where F2 lies by H4 and the reading read it a little off, no width of F1 gives a pulse's bend, the true F1's
  // included; both readings are then judged with F2 let lie where the levels cannot tell it from (see
  // SourcePhase::NarrowerLeastBend), which the answer's F1 between H1 and H2 does not bear out either.
  bool borne = with > SourcePhase::kPhaseMargin && without + SourcePhase::kPhaseMargin < with;
  double judged = b[0];  // the width of the reading's F1 the phases judge it at
  if (!borne && without <= std::max(with, SourcePhase::kPhaseMargin)) {
    const double own = sourcePhase.NarrowerBend(f, b, kMaxOrder, &judged);
    const double answer = sourcePhase.NarrowerBend(frequencies, bandwidths, count);
    borne = own < SourcePhase::kPulseBends && own + SourcePhase::kPhaseMargin < std::min(withBend, answer);
    double freed = b[0];
    const double ownFree = borne ? 0.0 : sourcePhase.NarrowerLeastBend(f, b, kMaxOrder, &freed);
    if (!borne && ownFree < SourcePhase::kPulseBends &&
        ownFree + SourcePhase::kPhaseMargin < sourcePhase.NarrowerLeastBend(frequencies, bandwidths, count)) {
      borne = true;
      judged = freed;
    }
  }
  const double read = b[0];
  b[0] = judged;
  if (judged != read) without = sourcePhase.Relative(f, b, kMaxOrder);
  const double bend = sourcePhase.LeastBend(f, b, kMaxOrder);
  b[0] = read;  // the block keeps the width the fit read: the phases were asked where F1 lies, not how wide it is
  if (!(without < SourcePhase::kPulseFits && borne)) return;
  if (!(bend < SourcePhase::kPulseBends || bend <= sourcePhase.LeastBend(frequencies, bandwidths, count))) return;
  // Only F1: the rest of the answer does not hang on H1.
  frequencies[0] = f[0];
  bandwidths[0] = b[0];
}

const double* HarmonicFormants::FloorLags() {
  const double* floor = noiseFloor.Floor();
  if (!floor) return nullptr;
  if (!floorLagsFresh) {
    // The power spectra are of windowed frames padded to the transform's length: their sums over the whole circle
    // are that length times the windowed frame's correlation, which is the window's energy times the noise's.
    const size_t half = transform.Half();
    const double scale = 1.0 / (static_cast<double>(work.size()) * pitchSearch.WindowEnergy());
    for (int lag = 0; lag < ClosedPhasePrediction::kNoiseLags; ++lag) {
      const double* c = &lagCosine[static_cast<size_t>(lag) * (half + 1)];
      double sum = 0.0;
      for (size_t k = 0; k <= half; ++k) sum += c[k] * floor[k];
      floorLags[lag] = scale * sum;
    }
    floorLagsFresh = true;
  }
  return floorLags;
}

void HarmonicFormants::SpeakersLift(double pitch, double* frequencies, double* bandwidths, int count) {
  // A vowel whose F1 lies well above H2 teaches how far the speaker's source lifts H1; one whose F1 lies between
  // H1 and H2 is fitted again with H1 that much lower (see SourceLift). A recording whose band ends early is
  // left alone, as the phases leave it: its first harmonics are the channel's as much as the voice's.
  if (SourceLift::Teaches(frequencies[0], pitch)) {
    sourceLift.Learn(Levels().SourceSlope(pitch, frequencies, bandwidths, count), pitch);
    return;
  }
  const double lift = sourceLift.Lift(pitch);
  const int peaks = harmonicFit.Count();
  if (!(lift > 0.0) || !SourceLift::Bends(frequencies[0], pitch) || band.EndsEarly() || peaks < 1) return;
  double lowered[DiscreteAllPole::kMostPeaks];
  std::copy(harmonicFit.Powers(), harmonicFit.Powers() + peaks, lowered);
  lowered[0] *= std::pow(10.0, -0.1 * lift);
  double f[kMaxOrder], b[kMaxOrder];
  if (!FitHarmonics(kHighOrder, {.levels = lowered}, f, b)) return;
  // Only F1, and only where the lowered H1 moves it up and it stays among the first harmonics: a fit that lost
  // F1 to the lowering (a back vowel's, with F2 near) would take F2 for it, and F1 so high would have shown
  // itself in the first fit.
  if (!(f[0] > frequencies[0] && !SourceLift::Teaches(f[0], pitch))) return;
  // The lowered fit's resonances must leave the source the H1 - H2 it was learnt to have: a voice that has turned
  // pressed since reads its F1 right already, and its weak H1 less the lowered fit's F1 is no breathy source's.
  if (!sourceLift.Agrees(Levels().SourceSlope(pitch, f, b, kMaxOrder, 1, true))) return;
  frequencies[0] = f[0];
  bandwidths[0] = b[0];
}

void HarmonicFormants::ChooseLow(const double* frame, double pitch, double* frequencies, double* bandwidths,
                                 int count) {
  candidates.Clear();
  candidates.Take(frequencies, bandwidths, count);
  // The answer's roots are still at hand: one left out for its width below the answer's F1 is an F1 that the
  // lifts spread too wide (a breathy voice with aspiration), and the answer that looks sure lacks it.
  const bool spreadBelow =
      FormantCandidates::LeftOutBelow(roots.data(), kLowOrder, sampleRate, maxBandwidth, frequencies[0]);
  if (FormantCandidates::TrustedLow(candidates.At(0)) && !spreadBelow) return;
  // The further lift also lifts whatever noise fills the top of the spectrum, until its poles crowd out
  // F1 or merge it with F2: the user's pre-emphasis alone is the other answer.
  double f[kMaxOrder], b[kMaxOrder];
  if (!LowPath(frame, pitch, {}, f, b, kMaxOrder)) return;
  candidates.Take(f, b, kMaxOrder);
  int score = 0;
  // The further lift is the low path's answer: on a tie it stays, whatever the last block read, unless the
  // other shows the F1 it lost.
  int chosen = candidates.Best(score, false);
  if (chosen == 0 && spreadBelow && FormantCandidates::Doubts(candidates.At(1)) <= score &&
      FormantCandidates::LostF1(candidates.At(0), candidates.At(1)))
    chosen = 1;
  candidates.Give(chosen, frequencies, bandwidths, count);
}

bool HarmonicFormants::FitHarmonics(int p, DiscreteAllPole::Use use, double* frequencies, double* bandwidths,
                                    int count) {
  if (!harmonicFit.Fit(p, use)) return false;
  Resonances(p, harmonicFit.Coefficients(), frequencies, bandwidths, count);
  return true;
}

void HarmonicFormants::Resonances(int p, const double* coefficients, double* frequencies, double* bandwidths,
                                  int count) {
  Resonance kept[kMaxOrder];
  int found = 0;
  if (rootFinder.Find(p, coefficients, roots.data())) {
    for (int k = 0; k < p; ++k) {
      if (!(roots[k].im > 0.0)) continue;
      const Resonance res = RootToResonance(sampleRate, roots[k]);
      if (res.frequency > 1.0 && res.bandwidth > 1.0 && res.bandwidth < maxBandwidth) kept[found++] = res;
    }
  }
  for (int i = 1; i < found; ++i) {  // a handful of entries: insertion sort
    for (int j = i; j > 0 && kept[j - 1].frequency > kept[j].frequency; --j) std::swap(kept[j - 1], kept[j]);
  }
  found = std::min(found, count);
  for (int i = 0; i < found; ++i) {
    frequencies[i] = kept[i].frequency;
    bandwidths[i] = kept[i].bandwidth;
  }
  for (int i = found; i < count; ++i) frequencies[i] = bandwidths[i] = 0.0;
}

bool HarmonicFormants::LowPath(const double* frame, double pitch, LowLifts lifts, double* frequencies,
                               double* bandwidths, int count) {
  // Linear prediction of the pre-emphasised frame.
  const int N = static_cast<int>(frameLength);
  const bool follow = lifts.follow, lift = lifts.lift, undo = lifts.undo;
  if (lift && undo && followTilt && follow && pitch > 0.0) tiltPitch = pitch;
  // The slope is followed on the blocks that had a spectrum before this path (the pitch searched over every lag,
  // every fifth block; the harmonic path's), not on those the floor's removal below makes one for.
  const bool measured = haveSpectrum;
  double sums[kLowOrder + 1];
  if (!LiftedLessFloor(frame, lift, undo, sums)) {
    PreEmphasis(frame, work.data(), preEmphasis, N);
    // A further, gentler lift: what remains of the glottal pulse's low-frequency hump pulls F1 down
    // onto the harmonic below it (7 % for a man's /i/).
    if (lift) PreEmphasis(work.data(), work.data(), kLowVoiceLift, N);
    if (lift && undo && followTilt) UndoTilt(tiltPitch);
    FastLagProducts(work.data(), N, 0, kLowOrder, sums);
  }
  const double r0 = sums[0];
  bool found = false;
  if (r0 >= 1e-10) {
    r[0] = 1.0;
    for (int i = 1; i <= kLowOrder; ++i) r[i] = sums[i] / r0;
    found = LevinsonDurbin(r.data(), a.data(), kLowOrder) > 0.0;
  }
  if (!found) {
    for (int i = 0; i < count; ++i) frequencies[i] = bandwidths[i] = 0.0;
    return false;
  }
  Resonances(kLowOrder, a.data(), frequencies, bandwidths, count);
  if (follow && followTilt && measured && pitch > 0.0) {
    FollowTilt(pitch, frequencies, bandwidths, count);
  }
  return true;
}

bool HarmonicFormants::LiftedLessFloor(const double* frame, bool lift, bool undo, double* sums) {
  const double* floor = noiseFloor.Floor();
  if (!floor) return false;
  // The lifts as power gains of the frame's spectrum: |1 - c e^{-iw}|^2 for each section, the followed
  // slope's pole as the inverse of one.
  const size_t half = transform.Half();
  const double tilt = lift && undo && followTilt ? TiltSection(tiltPitch) : 0.0;
  auto gain = [](double c, double cosine) { return 1.0 + c * c - 2.0 * c * cosine; };
  if (!haveSpectrum) PowerSpectrum(frame);
  double voice = 0.0, noise = 0.0;
  for (size_t k = 0; k <= half; ++k) {
    const double cosine = lagCosine[(half + 1) + k] / (k == 0 || k == half ? 1.0 : 2.0);
    double g = gain(preEmphasis, cosine);
    if (lift) g *= gain(kLowVoiceLift, cosine);
    if (tilt > 0.0) g = tiltExcess > 0.0 ? g * gain(tilt, cosine) : g / gain(tilt, cosine);
    lifted[k] = g;
    voice += g * power[k];
    noise += g * floor[k];
  }
  // A floor far under the lifted voice changes nothing: the frame as it is.
  if (!(voice > 0.0) || !(noise > kFloorMatters * voice)) return false;
  // Each bin keeps the share of its power that stands above the floor, judged on the bins around it (about
  // 100 Hz): judged bin by bin, the few bins of noise alone that lie above three times its mean stood out of the
  // kept floor as lone peaks, and the prediction spent its sharpest poles (10-60 Hz wide) on them.
  // What is kept of the floor is the noise's, not the voice's, so on the low path's own answer it takes the user's
  // pre-emphasis alone: the further lift and the followed slope are set for the glottal source, and over white
  // noise they raised the top of the spectrum, where nothing of the voice stands above the floor, some 24 dB
  // against a back vowel's F2 on F1's shoulder 20 dB under F1; the prediction spent its poles up there and read F3
  // as F2. The check on the harmonic fit keeps it lifted: a woman's /i/ in loud white noise has its weak F2 only in
  // what is kept (its sparse harmonics still stand out of the floor's local mean), and the check must see it.
  const bool unliftedFloor = lift && undo;
  const long last = static_cast<long>(half);
  double around = 0.0;
  for (long j = 0; j < kGainSpan && j <= last; ++j) around += power[static_cast<size_t>(j)];
  for (long k = 0; k <= last; ++k) {
    if (k + kGainSpan <= last) around += power[static_cast<size_t>(k + kGainSpan)];
    if (k - kGainSpan - 1 >= 0) around -= power[static_cast<size_t>(k - kGainSpan - 1)];
    const long bins = std::min(k + kGainSpan, last) - std::max(k - kGainSpan, 0L) + 1;
    const double mean = std::max(around, 0.0) / static_cast<double>(bins);
    const double under = floor[static_cast<size_t>(k)];
    if (!(mean > 0.0)) {
      lifted[static_cast<size_t>(k)] = 0.0;
      continue;
    }
    const double voicePart = 1.0 - kOverSubtract * under / mean, keptPart = kKeptFloor * under / mean;
    if (unliftedFloor) {
      const double cosine = lagCosine[(half + 1) + static_cast<size_t>(k)] / (k == 0 || k == last ? 1.0 : 2.0);
      lifted[static_cast<size_t>(k)] =
          (lifted[static_cast<size_t>(k)] * std::max(voicePart, 0.0) + gain(preEmphasis, cosine) * keptPart) *
          power[static_cast<size_t>(k)];
    } else {
      lifted[static_cast<size_t>(k)] *= std::max(voicePart, keptPart) * power[static_cast<size_t>(k)];
    }
  }
  for (int lag = 0; lag <= kLowOrder; ++lag) {
    const double* c = &lagCosine[static_cast<size_t>(lag) * (half + 1)];
    double sum = 0.0;
    for (size_t k = 0; k <= half; ++k) sum += c[k] * lifted[k];
    sums[lag] = sum;
  }
  return true;
}

void HarmonicFormants::Analyze(const double* frame, double sampleRate, double preEmphasis, double maxBandwidth,
                               double* frequencies, double* bandwidths, int count) {
  this->sampleRate = sampleRate;
  this->preEmphasis = preEmphasis;
  this->maxBandwidth = maxBandwidth;
  closedReading.SetLimits(sampleRate, maxBandwidth);
  Fit(frame, frequencies, bandwidths, count);
  candidates.Remember(frequencies, bandwidths, count, lastPitch > 0.0);
  // A narrow F2 between two harmonics, placed by their phases, and one read as wide as their spacing or wider, by
  // their phases with it held at a tract's width; the next block's choice among fits to the levels follows the
  // levels' answer. Not where the band ends early: the phases there are the channel's as much as the voice's.
  if (lastHarmonic && chooseModel && useSourcePhase && count > 1 && band.Top() <= 0.0 &&
      !sourcePhase.PlaceNarrow({centred.data(), static_cast<int>(frameLength), sampleRate, lastPitch}, frequencies,
                               bandwidths, count, 1))
    PlaceBroad(lastPitch, frequencies, bandwidths, count);
}

void HarmonicFormants::PlaceBroad(double pitch, double* frequencies, const double* bandwidths, int count) {
  // Narrower than the spacing, the levels see it and PlaceNarrow has had its say.
  if (count < 2 || !(frequencies[1] > 0.0) || !(bandwidths[1] >= pitch)) return;
  sourcePhase.PlaceHeld({centred.data(), static_cast<int>(frameLength), sampleRate, pitch}, frequencies, bandwidths,
                        count, 1, kHeldF2Width);
}

void HarmonicFormants::Fit(const double* given, double* frequencies, double* bandwidths, int count) {
  lastPitch = 0.0;
  lastHarmonic = false;
  if (!IsPrepared()) {
    for (int i = 0; i < count; ++i) frequencies[i] = bandwidths[i] = 0.0;
    return;
  }
  // No voice has an offset; a recording may (see BlockPitch::TakeOutOffset).
  pitchSearch.TakeOutOffset(given, centred.data());
  const double* frame = centred.data();
  haveSpectrum = false;
  const double pitch = Pitch(frame);
  lastPitch = pitch;
  closedReading.NextBlock(pitch);
  // A block without a pitch may be a pause, where the recording's floor shows alone.
  if (pitch > 0.0) {
    noiseFloor.Voiced(FastDotProduct(frame, frame, static_cast<int>(frameLength)));
  } else if (haveSpectrum) {
    noiseFloor.Learn(power.data(), FastDotProduct(frame, frame, static_cast<int>(frameLength)));
    floorLagsFresh = false;
  }
  pitchSearch.Follow(pitch, sampleRate);
  sourceLift.NextBlock(pitch > 0.0);
  if (pitch >= kHighVoice && !haveSpectrum) PowerSpectrum(frame);
  if (haveSpectrum) band.Learn(power.data(), power.size(), sampleRate / static_cast<double>(work.size()));
  if (haveSpectrum && pitch > 0.0 && pitch < kHighVoice) LearnLowCut(pitch);
  if (pitch >= kHighVoice && HarmonicPeaks(pitch) && FitHarmonics(kHighOrder, {}, frequencies, bandwidths, count)) {
    // A sound with too few harmonics for the model (a bare tone) keeps what prediction finds in it.
    lastHarmonic = count == 0 || frequencies[0] > 0.0;
    std::copy(harmonicFit.Coefficients(), harmonicFit.Coefficients() + kHighOrder + 1, fitCoefficients);
    const double fitF1 = count > 0 ? frequencies[0] : 0.0;
    if (lastHarmonic && chooseModel && count > 0) {
      Choose(frame, pitch, frequencies, bandwidths, count);
      if (useClosedPhase) {
        const bool suspect = closedReading.Suspects(bandwidths) || WidenedUnderFloor(pitch, frequencies, count);
        ReadClosedPhase(frame, pitch, frequencies, bandwidths, count, suspect);
      }
      if (useSourcePhase && !closedReading.Took()) FirstHarmonic(frame, pitch, frequencies, bandwidths, count);
      if (useSourceLift) SpeakersLift(pitch, frequencies, bandwidths, count);
      // Only where no later reading replaced the fit's own F1: the zero refines that fit.
      if (frequencies[0] == fitF1) ZeroBeside(pitch, frequencies, bandwidths, count);
    }
    if (lastHarmonic) return;
  }
  if (LowPath(frame, pitch, kLowAnswer, frequencies, bandwidths, count) && chooseModel && count > 0) {
    ChooseLow(frame, pitch, frequencies, bandwidths, count);
    if (lowCut.Cut()) LowCut::DropEdge(frequencies, bandwidths, count);
    // Only where F1 could stand on the fourth harmonic or above: below, the harmonics are not asked.
    if (pitch > 0.0 && frequencies[0] > (HarmonicPeak::kLowest - 0.5) * pitch) {
      if (!haveSpectrum) PowerSpectrum(frame);
      // A brighter slope than the usual one followed (a bright headset, a pressed voice) is flatter up to F1 as
      // well; a darker one is as often a breathy voice's lifted first harmonic, which says nothing of the fall
      // around F1.
      const double fall = HarmonicPeak::kUsualFall + (followTilt ? std::min(0.0, tiltExcess) : 0.0);
      const double peak = HarmonicPeak::Place(Levels(), pitch, fall, frequencies[0]);
      if (count == 1 || !(peak >= frequencies[1])) frequencies[0] = peak;
    }
    // The source's slope that decides whether the closed phase may be taken needs this block's spectrum.
    if (useClosedPhase && ClosedPhaseReading::NearSource(pitch, frequencies[0])) {
      if (!haveSpectrum) PowerSpectrum(frame);
      ReadClosedPhase(frame, pitch, frequencies, bandwidths, count, true);
    }
  }
}

void HarmonicFormants::ZeroBeside(double pitch, double* frequencies, double* bandwidths, int count) {
  // A harmonic below F1 far under the all-pole fit is a trough no pole pair makes (see HarmonicZero). Not where
  // the band ends early: such a recording is most often a call, whose line holds the first harmonics down too.
  if (count < 2 || !(frequencies[1] > frequencies[0]) || band.EndsEarly()) return;
  const HarmonicZero::Peaks peaks = harmonicFit.View();
  const int notch = HarmonicZero::Notch(peaks, fitCoefficients, kHighOrder, 2.0 * kPi * frequencies[0] / sampleRate);
  if (notch < 0) return;
  double misfit = 0.0;
  const HarmonicZero::Zero zero = HarmonicZero::Best(
      peaks, pitch, sampleRate, notch, kHighOrder,
      [&](const double* levels) -> const double* {
        return harmonicFit.Fit(kHighOrder, {.levels = levels}) ? harmonicFit.Coefficients() : nullptr;
      },
      misfit);
  if (!(misfit < HarmonicZero::kBetter * HarmonicZero::Misfit(peaks, fitCoefficients, kHighOrder))) return;
  double divided[HarmonicZero::kMostPeaks], f[kMaxOrder], b[kMaxOrder];
  HarmonicZero::Divide(peaks, zero, divided);
  if (!FitHarmonics(kHighOrder, {.levels = divided}, f, b) ||
      !HarmonicZero::Takes(f[0], frequencies[0], frequencies[1], zero, sampleRate, pitch))
    return;
  frequencies[0] = f[0];
  bandwidths[0] = b[0];
}

bool HarmonicFormants::WidenedUnderFloor(double pitch, const double* frequencies, int count) {
  // Only where the closed phase would read the answer (F1 among the first harmonics, the band whole).
  if (count < 3 || !ClosedPhaseReading::NearSource(pitch, frequencies[0]) || band.EndsEarly()) return false;
  // The hidden top: from the lowest hidden harmonic above which three in four are hidden, at least three of
  // them, and above the answer's F3 (a harmonic hidden in a valley between formants is no top).
  const int peaks = harmonicFit.Count();
  int top = peaks, hidden = 0;
  for (int k = peaks - 1; k >= 0; --k) {
    if (!(hiddenPeaks >> k & 1)) continue;
    ++hidden;
    if (4 * hidden >= 3 * (peaks - k)) top = k;
  }
  if (peaks - top < kLeastHiddenTop || top <= kHighOrder / 2 + 1 || !((top + 1) * pitch > frequencies[2]))
    return false;
  // The same fit to the harmonics below it; its F1 must be the answer's.
  double f[kMaxOrder], b[kMaxOrder];
  return FitHarmonics(kHighOrder, {.end = top}, f, b) && std::fabs(f[0] - frequencies[0]) < kSameF1 * frequencies[0] &&
         closedReading.Suspects(b);
}

void HarmonicFormants::LearnLowCut(double pitch) {
  const HarmonicLevels harmonics = Levels();
  // The harmonics up to 2 kHz: F1 and the troughs beside it, where a sub-harmonic pitch shows.
  double levels[kLowCutHarmonics];
  int count = 0;
  while (count < kLowCutHarmonics && (count < 6 || (count + 1) * pitch <= kLowCutTop)) {
    levels[count] = harmonics.Level((count + 1) * pitch, pitch);
    ++count;
  }
  lowCut.Learn(levels, count);
}

}  // namespace vowelscope
