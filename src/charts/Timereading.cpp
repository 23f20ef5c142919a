/*
 * Maps a frame to its time, the F0 of the nearest pitch frame and the formant block holding it. It
 * then writes whatever was found as one line of text.
 */
#include "charts/Timereading.h"

#include <cmath>
#include <cstdio>

#include "analysis/Fzero.h"
#include "engine/Engine.h"
#include "sound/Recordingformat.h"

namespace vowelscope {

TimeReading ReadingAt(uint64_t frame, double sampleRate, const FZeroResult* fzero,
                      const std::vector<FormantValue>* track) {
  TimeReading reading;
  // A rate of zero or less gives 0 s instead of a division by it.
  reading.seconds = sampleRate > 0.0 ? static_cast<double>(frame) / sampleRate : 0.0;
  const uint64_t hop = fzero != nullptr ? Engine::GetFZeroHop(fzero->frameShift) : 0;
  if (hop > 0) {
    // Rounds to the nearest pitch frame: with hop 160, frame 239 gives (239 + 80) / 160 = 1, and
    // frame 240 gives 2.
    const uint64_t index = (frame + hop / 2) / hop;
    if (index < fzero->values.size()) {
      const FZeroValue& value = fzero->values[static_cast<size_t>(index)];
      // An unvoiced frame, or an index past the values, leaves f0 empty, so the text leaves it
      // out.
      if (IsVoiced(value)) reading.f0 = static_cast<double>(value.frequency);
    }
  }
  if (track != nullptr) {
    // The division picks the block holding the frame; a block past the track's end leaves `block`
    // empty.
    const uint64_t block = frame / kRecordingBlockFrames;
    if (block < track->size()) reading.block = (*track)[static_cast<size_t>(block)];
  }
  return reading;
}

std::string ReadingText(const TimeReading& reading) {
  char text[128];
  std::string result;
  std::snprintf(text, sizeof text, "%.3f s", reading.seconds);
  result = text;
  const auto add = [&](const char* format, double value) {
    std::snprintf(text, sizeof text, format, value);
    result += "  ";
    result += text;
  };
  if (reading.f0) add("F0 %.0f Hz", *reading.f0);
  if (reading.block) {
    // A value of zero or below is taken as missing and left out of the text.
    if (reading.block->f1 > 0.0) add("F1 %.0f Hz", reading.block->f1);
    if (reading.block->f2 > 0.0) add("F2 %.0f Hz", reading.block->f2);
    if (reading.block->power > 0.0) add("%.0f dB", reading.block->power);
  }
  return result;
}

}  // namespace vowelscope
