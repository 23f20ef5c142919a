#include "Formantheldout.h"

#include <cmath>
#include <cstdio>
#include <vector>

#include "Formantscoring.h"
#include "Klattgrid.h"
#include "support/Heldoutvoices.h"

namespace vowelscope::formantbench {
namespace {

Sample ToSample(const testvoices::HeldOutVoice& v, std::vector<int16_t> samples) {
  return {v.speaker,      {v.vowel.word, v.vowel.f1, v.vowel.f2}, v.f0, std::move(samples), v.recipe.formants,
          v.recipe.f0Start, v.recipe.f0End, v.recipe.seconds, v.sung};
}

std::vector<Sample> HeldOutSamples(testvoices::Family family) {
  std::vector<Sample> out;
  for (const auto& v : testvoices::HeldOutSet(family)) out.push_back(ToSample(v, testvoices::Synthesize(v.recipe).samples));
  return out;
}

// The same vowels from the peer's KlattGrid: the same natural resonances (F1 to F3 of the study), the pitch
// of each voice (its fall, drift and vibrato) as a point every 10 ms, and KlattGrid's own flutter and
// aspiration; the open phase varied from vowel to vowel. Empty when praat is not installed.
std::vector<Sample> HeldOutKlattGrid() {
  if (!bench::HavePraat()) return {};
  std::vector<Sample> out;
  std::vector<bench::KlattVoice> voices;
  unsigned k = 0;
  for (const auto& v : testvoices::HeldOutSet(testvoices::Family::Rosenberg)) {
    const testvoices::Voice contour = testvoices::Synthesize(v.recipe);
    bench::KlattVoice voice{v.recipe.seconds, {}, v.recipe.formants, 0.4 + 0.05 * (k++ % 6)};
    for (double t = 0.0; t < v.recipe.seconds; t += 0.01) {
      voice.pitch.emplace_back(t, contour.F0At(t * testvoices::kRate));
    }
    voices.push_back(voice);
    out.push_back(ToSample(v, {}));
  }
  const auto sounds = bench::KlattGridSounds(voices);
  if (sounds.size() != out.size()) return {};
  for (size_t i = 0; i < out.size(); ++i) out[i].samples = sounds[i];
  return out;
}

// Which imperfection a source's misses come from: the held-out voices of each family read again by the new
// method with one imperfection taken away at a time (aspiration; jitter and shimmer; the fall and the drift;
// vibrato). Per variant F1 and F2 mean and worst in per cent and the vowels more than 15 % off.
void ImperfectionTable() {
  struct Variant {
    const char* name;
    void (*apply)(testvoices::VoiceRecipe&);
  };
  const Variant variants[] = {
      {"as made", [](testvoices::VoiceRecipe&) {}},
      {"no aspiration", [](testvoices::VoiceRecipe& r) { r.aspirationDb = 0.0; }},
      {"no jitter, shimmer", [](testvoices::VoiceRecipe& r) { r.jitter = r.shimmer = 0.0; }},
      {"steady pitch", [](testvoices::VoiceRecipe& r) {
         r.f0Start = r.f0End = std::sqrt(r.f0Start * r.f0End);
         r.driftCents = 0.0;
       }},
      {"no vibrato", [](testvoices::VoiceRecipe& r) { r.vibratoCents = 0.0; }},
  };
  std::printf("Imperfections (the new method, one taken away at a time): F1 mean/worst, F2 mean/worst in per cent, "
              "vowels more than 15 %% off\n");
  for (const auto family :
       {testvoices::Family::Rosenberg, testvoices::Family::LfCascade, testvoices::Family::LfParallel}) {
    std::printf("  %-18s", testvoices::FamilyName(family));
    for (const Variant& variant : variants) {
      Totals totals;
      int far = 0;
      for (auto v : testvoices::HeldOutSet(family)) {
        variant.apply(v.recipe);
        const Track t = AnalyseNew(testvoices::Synthesize(v.recipe).samples);
        const double e1 = 100.0 * (Median(t.f1) / v.vowel.f1 - 1.0), e2 = 100.0 * (Median(t.f2) / v.vowel.f2 - 1.0);
        totals.Add(e1, e2);
        far += std::fabs(e1) > 15.0 || std::fabs(e2) > 15.0;
      }
      std::printf(" | %s %4.1f / %5.1f  %4.1f / %5.1f  %2d", variant.name, totals.f1Sum / totals.count,
                  totals.f1Worst, totals.f2Sum / totals.count, totals.f2Worst, far);
    }
    std::printf("\n");
  }
  std::printf("\n");
}

}  // namespace

void HeldOutBench() {
  std::printf("Held-out voices: the twelve American English vowels (Hillenbrand et al. 1995) of a man (110, 145 Hz), "
              "a woman (195, 260 Hz) and a child (270, 350 Hz), falling 6-14 %% with a 15-cent drift, 1 %% jitter, "
              "0.4 dB shimmer, aspiration 20-30 dB under the voice; then sung vowels with a +-3 %% vibrato (~)\n\n");
  const std::vector<Method> methods = {{"old", AnalyseOld}, {"new", AnalyseNew}};
  std::vector<Totals> overall(methods.size());
  std::vector<std::pair<const char*, std::vector<Sample>>> sources;
  for (const auto family :
       {testvoices::Family::Rosenberg, testvoices::Family::LfCascade, testvoices::Family::LfParallel}) {
    sources.emplace_back(testvoices::FamilyName(family), HeldOutSamples(family));
  }
  auto klatt = HeldOutKlattGrid();
  if (klatt.empty()) {
    std::printf("KlattGrid: skipped (praat is not installed)\n\n");
  } else {
    sources.emplace_back("KlattGrid", std::move(klatt));
  }
  for (const auto& [name, samples] : sources) SourceTable(name, samples, methods, overall);
  for (const auto& [name, samples] : sources) SourceShapeTable(name, samples);
  ImperfectionTable();
  std::printf("All held-out sources\n");
  for (size_t m = 0; m < methods.size(); ++m) overall[m].Print(methods[m].name);
}

}  // namespace vowelscope::formantbench
