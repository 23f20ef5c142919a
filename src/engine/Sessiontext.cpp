/*
 * Turns the session track values into text and back. Numbers are written with three fixed decimals
 * through to_chars, and lines are built straight into the caller's string. Fields are parsed
 * strictly with from_chars. ReadSessionText streams a file through ForEachLine, splits each line
 * into tab fields and hands the values to a callback. FrameShiftFinder is fed each line's time in
 * order, narrows three candidate shifts chosen at the second line, and is asked for its Result
 * after the last Add; its Fits uses FrameTimeMs for the true time of a frame.
 */
#include "engine/Sessiontext.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <system_error>

#include "base/Fileutilities.h"
#include "base/Stringutilities.h"

namespace vowelscope {

std::array<std::string, 3> SessionFileNames(const std::string& path) {
  std::array<std::string, 3> names;
  // Each name is `path` with its extension swapped, in the order of kSessionFileParts.
  for (size_t i = 0; i < names.size(); ++i) names[i] = ChangeExtension(path, kSessionFileParts[i].extension);
  return names;
}

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\v' || c == '\f'; }

// Room for every integer digit of the largest double, its sign and three decimals.
constexpr size_t kNumberRoom = 400;

// Writes the number at `to` (which has kNumberRoom characters) and returns its end.
char* PutSessionNumber(char* to, double value) {
  // Fixed format with precision 3 gives what "%.3f" gives, independent of the locale.
  const auto [end, error] = std::to_chars(to, to + kNumberRoom, value, std::chars_format::fixed, 3);
  if (error == std::errc()) return end;
  constexpr char kZero[] = "0.000";  // cannot happen with this room
  return std::copy(kZero, kZero + 5, to);
}

}  // namespace

std::string FormatSessionNumber(double value) {
  char text[kNumberRoom];
  return std::string(text, PutSessionNumber(text, value));
}

void AppendSessionLine(std::string& text, int64_t time, double a, double b, double c) {
  // Room for up to 21 characters of time, three numbers each led by a tab, and CR LF.
  char line[3 * (kNumberRoom + 1) + 24];
  char* end = std::to_chars(line, line + 21, time).ptr;  // 20 digits and a sign hold any int64_t
  for (const double value : {a, b, c}) {
    *end++ = '\t';
    end = PutSessionNumber(end, value);
  }
  *end++ = '\r';
  *end++ = '\n';
  text.append(line, end);
}

bool ParseSessionNumber(std::string_view field, double& value) {
  size_t first = 0;
  size_t last = field.size();
  while (first < last && IsBlank(field[first])) ++first;
  while (last > first && IsBlank(field[last - 1])) --last;
  const char* p = field.data() + first;
  const char* const end = field.data() + last;
  // from_chars takes a minus sign only
  if (p < end && *p == '+' && ++p < end && *p == '-') return false;
  if (p == end) return false;
  const auto [stop, error] = std::from_chars(p, end, value, std::chars_format::general);
  // Trailing text such as "5ms" or "1,5" stops the parse early, so the field is rejected.
  if (stop != end) return false;
  if (error == std::errc::result_out_of_range) {
    // strtod gives the infinity or the zero of that sign; from_chars leaves the value alone.
    const bool negative = *p == '-';
    const std::string_view digits(p, static_cast<size_t>(stop - p));
    const size_t exponent = digits.find_first_of("eE");
    // A minus after the exponent means underflow: "1e-400" reads as 0, "1e400" as infinity, and
    // "-1e-400" as -0.
    const bool tiny = exponent != std::string_view::npos && digits.find('-', exponent) != std::string_view::npos;
    const double magnitude = tiny ? 0.0 : std::numeric_limits<double>::infinity();
    value = negative ? -magnitude : magnitude;
    return true;
  }
  return error == std::errc();
}

int64_t FrameTimeMs(uint64_t frame, uint64_t hopFrames, uint32_t sampleRate) {
  if (sampleRate == 0) return 0;
  // Exact in integers: frame * hop stays far below 2^63 for any recording a 32-bit length can hold.
  const uint64_t samples = frame * hopFrames;
  // Rounds half up. For example, a 220-sample hop at 44100 Hz, frame 2: (440000 + 22050) / 44100 =
  // 10 ms.
  return static_cast<int64_t>((samples * 1000 + sampleRate / 2) / sampleRate);
}

