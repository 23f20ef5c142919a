#include "tools/Batchanalysis.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <new>
#include <optional>
#include <set>
#include <thread>

#include "analysis/Fzeropass.h"
#include "analysis/Takeanalysis.h"
#include "base/Callback.h"
#include "base/Error.h"
#include "base/Fileutilities.h"
#include "base/Stagedprogress.h"
#include "config/Analysissettings.h"
#include "config/Settings.h"
#include "engine/Sessionfiles.h"
#include "engine/Take.h"
#include "sound/Recordingformat.h"
#include "sound/Soundimport.h"
#include "sound/Textgrid.h"

namespace vowelscope {

namespace {

namespace fs = std::filesystem;

const char* const kOutOfMemory = "メモリの確保に失敗しました。";
const char* const kInterrupted = "interrupted";

bool IsAudioFileName(const fs::path& path) {
  static const std::set<std::string> extensions = {".wav", ".wave", ".flac", ".ogg", ".oga", ".opus", ".mp3",
                                                   ".aif", ".aiff", ".aifc", ".au",   ".caf", ".w64"};
  std::string extension = path.extension().string();
  std::transform(extension.begin(), extension.end(), extension.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return extensions.count(extension) > 0;
}

// Hands an item's progress on as its share done, from 0 to 1.
class ShareOfItem {
 public:
  explicit ShareOfItem(const std::function<void(double)>& share) : share(share) {
    if (share) scale.Add(CallbackMethod<ShareOfItem, ProgressCallbackParams>(this, &ShareOfItem::OnProgress));
  }
  ShareOfItem(const ShareOfItem&) = delete;
  ShareOfItem& operator=(const ShareOfItem&) = delete;
  ProgressCallbackContainer& Scale() { return scale; }

 private:
  void OnProgress(ProgressCallbackParams& params) { share(static_cast<double>(params.position) / params.maximum); }
  const std::function<void(double)>& share;
  ProgressCallbackContainer scale;
};

// Seconds between the frames of an F0 result: its shift in whole samples, as the F0 pass steps.
double FrameSeconds(const FZeroResult& f0) {
  return static_cast<double>(FZeroPassHop(RecordingFormat(), f0.frameShift)) / kRecordingRate;
}

void Summarise(const Take& take, BatchResult& result) {
  result.seconds = static_cast<double>(take.GetSound().GetLength()) / kRecordingRate;
  const std::shared_ptr<const FZeroResult> f0 = take.GetFZeroResult();
  if (!f0 || f0->values.empty()) return;
  std::vector<double> pitches;
  std::vector<bool> voiced(f0->values.size(), false);
  for (size_t k = 0; k < f0->values.size(); ++k) {
    const FZeroValue& v = f0->values[k];
    if (IsVoiced(v)) {
      voiced[k] = true;
      pitches.push_back(v.frequency);
    }
  }
  result.voicedShare = static_cast<double>(pitches.size()) / f0->values.size();
  result.medianF0 = MedianOf(pitches);
  // A block counts as voiced when the F0 frame nearest its centre is.
  std::vector<double> f1, f2;
  const std::vector<FormantValue>& track = take.GetFormantTrack();
  constexpr double kBlock = kRecordingBlockFrames;
  for (size_t i = 0; i < track.size(); ++i) {
    if (track[i].f1 <= 0 || track[i].f2 <= 0) continue;
    const double centre = (i * kBlock + kBlock / 2) / kRecordingRate;
    const auto k = static_cast<size_t>(std::llround(centre / FrameSeconds(*f0)));
    if (k < voiced.size() && voiced[k]) {
      f1.push_back(track[i].f1);
      f2.push_back(track[i].f2);
    }
  }
  result.medianF1 = MedianOf(f1);
  result.medianF2 = MedianOf(f2);
}

// Writes the lines under a temporary name that replaces the file once complete; throws the program's
// save message after the file's name otherwise (the item's message is one line).
void WriteOutput(const std::string& path, const std::list<std::string>& lines) {
  if (!WriteLines(path, lines)) throw Error(path + ": " + kSaveFailed);
}

// The path with its links, "." and ".." resolved as far as it exists, so that two names of one file
// compare equal.
fs::path Resolved(const std::string& path) {
  std::error_code failure;
  const fs::path absolute = fs::absolute(path, failure);
  if (failure) return fs::path(path).lexically_normal();
  const fs::path resolved = fs::weakly_canonical(absolute, failure);
  return failure ? absolute.lexically_normal() : resolved;
}

// The first of the paths that names anything already, a link that leads nowhere included; empty when none.
std::string ExistingPath(const std::vector<std::string>& paths) {
  for (const std::string& path : paths) {
    std::error_code failure;
    if (fs::exists(fs::symlink_status(path, failure))) return path;
  }
  return {};
}

}  // namespace

std::string TextGridBeside(const std::string& input) { return fs::path(input).replace_extension(".TextGrid").string(); }

std::vector<std::string> BatchOutputPaths(const BatchItem& item, const BatchOptions& options) {
  std::vector<std::string> paths;
  if (options.session) paths = {item.outputBase + ".wav", item.outputBase + ".f0", item.outputBase + ".fr"};
  if (options.framesTable) paths.push_back(item.outputBase + ".frames.csv");
  if (options.writeTextGrid) paths.push_back(item.outputBase + ".TextGrid");
  return paths;
}

bool FindOutputOverInput(const std::vector<BatchItem>& items, const BatchOptions& options,
                         const std::vector<std::string>& extraOutputs, std::string& output, std::string& input) {
  std::map<fs::path, std::string> inputs;  // resolved path -> as given
  std::vector<std::string> linked;          // inputs with more than one name: a hard link may be an output
  auto addInput = [&](const std::string& path) {
    std::error_code failure;
    if (!fs::exists(path, failure)) return;  // fails on its own as missing; nothing to lose
    inputs.emplace(Resolved(path), path);
    const auto links = fs::hard_link_count(path, failure);
    if (!failure && links > 1) linked.push_back(path);
  };
  for (const BatchItem& item : items) {
    addInput(item.input);
    // The labels beside a recording are the user's work as much as the recording.
    if (options.readTextGrid || options.writeTextGrid) addInput(TextGridBeside(item.input));
  }
  auto isInput = [&](const std::string& path) {
    if (const auto found = inputs.find(Resolved(path)); found != inputs.end()) {
      output = path;
      input = found->second;
      return true;
    }
    for (const std::string& candidate : linked) {
      std::error_code failure;
      if (fs::equivalent(path, candidate, failure) && !failure) {
        output = path;
        input = candidate;
        return true;
      }
    }
    return false;
  };
  for (const BatchItem& item : items) {
    for (const std::string& path : BatchOutputPaths(item, options)) {
      if (isInput(path)) return true;
    }
  }
  for (const std::string& path : extraOutputs) {
    if (!path.empty() && path != "-" && isInput(path)) return true;
  }
  return false;
}

bool FindRunOutputClash(const std::vector<BatchItem>& items, const BatchOptions& options,
                        const std::vector<std::string>& runOutputs, std::string& output, std::string& input) {
  std::map<fs::path, std::string> written;  // resolved path -> the input that writes it
  for (const BatchItem& item : items) {
    for (const std::string& path : BatchOutputPaths(item, options)) written.emplace(Resolved(path), item.input);
  }
  std::set<fs::path> seen;
  for (const std::string& path : runOutputs) {
    if (path.empty()) continue;
    const fs::path resolved = Resolved(path);
    const auto found = written.find(resolved);
    if (found != written.end() || !seen.insert(resolved).second) {
      output = path;
      input = found != written.end() ? found->second : std::string();
      return true;
    }
  }
  return false;
}

namespace {

// The audio files of a folder and its subfolders (links to folders are not entered, so a loop of links
// ends); a folder that cannot be listed, here or below, is kept with the reason instead of its files.
void ListAudioFiles(const fs::path& folder, const fs::path& skipped, std::vector<fs::path>& found,
                    std::vector<std::pair<fs::path, std::string>>& unlisted) {
  std::error_code failure;
  fs::directory_iterator it(folder, failure);
  if (failure) {
    unlisted.emplace_back(folder, failure.message());
    return;
  }
  std::vector<fs::path> subfolders;
  for (const fs::directory_iterator end; it != end; it.increment(failure)) {
    std::error_code entryFailure;
    const fs::directory_entry& entry = *it;
    if (entry.is_directory(entryFailure) && !entry.is_symlink(entryFailure)) {
      if (Resolved(entry.path().string()) != skipped) subfolders.push_back(entry.path());
    } else if (!entry.is_directory(entryFailure) && IsAudioFileName(entry.path())) {
      // Unreadable files are kept: reading them fails with their own message.
      found.push_back(entry.path());
    }
  }
  if (failure) unlisted.emplace_back(folder, failure.message());
  for (const fs::path& subfolder : subfolders) ListAudioFiles(subfolder, skipped, found, unlisted);
}

}  // namespace

bool CollectBatchItems(const std::vector<std::string>& inputs, const std::string& outputFolder,
                       std::vector<BatchItem>& items, std::string& errorFile, std::string& error) {
  items.clear();
  std::set<std::string> bases;
  auto add = [&](const fs::path& input, const fs::path& relative) {
    const std::string base = (fs::path(outputFolder) / relative).replace_extension().string();
    if (!bases.insert(base).second) {
      errorFile = input.string();
      error = "two inputs would write " + base + ".*";
      return false;
    }
    items.push_back({input.string(), base, true, {}});
    return true;
  };
  for (const std::string& input : inputs) {
    std::error_code failure;
    const fs::file_status status = fs::status(input, failure);
    if (fs::is_directory(status)) {
      std::vector<fs::path> found;
      std::vector<std::pair<fs::path, std::string>> unlisted;
      ListAudioFiles(input, Resolved(outputFolder), found, unlisted);
      std::sort(found.begin(), found.end());
      // Empty for a folder given with a trailing separator: its files go straight into OUTDIR.
      const fs::path top = fs::path(input).filename();
      for (const fs::path& file : found) {
        if (!add(file, top / file.lexically_relative(input))) return false;
      }
      for (const auto& [folder, reason] : unlisted) {
        items.push_back({folder.string(), {}, false, "cannot list the folder: " + reason});
      }
    } else {
      // Files are taken whatever their name says; a missing or unreadable one fails on its own later.
      if (!add(input, fs::path(input).filename())) return false;
    }
  }
  return true;
}

BatchResult AnalyseBatchItem(Settings& settings, const BatchItem& item, const BatchOptions& options,
                             const std::function<void(double)>& share, TakeAnalysisCores cores) {
  BatchResult result;
  result.input = item.input;
  result.outputBase = item.outputBase;
  if (!item.failure.empty()) {
    result.error = item.failure;
    return result;
  }
  const std::vector<std::string> outputs = BatchOutputPaths(item, options);
  // Checked before the work and again before the save, which replaces what is there.
  auto refuseExisting = [&] {
    if (options.force) return false;
    const std::string existing = ExistingPath(outputs);
    if (existing.empty()) return false;
    result.error = existing + " exists already (-f replaces it)";
    return true;
  };
  auto stopped = [&] {
    if (!options.interrupted || !options.interrupted()) return false;
    result.interrupted = true;
    result.error = kInterrupted;
    return true;
  };
  if (stopped() || refuseExisting()) return result;
  try {
    // The labels first: a broken TextGrid fails the item before the work.
    TextGrid labels;
    const TextGridTier* tier = nullptr;
    if (options.readTextGrid) {
      const std::string path = TextGridBeside(item.input);
      std::string error;
      if (!ReadTextGrid(path, labels, error)) throw Error(path + ": " + error);
      tier = labels.FindIntervalTier(options.tier);
      if (tier == nullptr) {
        const std::string which = options.tier.empty() ? std::string() : " \"" + options.tier + "\"";
        throw Error(path + ": no interval tier" + which);
      }
    }
    // The file is read and converted, then analysed, as the window opens a sound file; both stages share
    // one progress scale.
    ShareOfItem shares(share);
    StagedProgress progress(shares.Scale());
    constexpr double kTotal = kSoundImportCost + kTakeAnalysisCost;
    Take take(RecordingFormat());
    SoundImport import;
    const SoundImportStatus status =
        ImportSoundFile(item.input, kRecordingRate, import, take.GetSound(), &progress.Begin(kSoundImportCost / kTotal));
    if (status != SoundImportStatus::Ok) throw Error(SoundImportMessage(status, item.input));
    result.warning = SoundImportWarning(import, item.input);
    const SoundMemoryStream& sound = take.GetSound();
    std::optional<TakeAnalysis> analysis =
        AnalyseTake({reinterpret_cast<const int16_t*>(sound.GetData()), sound.GetLength()},
                    GetTakeAnalysisSettings(settings), &progress.Begin(kTakeAnalysisCost / kTotal), cores);
    if (!analysis) throw Error(kOutOfMemory);
    take.GetFormantTrack() = std::move(analysis->formantTrack);
    take.SetFZeroResult(std::move(analysis->fzero));
    progress.Finish();
    // A stop asked for now still lets this file be saved: its work is done, and the save takes a moment.
    if (refuseExisting()) return result;
    const fs::path folder = fs::path(item.outputBase).parent_path();
    if (item.makeFolder && !folder.empty() && !outputs.empty()) {
      std::error_code failure;
      fs::create_directories(folder, failure);
      if (failure) throw Error(folder.string() + ": cannot make the folder: " + failure.message());
    }
    const FZeroResult& frames = *take.GetFZeroResult();
    const TakeTracks tracks = {frames, FrameSeconds(frames), take.GetFormantTrack(), kRecordingRate};
    // The extension is given, so a dot in the base name is kept.
    if (options.session) SaveSession(take, item.outputBase + ".wav");
    Summarise(take, result);
    if (options.framesTable || options.keepFramesTable) {
      std::list<std::string> table = FramesTable(tracks);
      if (options.framesTable) WriteOutput(item.outputBase + ".frames.csv", table);
      if (options.keepFramesTable) result.framesTable = std::move(table);
    }
    if (options.writeTextGrid) {
      WriteOutput(item.outputBase + ".TextGrid",
                  FormatTextGrid(AnalysisTextGrid(tracks, result.seconds)));
    }
    if (tier != nullptr) {
      result.intervals = MeasureIntervals(*tier, tracks);
      for (IntervalMeasurement& row : result.intervals) row.file = item.input;
    }
    result.ok = true;
  } catch (const Error& failure) {
    result.error = failure.what();
  } catch (const std::bad_alloc&) {
    result.error = kOutOfMemory;
  }
  return result;
}

std::vector<BatchResult> RunBatch(Settings& settings, const std::vector<BatchItem>& items, const BatchOptions& options,
                                  unsigned jobs, const std::function<void(const BatchProgress&)>& progress) {
  std::vector<BatchResult> results(items.size());
  std::atomic<size_t> next{0};
  std::mutex reportLock;
  BatchProgress where;
  where.total = items.size();
  std::map<size_t, double> running;  // item -> its share, for the items under way
  // Under the lock.
  auto report = [&] {
    where.running = 0.0;
    for (const auto& [item, part] : running) where.running += part;
    where.current = running.empty() ? std::string() : items[running.begin()->first].input;
    where.share = running.empty() ? 0.0 : running.begin()->second;
    if (progress) progress(where);
  };
  const unsigned threads = std::max(1u, std::min<unsigned>(jobs, static_cast<unsigned>(items.size())));
  // A single file (or fewer files than half the jobs) leaves cores idle: each item's F0 pass takes one.
  const TakeAnalysisCores cores = jobs >= 2 * threads ? TakeAnalysisCores::Two : TakeAnalysisCores::One;
  auto work = [&] {
    for (size_t i = next++; i < items.size(); i = next++) {
      auto share = [&, i](double part) {
        const std::lock_guard<std::mutex> hold(reportLock);
        running[i] = part;
        report();
      };
      results[i] = AnalyseBatchItem(settings, items[i], options, share, cores);
      const std::lock_guard<std::mutex> hold(reportLock);
      ++where.done;
      running.erase(i);
      report();
    }
  };
  std::vector<std::thread> pool;
  for (unsigned t = 1; t < threads; ++t) pool.emplace_back(work);
  work();
  for (std::thread& thread : pool) thread.join();
  return results;
}

bool WriteBatchSummary(const std::string& path, const std::vector<BatchResult>& results) {
  std::list<std::string> lines = {"file,duration_s,voiced_share,median_f0_hz,median_f1_hz,median_f2_hz,status"};
  for (const BatchResult& r : results) {
    std::string line = CsvField(r.input);
    if (r.ok) {
      line += "," + CsvNumber(r.seconds, 3) + "," + CsvNumber(r.voicedShare, 4) + "," + CsvNumber(r.medianF0, 2) + "," +
              CsvNumber(r.medianF1, 1) + "," + CsvNumber(r.medianF2, 1) + (r.warning.empty() ? ",ok" : ",truncated");
    } else {
      // The message's first line: the program's messages name the file on a second one.
      line += ",,,,,," + CsvField(r.error.substr(0, r.error.find('\n')));
    }
    lines.push_back(std::move(line));
  }
  return WriteLines(path, lines);
}

bool WriteIntervalTable(const std::string& path, const std::vector<BatchResult>& results) {
  std::vector<IntervalMeasurement> rows;
  for (const BatchResult& r : results) rows.insert(rows.end(), r.intervals.begin(), r.intervals.end());
  return WriteLines(path, IntervalTable(rows));
}

}  // namespace vowelscope
