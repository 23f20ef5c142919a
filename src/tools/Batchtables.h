#pragma once
// The batch command's tables for other programs (R, pandas, spreadsheets, Praat): the frames of one
// take, the measurements of labelled vowel intervals with their normalised formants, and a TextGrid of
// what the analysis found. All CSV here is comma-separated with a header row, a point as the decimal
// separator, times in seconds, and an empty cell where there is no value.

#include <cstddef>
#include <list>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "analysis/Formantvalue.h"
#include "analysis/Fzero.h"
#include "sound/Recordingformat.h"
#include "sound/Textgrid.h"

namespace vowelscope {

// The median of the values (the mean of the middle two for an even count); NaN for none.
double MedianOf(std::vector<double> values);
// The text without the blanks (spaces, tabs, CRs) around it.
std::string Trimmed(std::string_view text);

// A field as CSV wants it: quoted when it holds a comma, a quote or a line end.
std::string CsvField(const std::string& text);
// A number with the given decimals; empty for NaN (a missing value).
std::string CsvNumber(double value, int decimals);

// The tracks of one take. F0 frame k lies at k * frameSeconds: the frame shift in whole samples, as the
// F0 pass steps, which the .f0 file's times show too.
struct TakeTracks {
  const FZeroResult& f0;
  double frameSeconds;
  const std::vector<FormantValue>& formants;  // one per kRecordingBlockFrames
  double sampleRate;
};

// One line per F0 frame: time_s, f0_hz, f0_score, voiced, power_db (the frame's), f1_hz and f2_hz (of the
// formant block holding that time), the header first.
std::list<std::string> FramesTable(const TakeTracks& take);

// The measurements of one labelled interval.
struct IntervalMeasurement {
  std::string file;
  std::string speaker;
  std::string tier;
  std::string label;
  double start = 0.0;  // seconds
  double end = 0.0;
  double f1[3];        // Hz at 20, 50 and 80 % of the interval; NaN where no block near it has the formant
  double f2[3];
  double meanF0;       // Hz over its voiced F0 frames; NaN when none
  double meanPower;    // dB over its blocks; NaN when no block lies in it
  double formantShare; // of its blocks, those with both formants; NaN when none lies in it
};

// The non-empty intervals of the tier (a label of blanks only counts as empty), measured on the tracks:
// each point's formant is the median of the blocks whose centre lies within 12.5 ms of it.
std::vector<IntervalMeasurement> MeasureIntervals(const TextGridTier& tier, const TakeTracks& take);

// The interval table: a row per measurement, with Lobanov and Nearey values of F1 and F2 at the three
// points from each speaker's midpoints.
std::list<std::string> IntervalTable(const std::vector<IntervalMeasurement>& rows);

// A TextGrid of the take for a side-by-side look: a tier "voiced" of the stretches of voiced F0 frames
// and a tier "steady" of the held vowels, labelled with their mean F1 and F2.
TextGrid AnalysisTextGrid(const TakeTracks& take, double seconds);

// Reads a file-to-speaker map: lines "file,speaker" (a header line "file,speaker" is skipped); a file is
// given as the input was, by its name, or by its name without extension. False with "line N: ..." when
// a line has no speaker, or the file cannot be read.
bool ReadSpeakerMap(const std::string& path, std::map<std::string, std::string>& speakers, std::string& error);
// The speaker of an input by the map; the input itself when the map does not name it.
std::string SpeakerOf(const std::map<std::string, std::string>& speakers, const std::string& input);

}  // namespace vowelscope
