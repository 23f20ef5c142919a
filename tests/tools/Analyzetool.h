#pragma once
// Running the built vowelscope-analyze from a test: its status, what it wrote on stdout and stderr.

#include <sys/wait.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "support/Testfolder.h"

namespace vowelscope::analyzetool {

struct Outcome {
  int status = -1;
  std::string out;
  std::string err;
};

// Runs the tool with the given (already quoted) arguments; `environment` ("NAME=value ...", or a command
// such as setpriv that runs the tool) goes before it.
inline Outcome RunTool(const std::filesystem::path& dir, const std::string& arguments,
                       const std::string& environment = "") {
  const std::string out = (dir / "stdout.txt").string();
  const std::string err = (dir / "stderr.txt").string();
  const std::string command = environment + " '" + VOWELSCOPE_ANALYZE + "' " + arguments + " >'" + out + "' 2>'" +
                              err + "' </dev/null";
  const int raw = std::system(command.c_str());
  Outcome outcome;
  outcome.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  outcome.out = testsupport::ReadFile(out);
  outcome.err = testsupport::ReadFile(err);
  std::filesystem::remove(out);
  std::filesystem::remove(err);
  return outcome;
}

inline std::string Quote(const std::filesystem::path& path) { return "'" + path.string() + "'"; }

// A voice-like test signal: a quiet lead-in, then a 140 Hz harmonic series whose level swells and
// falls, ending part-way through a block.
inline std::vector<int16_t> Voice(size_t samples) {
  std::vector<int16_t> out(samples, 0);
  for (size_t i = 2000; i < samples; ++i) {
    const double t = static_cast<double>(i) / 11025.0;
    double v = 0.0;
    for (int h = 1; h <= 12; ++h) v += std::sin(2.0 * M_PI * 140.0 * h * t) / h;
    const double envelope = std::sin(M_PI * static_cast<double>(i - 2000) / static_cast<double>(samples - 2000));
    out[i] = static_cast<int16_t>(std::lround(6000.0 * envelope * v));
  }
  return out;
}

}  // namespace vowelscope::analyzetool
