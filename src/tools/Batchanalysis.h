#pragma once
// The batch command's work: the inputs (files, and folders searched for audio files) become items with
// an output base each; every item is read in any common format and analysed as the window opens a sound
// file (Soundimport, then AnalyseTake), saved as a session of its take and summarised. Items run side by
// side on a number of threads, each item on one (its F0 pass on a second where the jobs leave cores idle); a
// failed item is reported and the others go on.

#include <cstddef>
#include <functional>
#include <limits>
#include <list>
#include <string>
#include <vector>

#include "analysis/Takeanalysis.h"
#include "tools/Batchtables.h"

namespace vowelscope {

class Settings;

// What the user is told when an output cannot be written, as the program says it.
inline constexpr char kSaveFailed[] =
    "ファイルの保存に失敗しました。保存先が書き込み可能か、空き容量が十分か確認してください。";

struct BatchItem {
  std::string input;
  std::string outputBase;  // <base>.wav, <base>.f0 and <base>.fr are written
  bool makeFolder = false; // the folder of outputBase is created when missing
  std::string failure;     // set for a folder that could not be listed: the item fails with it unread
};

// What the whole batch does beyond analysing and saving.
struct BatchOptions {
  bool force = false;            // replace existing outputs; without it an item whose output exists fails
  bool session = true;           // write <base>.wav/.f0/.fr
  bool framesTable = false;      // write <base>.frames.csv
  bool keepFramesTable = false;  // keep the frames table in the result instead (for standard output)
  bool readTextGrid = false;     // measure the intervals of the TextGrid beside each input
  std::string tier;              // of that tier; empty: the first interval tier
  bool writeTextGrid = false;    // write <base>.TextGrid of what the analysis found
  // Asked before each item: true stops the batch, the items under way still finishing, the items not
  // begun left as interrupted.
  std::function<bool()> interrupted;
};

// <input without extension>.TextGrid.
std::string TextGridBeside(const std::string& input);

// The files an item writes under the options.
std::vector<std::string> BatchOutputPaths(const BatchItem& item, const BatchOptions& options);

// The first output (of the items' outputs and the extra ones, such as the summary) that is one of the
// inputs (with the TextGrids beside them when TextGrids are read or written), by path or by file (a
// symbolic or hard link, "dir/./x"), with that input; false when none is. Writing it would replace a
// recording, or its labels, with the analysis.
bool FindOutputOverInput(const std::vector<BatchItem>& items, const BatchOptions& options,
                         const std::vector<std::string>& extraOutputs, std::string& output, std::string& input);

// The first of the run's own outputs (the summary and the like) that is also an item's output, with that
// item's input; false when none is.
bool FindRunOutputClash(const std::vector<BatchItem>& items, const BatchOptions& options,
                        const std::vector<std::string>& runOutputs, std::string& output, std::string& input);

// A median over no values: an empty cell of the summary.
inline constexpr double kNoMedian = std::numeric_limits<double>::quiet_NaN();

struct BatchResult {
  std::string input;
  std::string outputBase;
  bool ok = false;
  bool interrupted = false;  // not analysed or not saved because the batch was stopped
  std::string error;         // the program's message when not ok
  std::string warning;       // when ok but the file ended early: what the program says of it
  double seconds = 0;        // duration of the analysed sound
  double voicedShare = 0;    // share of F0 frames shown as voiced (IsVoiced)
  double medianF0 = kNoMedian;  // Hz, over the voiced frames; NaN when there are none
  double medianF1 = kNoMedian;  // Hz, over the blocks inside voiced frames that have formants; NaN when none
  double medianF2 = kNoMedian;
  std::vector<IntervalMeasurement> intervals;  // with readTextGrid
  std::list<std::string> framesTable;          // with keepFramesTable
};

// Files stay as given, with the output base OUTDIR/<name without extension>; folders are searched
// through their subfolders for audio files by extension, and keep their layout below OUTDIR (which is
// never searched itself, so a run again does not take its own sessions for inputs). A folder that
// cannot be listed becomes an item that fails with the reason. False, with the input concerned
// and the reason, for two inputs that would write the same base.
bool CollectBatchItems(const std::vector<std::string>& inputs, const std::string& outputFolder,
                       std::vector<BatchItem>& items, std::string& errorFile, std::string& error);

// Analyses and saves one item; never throws: a failure is in the result. `share` hears the item's
// progress from 0 to 1, on the calling thread. With two cores the item's F0 pass runs beside its blocks.
BatchResult AnalyseBatchItem(Settings& settings, const BatchItem& item, const BatchOptions& options,
                             const std::function<void(double)>& share = {},
                             TakeAnalysisCores cores = TakeAnalysisCores::One);

// Where the batch is: items done out of all, the shares of the items under way added up, and the share
// of the one begun first among them (the one a person waits for).
struct BatchProgress {
  size_t done = 0;
  size_t total = 0;
  double running = 0.0;
  std::string current;
  double share = 0.0;
};

// All items on `jobs` threads (at least one; where there are at least twice as many jobs as items under way,
// each item runs its F0 pass beside its blocks on a second core); `progress` hears where the batch is after each item and
// as a running item advances, on the thread that moved it, one call at a time. The results come in the
// items' order.
std::vector<BatchResult> RunBatch(Settings& settings, const std::vector<BatchItem>& items, const BatchOptions& options,
                                  unsigned jobs, const std::function<void(const BatchProgress&)>& progress);

// The summary table, one line per item (comma-separated, a header line, a point as decimal separator,
// a status column: "ok", "truncated", "interrupted" or the message), written under a temporary name and renamed into
// place. False when it could not be.
bool WriteBatchSummary(const std::string& path, const std::vector<BatchResult>& results);

// The interval table of every item's intervals (see IntervalTable), written the same way.
bool WriteIntervalTable(const std::string& path, const std::vector<BatchResult>& results);

}  // namespace vowelscope
