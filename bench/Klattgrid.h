#pragma once
// Voices from the peer's KlattGrid (praat), an independent source for the accuracy benches: its own glottal
// source with flutter and a little aspiration, through oral formants as given, resampled to 11025 Hz. Only
// where praat is installed; never in a test.

#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "sound/Wavefilestream.h"
#include "support/Voicesources.h"

namespace vowelscope::bench {

inline bool HavePraat() { return std::system("command -v praat >/dev/null 2>&1") == 0; }

struct KlattVoice {
  double seconds = 1.0;
  std::vector<std::pair<double, double>> pitch;  // (time in s, Hz), linear between the points
  std::vector<testvoices::Resonance> formants;   // held over the whole sound
  double openPhase = 0.5;                        // share of the period the glottis is open
};

inline std::vector<int16_t> ReadWave(const std::string& name) {
  WaveFileStream in(name, SoundFileStream::ModeRead);
  std::vector<int16_t> out;
  int16_t buffer[4096];
  int read = 0;
  while (in.Read(buffer, 4096, &read) && read > 0) out.insert(out.end(), buffer, buffer + read);
  return out;
}

// One sound per voice, its peak at 37 % of full scale; empty when praat is missing or fails on any of them.
inline std::vector<std::vector<int16_t>> KlattGridSounds(const std::vector<KlattVoice>& voices) {
  if (!HavePraat()) return {};
  char folder[] = "/tmp/vowelscope-klattgrid-XXXXXX";
  if (!mkdtemp(folder)) return {};
  const std::string dir = folder;
  std::ofstream script(dir + "/make.praat");
  for (size_t v = 0; v < voices.size(); ++v) {
    const KlattVoice& voice = voices[v];
    script << "Create KlattGrid: \"v\", 0, " << voice.seconds << ", 6, 1, 1, 6, 1, 1, 1\n";
    for (const auto& [time, hz] : voice.pitch) script << "Add pitch point: " << time << ", " << hz << "\n";
    script << "Add voicing amplitude point: 0, 90\n"
           << "Add flutter point: 0, 0.25\n"
           << "Add open phase point: 0, " << voice.openPhase << "\n"
           << "Add aspiration amplitude point: 0, 40\n";
    for (size_t k = 0; k < voice.formants.size(); ++k) {
      script << "Add oral formant frequency point: " << k + 1 << ", 0, " << voice.formants[k].frequency << "\n"
             << "Add oral formant bandwidth point: " << k + 1 << ", 0, " << voice.formants[k].bandwidth << "\n";
    }
    script << "To Sound\nResample: 11025, 50\nScale peak: 0.37\nSave as WAV file: \"" << dir << "/" << v
           << ".wav\"\nselect all\nRemove\n";
  }
  script.close();
  std::vector<std::vector<int16_t>> out;
  if (std::system(("praat --run '" + dir + "/make.praat' >/dev/null 2>&1").c_str()) == 0) {
    for (size_t v = 0; v < voices.size(); ++v) out.push_back(ReadWave(dir + "/" + std::to_string(v) + ".wav"));
  }
  std::system(("rm -rf '" + dir + "'").c_str());
  for (const auto& sound : out) {
    if (sound.size() < 1000) return {};
  }
  return out;
}

}  // namespace vowelscope::bench
