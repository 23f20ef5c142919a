#include "analysis/Harmonicspacing.h"

#include <algorithm>
#include <cmath>

namespace vowelscope {

namespace {
constexpr int kMostHarmonics = 40;  // of the low pitch, up to the top: 2 kHz at 50 Hz
// A harmonic's power a low pitch away from it, at most: the Hann window's side lobes lie 31 dB down from two bins
// on, and a low pitch spans at least two.
constexpr double kLeakage = 0.003;
}  // namespace

int HarmonicSpacing::Spacing(const HarmonicLevels& harmonics, double lower, int most, double top, double share) {
  most = std::min(most, kMostSpacing);
  if (!(lower > 0.0) || most < 2) return 1;
  // Each harmonic read at its own place (a sixteenth of the low pitch either side), and each trough halfway to the
  // next. The power sums are ruled by the strong harmonics about F1, so the noise filling the troughs far from it
  // does not blur the verdict as an average over levels would.
  auto at = [&](double hz) { return std::exp(harmonics.Level(hz, 0.25 * lower)); };
  double power[kMostHarmonics + 1], trough[kMostHarmonics + 1];
  int count = 0;
  trough[0] = at(0.5 * lower);
  for (int k = 1; k <= kMostHarmonics && k * lower <= top; ++k) {
    power[k] = at(k * lower);
    trough[k] = at((k + 0.5) * lower);
    count = k;
  }
  if (count < most) return most;
  // What the low pitch's k-th harmonic has over what a pitch g times higher would leave there.
  auto standing = [&](int g, int k, bool overLeakage) {
    if (!overLeakage) {
      // Over both troughs beside it: breath or noise fills them as much, a harmonic stands over them. Only an
      // octave is judged so: a voice with F1 on its second harmonic keeps its first and third 13 dB or so under
      // the rest, and they stand over the troughs, which a higher pitch's leakage there would fill.
      return std::max(0.0, power[k] - std::max(trough[k - 1], trough[k]));
    }
    // Over its window's leakage from the shared harmonics either side, and over the lower trough beside it: at a
    // man's pitch half a low pitch lies within the window's main lobe, and the trough beside a strong harmonic is
    // filled by it (his F1 on his fifth harmonic fills the troughs either side as high as the fourth and sixth
    // stand), where breath or noise fills both alike.
    const int below = k - k % g;
    const double leak = kLeakage * ((below > 0 ? power[below] : 0.0) + (below + g <= count ? power[below + g] : 0.0));
    return std::max(0.0, power[k] - std::max(leak, std::min(trough[k - 1], trough[k])));
  };
  // The power of the harmonics g times the low pitch shares, and what the others have standing, of all (from = 1)
  // or only those under the higher pitch (to = g - 1).
  auto gone = [&](int g, bool overLeakage, int from, int to) -> bool {
    double own = 0.0, shared = 0.0;
    for (int k = 1; k <= count; ++k) {
      if (k % g == 0) {
        shared += power[k];
      } else if (k >= from && k <= to) {
        own += standing(g, k, overLeakage);
      }
    }
    return shared > 0.0 && own < share * shared;
  };
  if (most == 2) return gone(2, false, 1, count) ? 2 : 1;
  // The higher pitch the search took stands where nothing of the low pitch stands under its first harmonic, or
  // nothing between its harmonics: a low voice has harmonics in both, wherever its channel leaves it sound. A
  // child's voice, whose onset or breath fills the spectrum about F1 between its harmonics, has nothing under its
  // first, and other talkers' voices under a child's first harmonic leave nothing between the child's.
  if (gone(most, true, 1, most - 1) || gone(most, true, most + 1, count)) return most;
  // Else the widest spacing that leaves nothing standing between its harmonics: any spacing that divides it does
  // too, and the widest is the voice's pitch.
  for (int g = most - 1; g >= 2; --g)
    if (gone(g, true, 1, count)) return g;
  return 1;
}

}  // namespace vowelscope
