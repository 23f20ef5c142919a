/*
 * Turns a take's F0 frames and formant blocks into CSV lines and TextGrids: a table per F0 frame,
 * measurements per labelled interval of a TextGrid tier with per-speaker normalised columns, and a
 * TextGrid of voiced and steady stretches; it also reads a file-to-speaker map. Times move between
 * F0 frames (frameSeconds apart) and formant blocks (kRecordingBlockFrames samples each) in both
 * directions. A missing value is NaN, and CsvNumber writes it as an empty cell. MeasureIntervals
 * leaves each row's file and speaker to its caller, and IntervalTable groups the rows by that
 * speaker.
 */
#include "tools/Batchtables.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <limits>

#include "analysis/Steadystretches.h"
#include "analysis/Vowelnormalisation.h"
#include "base/Fileutilities.h"

namespace vowelscope {

namespace {

constexpr double kMissing = std::numeric_limits<double>::quiet_NaN();
// Half-width of the window around each measuring point, so a point takes the median of the blocks
// within 12.5 ms on either side.
constexpr double kPointReach = 0.0125;      // s: blocks this near a measuring point count for it
// Measuring points as fractions of an interval's length: 20%, 50% and 80%.
constexpr double kPoints[3] = {0.2, 0.5, 0.8};

// The blocks whose centre lies in [from, to].
void BlockRange(double from, double to, size_t blocks, double sampleRate, size_t& first, size_t& last) {
  // Block b's centre lies at (b + 0.5) / perSecond, so the ceil and floor below pick the whole
  // blocks whose centres fall in range. With perSecond 100, from 0.4875 and to 0.5125, low =
  // ceil(48.25) = 49 and high = floor(50.75) = 50, giving blocks 49 and 50.
  const double perSecond = sampleRate / kRecordingBlockFrames;
  const double low = std::max(0.0, std::ceil(from * perSecond - 0.5));
  const double high = std::floor(to * perSecond - 0.5);
  first = static_cast<size_t>(std::min(low, static_cast<double>(blocks)));
  // `last` is one past the end. A range before zero gives last 0, and a range past the track
  // clamps `first` to `blocks`, so the callers' loops run zero times instead of reading outside
  // the track.
  last = high < 0 ? 0 : static_cast<size_t>(std::min(high + 1, static_cast<double>(blocks)));  // one past
}

bool IsBlank(const std::string& text) {
  return text.find_first_not_of(" \t\r\n") == std::string::npos;
}

// The fields of one CSV line, quotes removed.
std::vector<std::string> CsvFields(const std::string& line) {
  // Starts with one empty field, so a blank line yields a single empty field, which ReadSpeakerMap
  // uses to skip it. Commas inside quotes do not split, and "" inside quotes is one literal quote.
  std::vector<std::string> fields(1);
  bool quoted = false;
  for (size_t i = 0; i < line.size(); ++i) {
    const char c = line[i];
    if (quoted) {
      if (c == '"' && i + 1 < line.size() && line[i + 1] == '"') {
        fields.back() += '"';
        ++i;
      } else if (c == '"') {
        quoted = false;
      } else {
        fields.back() += c;
      }
    } else if (c == '"') {
      quoted = true;
    } else if (c == ',') {
      fields.emplace_back();
    } else {
      fields.back() += c;
    }
  }
  // Trimming happens after unquoting, so spaces at the ends of a quoted field are dropped as well.
  for (std::string& field : fields) field = Trimmed(field);
  return fields;
}

}  // namespace

double MedianOf(std::vector<double> values) {
  if (values.empty()) return kMissing;
  // nth_element leaves the upper middle value at `middle` and only smaller or equal values before
  // it. For an even count, the lower middle is therefore the largest of those values. For
  // {4,1,3,2}, middle holds 3, the maximum before it is 2, and the result is 2.5.
  const auto middle = values.begin() + static_cast<std::ptrdiff_t>(values.size() / 2);
  std::nth_element(values.begin(), middle, values.end());
  if (values.size() % 2 == 1) return *middle;
  const double below = *std::max_element(values.begin(), middle);
  return (below + *middle) / 2.0;
}

std::string Trimmed(std::string_view text) {
  // Strips spaces, tabs and carriage returns only, so line feeds remain.
  const size_t first = text.find_first_not_of(" \t\r");
  if (first == std::string_view::npos) return {};
  return std::string(text.substr(first, text.find_last_not_of(" \t\r") - first + 1));
}

std::string CsvField(const std::string& text) {
  // Quotes a field only when it holds a comma, quote or line break, doubling any quotes inside it.
  if (text.find_first_of(",\"\r\n") == std::string::npos) return text;
  std::string quoted = "\"";
  for (char c : text) quoted += c == '"' ? std::string("\"\"") : std::string(1, c);
  return quoted + "\"";
}

std::string CsvNumber(double value, int decimals) {
  // NaN and infinities become empty cells, which is how every missing measurement reaches the
  // tables.
  if (!std::isfinite(value)) return {};
  char text[64];
  // Fixed decimals as long as they fit; a time from a TextGrid may be any size.
  std::snprintf(text, sizeof text, std::fabs(value) < 1e15 ? "%.*f" : "%.*g", std::fabs(value) < 1e15 ? decimals : 17,
                value);
  return text;
}

std::list<std::string> FramesTable(const TakeTracks& take) {
  const FZeroResult& f0 = take.f0;
  const std::vector<FormantValue>& track = take.formants;
  const double sampleRate = take.sampleRate;
  std::list<std::string> lines = {"time_s,f0_hz,f0_score,voiced,power_db,f1_hz,f2_hz"};
  for (size_t k = 0; k < f0.values.size(); ++k) {
    const FZeroValue& v = f0.values[k];
    const double time = static_cast<double>(k) * take.frameSeconds;
    // A frame's block is found by truncating its time in blocks. A frame past the last block gets
    // a default FormantValue. Frequencies that are not positive are written as empty cells.
    const auto block = static_cast<size_t>(time * sampleRate / kRecordingBlockFrames);
    const FormantValue formants = block < track.size() ? track[block] : FormantValue{};
    lines.push_back(CsvNumber(time, 4) + "," + CsvNumber(v.frequency > 0 ? v.frequency : kMissing, 2) + "," +
                    CsvNumber(v.score, 4) + "," + (IsVoiced(v) ? "1" : "0") + "," + CsvNumber(v.power, 2) + "," +
                    CsvNumber(formants.f1 > 0 ? formants.f1 : kMissing, 1) + "," +
                    CsvNumber(formants.f2 > 0 ? formants.f2 : kMissing, 1));
  }
  return lines;
}

std::vector<IntervalMeasurement> MeasureIntervals(const TextGridTier& tier, const TakeTracks& take) {
  const FZeroResult& f0 = take.f0;
  const std::vector<FormantValue>& track = take.formants;
  const double sampleRate = take.sampleRate;
  const double frameSeconds = take.frameSeconds;
  std::vector<IntervalMeasurement> rows;
  for (const TextGridInterval& interval : tier.intervals) {
    // Intervals with blank labels give no row, so the rows do not line up one-for-one with the
    // tier's intervals.
    if (IsBlank(interval.label)) continue;
    IntervalMeasurement row;
    row.tier = tier.name;
    row.label = interval.label;
    row.start = interval.start;
    row.end = interval.end;
    const double length = interval.end - interval.start;
    for (int p = 0; p < 3; ++p) {
      const double at = interval.start + kPoints[p] * length;
      size_t first = 0, last = 0;
      BlockRange(at - kPointReach, at + kPointReach, track.size(), sampleRate, first, last);
      std::vector<double> f1, f2;
      for (size_t b = first; b < last; ++b) {
        if (track[b].f1 > 0) f1.push_back(track[b].f1);
        if (track[b].f2 > 0) f2.push_back(track[b].f2);
      }
      row.f1[p] = MedianOf(f1);
      row.f2[p] = MedianOf(f2);
    }
    // F0 frames at times in [start, end).
    double pitchSum = 0.0;
    size_t pitches = 0;
    if (frameSeconds > 0) {
      // Clamped before the conversion: a TextGrid may place an interval far beyond any take.
      const double first = std::ceil(interval.start / frameSeconds - 1e-9);
      const auto firstFrame = static_cast<size_t>(std::clamp(first, 0.0, static_cast<double>(f0.values.size())));
      // The end is exclusive: a frame at exactly interval.end belongs to the next interval.
      for (size_t k = firstFrame; k < f0.values.size() && static_cast<double>(k) * frameSeconds < interval.end; ++k) {
        if (IsVoiced(f0.values[k])) {
          pitchSum += f0.values[k].frequency;
          ++pitches;
        }
      }
    }
    row.meanF0 = pitches > 0 ? pitchSum / static_cast<double>(pitches) : kMissing;
    size_t first = 0, last = 0;
    BlockRange(interval.start, interval.end, track.size(), sampleRate, first, last);
    double powerSum = 0.0;
    size_t both = 0;
    // Power is averaged over every block in the interval. formantShare is the fraction of those
    // blocks that have both F1 and F2.
    for (size_t b = first; b < last; ++b) {
      powerSum += track[b].power;
      if (track[b].f1 > 0 && track[b].f2 > 0) ++both;
    }
    const double blocks = last > first ? static_cast<double>(last - first) : 0.0;
    row.meanPower = blocks > 0 ? powerSum / blocks : kMissing;
    row.formantShare = blocks > 0 ? static_cast<double>(both) / blocks : kMissing;
    rows.push_back(std::move(row));
  }
  return rows;
}

std::list<std::string> IntervalTable(const std::vector<IntervalMeasurement>& rows) {
  // Each speaker's statistics from the midpoints of all that speaker's intervals.
  std::map<std::string, std::pair<std::vector<double>, std::vector<double>>> midpoints;
  for (const IntervalMeasurement& row : rows) {
    // The midpoint (50%) values alone feed each speaker's normalisation, including NaN values
    // where a midpoint had no formants.
    midpoints[row.speaker].first.push_back(row.f1[1]);
    midpoints[row.speaker].second.push_back(row.f2[1]);
  }
  std::map<std::string, VowelNormalisation> norms;
  for (const auto& [speaker, values] : midpoints) norms.emplace(speaker, VowelNormalisation(values.first, values.second));

  std::string header = "file,speaker,tier,label,start_s,end_s,duration_s";
  for (const char* formant : {"f1", "f2"}) {
    for (const char* point : {"20", "50", "80"}) header += std::string(",") + formant + "_" + point + "_hz";
  }
  header += ",f0_mean_hz,power_mean_db,formant_share";
  for (const char* method : {"lobanov", "nearey"}) {
    for (const char* formant : {"f1", "f2"}) {
      for (const char* point : {"20", "50", "80"}) header += std::string(",") + formant + "_" + point + "_" + method;
    }
  }
  std::list<std::string> lines = {header};
  for (const IntervalMeasurement& row : rows) {
    // at() always finds the speaker, because the loop above added every row's speaker.
    const VowelNormalisation& norm = norms.at(row.speaker);
    std::string line = CsvField(row.file) + "," + CsvField(row.speaker) + "," + CsvField(row.tier) + "," +
                       CsvField(row.label) + "," + CsvNumber(row.start, 4) + "," + CsvNumber(row.end, 4) + "," +
                       CsvNumber(row.end - row.start, 4);
    // The columns follow the header's order: F1 then F2, each at 20, 50 and 80%, then Lobanov and
    // Nearey in that same order.
    for (const double* formant : {row.f1, row.f2}) {
      for (int p = 0; p < 3; ++p) line += "," + CsvNumber(formant[p], 1);
    }
    line += "," + CsvNumber(row.meanF0, 2) + "," + CsvNumber(row.meanPower, 2) + "," + CsvNumber(row.formantShare, 3);
    for (int p = 0; p < 3; ++p) line += "," + CsvNumber(norm.LobanovF1(row.f1[p]), 4);
    for (int p = 0; p < 3; ++p) line += "," + CsvNumber(norm.LobanovF2(row.f2[p]), 4);
    for (int p = 0; p < 3; ++p) line += "," + CsvNumber(norm.Nearey(row.f1[p]), 4);
    for (int p = 0; p < 3; ++p) line += "," + CsvNumber(norm.Nearey(row.f2[p]), 4);
    lines.push_back(std::move(line));
  }
  return lines;
}

TextGrid AnalysisTextGrid(const TakeTracks& take, double seconds) {
  const FZeroResult& f0 = take.f0;
  const double sampleRate = take.sampleRate;
  TextGrid grid;
  grid.end = seconds;
  // A voiced stretch runs from its first voiced frame to one frame shift past its last.
  std::vector<TextGridInterval> voiced;
  for (size_t k = 0; k < f0.values.size(); ++k) {
    if (!IsVoiced(f0.values[k])) continue;
    const double time = static_cast<double>(k) * take.frameSeconds;
    // A voiced frame right after another voiced frame extends the current stretch. Any other
    // voiced frame starts a new stretch. Both ends are clamped to the sound's duration.
    if (!voiced.empty() && k > 0 && IsVoiced(f0.values[k - 1])) {
      voiced.back().end = std::min(seconds, time + take.frameSeconds);
    } else {
      voiced.push_back({time, std::min(seconds, time + take.frameSeconds), "V"});
    }
  }
  grid.tiers.push_back(IntervalTierFromSpans("voiced", 0.0, seconds, voiced));
  std::vector<TextGridInterval> steady;
  for (const SteadyStretch& stretch : SteadyStretchFinder::Find(take.formants)) {
    char label[64];
    std::snprintf(label, sizeof label, "F1 %.0f F2 %.0f", stretch.f1, stretch.f2);
    // Block indices are converted to seconds. The stretch covers blocks first through first +
    // count − 1.
    steady.push_back({static_cast<double>(stretch.first) * kRecordingBlockFrames / sampleRate,
                      static_cast<double>(stretch.first + stretch.count) * kRecordingBlockFrames / sampleRate, label});
  }
  grid.tiers.push_back(IntervalTierFromSpans("steady", 0.0, seconds, steady));
  return grid;
}

bool ReadSpeakerMap(const std::string& path, std::map<std::string, std::string>& speakers, std::string& error) {
  speakers.clear();
  size_t line = 0;
  std::string lineError;
  const LineReadResult result = ForEachLine(path, 1 << 16, [&](std::string_view text) {
    ++line;
    const std::vector<std::string> fields = CsvFields(std::string(text));
    // Blank lines are skipped. A "file,speaker" header is skipped only on the first line.
    if (fields.size() == 1 && fields[0].empty()) return true;
    if (line == 1 && fields.size() >= 2 && fields[0] == "file" && fields[1] == "speaker") return true;
    if (fields.size() < 2 || fields[0].empty() || fields[1].empty()) {
      lineError = "line " + std::to_string(line) + ": not \"file,speaker\"";
      return false;
    }
    // When a file appears twice, the later line's speaker replaces the earlier one.
    speakers[fields[0]] = fields[1];
    return true;
  });
  if (!lineError.empty()) {
    error = lineError;
    return false;
  }
  if (result != LineReadResult::Done) {
    error = result == LineReadResult::LineTooLong ? "a line too long" : "cannot be read";
    return false;
  }
  return true;
}

std::string SpeakerOf(const std::map<std::string, std::string>& speakers, const std::string& input) {
  const std::filesystem::path path(input);
  // Tries the input as given, then its file name, then its name without extension. An input
  // matching none of these keys becomes its own speaker, so each unmapped file is normalised on
  // its own.
  for (const std::string& key : {input, path.filename().string(), path.stem().string()}) {
    if (const auto found = speakers.find(key); found != speakers.end()) return found->second;
  }
  return input;
}

}  // namespace vowelscope
