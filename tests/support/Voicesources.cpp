/*
 * Builds synthetic test sounds whose pitch and first two resonances are known at every sample.
 * Synthesize runs a VoiceRecipe sample by sample: a Rosenberg or LF glottal flow read at a
 * continuous phase, differenced, with breath and optional aspiration noise. ThroughTract then
 * filters it through cascade or parallel resonators and writes the F1 and F2 truth into the Voice;
 * Tilt and peak normalisation follow. The recipe builders fill VoiceRecipe from per-speaker vowel
 * tables, and the remaining generators write 16-bit samples directly. Every random stream is
 * seeded from a given seed, so a recipe always yields the same sound.
 */
#include "support/Voicesources.h"

#include <algorithm>
#include <cmath>
#include <random>

namespace vowelscope::testvoices {

// Rounds the position to the nearest sample and clamps it to the track, so 2.6 reads index 3, -4
// reads index 0 and a position past the end reads the last value; an empty track gives 0.
double Voice::At(const std::vector<float>& v, double centre) {
  if (v.empty()) return 0.0;
  const long i = std::clamp(static_cast<long>(std::lround(centre)), 0L, static_cast<long>(v.size()) - 1);
  return v[static_cast<size_t>(i)];
}

double RosenbergFlow(double p, double openQuotient) {
  // The opening takes 65 % of the open phase: with openQuotient 0.6 the flow rises to its peak of
  // 1 at p = 0.39 and falls back to 0 at p = 0.6, continuous at both joins.
  const double opening = openQuotient * 0.65;
  const double closing = openQuotient - opening;
  if (p < opening) return 0.5 * (1.0 - std::cos(kPi * p / opening));
  if (p < openQuotient) return std::cos(0.5 * kPi * (p - opening) / closing);
  return 0.0;
}

LfPulse::LfPulse(double rd) {
  // Fant's regressions from Rd to the shape figures (valid for Rd 0.3 .. 2.7), times in periods.
  rd = std::clamp(rd, 0.3, 2.7);
  // Worked for Rd 1: ra = 0.038, rk = 0.342, rg ≈ 1.032, which gives tp ≈ 0.484, te ≈ 0.650 and ta
  // = 0.038 of the period.
  const double ra = (-1.0 + 4.8 * rd) / 100.0;
  const double rk = (22.4 + 11.8 * rd) / 100.0;
  const double rg = 0.25 * rk / (0.11 * rd / (0.5 + 1.2 * rk) - ra);
  tp = 0.5 / rg;
  te = tp * (1.0 + rk);
  ta = std::max(ra, 1e-4);
  omega = kPi / tp;
  // The return phase -(e^{-eps (t - te)} - e^{-eps (1 - te)}) / (eps ta) starts at -1 (the excitation,
  // Ee = 1) when eps ta = 1 - e^{-eps (1 - te)}.
  const double rest = 1.0 - te;
  // Newton's method on g(eps) = eps ta - 1 + e^{-eps rest}, starting from 1/ta; slope is g's
  // derivative.
  epsilon = 1.0 / ta;
  for (int i = 0; i < 50; ++i) {
    const double g = epsilon * ta - 1.0 + std::exp(-epsilon * rest);
    const double slope = ta - rest * std::exp(-epsilon * rest);
    const double next = epsilon - g / slope;
    // Stops on convergence, or keeps the last positive epsilon if a step would leave the positive
    // range.
    if (!(next > 0.0) || std::fabs(next - epsilon) < 1e-12 * epsilon) break;
    epsilon = next;
  }
  const double tail = std::exp(-epsilon * rest);
  // Integral of the return phase's derivative from te to the period's end; it is negative, and the
  // open phase's area must cancel it.
  const double returnArea = -((1.0 - tail) / epsilon - rest * tail) / (epsilon * ta);
  // The open phase E0 e^{alpha t} sin(omega t), E0 such that it reaches -1 at te; alpha such that the
  // flow is back to zero at the end of the period.
  auto openArea = [&](double a) {
    // Integral of E0 e^{at} sin(omega t) from 0 to te, with E0 fixed by the -1 condition for this
    // trial alpha.
    const double e = -1.0 / (std::exp(a * te) * std::sin(omega * te));
    return e * (std::exp(a * te) * (a * std::sin(omega * te) - omega * std::cos(omega * te)) + omega) /
           (a * a + omega * omega);
  };
  // The open phase's area falls as alpha grows.
  double lo = -50.0, hi = 50.0;
  while (openArea(hi) + returnArea > 0.0 && hi < 1e4) hi *= 2.0;
  while (openArea(lo) + returnArea < 0.0 && lo > -1e4) lo *= 2.0;
  // Because the summed area falls as alpha grows, a positive sum means the root lies above mid.
  // The two loops above first widen the bracket by doubling, then 200 halvings narrow it far below
  // double precision.
  for (int i = 0; i < 200; ++i) {
    const double mid = 0.5 * (lo + hi);
    (openArea(mid) + returnArea > 0.0 ? lo : hi) = mid;
  }
  alpha = 0.5 * (lo + hi);
  // Must be set before the first RawFlow call, which reads e0 and alpha; flowAtTe must in turn be
  // set before the scan, since the return branch starts from it.
  e0 = -1.0 / (std::exp(alpha * te) * std::sin(omega * te));
  flowAtTe = RawFlow(te);
  double most = 0.0;
  // The peak is found by sampling 2001 phases from 0 to 1; scale makes that peak 1.
  for (int i = 0; i <= 2000; ++i) most = std::max(most, RawFlow(i / 2000.0));
  scale = most > 0.0 ? 1.0 / most : 1.0;
}

double LfPulse::RawFlow(double p) const {
  if (p <= te) {
    // Closed form of the open phase's integral, so the flow is 0 at p = 0.
    return e0 * (std::exp(alpha * p) * (alpha * std::sin(omega * p) - omega * std::cos(omega * p)) + omega) /
           (alpha * alpha + omega * omega);
  }
  // Phases past 1 are held at the period's end.
  const double t = std::min(p, 1.0) - te;
  // The flow at te minus the integral of the return phase up to t; the chosen epsilon and alpha
  // bring this to 0 at p = 1.
  return flowAtTe - ((1.0 - std::exp(-epsilon * t)) / epsilon - t * std::exp(-epsilon * (1.0 - te))) / (epsilon * ta);
}

// Clips small negative values of the raw flow to 0.
double LfPulse::Flow(double p) const { return std::max(0.0, scale * RawFlow(p)); }

// Finds the coefficient c of 1 - c z^-1 whose gain changes by |tilt| dB per octave between 200 and
// 2000 Hz, then applies that zero, or the matching pole, in place; a tilt of 0 leaves the signal
// untouched.
void Tilt(std::vector<double>& signal, double tilt) {
  if (tilt == 0.0) return;
  auto slope = [](double c) {
    auto gain = [c](double hz) {
      const double w = 2.0 * kPi * hz / kRate;
      // Power gain of the zero, in dB, at hz; the pole's gain is its negative, so one search
      // serves both signs.
      return 10.0 * std::log10(1.0 + c * c - 2.0 * c * std::cos(w));
    };
    // 200 to 2000 Hz is log2(10) ≈ 3.32 octaves, which turns the difference into dB per octave.
    return (gain(2000.0) - gain(200.0)) / std::log2(10.0);
  };
  const double wanted = std::fabs(tilt);
  double lo = 0.0, hi = 0.99;
  // If even c = 0.99 cannot reach the wanted slope, c stays at that cap; otherwise 60 halvings
  // leave hi just at or above the wanted slope.
  if (slope(hi) > wanted) {
    for (int i = 0; i < 60; ++i) (slope(0.5 * (lo + hi)) < wanted ? lo : hi) = 0.5 * (lo + hi);
  }
  const double c = hi;
  double previous = 0.0;
  for (double& x : signal) {
    if (tilt > 0.0) {
      const double input = x;
      // Zero (tilt > 0): the previous input is subtracted, lifting the highs.
      x = input - c * previous;
      previous = input;
    } else {
      // Pole (tilt < 0): the previous output is fed back, lifting the lows.
      x += c * previous;
      previous = x;
    }
  }
}

namespace {

// A second-order resonator with unit gain at 0 Hz.
struct Coefficients {
  double a, b, c;
};

Coefficients ResonatorAt(double frequency, double bandwidth) {
  // c = -r^2 and b = 2 r cos(theta), where the pole radius r = e^{-pi bandwidth / rate} sets the
  // bandwidth and theta is the resonance's angle.
  const double c = -std::exp(-2.0 * kPi * bandwidth / kRate);
  const double b = 2.0 * std::exp(-kPi * bandwidth / kRate) * std::cos(2.0 * kPi * frequency / kRate);
  // a = 1 - b - c makes the gain exactly 1 at 0 Hz, since the denominator there is 1 - b - c.
  return {1.0 - b - c, b, c};
}

double ResonatorGain(const Resonance& r, double hz) {
  const Coefficients k = ResonatorAt(r.frequency, r.bandwidth);
  const double w = 2.0 * kPi * hz / kRate;
  // |1 - b e^{-iw} - c e^{-2iw}|
  const double re = 1.0 - k.b * std::cos(w) - k.c * std::cos(2.0 * w);
  const double im = k.b * std::sin(w) + k.c * std::sin(2.0 * w);
  // At 0 Hz, re = 1 - b - c and im = 0, so the gain is 1.
  return k.a / std::sqrt(re * re + im * im);
}

// Runs the source through resonator k (its frequency and bandwidth gliding from start to end), writing the
// truth of F1 and F2 on the way.
std::vector<double> Resonate(const std::vector<double>& input, const VoiceRecipe& recipe, size_t k, Voice& voice) {
  // An empty formantsEnd means no glide. Otherwise it needs at least as many entries as formants,
  // because end[k] is indexed with the same k.
  const std::vector<Resonance>& end = recipe.formantsEnd.empty() ? recipe.formants : recipe.formantsEnd;
  const size_t count = input.size();
  std::vector<double> out(count);
  double y1 = 0.0, y2 = 0.0;
  for (size_t n = 0; n < count; ++n) {
    // Frequency and bandwidth move linearly from the first sample to the last; a one-sample sound
    // stays at the start values.
    const double share = count > 1 ? static_cast<double>(n) / (count - 1) : 0.0;
    const double f = recipe.formants[k].frequency + share * (end[k].frequency - recipe.formants[k].frequency);
    const double b = recipe.formants[k].bandwidth + share * (end[k].bandwidth - recipe.formants[k].bandwidth);
    // Voice f1 and f2 must already be sized to the input's length; a second pass with the same
    // recipe writes the same values again.
    if (k == 0) voice.f1[n] = static_cast<float>(f);
    if (k == 1) voice.f2[n] = static_cast<float>(f);
    const Coefficients r = ResonatorAt(f, b);
    // Coefficients change every sample while y1 and y2 carry over, so the glide has no steps.
    const double y = r.a * input[n] + r.b * y1 + r.c * y2;
    y2 = y1;
    y1 = y;
    out[n] = y;
  }
  return out;
}

// The source through the recipe's tract, cascade or parallel.
std::vector<double> ThroughTract(std::vector<double> signal, const VoiceRecipe& recipe, Voice& voice) {
  if (recipe.tract == Tract::Cascade) {
    // Each resonator filters the output of the one before it.
    for (size_t k = 0; k < recipe.formants.size(); ++k) signal = Resonate(signal, recipe, k, voice);
    return signal;
  }
  // Each branch at the level the cascade gives its formant, then a random number of dB either way; the same
  // levels on every call for one recipe.
  std::mt19937 levels(recipe.seed * 7919u + 13u);
  // Seeded from the recipe alone, so a second call, such as the aspiration pass, draws the same
  // levels and signs.
  std::uniform_real_distribution<double> spread(-recipe.amplitudeSpread, recipe.amplitudeSpread);
  std::vector<double> sum(signal.size(), 0.0);
  for (size_t k = 0; k < recipe.formants.size(); ++k) {
    const Resonance& own = recipe.formants[k];
    double cascade = 1.0;
    for (const Resonance& r : recipe.formants) cascade *= ResonatorGain(r, own.frequency);
    // The cascade product divided by the branch's own gain leaves the other resonators' gain at
    // this formant, because the branch itself supplies its own peak; then the random dB and an
    // alternating sign.
    const double gain = cascade / ResonatorGain(own, own.frequency) * std::pow(10.0, spread(levels) / 20.0) *
                        (k % 2 == 0 ? 1.0 : -1.0);
    const std::vector<double> branch = Resonate(signal, recipe, k, voice);
    for (size_t n = 0; n < signal.size(); ++n) sum[n] += gain * branch[n];
  }
  return sum;
}

}  // namespace

Voice Synthesize(const VoiceRecipe& recipe) {
  // Truncated: one second gives 11025 samples.
  const size_t count = static_cast<size_t>(recipe.seconds * kRate);
  Voice voice;
  voice.f0.resize(count);
  voice.f1.resize(count);
  voice.f2.resize(count);
  // Drives breath noise, jitter and shimmer. The breath term draws from it on every sample even
  // when breath is 0, so the jitter and shimmer sequence does not depend on breath.
  std::mt19937 random(recipe.seed);
  std::normal_distribution<double> gauss(0.0, 1.0);
  const LfPulse lf(recipe.rd);
  const bool isLf = recipe.source == Source::Lf;

  // The source: flow sampled at its continuous phase, differentiated.
  std::vector<double> signal(count, 0.0);
  // Left empty when there is no aspiration, which also skips its draws.
  std::vector<double> aspiration(recipe.aspirationDb > 0.0 ? count : 0, 0.0);
  // Its own generator and distribution (a normal distribution keeps a drawn value for the next call), so the
  // pulses' jitter and shimmer are the same with or without it.
  std::mt19937 turbulence(recipe.seed * 104729u + 5u);
  std::normal_distribution<double> rush(0.0, 1.0);
  // The drift's two rates are slow against a vowel and share no common period.
  std::uniform_real_distribution<double> anyPhase(0.0, 2.0 * kPi);
  // Drawn before the loop, from the aspiration's generator, so the pulse stream is unaffected.
  const double driftPhase1 = anyPhase(turbulence), driftPhase2 = anyPhase(turbulence);
  double phase = 0.0;
  double periodScale = 1.0;
  double amplitude = 1.0;
  double previousFlow = 0.0;
  // Example: 120 to 240 Hz gives 12 semitones, so cents rise from 0 to 1200 and the midpoint sits
  // at about 169.7 Hz.
  const double semitones = 12.0 * std::log2(recipe.f0End / recipe.f0Start);
  for (size_t n = 0; n < count; ++n) {
    const double t = n / kRate;
    const double share = count > 1 ? static_cast<double>(n) / (count - 1) : 0.0;
    double cents = 100.0 * semitones * share + recipe.vibratoCents * std::sin(2.0 * kPi * recipe.vibratoRate * t);
    if (recipe.driftCents > 0.0) {
      // Two sinusoids of amplitude driftCents at different rates sum to an RMS of driftCents.
      cents += recipe.driftCents *
               (std::sin(2.0 * kPi * 0.6 * t + driftPhase1) + std::sin(2.0 * kPi * 1.7 * t + driftPhase2));
    }
    const double f0 = recipe.f0Start * std::pow(2.0, cents / 1200.0);
    // The truth holds the smooth contour; jitter only stretches the phase step below.
    voice.f0[n] = static_cast<float>(f0);
    if (isLf) {
      // Aspiration: turbulence at the glottis, loudest while it is open, at a level against the pulse
      // that does not depend on the pitch (the pulse's step per sample grows with F0).
      const double shape = lf.Flow(phase);
      const double flow = amplitude * shape;
      signal[n] = flow - previousFlow + recipe.breath * gauss(random) * (0.01 + 0.04 * shape) * f0 / 120.0;
      // Noise times flow is zero while the glottis is closed.
      if (!aspiration.empty()) aspiration[n] = rush(turbulence) * flow;
      previousFlow = flow;
    } else {
      const double flow = amplitude * RosenbergFlow(phase, recipe.openQuotient);
      // The Rosenberg source's breath is 0.05 while the flow is open and 0.01 while closed, with
      // no pitch scaling.
      signal[n] = flow - previousFlow + recipe.breath * gauss(random) * (flow > 0.0 ? 0.05 : 0.01);
      if (!aspiration.empty()) aspiration[n] = rush(turbulence) * flow;
      previousFlow = flow;
    }
    // At 120 Hz with no jitter the phase steps about 0.0109 per sample, a period of about 91.9
    // samples; periodScale stretches the current period.
    phase += f0 / kRate / periodScale;
    if (phase >= 1.0) {
      // The fractional overshoot is kept, so period lengths are not rounded to whole samples.
      phase -= 1.0;
      // New jitter and shimmer are drawn once per period; the floors of 0.5 and 0.2 keep period
      // and amplitude positive.
      periodScale = std::max(0.5, 1.0 + recipe.jitter * gauss(random));
      amplitude = std::max(0.2, 1.0 + recipe.shimmer * gauss(random));
    }
  }

  signal = ThroughTract(signal, recipe, voice);
  if (recipe.aspirationDb > 0.0) {
    // The tract is linear, so the noise goes through it on its own and is then set to its level.
    const std::vector<double> noise = ThroughTract(aspiration, recipe, voice);
    double voicePower = 0.0, noisePower = 0.0;
    for (size_t n = 0; n < count; ++n) {
      voicePower += signal[n] * signal[n];
      noisePower += noise[n] * noise[n];
    }
    // Example: aspirationDb 20 makes the noise's power one hundredth of the voice's; a silent
    // noise gets gain 0.
    const double wanted = voicePower * std::pow(10.0, -recipe.aspirationDb / 10.0);
    const double gain = noisePower > 0.0 ? std::sqrt(wanted / noisePower) : 0.0;
    for (size_t n = 0; n < count; ++n) signal[n] += gain * noise[n];
  }

  // Tilt acts after the noise is mixed, so it shapes voice and aspiration alike.
  Tilt(signal, recipe.tilt);
  double max = 0.0;
  for (double s : signal) max = std::max(max, std::fabs(s));
  voice.samples.resize(count);
  for (size_t n = 0; n < count; ++n) {
    // The largest absolute sample becomes recipe.peak; an all-zero signal stays zero.
    voice.samples[n] = ToSample(max > 0.0 ? signal[n] * recipe.peak / max : 0.0);
  }
  return voice;
}

// Any value other than Man or Woman is named "child".
const char* SpeakerName(Speaker s) { return s == Speaker::Man ? "man" : s == Speaker::Woman ? "woman" : "child"; }

std::vector<VowelTarget> JapaneseVowels(Speaker s) {
  switch (s) {
    case Speaker::Man:
      return {{"a", 750, 1190}, {"i", 290, 2200}, {"u", 340, 1340}, {"e", 480, 1900}, {"o", 480, 860}};
    case Speaker::Woman:
      return {{"a", 850, 1400}, {"i", 330, 2700}, {"u", 380, 1600}, {"e", 520, 2200}, {"o", 520, 950}};
    case Speaker::Child:
      return {{"a", 990, 1584}, {"i", 360, 3000}, {"u", 420, 1800}, {"e", 600, 2500}, {"o", 580, 1100}};
  }
  // Reached only for a value outside the three enumerators.
  return {};
}

double TypicalF0(Speaker s) { return s == Speaker::Man ? 115.0 : s == Speaker::Woman ? 220.0 : 290.0; }

std::vector<Resonance> VowelResonances(Speaker s, double f1, double f2) {
  // Example, man /i/: F3 = max(2500, 2200 + 450) = 2650 and F4 = 3550; F1's bandwidth is 60 + 0.05
  // × 290 = 74.5 Hz.
  const double scale = s == Speaker::Man ? 1.0 : s == Speaker::Woman ? 1.15 : 1.3;
  const double f3 = std::max(2500.0 * scale, f2 + 450.0);
  const double f4 = std::min(f3 + 900.0 * scale, 5100.0);
  return {{f1, 60.0 * scale + 0.05 * f1}, {f2, 70.0 * scale + 0.04 * f2}, {f3, 120.0 * scale}, {f4, 180.0 * scale}};
}

double NaturalBandwidth(double f, double f0) {
  // A fifth-order polynomial in frequency either side of 500 Hz, fitted to bandwidths measured on men,
  // women and children, widened by a quarter per 88 Hz of F0 above 132 Hz.
  const double s = std::max(0.5, 1.0 + 0.25 * (f0 - 132.0) / 88.0);
  double b;
  if (f < 500.0) {
    b = 165.327516 + f * (-6.73636734e-1 + f * (1.80874446e-3 + f * (-4.52201682e-6 + f * (7.49514000e-9 -
                                                                                           f * 4.70219241e-12))));
  } else {
    b = 15.8146139 + f * (8.10159009e-2 + f * (-9.79728215e-5 + f * (5.28725064e-8 + f * (-1.07099364e-11 +
                                                                                          f * 7.91528509e-16))));
  }
  // The result never falls below 20 Hz.
  return std::max(20.0, s * b);
}

std::vector<Resonance> NaturalResonances(Speaker s, double f1, double f2, double f0) {
  const double scale = s == Speaker::Man ? 1.0 : s == Speaker::Woman ? 1.17 : 1.32;
  // Example, woman /i/: F3 = max(2866.5, 2700 + 380) = 3080 Hz.
  return NaturalResonances(s, f1, f2, std::max(2450.0 * scale, f2 + 380.0), f0);
}

std::vector<Resonance> NaturalResonances(Speaker s, double f1, double f2, double f3, double f0) {
  const double scale = s == Speaker::Man ? 1.0 : s == Speaker::Woman ? 1.17 : 1.32;
  // A lowered F3 leaves F4 and F5 where they are typical.
  const double f4 = std::max(f3 + 1000.0 * scale, 3450.0 * scale);
  const double f5 = f4 + 800.0 * scale;
  std::vector<Resonance> out;
  for (double f : {f1, f2, f3, f4, f5}) {
    if (f < 5200.0) out.push_back({f, NaturalBandwidth(f, f0)});
  }
  return out;
}

const char* FamilyName(Family f) {
  return f == Family::Rosenberg ? "Rosenberg cascade" : f == Family::LfCascade ? "LF cascade" : "LF parallel";
}

VoiceRecipe VowelRecipe(Family family, Speaker s, const VowelTarget& vowel, double f0Start, double f0End,
                        double seconds, double rd, unsigned seed) {
  VoiceRecipe recipe;
  recipe.seconds = seconds;
  recipe.f0Start = f0Start;
  recipe.f0End = f0End;
  recipe.seed = seed;
  // The Rosenberg family ignores rd and keeps the default source, breath and cascade.
  if (family == Family::Rosenberg) {
    recipe.formants = VowelResonances(s, vowel.f1, vowel.f2);
    return recipe;
  }
  recipe.source = Source::Lf;
  recipe.rd = rd;
  // Breath rises linearly with the clamped Rd, from 0.005 at 0.3 to 0.025 at 2.7; Rd 1 gives about
  // 0.0108.
  recipe.breath = 0.005 + 0.02 * (std::clamp(rd, 0.3, 2.7) - 0.3) / 2.4;
  // Bandwidths use the geometric mean of the start and end pitch.
  recipe.formants = NaturalResonances(s, vowel.f1, vowel.f2, std::sqrt(f0Start * f0End));
  if (family == Family::LfParallel) recipe.tract = Tract::Parallel;
  return recipe;
}

VoiceRecipe VowelGlide(Speaker s, const VowelTarget& from, const VowelTarget& to, double seconds) {
  VoiceRecipe recipe;
  recipe.seconds = seconds;
  recipe.f0Start = TypicalF0(s);
  // A rise of a tenth is about 1.65 semitones.
  recipe.f0End = recipe.f0Start * 1.1;
  recipe.formants = VowelResonances(s, from.f1, from.f2);
  recipe.formantsEnd = VowelResonances(s, to.f1, to.f2);
  return recipe;
}

VoiceRecipe NaturalVowelGlide(Speaker s, const VowelTarget& from, const VowelTarget& to, double seconds, double rd) {
  VoiceRecipe recipe = VowelGlide(s, from, to, seconds);
  recipe.source = Source::Lf;
  recipe.rd = rd;
  recipe.formants = NaturalResonances(s, from.f1, from.f2, recipe.f0Start);
  // The end set may drop a formant above 5200 Hz that the start kept. The resize below pads it by
  // repeating its last entry, or cuts it, so Resonate can index both with the same k.
  recipe.formantsEnd = NaturalResonances(s, to.f1, to.f2, recipe.f0End);
  recipe.formantsEnd.resize(recipe.formants.size(), recipe.formantsEnd.back());
  return recipe;
}

std::vector<int16_t> HeldVowels(Speaker s, double seconds) {
  // 2205 samples are 0.2 s at 11025 Hz; the same gap follows every vowel.
  std::vector<int16_t> take(2205, 0);
  unsigned seed = 1;
  for (const auto& vowel : JapaneseVowels(s)) {
    VoiceRecipe recipe;
    recipe.seconds = seconds;
    recipe.f0Start = recipe.f0End = TypicalF0(s);
    recipe.vibratoCents = 20.0;
    recipe.formants = VowelResonances(s, vowel.f1, vowel.f2);
    // Seeds run from 1 to 5, one per vowel.
    recipe.seed = seed++;
    const auto samples = Synthesize(recipe).samples;
    take.insert(take.end(), samples.begin(), samples.end());
    take.insert(take.end(), 2205, 0);
  }
  return take;
}

Voice RisingVowels(Family family, Speaker s, double f0Start, double f0End, double seconds, unsigned seed) {
  Voice all;
  for (const auto& vowel : JapaneseVowels(s)) {
    // The seed advances per vowel; each vowel's f1 and f2 truth is discarded.
    VoiceRecipe recipe = VowelRecipe(family, s, vowel, f0Start, f0End, seconds, 1.0, seed++);
    recipe.vibratoCents = 30.0;
    recipe.jitter = 0.005;
    const Voice v = Synthesize(recipe);
    all.samples.insert(all.samples.end(), v.samples.begin(), v.samples.end());
    all.f0.insert(all.f0.end(), v.f0.begin(), v.f0.end());
  }
  return all;
}

Voice RisingVowels(double f0, double seconds, unsigned seed) {
  // Below 150 Hz a man, below 250 a woman, otherwise a child. Example: 200 Hz picks the woman and
  // ends at 200 × 2^(4/12) ≈ 252 Hz.
  const Speaker speaker = f0 < 150 ? Speaker::Man : f0 < 250 ? Speaker::Woman : Speaker::Child;
  return RisingVowels(Family::Rosenberg, speaker, f0, f0 * std::pow(2.0, 4.0 / 12.0), seconds, seed);
}

std::vector<int16_t> HarmonicVowel(const std::vector<Resonance>& formants, double f0Start, double f0End,
                                   double seconds, double slope) {
  const size_t count = static_cast<size_t>(seconds * kRate);
  // As many harmonics as fit below half the rate at the highest pitch, so none folds back.
  const int harmonics = static_cast<int>(0.5 * kRate / std::max(f0Start, f0End));
  const double semitones = 12.0 * std::log2(f0End / f0Start);
  std::vector<double> signal(count, 0.0);
  double phase = 0.0;  // of the fundamental, in cycles
  for (size_t n = 0; n < count; ++n) {
    const double share = count > 1 ? static_cast<double>(n) / (count - 1) : 0.0;
    const double f0 = f0Start * std::pow(2.0, semitones * share / 12.0);
    double sum = 0.0;
    for (int k = 1; k <= harmonics; ++k) {
      // The source slope applies per octave of harmonic number: with slope -6, harmonic 2 is 6 dB
      // down and harmonic 4 is 12 dB down.
      double gain = std::pow(10.0, slope * std::log2(k) / 20.0);
      for (const Resonance& r : formants) gain *= ResonatorGain(r, k * f0);
      // Phases spread over the harmonics (a quadratic law) keep the sum from one sharp peak per period.
      sum += gain * std::cos(2.0 * kPi * k * phase + 0.7 * k * k);
    }
    signal[n] = sum;
    phase += f0 / kRate;
    // The phase is wrapped to [0, 1) so it does not lose precision over long sounds.
    phase -= std::floor(phase);
  }
  double max = 0.0;
  for (double v : signal) max = std::max(max, std::fabs(v));
  std::vector<int16_t> out(count);
  for (size_t n = 0; n < count; ++n) out[n] = ToSample(max > 0.0 ? signal[n] * 12000.0 / max : 0.0);
  return out;
}

FadingVowel MakeFadingVowel(double f1, double f2, double leadSeconds) {
  // Each stage keeps its own two-sample state across all samples; when F1 and F2 switch at the
  // voicing edges, the state carries on, so ringing continues.
  struct Running {
    double y1 = 0.0, y2 = 0.0;
    double Step(double x, double frequency, double bandwidth) {
      const Coefficients k = ResonatorAt(frequency, bandwidth);
      const double y = k.a * x + k.b * y1 + k.c * y2;
      y2 = y1;
      y1 = y;
      return y;
    }
  } glottis, r1, r2, r3, r4;
  FadingVowel result;
  result.voiceFrom = static_cast<size_t>(leadSeconds * kRate);
  const size_t voice = static_cast<size_t>(0.4 * kRate);
  const size_t total = result.voiceFrom + voice + static_cast<size_t>(0.25 * kRate);
  // 20 ms, 220.5 samples, for the rise at onset and the fall at offset.
  const double ramp = 0.02 * kRate;
  std::vector<double> out;
  out.reserve(total);
  double phase = 0.0, previous = 0.0;
  uint32_t noise = 12345;
  for (size_t n = 0; n < total; ++n) {
    const bool voiced = n >= result.voiceFrom && n < result.voiceFrom + voice;
    double x = 0.0;
    if (voiced) {
      // The phase moves only while voiced, so the first pulse falls about 97.6 samples (11025 /
      // 113) after voiceFrom.
      phase += 113.0 / kRate;
      if (phase >= 1.0) {
        phase -= 1.0;
        const double k = static_cast<double>(n - result.voiceFrom);
        // Each pulse's height ramps up over the first 20 ms and down over the last: 110 samples
        // in, it is about 0.5.
        x = std::min({1.0, k / ramp, (static_cast<double>(voice) - k) / ramp});
        result.lastPulse = n;
      }
    }
    // A linear congruential step with wrap-around in uint32, seeded by a constant, so the breath
    // is the same on every call.
    noise = noise * 1664525u + 1013904223u;
    // The top 16 bits give a value in [-0.5, 0.5), scaled to ±0.001.
    const double breath = (static_cast<double>(noise >> 16) / 65536.0 - 0.5) * 0.002;
    // A resonator at 0 Hz with unit gain there acts as the glottal low-pass.
    double y = glottis.Step(x + breath, 0.0, 250.0);
    y = r1.Step(y, voiced ? f1 : 753.0, 70.0);
    y = r2.Step(y, voiced ? f2 : 1385.0, 90.0);
    y = r3.Step(y, 2500.0, 150.0);
    y = r4.Step(y, 3500.0, 200.0);
    // The first difference stands in for lip radiation.
    out.push_back(y - previous);
    previous = y;
  }
  double peak = 0.0;
  for (double v : out) peak = std::max(peak, std::fabs(v));
  result.samples.reserve(total);
  for (double v : out) result.samples.push_back(ToSample(peak > 0.0 ? v * 14000.0 / peak : 0.0));
  return result;
}

std::vector<int16_t> WhiteNoise(double seconds, double amplitude, unsigned seed) {
  std::mt19937 random(seed);
  // amplitude is the standard deviation in sample units; ToSample clips values beyond the 16-bit
  // range.
  std::normal_distribution<double> gauss(0.0, amplitude);
  std::vector<int16_t> out(static_cast<size_t>(seconds * kRate));
  for (auto& s : out) s = ToSample(gauss(random));
  return out;
}

std::vector<int16_t> FricativeBurst(double seconds, double amplitude, double centre, unsigned seed) {
  std::mt19937 random(seed);
  std::normal_distribution<double> gauss(0.0, 1.0);
  const size_t count = static_cast<size_t>(seconds * kRate);
  // A two-pole resonator at centre, 1500 Hz wide, with no gain term; the output is normalised to
  // its peak afterwards.
  const double c = -std::exp(-2.0 * kPi * 1500.0 / kRate);
  const double b = 2.0 * std::exp(-kPi * 1500.0 / kRate) * std::cos(2.0 * kPi * centre / kRate);
  std::vector<double> y(count);
  double y1 = 0.0, y2 = 0.0, max = 0.0;
  for (size_t n = 0; n < count; ++n) {
    y[n] = gauss(random) + b * y1 + c * y2;
    y2 = y1;
    y1 = y[n];
    max = std::max(max, std::fabs(y[n]));
  }
  std::vector<int16_t> out(count);
  for (size_t n = 0; n < count; ++n) {
    // A half sine over the burst: 0 at the start and 1 at its middle.
    const double envelope = std::sin(kPi * n / std::max<size_t>(count, 1));
    out[n] = ToSample(y[n] / max * amplitude * envelope);
  }
  return out;
}

}  // namespace vowelscope::testvoices
