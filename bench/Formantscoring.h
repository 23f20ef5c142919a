#pragma once
// What the formant accuracy benches share: the analyses they compare (the fixed order, the automatic analysis
// with one model per path, "old", and as it is, "new"), the peer's Burg reading when praat is installed, and
// the scoring of a source's vowels against their truth (the median over the middle 60 % of the 25 ms blocks,
// errors in per cent, mean and worst per method, the vowels more than 15 % off).

#include <cstdint>
#include <utility>
#include <vector>

#include "sound/Recordingformat.h"
#include "support/Voicesources.h"

namespace vowelscope::formantbench {

constexpr unsigned kBlock = kRecordingBlockFrames;

struct Track {
  std::vector<double> f1, f2;
};

// The analyzer as a recording runs it, with the automatic order or the fixed order 16.
Track Analyse(const std::vector<int16_t>& samples, bool autoOrder);

// The median over the middle 60 % of the blocks: the voice's start and end are left out.
double Median(std::vector<double> v);

struct Totals {
  double f1Sum = 0, f2Sum = 0, f1Worst = 0, f2Worst = 0;
  int count = 0;
  void Add(double e1, double e2);
  void Print(const char* name) const;
};

// The peer's Burg formants of each sound (frames of 25 ms, four formants below the ceiling given per sound):
// per sound its F1 and F2 frame by frame, 0 where praat found none. Empty when praat is not installed or fails.
std::vector<Track> PeerTracks(const std::vector<std::vector<int16_t>>& sounds, const std::vector<double>& ceilings);

// The ceiling a phonetician gives the peer's Burg analysis per speaker.
double PeerCeiling(testvoices::Speaker s);

// Per sound the median F1 and F2 of the peer's frames over the middle 60 %, as for the blocks (frames without
// a formant left out); empty when praat is not installed or fails.
std::vector<std::pair<double, double>> PeerFormants(const std::vector<std::vector<int16_t>>& sounds,
                                                    const std::vector<double>& ceilings);

// One vowel of a source: its sound and the truth it was made with.
struct Sample {
  testvoices::Speaker speaker;
  testvoices::VowelTarget vowel;
  double f0;  // the middle of its pitch
  std::vector<int16_t> samples;
  std::vector<testvoices::Resonance> formants;  // the tract it was made with
  double f0Start = 0.0, f0End = 0.0;            // its pitch's glide, without vibrato or drift
  double seconds = 0.0;
  bool vibrato = false;                         // sung: its column is marked with ~ instead of :
};

struct Method {
  const char* name;
  Track (*analyse)(const std::vector<int16_t>&);
};

// Per speaker and vowel, at each pitch, the F1 and F2 errors of each method; then per method the mean and
// worst over the source, and how many vowels are more than 15 % off; each vowel's errors also go to `overall`.
void SourceTable(const char* title, const std::vector<Sample>& samples, const std::vector<Method>& methods,
                 std::vector<Totals>& overall);

// The automatic analysis on its own, as the recording runs it: `choose` picks among several models per
// block (the method now), off it is the single model per path it used to be; `followTilt` as the low path.
Track AnalyseHarmonic(const std::vector<int16_t>& samples, bool choose, bool followTilt = true,
                      bool closedPhase = true, bool sourcePhase = true);
Track AnalyseOld(const std::vector<int16_t>& samples);
Track AnalyseNew(const std::vector<int16_t>& samples);
Track AnalyseFixedLift(const std::vector<int16_t>& samples);

// The vowels of a source that the new method reads more than 15 % off, again with the same resonances sampled
// at the same harmonics from a smooth source (TestVoices' HarmonicVowel: no glottal pulse shape, no noise) of
// -6 and -12 dB per octave. Where those read right, the miss comes from the source's own shape at the lowest
// harmonics, which an envelope fit cannot tell from F1; where they do not, from the fit itself. And where the
// two smooth slopes read far apart, the harmonics alone do not fix F1 at that pitch.
void SourceShapeTable(const char* source, const std::vector<Sample>& samples);

}  // namespace vowelscope::formantbench
