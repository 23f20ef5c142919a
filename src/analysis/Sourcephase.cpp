#include "analysis/Sourcephase.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <numbers>

namespace vowelscope {

namespace {
constexpr double kPi = std::numbers::pi;
constexpr double kTop = 4000.0;        // Hz: the harmonics above are left out (few voices hold their phase there)
constexpr double kPolarityTop = 3000.0;  // Hz: nor does the polarity use those above (a line's low-pass turns them)
constexpr int kLeast = 6;              // harmonics below the top needed at least
constexpr int kBendTop = 4;            // the bend needs the harmonics up to this one
constexpr int kFirstAbove = 4;         // the harmonics from here up tell the polarity
constexpr int kInstants = 128;         // the closure's instant is searched in steps of this share of a period
constexpr double kReach = 0.5;         // harmonic spacings a resonance read from the levels may lie off
constexpr int kPlaces = 8;             // places tried each side, so an eighth of the reach apart
constexpr double kByHarmonic = 0.3;    // harmonic spacings from a harmonic within which a resonance is by it
// The widths tried for a narrow resonance, as shares of the width read (the first: as read).
constexpr double kWidths[] = {1.0, 0.5, 2.0};
constexpr double kNarrowestF1 = 30.0;  // Hz: no tract's F1 is narrower (a closed glottis, a man's /i/)
// Radians: a glottal pulse's relative phase of H2 to H1 (LF pulses from Rd 0.3 to 2.7 and Rosenberg pulses of
// open quotients 0.4 to 0.8 give -1.6 to -2.5).
constexpr double kPulsePhase = -2.0;
// Radians: where a line through the phases of the harmonics above the fourth, less the tract's, meets the
// axis for a recording the right way up (-0.5 to -2.7 for those pulses; half a turn on for one inverted).
constexpr double kClosurePhase = -1.9;
// Radians: a glottal pulse's bend of the phases over H2 to H4 (-0.6 to 0.3 for those pulses).
constexpr double kPulseBend = -0.1;

double Wrap(double x) { return std::remainder(x, 2.0 * kPi); }

// Goertzel's recurrence over the two halves of a frame of N samples for M harmonics (coefficients c), the last two
// values of each left in a1, a2 (first half) and b1, b2 (second). M known when compiled keeps the recurrences'
// values in registers: each step waits on the last, and a round trip through memory would lengthen every one.
template <int M>
void RecurFor(const double* frame, int N, const double* c, double* a1, double* a2, double* b1, double* b2) {
  const int h = N / 2;
  double p1[M] = {}, p2[M] = {}, q1[M] = {}, q2[M] = {}, cs[M];
  for (int k = 0; k < M; ++k) cs[k] = c[k];
  for (int n = 0; n < h; ++n) {
    const double x = frame[n], y = frame[h + n];
    for (int k = 0; k < M; ++k) {
      const double nextA = x + cs[k] * p1[k] - p2[k], nextB = y + cs[k] * q1[k] - q2[k];
      p2[k] = p1[k];
      p1[k] = nextA;
      q2[k] = q1[k];
      q1[k] = nextB;
    }
  }
  for (int n = 2 * h; n < N; ++n) {  // an odd frame's last sample, the second half's
    for (int k = 0; k < M; ++k) {
      const double next = frame[n] + cs[k] * q1[k] - q2[k];
      q2[k] = q1[k];
      q1[k] = next;
    }
  }
  for (int k = 0; k < M; ++k) {
    a1[k] = p1[k];
    a2[k] = p2[k];
    b1[k] = q1[k];
    b2[k] = q2[k];
  }
}

void Recur(const double* frame, int N, int M, const double* c, double* a1, double* a2, double* b1, double* b2) {
  // More than five run as two banks: a bank's recurrences stay in the registers only up to five harmonics.
  if (M > 5) {
    const int half = M / 2;
    Recur(frame, N, half, c, a1, a2, b1, b2);
    Recur(frame, N, M - half, c + half, a1 + half, a2 + half, b1 + half, b2 + half);
    return;
  }
  switch (M) {
    case 1: return RecurFor<1>(frame, N, c, a1, a2, b1, b2);
    case 2: return RecurFor<2>(frame, N, c, a1, a2, b1, b2);
    case 3: return RecurFor<3>(frame, N, c, a1, a2, b1, b2);
    case 4: return RecurFor<4>(frame, N, c, a1, a2, b1, b2);
    case 5: return RecurFor<5>(frame, N, c, a1, a2, b1, b2);
    case 6: return RecurFor<6>(frame, N, c, a1, a2, b1, b2);
    case 7: return RecurFor<7>(frame, N, c, a1, a2, b1, b2);
    default: return RecurFor<8>(frame, N, c, a1, a2, b1, b2);
  }
}
}  // namespace

bool SourcePhase::Measure(const Frame& frame, int upTo, int from) {
  const int N = frame.length;
  const double sampleRate = frame.sampleRate, pitch = frame.pitch;
  measured = 0;
  if (!(pitch > 0.0) || !(sampleRate > 0.0) || N < 2) return false;
  const int below = std::min(kHarmonics, static_cast<int>(std::min(kTop, 0.5 * sampleRate) / pitch));
  if (below < kLeast) return false;
  const int count = std::clamp(upTo, kBendTop, below);
  lowest = std::clamp(from, 1, count);
  step = 2.0 * kPi * pitch / sampleRate;
  rate = sampleRate;
  // Goertzel's recurrence s[n] = x[n] + 2 cos(w) s[n-1] - s[n-2] per harmonic: after the last sample of a stretch
  // of L samples, s[L-1] - e^{-iw} s[L-2] is its transform times e^{iw(L-1)}. The two halves of the frame run side
  // by side, as independent recurrences (each step waits on the last, so two chains take half the time of one),
  // and their transforms add: the first's (ending at h - 1) turned by e^{-iw(h-1)}, the second's by e^{-iw(N-1)};
  // X(w) e^{iwc} is the transform about the centre c = (N - 1) / 2.
  const int h = N / 2;
  double c[kHarmonics + 1], a1[kHarmonics + 1] = {}, a2[kHarmonics + 1] = {}, b1[kHarmonics + 1] = {},
                            b2[kHarmonics + 1] = {};
  // e^{ikw}, and the turns about the centre below, by recurrence from the lowest harmonic: two sines and cosines
  // each rather than one per harmonic.
  auto turn = [&](double by, int k) { return ComplexNumber(std::cos(k * by * step), std::sin(k * by * step)); };
  const double before = 0.5 * (N - 1) - (h - 1), after = -0.5 * (N - 1);
  const ComplexNumber up = turn(1.0, 1), upEarly = turn(before, 1), upLate = turn(after, 1);
  ComplexNumber at[kHarmonics + 1], early[kHarmonics + 1], late[kHarmonics + 1];
  // From the first, the turns just taken (k * by * step is then by * step, exactly).
  at[lowest] = lowest == 1 ? up : turn(1.0, lowest);
  early[lowest] = lowest == 1 ? upEarly : turn(before, lowest);
  late[lowest] = lowest == 1 ? upLate : turn(after, lowest);
  for (int k = lowest + 1; k <= count; ++k) {
    at[k] = at[k - 1] * up;
    early[k] = early[k - 1] * upEarly;
    late[k] = late[k - 1] * upLate;
  }
  rotor[0] = ComplexNumber(up.re, -up.im);  // e^{-iw}, for Inverse
  for (int k = lowest; k <= count; ++k) {
    c[k] = 2.0 * at[k].re;
    rotor[k] = ComplexNumber(at[k].re, -at[k].im);
  }
  Recur(frame.samples, N, count - lowest + 1, c + lowest, a1 + lowest, a2 + lowest, b1 + lowest, b2 + lowest);
  for (int k = lowest; k <= count; ++k) {
    const ComplexNumber back(at[k].re, -at[k].im);
    const ComplexNumber first = ComplexNumber(a1[k], 0.0) - back * ComplexNumber(a2[k], 0.0);
    const ComplexNumber second = ComplexNumber(b1[k], 0.0) - back * ComplexNumber(b2[k], 0.0);
    // About the centre: the first half's end lies (N - 1) / 2 - (h - 1) before it, the second's (N - 1) / 2 after.
    const ComplexNumber X = first * early[k] + second * late[k];
    if (!(X.re != 0.0 || X.im != 0.0)) return false;
    phase[k] = std::atan2(X.im, X.re);
  }
  measured = count;
  return true;
}

void SourcePhase::Inverse(const double* frequencies, const double* bandwidths, int count, ComplexNumber* out, int last,
                          int from, int skip) const {
  ComplexNumber poles[4];
  int used = 0;
  for (int i = 0; i < std::min(count, 4) && frequencies[i] > 0.0; ++i) {
    if (i == skip) continue;
    const double radius = std::exp(-kPi * bandwidths[i] / rate), angle = 2.0 * kPi * frequencies[i] / rate;
    poles[used++] = ComplexNumber(radius * std::cos(angle), radius * std::sin(angle));
  }
  const ComplexNumber one(1.0, 0.0);
  // e^{-ikw} by recurrence from the lowest asked; Measure's rotors are the same numbers, rounding for rounding,
  // where it started from the same harmonic (the conjugate of a product is the product of the conjugates).
  const bool measuredAlike = measured > 0 && from == lowest && last <= measured;
  const ComplexNumber turn = measuredAlike ? rotor[0] : ComplexNumber(std::cos(step), -std::sin(step));
  ComplexNumber z = measuredAlike ? rotor[from] : ComplexNumber(std::cos(from * step), -std::sin(from * step));
  for (int k = from; k <= last; ++k, z = z * turn) {
    ComplexNumber product = one;
    for (int i = 0; i < used; ++i)
      product = product * (one - poles[i] * z) * (one - ComplexNumber(poles[i].re, -poles[i].im) * z);
    out[k] = product;
  }
}

void SourcePhase::TractPhases(const double* frequencies, const double* bandwidths, int count, double* out, int last,
                              int from) const {
  // -arg of the inverse: the sum of the resonances' phases up to whole turns, which every use here wraps anyway.
  ComplexNumber inverse[kHarmonics + 1];
  Inverse(frequencies, bandwidths, count, inverse, last, from);
  for (int k = from; k <= last; ++k) out[k] = -std::atan2(inverse[k].im, inverse[k].re);
}

void SourcePhase::LearnPolarity(const double* frequencies, const double* bandwidths, int count) {
  if (measured < kLeast || lowest > 1) return;  // measured up to the fourth only, or not from the first
  double tract[kHarmonics + 1];
  TractPhases(frequencies, bandwidths, count, tract, measured);
  const int top = std::min(measured, static_cast<int>(kPolarityTop / (step * rate / (2.0 * kPi))));
  if (top < kFirstAbove + 2) return;
  // The closure's instant is not known: the line's slope is searched, and the intercept taken where the
  // harmonics agree best.
  ComplexNumber unit[kHarmonics + 1], turn[kHarmonics + 1];
  for (int k = kFirstAbove; k <= top; ++k) {
    const double psi = phase[k] - tract[k];
    unit[k] = ComplexNumber(std::cos(psi), std::sin(psi));
    turn[k] = ComplexNumber(std::cos(2.0 * kPi * k / kInstants), std::sin(2.0 * kPi * k / kInstants));
  }
  double best = -1.0;
  ComplexNumber agreed;
  for (int g = 0; g < kInstants; ++g) {
    ComplexNumber total;
    for (int k = kFirstAbove; k <= top; ++k) {
      total = total + unit[k];
      unit[k] = unit[k] * turn[k];
    }
    const double length = total.re * total.re + total.im * total.im;
    if (length > best) {
      best = length;
      agreed = total;
    }
  }
  const double length = std::sqrt(best);
  if (length > 0.0) agreement = agreement + ComplexNumber(agreed.re / length, agreed.im / length);
}

bool SourcePhase::Inverted() const {
  // Nothing learnt yet (no frame has shown the harmonics above the fourth): a recording is upright until it shows
  // otherwise. The sum of no evidence, a zero, would otherwise read as inverted.
  if (agreement.re == 0.0 && agreement.im == 0.0) return false;
  return std::cos(std::atan2(agreement.im, agreement.re) - kClosurePhase) < 0.0;
}

double SourcePhase::Bend(const double* frequencies, const double* bandwidths, int count) const {
  if (measured < kBendTop || lowest > 1) return kPi;
  double tract[kHarmonics + 1];
  TractPhases(frequencies, bandwidths, count, tract, measured);
  return std::fabs(Wrap(phase[2] - 2.0 * phase[3] + phase[4] - (tract[2] - 2.0 * tract[3] + tract[4]) - kPulseBend));
}

double SourcePhase::BendsWith(const ComplexNumber* others, ComplexNumber pole, int first, int last,
                               double enough) const {
  const ComplexNumber mirror(pole.re, -pole.im), one(1.0, 0.0);
  ComplexNumber inverse[kHarmonics + 1];
  for (int k = first - 1; k <= last + 1; ++k)
    inverse[k] = others[k] * (one - pole * rotor[k]) * (one - mirror * rotor[k]);
  double sum = 0.0;
  for (int c = first; c <= last; ++c) {
    // The tract's bend is minus the phase of its inverse's over the triple: one arctangent, not three.
    const ComplexNumber conjugate(inverse[c].re, -inverse[c].im);
    const ComplexNumber turn = inverse[c - 1] * inverse[c + 1] * conjugate * conjugate;
    const double source = phase[c - 1] - 2.0 * phase[c] + phase[c + 1];
    sum = std::max(sum, std::fabs(Wrap(source + std::atan2(turn.im, turn.re) - kPulseBend)));
    if (sum >= enough) break;  // the largest can only grow
  }
  return sum;
}

SourcePhase::Found SourcePhase::Search(const PlaceSearch& search, double bandwidth, double asRead,
                                      double bound) const {
  // The places kReach / kPlaces of a spacing apart, every one of them, or coarse to fine (every fourth, then the
  // two halves of the step either side of the best, twice): nine rather than all seventeen, on the live path.
  const double pitch = step * rate / (2.0 * kPi), apart = kReach * pitch / kPlaces;
  const double radius = std::exp(-kPi * bandwidth / rate);
  const bool coarse = search.coarse;
  ComplexNumber* turns = search.turns;
  // A place is only wanted if it beats the best so far, so its bends are taken only until they reach that.
  auto at = [&](int j, double enough) {
    const double moved = search.read + j * apart;
    if (moved <= search.lower || (search.upper > 0.0 && moved >= search.upper)) return kPi + 1.0;
    if (j == 0 && asRead >= 0.0) return asRead;
    ComplexNumber turn;
    if (turns) turn = turns[j + kPlaces];
    if (!(turn.re != 0.0 || turn.im != 0.0)) {
      const double angle = 2.0 * kPi * moved / rate;
      turn = ComplexNumber(std::cos(angle), std::sin(angle));
      if (turns) turns[j + kPlaces] = turn;
    }
    return BendsWith(search.others, ComplexNumber(radius * turn.re, radius * turn.im), search.first, search.last,
                     enough);
  };
  int best = 0;
  double least = at(0, bound);
  for (int j = -kPlaces; j <= kPlaces; j += coarse ? kPlaces / 2 : 1) {
    if (j == 0) continue;
    const double bends = at(j, std::min(least, bound));
    if (bends < least) {
      least = bends;
      best = j;
    }
  }
  for (int span = kPlaces / 4; coarse && span >= 1; span /= 2) {
    const int centre = best;
    for (const int j : {centre - span, centre + span}) {
      if (j < -kPlaces || j > kPlaces) continue;
      const double bends = at(j, std::min(least, bound));
      if (bends < least) {
        least = bends;
        best = j;
      }
    }
  }
  return {least < kPi + 1.0 ? least : kPi, search.read + best * apart};
}

double SourcePhase::LeastBend(const double* frequencies, const double* bandwidths, int count) const {
  if (measured < kBendTop || lowest > 1) return kPi;
  double tract[kHarmonics + 1];
  TractPhases(frequencies, bandwidths, count, tract, kBendTop);
  const double pitch = step * rate / (2.0 * kPi);
  double least = std::fabs(Wrap(phase[2] - 2.0 * phase[3] + phase[4] - (tract[2] - 2.0 * tract[3] + tract[4]) -
                                kPulseBend));
  // A resonance above the fifth harmonic turns the phases of H2 to H4 too slowly for its place to matter.
  for (int i = 1; i < std::min(count, 4) && frequencies[i] > 0.0 && frequencies[i] < (kBendTop + 1) * pitch; ++i) {
    ComplexNumber others[kBendTop + 1];
    Inverse(frequencies, bandwidths, count, others, kBendTop, kBendTop - 2, i);
    const PlaceSearch search{.others = others, .read = frequencies[i], .first = kBendTop - 1, .last = kBendTop - 1};
    least = std::min(least, Search(search, bandwidths[i]).bends);
  }
  return least;
}

bool SourcePhase::PairsAbout(const Frame& frame, const double* frequencies, const double* bandwidths, int count,
                             int which, ComplexNumber* others, int* fromPair, int* toPair) {
  const int by = static_cast<int>(std::lround(frequencies[which] / frame.pitch));
  *fromPair = std::max(3, by - 1);
  *toPair = std::min(by, kHarmonics - 2);
  if (*fromPair > *toPair || !Measure(frame, *toPair + 2, *fromPair - 1)) return false;
  *toPair = std::min(*toPair, measured - 2);  // a high voice's harmonics may end below 4 kHz first
  if (*fromPair > *toPair) return false;
  Inverse(frequencies, bandwidths, count, others, *toPair + 2, *fromPair - 1, which);
  return true;
}

bool SourcePhase::PlaceNarrow(const Frame& frame, double* frequencies, const double* bandwidths, int count, int which) {
  const double pitch = frame.pitch;
  if (which < 1 || which >= std::min(count, 4) || !(pitch > 0.0)) return false;
  const double read = frequencies[which];
  // A resonance as wide as the spacing turns each harmonic's phase little: the levels place it well enough.
  if (!(read > 0.0) || !(bandwidths[which] < pitch)) return false;
  // Read midway between two harmonics, both their levels hold it in place; read by one, the levels cannot tell
  // on which side of it the resonance lies, and that is where its phase does.
  if (std::fabs(std::remainder(read / pitch, 1.0)) > kByHarmonic) return false;
  // Two pairs of triples, centred on the harmonic it was read by and the one below it, and on it and the one above
  // (from H3 up: a pulse sets H1's phase apart from the rest). A pair may hold a harmonic that another resonance
  // read a little off turns by up to half a turn within its own width: in a back vowel F1 lies by H2 (a woman's /o/
  // at 225 Hz, F1 520 Hz read 495, or read a third low where her voice is breathy), and in a child's /e/ at 400 Hz
  // F3 by H8. No place of F2 bears that pair out, so the pair that bears a place out best is taken.
  int fromPair = 0, toPair = 0;
  ComplexNumber others[kHarmonics + 1];
  if (!PairsAbout(frame, frequencies, bandwidths, count, which, others, &fromPair, &toPair)) return false;
  const double angle = 2.0 * kPi * read / rate;
  const ComplexNumber unit(std::cos(angle), std::sin(angle));
  auto poleOf = [&](double width) {
    const double radius = std::exp(-kPi * width / rate);
    return ComplexNumber(radius * unit.re, radius * unit.im);
  };
  const ComplexNumber pole = poleOf(bandwidths[which]);
  double asRead[2] = {};
  for (int low = fromPair; low <= toPair; ++low) {
    asRead[low - fromPair] = BendsWith(others, pole, low, low + 1);
    // No place can then bear the bends out by the margin: most blocks stop here.
    if (!(asRead[low - fromPair] > kPhaseMargin)) return false;
  }
  // No further than the resonances beside it.
  const double lower = frequencies[which - 1], upper = which + 1 < count ? frequencies[which + 1] : 0.0;
  double best = read, there = kPulseBends;
  ComplexNumber turns[2 * kPlaces + 1];  // the places' angles, the same at every width: worked out when first asked
  PlaceSearch search{.others = others, .read = read, .lower = lower, .upper = upper, .coarse = true, .turns = turns};
  int pair = fromPair;
  double atRead = std::numeric_limits<double>::infinity();
  for (int low = fromPair; low <= toPair; ++low) {
    search.first = low;
    search.last = low + 1;
    const Found found = Search(search, bandwidths[which], asRead[low - fromPair], atRead);
    if (found.bends < atRead) {
      atRead = found.bends;
      pair = low;
      if (found.bends < there) {
        there = found.bends;
        best = found.place;
      }
    }
  }
  // The levels hold the width of so narrow a resonance no better than its place: a child's /o/ at 300 Hz has F2
  // 1100 Hz 62 Hz wide, read by H4 135 Hz wide, and at that width the bends where F2 truly lies are half a radian
  // off in each triple, one either way, so that the place that bears them out best is 7 % low. So on the pair
  // taken the width is searched too, and F2 moves only where the place found bears the phases out clearly better
  // than the place read can at any of those widths. Not where F2 lies by H3: there is one pair then, holding H2,
  // by which a back vowel's F1 lies, and with its width free as well it would bear out any place.
  // Another width's place is taken only where it bears the phases out better than any at the width read by the
  // margin (the bends change little along a ridge of places and widths, and its lowest point is no better a
  // reading: a steady breathy /o/ with F2 read 40 Hz low found it 6 % high at twice the width, 0.09 rad better),
  // and not at the end of the half spacing (see below).
  const double reach = kReach * pitch * (kPlaces - 0.5) / kPlaces;
  double widths[std::size(kWidths)];  // the other widths tried: narrower than the spacing, with two pairs only
  int tried = 0;
  for (const double factor : kWidths) {
    const double width = factor * bandwidths[which];
    if (fromPair < toPair && factor != 1.0 && width < pitch) widths[tried++] = width;
  }
  search.first = pair;
  search.last = pair + 1;
  for (int w = 0; w < tried; ++w) {
    const double wanted = std::min(there, atRead - kPhaseMargin);
    const Found found = Search(search, widths[w], -1.0, wanted);
    if (found.bends < wanted && !(std::fabs(found.place - read) > reach)) {
      there = found.bends;
      best = found.place;
    }
  }
  if (!(there < kPulseBends)) return false;
  double stay = asRead[pair - fromPair];
  for (int w = 0; w < tried; ++w) stay = std::min(stay, BendsWith(others, poleOf(widths[w]), pair, pair + 1, stay));
  if (!(there + kPhaseMargin < stay)) return false;
  // Best at the end of the reach, the phases would have it further off than the levels can have put it: the rest
  // of the tract as read does not explain them (an F1 read off beside the harmonics used, as a child's /o/ may).
  if (std::fabs(best - read) > reach) return false;
  frequencies[which] = best;
  return true;
}

bool SourcePhase::PlaceHeld(const Frame& frame, double* frequencies, const double* bandwidths, int count, int which,
                           double width) {
  const double pitch = frame.pitch;
  if (which < 1 || which >= std::min(count, 4) || !(pitch > 0.0) || !(frequencies[which] > 0.0)) return false;
  const double read = frequencies[which];
  // The same pairs of triples as PlaceNarrow's, about the harmonic nearest the place read.
  int fromPair = 0, toPair = 0;
  ComplexNumber others[kHarmonics + 1];
  if (!PairsAbout(frame, frequencies, bandwidths, count, which, others, &fromPair, &toPair)) return false;
  // The place read, as wide as read or held narrow, on the pair that bears it out better.
  double stay = std::numeric_limits<double>::infinity();
  for (const double wide : {bandwidths[which], width}) {
    const double radius = std::exp(-kPi * wide / rate), angle = 2.0 * kPi * read / rate;
    const ComplexNumber pole(radius * std::cos(angle), radius * std::sin(angle));
    for (int low = fromPair; low <= toPair; ++low) stay = std::min(stay, BendsWith(others, pole, low, low + 1, stay));
  }
  if (!(stay > kPulseBends)) return false;
  // Within half a spacing, short of its ends (no further than the levels can be off), and no further than the
  // resonances beside it.
  const double reach = kReach * pitch * (kPlaces - 0.5) / kPlaces;
  const double lower = std::max(frequencies[which - 1], read - reach);
  const bool above = which + 1 < count && frequencies[which + 1] > 0.0;
  const double upper = above ? std::min(frequencies[which + 1], read + reach) : read + reach;
  ComplexNumber turns[2 * kPlaces + 1];
  PlaceSearch search{.others = others, .read = read, .lower = lower, .upper = upper, .coarse = true, .turns = turns};
  double there = std::min(kPulseBends, stay - kPhaseMargin), best = read;
  for (int low = fromPair; low <= toPair; ++low) {
    search.first = low;
    search.last = low + 1;
    const Found found = Search(search, width, -1.0, there);
    if (found.bends < there) {
      there = found.bends;
      best = found.place;
    }
  }
  if (best == read) return false;
  frequencies[which] = best;
  return true;
}

double SourcePhase::Relative(const double* frequencies, const double* bandwidths, int count) const {
  if (measured < kBendTop || lowest > 1) return kPi;
  double tract[kHarmonics + 1];
  TractPhases(frequencies, bandwidths, count, tract, measured);
  const double relative = phase[2] - 2.0 * phase[1] - (tract[2] - 2.0 * tract[1]);
  return std::fabs(Wrap(relative - kPulsePhase - (Inverted() ? kPi : 0.0)));
}

double SourcePhase::NarrowerBend(const double* frequencies, const double* bandwidths, int count, double* width) const {
  return Narrowest(&SourcePhase::Bend, frequencies, bandwidths, count, width);
}

double SourcePhase::NarrowerLeastBend(const double* frequencies, const double* bandwidths, int count,
                                      double* width) const {
  return Narrowest(&SourcePhase::LeastBend, frequencies, bandwidths, count, width);
}

double SourcePhase::Narrowest(double (SourcePhase::*bend)(const double*, const double*, int) const,
                              const double* frequencies, const double* bandwidths, int count, double* width) const {
  double narrower[4] = {};
  const int used = std::min(count, 4);
  std::copy(bandwidths, bandwidths + used, narrower);
  double least = (this->*bend)(frequencies, bandwidths, count), at = count > 0 ? bandwidths[0] : 0.0;
  if (width) *width = at;
  if (count < 1 || !(bandwidths[0] > kNarrowestF1)) return least;
  for (double tried = 0.5 * bandwidths[0];; tried *= 0.5) {
    narrower[0] = std::max(tried, kNarrowestF1);
    const double bent = (this->*bend)(frequencies, narrower, used);
    if (bent < least) {
      least = bent;
      at = narrower[0];
    }
    if (!(tried > kNarrowestF1)) break;
  }
  if (width) *width = at;
  return least;
}

}  // namespace vowelscope
