// vowelscope-analyze: the analyses of recordings, without the window. Each input, in any common audio
// format, is brought into the recording format and analysed by AnalyseTake, as the window analyses a
// file it opens, so the formant track and the F0 track are those a recording of the same sound gives;
// the session is then saved as the program saves it. Several inputs and whole folders run side by
// side, one file per job at a time.

#include <algorithm>
#include <cmath>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <new>
#include <string>
#include <thread>
#include <vector>

#include "base/Error.h"
#include "base/Fileutilities.h"
#include "base/Stringutilities.h"
#include "config/Settings.h"
#include "platform/Interruption.h"
#include "platform/Memorypolicy.h"
#include "platform/Terminal.h"
#include "tools/Batchanalysis.h"
#include "tools/Batchoptions.h"

namespace vowelscope {
namespace {

const char kUsage[] =
    "usage: vowelscope-analyze [OPTIONS] INPUT [OUTPUT_BASE]\n"
    "       vowelscope-analyze [OPTIONS] -o OUTDIR INPUT|FOLDER...\n"
    "       vowelscope-analyze [OPTIONS] -o - INPUT\n"
    "\n"
    "Analyses recordings as Vowelscope does after recording from the microphone, and saves each as a\n"
    "session that the program opens: BASE.wav (the sound in the recording format), BASE.f0 (the F0\n"
    "track) and BASE.fr (the formant track).\n"
    "\n"
    "In the first form BASE is OUTPUT_BASE, or INPUT's own name beside it; an extension given with\n"
    "OUTPUT_BASE is replaced. In the second, every INPUT gives OUTDIR/<its name>, and every audio file\n"
    "found in a FOLDER and its subfolders gives OUTDIR/<folder name>/<its path below the folder>. In the\n"
    "third no session is written: the frames table (see --tables) goes to standard output.\n"
    "Missing output folders are made. Every file is written under a temporary name and renamed into\n"
    "place when complete. An input is never replaced: an output that would be one of the inputs (by any\n"
    "name or link) stops the run before any work, so a WAV input needs OUTPUT_BASE or -o. An existing\n"
    "output is replaced only with -f; without it that input fails.\n"
    "\n"
    "INPUT may be any common audio file: WAV of any width (float and extensible too), FLAC, OGG/Vorbis,\n"
    "Opus, AIFF, MP3 where the installed libsndfile reads it. It is mixed to mono, resampled to 11025 Hz\n"
    "and rounded to 16 bits (values beyond the range are held at its ends), then fed block by block\n"
    "(25 ms) through the same code as a recording: the live formant analysis, then the F0 pass.\n"
    "\n"
    "options:\n"
    "  -o, --output-dir OUTDIR\n"
    "                   analyse every INPUT and FOLDER given into OUTDIR\n"
    "  -j, --jobs N     analyse N files at a time (default: the number of processor cores); a file\n"
    "                   with a core to spare (fewer files than half of N) runs its F0 pass on it\n"
    "  -f, --force      replace outputs that exist already (never an input)\n"
    "  -q, --quiet      draw no progress\n"
    "  --summary FILE   a table of every input: file, duration_s, voiced_share, median_f0_hz,\n"
    "                   median_f1_hz, median_f2_hz, status (\"ok\", \"truncated\" for a file that ends\n"
    "                   early, analysed as far as it goes, or why not; medians empty without\n"
    "                   voiced frames); FILE.settings.ini beside it records the version and settings\n"
    "  --tables         also BASE.frames.csv, one row per F0 frame: time_s, f0_hz, f0_score, voiced,\n"
    "                   power_db, f1_hz, f2_hz (of the 25 ms block at that time; empty: none found)\n"
    "  [--textgrid] --intervals FILE\n"
    "                   read the TextGrid beside each input (take.wav: take.TextGrid; text formats, UTF-8\n"
    "                   or UTF-16) and write one row per labelled interval: file, speaker, tier, label,\n"
    "                   start_s, end_s, duration_s, F1 and F2 at 20/50/80 % (medians of the blocks within\n"
    "                   12.5 ms), f0_mean_hz, power_mean_db, formant_share, then Lobanov z-scores and\n"
    "                   Nearey log-means of F1 and F2 per speaker (from the speaker's midpoints)\n"
    "  --tier NAME      the interval tier to measure (default: the first interval tier)\n"
    "  --speakers MAP.csv\n"
    "                   lines \"file,speaker\" (file as given, by name, or by name without extension);\n"
    "                   without it every input is a speaker of its own\n"
    "  --write-textgrid also BASE.TextGrid: tiers \"voiced\" and \"steady\" (the held vowels)\n"
    "\n"
    "analysis settings: the built-in defaults, the same on every machine, unless\n"
    "  --settings FILE  reads them from FILE (the program's Settings.ini format), or\n"
    "  --user-settings  from the desktop user's Settings.ini; then these flags override:\n"
    "  --f0-min HZ, --f0-max HZ   F0 range (50-8000)      --frame-shift MS   F0 frame shift (1-9999)\n"
    "  --f0-threshold DB          F0 power threshold      --formant-threshold DB\n"
    "  --order auto|N             automatic formant method, or LPC order N (4-32)\n"
    "  -h, --help       show this text\n"
    "  --version        show the program's version\n"
    "\n"
    "A progress bar of the files done (and the share of a long file) is drawn on stderr when stderr is a\n"
    "terminal. A file that fails does not stop the others; every failure is listed on stderr at the end,\n"
    "each line \"vowelscope-analyze: FILE: message\", for example:\n"
    "  音声ファイルが見つかりません。                  INPUT does not exist\n"
    "  この形式の音声ファイルは読み込めません。        INPUT is no audio file this program reads\n"
    "  音声ファイルが壊れているか、途中で切れています。INPUT breaks off before any of its sound\n"
    "  ファイルの保存に失敗しました。...               an output file could not be written\n"
    "A file that ends before its stated length is analysed as far as it goes, and named in a warning\n"
    "(音声ファイルが途中で切れています ...) on stderr.\n"
    "The paths of the files written go to stdout, in the order of the inputs. Ctrl+C stops the batch\n"
    "after the files under way, writes the summary of what finished and ends with status 130.\n"
    "Exit status: 0 when every file was analysed and saved, 1 when any failed, 2 when nothing was done (a\n"
    "wrong command line, a settings file that cannot be read, an output that is an input, two inputs with\n"
    "one output).\n";

const char kProgram[] = "vowelscope-analyze";

// Every message on stderr names the program and the file it is about, as compilers and shell tools do.
void Say(const std::string& file, const std::string& message) {
  std::fprintf(stderr, "%s: %s: %s\n", kProgram, file.c_str(), message.c_str());
}

// A failure that ends the run before or instead of the analyses, with the exit status to give.
struct Stop {
  std::string file;
  std::string message;
  int status;
};

// The message's first line: the program's own messages name the file on a second line, and here the
// whole path leads the line instead.
std::string FirstLine(const std::string& message) { return message.substr(0, message.find('\n')); }

// Files done out of all, and the share of a file under way, on stderr; redrawn when a figure shown
// changes. Called under the batch's lock.
class ProgressBar {
 public:
  void Draw(const BatchProgress& where) {
    constexpr size_t kWidth = 40;
    const double part = where.total == 0 ? 1.0 : (where.done + where.running) / static_cast<double>(where.total);
    const auto filled = static_cast<size_t>(std::min(1.0, part) * kWidth);
    const int percent = where.current.empty() ? -1 : static_cast<int>(where.share * 100);
    if (where.done == lastDone && percent == lastPercent && filled == lastFilled) return;
    lastDone = where.done;
    lastPercent = percent;
    lastFilled = filled;
    std::string name = GetFileNamePart(where.current);
    if (name.size() > 30) name = "..." + name.substr(name.size() - 27);
    char share[64] = "";
    if (percent >= 0) std::snprintf(share, sizeof share, "  %s %d%%", name.c_str(), percent);
    std::fprintf(stderr, "\r[%s%s] %zu/%zu%-40s%s", std::string(filled, '#').c_str(),
                 std::string(kWidth - filled, '.').c_str(), where.done, where.total, share,
                 where.done == where.total ? "\n" : "");
    std::fflush(stderr);
  }

