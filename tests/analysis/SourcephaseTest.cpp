#include "analysis/Sourcephase.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "analysis/Windowfunction.h"
#include "sound/Recordingformat.h"
#include "support/Voicesources.h"

namespace vowelscope {
namespace {

constexpr unsigned kBlock = kRecordingBlockFrames;

// One Hann-windowed block from the middle of a steady vowel: no jitter, shimmer, vibrato or breath, so that the
// block holds the source and the tract alone.
std::vector<double> SteadyBlock(const testvoices::VoiceRecipe& recipe, double sign) {
  const auto samples = testvoices::Synthesize(recipe).samples;
  std::vector<double> frame(kBlock);
  const size_t from = samples.size() / 2;
  for (unsigned i = 0; i < kBlock; ++i) frame[i] = sign * Hann(i, kBlock) * samples[from + i];
  return frame;
}

// A woman's /o/ at 225 Hz held steady (F2 950 Hz by H4, 900 Hz), and the first four resonances she was made with.
struct SteadyO {
  std::vector<double> frame;
  double f[4] = {}, b[4] = {};
};
SteadyO WomansSteadyO(double rd) {
  const auto vowel = testvoices::JapaneseVowels(testvoices::Speaker::Woman)[4];
  auto recipe = testvoices::VowelRecipe(testvoices::Family::LfCascade, testvoices::Speaker::Woman, vowel, 225.0,
                                        225.0, 0.3, rd, 1);
  recipe.jitter = recipe.shimmer = recipe.breath = recipe.vibratoCents = 0.0;
  SteadyO o;
  for (size_t i = 0; i < 4 && i < recipe.formants.size(); ++i) {
    o.f[i] = recipe.formants[i].frequency;
    o.b[i] = recipe.formants[i].bandwidth;
  }
  o.frame = SteadyBlock(recipe, 1.0);
  return o;
}

// A woman's /e/ at 225 Hz (F1 520 Hz, between H2 and H3) from pulses of every kind: the vocal tract she was made
// with leaves the source a glottal pulse's phases; the same tract with F1 between H1 and H2 (where a fit to the
// levels of a breathy voice's harmonics lays it) does not. The recording inverted reads the same.
TEST(SourcePhase, TheTrueTractLeavesTheSourceAPulsesPhase) {
  struct {
    testvoices::Family family;
    double rd;
  } sources[] = {{testvoices::Family::Rosenberg, 1.0},
                 {testvoices::Family::LfCascade, 0.5},
                 {testvoices::Family::LfCascade, 1.0},
                 {testvoices::Family::LfCascade, 2.2},
                 {testvoices::Family::LfCascade, 2.7}};
  const auto vowel = testvoices::JapaneseVowels(testvoices::Speaker::Woman)[3];
  for (const auto& s : sources) {
    auto recipe = testvoices::VowelRecipe(s.family, testvoices::Speaker::Woman, vowel, 225.0, 225.0, 0.3, s.rd, 1);
    recipe.jitter = recipe.shimmer = recipe.breath = recipe.vibratoCents = 0.0;
    double f[4] = {}, b[4] = {};
    for (size_t i = 0; i < 4 && i < recipe.formants.size(); ++i) {
      f[i] = recipe.formants[i].frequency;
      b[i] = recipe.formants[i].bandwidth;
    }
    double low[4] = {f[0], f[1], f[2], f[3]};
    low[0] = 1.55 * 225.0;
    double mismatch[2] = {}, wrong[2] = {}, bend[2] = {}, unlearnt = 0.0;
    for (const int inverted : {0, 1}) {
      const auto frame = SteadyBlock(recipe, inverted ? -1.0 : 1.0);
      SourcePhase phase;
      ASSERT_TRUE(phase.Measure({frame.data(), static_cast<int>(kBlock), 11025.0, 225.0}));
      // Before any frame has shown the polarity, the recording is taken as upright.
      if (!inverted) unlearnt = phase.Relative(f, b, 4);
      phase.LearnPolarity(f, b, 4);
      mismatch[inverted] = phase.Relative(f, b, 4);
      wrong[inverted] = phase.Relative(low, b, 4);
      bend[inverted] = phase.Bend(f, b, 4);
    }
    const char* name = testvoices::FamilyName(s.family);
    EXPECT_LT(mismatch[0], 0.7) << name << " Rd " << s.rd << ": radians from a pulse's H2 to H1";
    EXPECT_LT(bend[0], 0.7) << name << " Rd " << s.rd << ": radians from a pulse's bend over H2 to H4";
    EXPECT_GT(wrong[0], mismatch[0] + 0.5) << name << " Rd " << s.rd << ": radians with F1 below H2";
    EXPECT_NEAR(unlearnt, mismatch[0], 1e-6) << name << " Rd " << s.rd << ": upright before the polarity is learnt";
    EXPECT_NEAR(mismatch[1], mismatch[0], 1e-6) << name << " Rd " << s.rd << ": inverted";
    EXPECT_NEAR(wrong[1], wrong[0], 1e-6) << name << " Rd " << s.rd << ": inverted";
    EXPECT_NEAR(bend[1], bend[0], 1e-6) << name << " Rd " << s.rd << ": inverted";
  }
}

// A woman's /o/ at 225 Hz has F2 (950 Hz) by H4, within its own width: read 60 Hz low, on the other side of H4, it
// bends the phases over H2 to H4 as far from a pulse's as a wrong F1 does. Let F2 lie anywhere within half a
// harmonic of where it was read, the true F1 again leaves a pulse's bend, and an F1 between H1 and H2 still does not.
TEST(SourcePhase, TheLeastBendAllowsForAnF2ReadOffBesideAHarmonic) {
  for (const double rd : {1.0, 2.7}) {
    const SteadyO o = WomansSteadyO(rd);
    double f[4] = {o.f[0], o.f[1] - 60.0, o.f[2], o.f[3]};
    const double* b = o.b;
    double low[4] = {1.55 * 225.0, f[1], f[2], f[3]};
    const auto& frame = o.frame;
    SourcePhase phase;
    ASSERT_TRUE(phase.Measure({frame.data(), static_cast<int>(kBlock), 11025.0, 225.0}));
    EXPECT_GT(phase.Bend(f, b, 4), 1.0) << "Rd " << rd << ": radians from a pulse's bend, F2 as read";
    EXPECT_LT(phase.LeastBend(f, b, 4), 0.5) << "Rd " << rd << ": radians, F2 allowed half a harmonic";
    EXPECT_GT(phase.LeastBend(low, b, 4), 1.0) << "Rd " << rd << ": radians, F1 between H1 and H2";
  }
}

// The same /o/ (F1 520 Hz, 48 Hz wide): a fit to the levels without H1 reads F1 in its place but several times its
// width, and that width bends the phases over H2 to H4 far from a pulse's; let F1 be narrower, and its bend is a
// pulse's again at a width near the true one. An F1 between H1 and H2, where the fit with H1 lays it, leaves no
// pulse's bend at any width.
TEST(SourcePhase, ANarrowerF1BearsOutTheBendThatItsBroadReadingDoesNot) {
  for (const double rd : {1.0, 2.7}) {
    const SteadyO o = WomansSteadyO(rd);
    const auto& frame = o.frame;
    SourcePhase phase;
    ASSERT_TRUE(phase.Measure({frame.data(), static_cast<int>(kBlock), 11025.0, 225.0}));
    struct {
      double f1, b1;
      bool pulse;
    } readings[] = {{o.f[0], 200.0, true}, {o.f[0], 400.0, true}, {o.f[0], o.b[0], true},
                    {400.0, 250.0, false}, {400.0, 60.0, false}};
    for (const auto& r : readings) {
      const double f[4] = {r.f1, o.f[1], o.f[2], o.f[3]};
      const double b[4] = {r.b1, o.b[1], o.b[2], o.b[3]};
      double width = 0.0;
      const double bend = phase.NarrowerBend(f, b, 4, &width);
      EXPECT_LE(bend, phase.Bend(f, b, 4) + 1e-12) << "Rd " << rd << ", F1 " << r.f1 << " Hz, " << r.b1 << " Hz wide";
      EXPECT_LE(width, r.b1) << "Rd " << rd << ", F1 " << r.f1 << " Hz, " << r.b1 << " Hz wide: Hz";
      if (r.pulse) {
        EXPECT_LT(bend, 0.5) << "Rd " << rd << ", F1 " << r.b1 << " Hz wide: radians from a pulse's bend";
        EXPECT_LT(width, 2.0 * o.b[0]) << "Rd " << rd << ", F1 " << r.b1 << " Hz wide: Hz";
      } else {
        EXPECT_GT(bend, 1.0) << "Rd " << rd << ", F1 between H1 and H2, " << r.b1 << " Hz wide: radians";
      }
    }
  }
}

// The same /o/ as a fit without H1 may read it in a breathy voice: F1 in its place but several times its width, and F2
// by H4 a little off and up to twice its width (on H4's far side it turns H4's phase the wrong way). No width of F1
// then leaves a pulse's bend over H2 to H4, the true one included; let F2 lie anywhere within half a harmonic of where
// it was read as well, and a narrower F1 in its place leaves a pulse's bend while one between H1 and H2, where the
// fit with H1 lays it, still leaves none at any width.
TEST(SourcePhase, TheNarrowerLeastBendAllowsForAnF2ReadOffBesideAHarmonic) {
  for (const double rd : {1.0, 2.7}) {
    const SteadyO o = WomansSteadyO(rd);
    SourcePhase phase;
    ASSERT_TRUE(phase.Measure({o.frame.data(), static_cast<int>(kBlock), 11025.0, 225.0}));
    struct {
      double f1, b1, f2Off, b2;
      bool pulse;
    } readings[] = {{o.f[0], 200.0, -60.0, 2.0 * o.b[1], true}, {o.f[0], 400.0, -60.0, 2.0 * o.b[1], true},
                    {o.f[0], 200.0, -40.0, o.b[1], true},        {1.55 * 225.0, 250.0, -60.0, 2.0 * o.b[1], false},
                    {1.55 * 225.0, 60.0, -40.0, o.b[1], false},  {400.0, 250.0, -60.0, 2.0 * o.b[1], false}};
    for (const auto& r : readings) {
      const double f[4] = {r.f1, o.f[1] + r.f2Off, o.f[2], o.f[3]};
      const double b[4] = {r.b1, r.b2, o.b[2], o.b[3]};
      double width = 0.0;
      const double least = phase.NarrowerLeastBend(f, b, 4, &width);
      const char* what = r.pulse ? "F1 in its place" : "F1 between H1 and H2";
      EXPECT_LE(least, phase.NarrowerBend(f, b, 4) + 1e-12) << "Rd " << rd << ", " << what << ", F2 " << r.f2Off;
      EXPECT_LE(width, r.b1) << "Rd " << rd << ", " << what << ": Hz";
      if (r.pulse) {
        EXPECT_GT(phase.NarrowerBend(f, b, 4), 0.5) << "Rd " << rd << ", F2 " << r.f2Off << " Hz off: radians";
        EXPECT_LT(least, 0.5) << "Rd " << rd << ", F2 " << r.f2Off << " Hz off, let lie half a harmonic off: radians";
      } else {
        EXPECT_GT(least, 1.0) << "Rd " << rd << ", F1 " << r.f1 << " Hz, " << r.b1 << " Hz wide: radians";
      }
    }
  }
}

// The same /o/: read on the far side of H4 (900 Hz) or close by it, F2 (950 Hz, 53 Hz wide) turns H4's phase the
// wrong way, and the phases of H3 to H6 place it between H4 and H5 again; read on its own side, it is never moved
// further off, and where it truly is it stays. An F2 as wide as the spacing is left as read.
TEST(SourcePhase, TheHarmonicsPhasesPlaceANarrowF2BetweenThem) {
  for (const double rd : {1.0, 2.7}) {
    const SteadyO o = WomansSteadyO(rd);
    const double* truth = o.f;
    const double* b = o.b;
    const auto& frame = o.frame;
    for (const double off : {-70.0, -40.0, 0.0, 40.0, 70.0}) {
      double f[4] = {truth[0], truth[1] + off, truth[2], truth[3]};
      SourcePhase phase;
      phase.PlaceNarrow({frame.data(), static_cast<int>(kBlock), 11025.0, 225.0}, f, b, 4, 1);
      const double within = off <= 0.0 ? 0.025 * truth[1] : off;
      EXPECT_NEAR(f[1], truth[1], within) << "Rd " << rd << ", F2 read " << off << " Hz off: Hz";
      EXPECT_EQ(f[0], truth[0]);
      EXPECT_EQ(f[2], truth[2]);
    }
    double f[4] = {truth[0], truth[1] - 70.0, truth[2], truth[3]};
    const double broad[4] = {b[0], 230.0, b[2], b[3]};
    SourcePhase phase;
    EXPECT_FALSE(phase.PlaceNarrow({frame.data(), static_cast<int>(kBlock), 11025.0, 225.0}, f, broad, 4, 1));
    EXPECT_EQ(f[1], truth[1] - 70.0) << "Rd " << rd << ": an F2 as wide as the spacing";
  }
}

// The pair of triples that F1 read off does not bend places F2: a woman's /o/ at 225 Hz with F2 read 70 Hz low, on
// H4's far side, and F1 (520 Hz, by H2) read a little low or a third low, as a breathy voice's fit may, is placed
// within 3.5 % of where it lies (read, 7.4 % off). And a child's /o/ at 300 Hz with F2 (1100 Hz, 62 Hz wide) read by
// H4, 35 Hz high and 135 Hz wide, is not moved further off than it was read: at the width read the phases of the
// harmonics above bear out a place 7 % low, which at its own width they do not.
TEST(SourcePhase, PlacesANarrowF2WhereF1OrItsOwnWidthIsReadOff) {
  struct {
    testvoices::Speaker speaker;
    double pitch, rd, f1, f2Off, f2Width, within;  // Hz, Rd, F1 and F2's offset and width as read (0: truth), %
  } cases[] = {{testvoices::Speaker::Woman, 225.0, 1.0, 495.0, -70.0, 0.0, 3.5},
               {testvoices::Speaker::Woman, 225.0, 2.7, 495.0, -70.0, 0.0, 3.5},
               {testvoices::Speaker::Woman, 225.0, 1.0, 347.0, -70.0, 0.0, 3.5},
               {testvoices::Speaker::Woman, 225.0, 2.7, 347.0, -70.0, 0.0, 3.5},
               {testvoices::Speaker::Child, 300.0, 1.0, 0.0, 35.0, 135.0, 3.3},
               {testvoices::Speaker::Child, 300.0, 0.8, 0.0, 35.0, 135.0, 3.3}};
  for (const auto& c : cases) {
    const auto vowel = testvoices::JapaneseVowels(c.speaker)[4];
    auto recipe = testvoices::VowelRecipe(testvoices::Family::LfCascade, c.speaker, vowel, c.pitch, c.pitch, 0.3,
                                          c.rd, 1);
    recipe.jitter = recipe.shimmer = recipe.breath = recipe.vibratoCents = 0.0;
    double f[4] = {}, b[4] = {};
    for (size_t i = 0; i < 4 && i < recipe.formants.size(); ++i) {
      f[i] = recipe.formants[i].frequency;
      b[i] = recipe.formants[i].bandwidth;
    }
    const double truth = f[1];
    if (c.f1 > 0.0) f[0] = c.f1;
    f[1] += c.f2Off;
    if (c.f2Width > 0.0) b[1] = c.f2Width;
    const auto frame = SteadyBlock(recipe, 1.0);
    SourcePhase phase;
    phase.PlaceNarrow({frame.data(), static_cast<int>(kBlock), 11025.0, c.pitch}, f, b, 4, 1);
    EXPECT_NEAR(f[1], truth, 0.01 * c.within * truth)
        << testvoices::SpeakerName(c.speaker) << " at " << c.pitch << " Hz, Rd " << c.rd << ", F1 read " << f[0]
        << " Hz: F2 in Hz";
  }
}

// A child's /u/ at 400 Hz through a parallel tract (F2 1800 Hz, 97 Hz wide, between H4 and H5 with a zero just above
// it): the levels read F2 as one broad resonance, about 1610 Hz and 430 Hz wide. Held 100 Hz wide, the phases of H2
// to H6 bear out places from 8 % below its true place up to it, the best within 4 % of it, and F2 moves there; read
// where it truly is, at its width or that broad, it stays, as it does through a cascade.
TEST(SourcePhase, TheHarmonicsPhasesPlaceAnF2TheLevelsReadAsWideAsTheirSpacing) {
  const auto vowel = testvoices::JapaneseVowels(testvoices::Speaker::Child)[2];
  const struct {
    testvoices::Family family;
    double f2, b2;  // Hz: F2 as read (0: truth)
    double within;  // per cent of the truth it must end within
    bool moves;
  } cases[] = {{testvoices::Family::LfParallel, 1610.0, 430.0, 4.0, true},
               {testvoices::Family::LfParallel, 1590.0, 410.0, 4.0, true},
               {testvoices::Family::LfParallel, 0.0, 0.0, 0.0, false},
               {testvoices::Family::LfParallel, 0.0, 430.0, 0.0, false},
               {testvoices::Family::LfCascade, 0.0, 430.0, 0.0, false},
               {testvoices::Family::Rosenberg, 0.0, 430.0, 0.0, false}};
  for (const double rd : {1.0, 1.6, 2.2}) {
    for (const auto& c : cases) {
      auto recipe = testvoices::VowelRecipe(c.family, testvoices::Speaker::Child, vowel, 400.0, 400.0, 0.3, rd, 43);
      recipe.jitter = recipe.shimmer = recipe.breath = recipe.vibratoCents = 0.0;
      double truth[4] = {}, widths[4] = {};
      for (size_t i = 0; i < 4 && i < recipe.formants.size(); ++i) {
        truth[i] = recipe.formants[i].frequency;
        widths[i] = recipe.formants[i].bandwidth;
      }
      const auto frame = SteadyBlock(recipe, 1.0);
      double f[4] = {truth[0], c.f2 > 0.0 ? c.f2 : truth[1], truth[2], truth[3]};
      const double b[4] = {widths[0], c.b2 > 0.0 ? c.b2 : widths[1], widths[2], widths[3]};
      const double read = f[1];
      SourcePhase phase;
      const bool moved = phase.PlaceHeld({frame.data(), static_cast<int>(kBlock), 11025.0, 400.0}, f, b, 4, 1, 100.0);
      const std::string name = std::string(testvoices::FamilyName(c.family)) + " Rd " + std::to_string(rd) +
                               ", F2 read " + std::to_string(read) + " Hz, " + std::to_string(b[1]) + " Hz wide";
      EXPECT_EQ(moved, c.moves) << name;
      if (c.moves) {
        EXPECT_NEAR(f[1], truth[1], 0.01 * c.within * truth[1]) << name << ": F2 in Hz";
        EXPECT_LT(std::fabs(f[1] - read), 0.5 * 400.0) << name << ": within half a spacing, Hz";
      } else {
        EXPECT_EQ(f[1], read) << name;
      }
      EXPECT_EQ(f[0], truth[0]) << name;
      EXPECT_EQ(f[2], truth[2]) << name;
    }
  }
}

// Harmonics of known phases about the frame's centre: the bend read over H2 to H4 moves as theirs does, and is
// the same however many harmonics are measured with them (they run in banks of up to five, two banks above five).
TEST(SourcePhase, ReadsTheHarmonicsPhasesWhateverHowManyAreMeasured) {
  const double pitch = 225.0, rate = 11025.0, centre = 0.5 * (kBlock - 1);
  auto frameBending = [&](double bend) {
    std::vector<double> frame(kBlock);
    for (unsigned i = 0; i < kBlock; ++i) {
      double x = 0.0;
      for (int k = 1; k <= 10; ++k) {
        // Phases of no pattern, then H3's set so that H2 - 2 H3 + H4 is the bend asked for.
        double phi = 0.9 * k + 0.6 * std::sin(3.0 * k);
        if (k == 3) phi = 0.5 * (0.9 * 2 + 0.6 * std::sin(6.0) + 0.9 * 4 + 0.6 * std::sin(12.0) - bend);
        x += std::cos(2.0 * std::numbers::pi * k * pitch * (i - centre) / rate + phi) / k;
      }
      frame[i] = Hann(i, kBlock) * x;
    }
    return frame;
  };
  const double none[1] = {0.0};
  for (const double bend : {0.4, 1.0, 1.6}) {
    const auto frame = frameBending(bend), further = frameBending(bend + 0.6);
    SourcePhase phase;
    ASSERT_TRUE(phase.Measure({frame.data(), static_cast<int>(kBlock), rate, pitch}, 4));
    const double four = phase.Bend(none, none, 1);
    for (const int upTo : {5, 6, 7, 10}) {
      ASSERT_TRUE(phase.Measure({frame.data(), static_cast<int>(kBlock), rate, pitch}, upTo));
      EXPECT_NEAR(phase.Bend(none, none, 1), four, 1e-9) << "bend " << bend << ", up to H" << upTo;
    }
    ASSERT_TRUE(phase.Measure({further.data(), static_cast<int>(kBlock), rate, pitch}, 10));
    EXPECT_NEAR(phase.Bend(none, none, 1) - four, 0.6, 0.01) << "bend " << bend;
  }
}

// Too few harmonics below 4 kHz for the polarity (a pitch of 700 Hz), or a silent frame: nothing is measured.
TEST(SourcePhase, MeasuresNothingWithoutHarmonicsEnough) {
  std::vector<double> frame(kBlock, 0.0);
  SourcePhase phase;
  EXPECT_FALSE(phase.Measure({frame.data(), static_cast<int>(kBlock), 11025.0, 200.0}));
  for (unsigned i = 0; i < kBlock; ++i) frame[i] = Hann(i, kBlock) * std::sin(2.0 * std::numbers::pi * 700.0 * i / 11025.0);
  EXPECT_FALSE(phase.Measure({frame.data(), static_cast<int>(kBlock), 11025.0, 700.0}));
}

}  // namespace
}  // namespace vowelscope
