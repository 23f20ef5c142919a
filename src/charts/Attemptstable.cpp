/*
 * Builds the attempts table as text: a header, then one CRLF-ended row per attempt numbered from
 * 1, with the quoted target caption, formants rounded to whole hertz, a duration in seconds and
 * the score.
 */
#include "charts/Attemptstable.h"

#include <cstdio>

#include "charts/Formantchart.h"
#include "sound/Recordingformat.h"

namespace vowelscope {

namespace {

std::string Quoted(const std::string& text) {
  // Text with no comma, quote or line break goes out as it is; otherwise each quote is doubled
  // inside quotes, so a"b becomes "a""b".
  if (text.find_first_of(",\"\r\n") == std::string::npos) return text;
  std::string quoted = "\"";
  for (char c : text) {
    if (c == '"') quoted += '"';
    quoted += c;
  }
  return quoted + "\"";
}

}  // namespace

std::string AttemptsCsv(const std::vector<VowelAttempt>& attempts, const std::string& target) {
  std::string text = "attempt,target,f1_hz,f2_hz,seconds,score_percent\r\n";
  const std::string name = Quoted(target);
  char line[128];
  for (size_t i = 0; i < attempts.size(); ++i) {
    const VowelAttempt& attempt = attempts[i];
    // Block count times frames per block, divided by the frame rate.
    const double seconds = attempt.blocks * static_cast<double>(kRecordingBlockFrames) / kRecordingRate;
    std::snprintf(line, sizeof line, "%zu,", i + 1);
    text += line;
    text += name;
    std::snprintf(line, sizeof line, ",%.0f,%.0f,%.3f,", attempt.f1, attempt.f2, seconds);
    text += line;
    // Without a score the row ends in an empty last field.
    if (attempt.score) {
      std::snprintf(line, sizeof line, "%.0f", *attempt.score);
      text += line;
    }
    text += "\r\n";
  }
  return text;
}

}  // namespace vowelscope