 private:
  size_t lastDone = SIZE_MAX;
  int lastPercent = -2;
  size_t lastFilled = SIZE_MAX;
};

// 0 when every input was analysed and saved, 1 when any failed, the signal's status when stopped;
// throws Stop for a failure before the first.
int Analyze(const CommandLine& line) {
  std::string file, error;
  const std::unique_ptr<Settings> settings = MakeBatchSettings(line, file, error);
  if (!settings) throw Stop{file, error, 2};
  std::map<std::string, std::string> speakers;
  if (!line.speakersFile.empty() && !ReadSpeakerMap(line.speakersFile, speakers, error)) {
    throw Stop{line.speakersFile, error, 2};
  }

  std::vector<BatchItem> items;
  if (line.ToStandardOutput()) {
    items.push_back({line.inputs.front(), {}, false, {}});
  } else if (line.outputFolder.empty()) {
    items.push_back({line.inputs.front(), ChangeExtension(line.output, ""), true, {}});
  } else if (!CollectBatchItems(line.inputs, line.outputFolder, items, file, error)) {
    throw Stop{file, error, 2};
  }
  BatchOptions batch;
  batch.force = line.force;
  batch.session = !line.ToStandardOutput();
  batch.framesTable = line.tables && !line.ToStandardOutput();
  batch.keepFramesTable = line.ToStandardOutput();
  batch.readTextGrid = !line.intervalsFile.empty();
  batch.tier = line.tier;
  batch.writeTextGrid = line.writeTextGrid;
  batch.interrupted = [] { return platform::InterruptingSignal() != 0; };

  // The outputs of the whole run: none may be an input, whatever the options; none may exist without -f.
  const std::string settingsRecord = line.summaryFile.empty() ? std::string() : line.summaryFile + ".settings.ini";
  const std::vector<std::string> runOutputs = {line.summaryFile, settingsRecord, line.intervalsFile};
  std::string output, input;
  if (FindOutputOverInput(items, batch, runOutputs, output, input)) {
    throw Stop{output, "is the input " + input + "; give another output (OUTPUT_BASE or -o OUTDIR)", 2};
  }
  if (FindRunOutputClash(items, batch, runOutputs, output, input)) {
    throw Stop{output, input.empty() ? "is given for two outputs" : "is also an output of " + input, 2};
  }
  for (const std::string& path : runOutputs) {
    if (path.empty()) continue;
    if (!line.force && FileExists(path)) throw Stop{path, "exists already (-f replaces it)", 2};
    const std::string folder = GetDirectoryPart(path);
    if (!folder.empty() && !ForceDirectories(folder)) throw Stop{folder, "cannot make the folder", 2};
  }

  const unsigned jobs = line.jobs != 0 ? line.jobs : std::max(1u, std::thread::hardware_concurrency());
  const bool drawBar = !line.quiet && platform::IsTerminal(stderr);
  ProgressBar bar;
  std::vector<BatchResult> results = RunBatch(*settings, items, batch, jobs, [&](const BatchProgress& where) {
    if (drawBar) bar.Draw(where);
  });

  size_t failed = 0, interrupted = 0;
  for (const BatchResult& result : results) {
    if (result.interrupted) {
      ++interrupted;
    } else if (!result.ok) {
      ++failed;
    } else if (line.ToStandardOutput()) {
      for (const std::string& row : result.framesTable) std::printf("%s\n", row.c_str());
    } else {
      for (const std::string& path : BatchOutputPaths({result.input, result.outputBase, false, {}}, batch)) {
        std::printf("%s\n", path.c_str());
      }
    }
  }
  std::fflush(stdout);
  for (const BatchResult& result : results) {
    if (!result.ok || result.warning.empty()) continue;
    // The line names the file at its end, which the message's start does here already.
    std::string warning = FirstLine(result.warning);
    const std::string name = ": " + GetFileNamePart(result.input);
    if (warning.size() > name.size() && warning.compare(warning.size() - name.size(), name.size(), name) == 0) {
      warning.resize(warning.size() - name.size());
    }
    Say(result.input, warning);
  }
  for (const BatchResult& result : results) {
    if (!result.ok && !result.interrupted) Say(result.input, FirstLine(result.error));
  }
  if (results.size() > 1 && failed > 0) {
    Say(line.outputFolder, std::to_string(failed) + " of " + std::to_string(results.size()) + " files failed");
  }
  int status = failed > 0 ? 1 : 0;
  if (!line.summaryFile.empty()) {
    if (!WriteBatchSummary(line.summaryFile, results)) {
      Say(line.summaryFile, kSaveFailed);
      status = 1;
    } else if (!WriteSettingsRecord(settingsRecord, *settings, VOWELSCOPE_VERSION)) {
      Say(settingsRecord, kSaveFailed);
      status = 1;
    }
  }
  if (!line.intervalsFile.empty()) {
    for (BatchResult& result : results) {
      for (IntervalMeasurement& row : result.intervals) row.speaker = SpeakerOf(speakers, result.input);
    }
    if (!WriteIntervalTable(line.intervalsFile, results)) {
      Say(line.intervalsFile, kSaveFailed);
      status = 1;
    }
  }
  if (const int signal = platform::InterruptingSignal(); signal != 0) {
    const size_t finished = results.size() - interrupted;
    const char* by = signal == SIGINT ? "Ctrl+C" : signal == SIGTERM ? "SIGTERM" : "a signal";
    Say(line.summaryFile.empty() ? line.inputs.front() : line.summaryFile,
        std::string("stopped by ") + by + " after " + std::to_string(finished) + " of " +
            std::to_string(results.size()) + " files" +
            (line.summaryFile.empty() ? "" : "; the summary marks the others interrupted"));
    return platform::ExitStatusForSignal(signal);
  }
  return status;
}

}  // namespace
}  // namespace vowelscope