bool FrameShiftFinder::Fits(int candidate, uint64_t line, double timeMs) const {
  const double written = static_cast<double>(line) * candidates[candidate];
  const double trueTime = static_cast<double>(FrameTimeMs(line, hops[candidate], sampleRate));
  return std::fabs(timeMs - written) <= 1.0 || std::fabs(timeMs - trueTime) <= 1.0;
}

void FrameShiftFinder::Add(std::optional<double> timeMs) {
  // Every call is counted, even once broken, so Result's two-line check sees the whole column.
  const uint64_t line = lines++;
  if (broken) return;
  if (!timeMs || !std::isfinite(*timeMs)) {
    broken = true;
    return;
  }
  if (line == 0) {
    // The first line must be time zero, to within a millisecond.
    broken = std::fabs(*timeMs) > 1.0;
    return;
  }
  if (line == 1) {
    // Either form puts the second line one shift, give or take a millisecond, after the first.
    const double t = std::round(*timeMs);
    if (!(t >= 0.0 && t <= kMaxShiftMs + 1.0)) {
      broken = true;
      return;
    }
    const int middle = static_cast<int>(t);
    // A second time of 10.4 gives candidates 10, 9, 11; this order is the preference in Result.
    const int order[kCandidates] = {middle, middle - 1, middle + 1};
    for (int k = 0; k < kCandidates; ++k) {
      candidates[k] = order[k];
      // A shift outside 1..kMaxShiftMs, or one whose hop is zero, starts dead.
      alive[k] = order[k] >= 1 && order[k] <= kMaxShiftMs;
      if (alive[k]) hops[k] = hopOfShift(order[k]);
      alive[k] = alive[k] && hops[k] > 0;
    }
  }
  bool any = false;
  for (int k = 0; k < kCandidates; ++k) {
    alive[k] = alive[k] && Fits(k, line, *timeMs);
    any = any || alive[k];
  }
  broken = !any;
}

std::optional<int> FrameShiftFinder::Result() const {
  if (broken || lines < 2) return std::nullopt;
  for (int k = 0; k < kCandidates; ++k) {
    // The first candidate still alive wins, so the rounded shift is preferred over its neighbours.
    if (alive[k]) return candidates[k];
  }
  return std::nullopt;
}

SessionTextResult ReadSessionText(
    const std::string& path, uint64_t maxLines,
    const std::function<void(std::optional<double> time, double a, double b, double c)>& onLine,
    uint64_t* errorLine) {
  uint64_t taken = 0;
  uint64_t lineNumber = 0;
  bool bad = false;
  const LineReadResult result = ForEachLine(path, kMaxSessionLine, [&](std::string_view line) {
    ++lineNumber;
    // An empty line neither counts toward maxLines nor fails the file.
    if (line.empty()) return true;
    std::string_view fields[4];
    size_t count = 0;
    size_t start = 0;
    // Splitting stops at four fields, so the rest of a long line is not scanned.
    while (count < 4) {
      const size_t tab = line.find('\t', start);
      if (tab == std::string_view::npos) {
        fields[count++] = line.substr(start);
        break;
      }
      fields[count++] = line.substr(start, tab - start);
      start = tab + 1;
    }
    double values[3];
    // `taken` is raised before parsing, so the (maxLines + 1)th non-empty line fails. A time that
    // is not a number does not fail the line; it reaches onLine as nullopt.
    if (count < 4 || ++taken > maxLines || !ParseSessionNumber(fields[1], values[0]) ||
        !ParseSessionNumber(fields[2], values[1]) || !ParseSessionNumber(fields[3], values[2])) {
      bad = true;
      return false;
    }
    double time = 0.0;
    onLine(ParseSessionNumber(fields[0], time) ? std::optional<double>(time) : std::nullopt, values[0], values[1],
           values[2]);
    return true;
  });
  if (errorLine != nullptr) {
    // A line too long is the one after the last handed over.
    *errorLine = result == LineReadResult::LineTooLong ? lineNumber + 1 : bad ? lineNumber : 0;
  }
  switch (result) {
    case LineReadResult::Done: return SessionTextResult::Read;
    case LineReadResult::Stopped: return bad ? SessionTextResult::FormatError : SessionTextResult::Read;
    case LineReadResult::CannotOpen:
    case LineReadResult::ReadError: return SessionTextResult::CannotOpen;
    case LineReadResult::NotRegularFile:
    case LineReadResult::LineTooLong: return SessionTextResult::FormatError;
  }
  return SessionTextResult::FormatError;
}

}  // namespace vowelscope
