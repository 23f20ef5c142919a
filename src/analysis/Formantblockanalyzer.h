#pragma once
// The formant value of one block of a take, as a recording stores it: the block Hann-weighted, analysed
// by the FormantAnalyzer into its power and resonances, and F1, F2 kept only when the power reaches the
// threshold. The recording runs it on each block as it arrives and AnalyseTake over a whole sound, so
// that both give the same track.
// Analyse runs on the capture thread during a recording and allocates nothing; Prepare and Release on
// the thread that starts and ends the recording.

#include <cstdint>
#include <vector>

#include "analysis/Formantanalyzer.h"
#include "analysis/Formantvalue.h"

namespace vowelscope {

// The formant settings a block analysis takes when it is prepared.
struct FormantBlockSettings {
  int order = 0;              // prediction order (with autoOrder, a bound on the formants reported)
  bool autoOrder = false;     // the pitch-adaptive choice of model (see FormantAnalyzer)
  double maxBandwidth = 0.0;  // Hz: wider resonances are not formants
  double preEmphasis = 0.0;   // first-difference coefficient
  double powerThreshold = 0.0;  // dB on the 16-bit scale a block needs for its F1 and F2 to be kept
};

class FormantBlockAnalyzer {
 public:
  FormantBlockAnalyzer() = default;
  FormantBlockAnalyzer(const FormantBlockAnalyzer&) = delete;
  FormantBlockAnalyzer& operator=(const FormantBlockAnalyzer&) = delete;

  // Takes the settings and allocates the work arrays for blocks of up to blockFrames samples at
  // sampleRate. False when the analyzer cannot be prepared: every block then reads as silence.
  bool Prepare(const FormantBlockSettings& settings, unsigned sampleRate, unsigned blockFrames);
  // Gives the work arrays back (a long take's F0 pass wants the memory more).
  void Release();

  // The value of one block of `count` samples, count at most the prepared block length; a shorter
  // block (the last of a take) is weighted by a window of its own length.
  FormantValue Analyse(const int16_t* samples, unsigned count);

 private:
  FormantAnalyzer analyzer;
  double powerThreshold = 0.0;
  std::vector<double> frame;
  // The window's weights for a whole block, made once: a cosine per sample of every block cost more
  // than the rest of the windowing.
  std::vector<double> window;
  std::vector<double> formants;
  std::vector<double> bandwidths;
};

}  // namespace vowelscope