int main(int argc, char** argv) {
  using namespace vowelscope;
  CommandLine line;
  std::string argument, error;
  if (!ParseCommandLine(argc, argv, line, argument, error)) {
    Say(argument, error);
    return 2;
  }
  if (line.help) {
    std::fputs(kUsage, stdout);
    return 0;
  }
  if (line.version) {
    std::printf("%s %s\n", kProgram, VOWELSCOPE_VERSION);
    return 0;
  }
  // Each file's sound is freed when the next begins; held in the allocator's lists instead, the sounds
  // of files gone would count beside the ones being analysed.
  platform::ReturnLargeBlocksAtOnce(128 * 1024);
  // Ctrl+C lets the files under way end and their outputs be renamed into place, so no temporary is
  // left behind, and the summary still tells what was done.
  platform::CatchInterruptions();
  try {
    return Analyze(line);
  } catch (const Stop& stop) {
    Say(stop.file, stop.message);
    return stop.status;
  } catch (const Error& failure) {
    std::fprintf(stderr, "%s: %s\n", kProgram, failure.what());
    return 1;
  } catch (const std::bad_alloc&) {
    // A recording too long for this machine's memory ends with the message, not an abort.
    std::fprintf(stderr, "%s: %s\n", kProgram, "メモリの確保に失敗しました。");
    return 1;
  }
  return 0;
}
