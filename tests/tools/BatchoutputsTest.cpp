// What vowelscope-analyze gives beyond the sessions: the same analysis whatever the desktop user's
// settings, a summary R and pandas read as it stands with the settings used beside it, frame tables,
// measured TextGrid intervals with normalised formants, and a tidy end on Ctrl+C.

#include <gtest/gtest.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "../sound/Soxfiles.h"
#include "Analyzetool.h"
#include "sound/Textgrid.h"
#include "support/Testfolder.h"
#include "support/Voicesources.h"

namespace vowelscope {
namespace {

namespace fs = std::filesystem;
namespace tv = testvoices;
using analyzetool::Outcome;
using analyzetool::Quote;
using analyzetool::RunTool;
using testsupport::ReadFile;
using testsupport::WriteFile;

// A CSV file as a header and rows of fields (no field here holds a comma), without CRs.
struct Csv {
  std::vector<std::string> header;
  std::vector<std::vector<std::string>> rows;

  size_t Column(const std::string& name) const {
    for (size_t i = 0; i < header.size(); ++i) {
      if (header[i] == name) return i;
    }
    ADD_FAILURE() << "no column " << name;
    return 0;
  }
  const std::string& At(size_t row, const std::string& name) const { return rows.at(row).at(Column(name)); }
  double Number(size_t row, const std::string& name) const {
    const std::string& field = At(row, name);
    return field.empty() ? std::nan("") : std::stod(field);
  }
};

Csv ParseCsv(const std::string& text) {
  Csv csv;
  std::istringstream lines(text);
  for (std::string line; std::getline(lines, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    std::vector<std::string> fields(1);
    for (char c : line) {
      if (c == ',') {
        fields.emplace_back();
      } else {
        fields.back() += c;
      }
    }
    if (csv.header.empty()) {
      csv.header = fields;
    } else {
      csv.rows.push_back(fields);
    }
  }
  return csv;
}

// The second F0 frame's time in the .f0 file, ms: the frame shift used.
std::string FrameShiftOf(const fs::path& f0) {
  const std::string text = ReadFile(f0);
  const size_t second = text.find('\n') + 1;
  return text.substr(second, text.find('\t', second) - second);
}

std::vector<int16_t> Vowel(double seconds, double f0, unsigned seed) {
  tv::VoiceRecipe recipe;
  recipe.seconds = seconds;
  recipe.f0Start = recipe.f0End = f0;
  recipe.formants = tv::VowelResonances(tv::Speaker::Man, 700, 1200);
  recipe.seed = seed;
  return tv::Synthesize(recipe).samples;
}

class BatchOutputsTest : public ::testing::Test {
 protected:
  void SetUp() override { dir = testsupport::TestFolder("batchoutputs"); }
  fs::path dir;
};

// The desktop user's settings changed a file's median F0 from 223.71 to 111.30 Hz with the same command
// line. Now only --user-settings reads them; flags go over any settings; the summary keeps every input,
// the settings used beside it, and reads in pandas (and R, where installed) without options.
TEST_F(BatchOutputsTest, TheSameCommandLine_GivesTheSameAnalysis_AndTheSummaryRecordsIt) {
  ASSERT_TRUE(soxfiles::Convert(Vowel(1.0, 120.0, 1), 11025, "", dir / "voice.flac"));
  ASSERT_TRUE(soxfiles::Convert(std::vector<int16_t>(11025, 0), 11025, "", dir / "silence.flac"));
  const fs::path config = dir / "config" / "Halcyon" / "Vowelscope";
  fs::create_directories(config);
  WriteFile(config / "Settings.ini", "[F0]\r\nFrameShift=5\r\n");
  const std::string user = "XDG_CONFIG_HOME=" + Quote(dir / "config");
  const std::string voice = Quote(dir / "voice.flac");

  struct Case {
    const char* what;
    std::string options;
    const char* shift;
  };
  for (const Case& c : {Case{"built-in defaults", "", "10"}, Case{"the user's settings", "--user-settings", "5"},
                        Case{"a flag over them", "--user-settings --frame-shift=20", "20"},
                        Case{"a flag beyond the dialog's range", "--frame-shift 0", nullptr}}) {
    SCOPED_TRACE(c.what);
    const Outcome outcome = RunTool(dir, c.options + " -f " + voice + " " + Quote(dir / "out" / "one"), user);
    if (c.shift == nullptr) {
      EXPECT_EQ(outcome.status, 2) << outcome.err;
      continue;
    }
    ASSERT_EQ(outcome.status, 0) << outcome.err;
    EXPECT_EQ(FrameShiftOf(dir / "out" / "one.f0"), c.shift);
  }

  const fs::path table = dir / "tables" / "summary.csv";
  const Outcome run = RunTool(dir, "--f0-min 75 --order 14 -q --summary " + Quote(table) + " -o " + Quote(dir / "many") +
                                       " " + voice + " " + Quote(dir / "silence.flac") + " " + Quote(dir / "gone.flac"),
                              user);
  EXPECT_EQ(run.status, 1) << run.err;
  const Csv summary = ParseCsv(ReadFile(table));
  ASSERT_EQ(summary.rows.size(), 3u) << ReadFile(table);
  EXPECT_EQ(summary.At(0, "status"), "ok");
  EXPECT_NEAR(summary.Number(0, "median_f0_hz"), 120.0, 120.0 * 0.02);
  EXPECT_EQ(summary.At(1, "status"), "ok");
  EXPECT_EQ(summary.At(1, "voiced_share"), "0.0000");
  for (const char* median : {"median_f0_hz", "median_f1_hz", "median_f2_hz"}) {
    EXPECT_EQ(summary.At(1, median), "") << median << ": no voiced frame, no value";
  }
  EXPECT_EQ(summary.At(2, "status"), "音声ファイルが見つかりません。");
  EXPECT_EQ(summary.At(2, "duration_s"), "");

  // The settings used, with the version, in the settings file's own format: given back with --settings
  // it repeats the analysis exactly.
  const std::string record = ReadFile(table.string() + ".settings.ini");
  for (const char* line : {"MinFrequency=75", "FrameShift=10", "Order=14", "AutoOrder=0", "Version="}) {
    EXPECT_NE(record.find(line), std::string::npos) << line << " in\n" << record;
  }
  const Outcome again = RunTool(dir, "--settings " + Quote(table.string() + ".settings.ini") + " " + voice + " " +
                                         Quote(dir / "again"));
  ASSERT_EQ(again.status, 0) << again.err;
  EXPECT_EQ(ReadFile(dir / "again.f0"), ReadFile(dir / "many" / "voice.f0"));
  EXPECT_EQ(ReadFile(dir / "again.fr"), ReadFile(dir / "many" / "voice.fr"));

  // A reader with no options at all sees the header as the column names and empty cells as missing.
  if (std::system("/usr/bin/python3 -c 'import pandas' 2>/dev/null") == 0) {
    const std::string script = "import pandas; d = pandas.read_csv('" + table.string() +
                               "'); print(','.join(d.columns)); print(len(d), d['median_f0_hz'].isna().tolist(), "
                               "d['status'].tolist()[:2])";
    const std::string out = (dir / "pandas.txt").string();
    ASSERT_EQ(std::system(("/usr/bin/python3 -c \"" + script + "\" >'" + out + "'").c_str()), 0);
    EXPECT_EQ(ReadFile(out),
              "file,duration_s,voiced_share,median_f0_hz,median_f1_hz,median_f2_hz,status\n"
              "3 [False, True, True] ['ok', 'ok']\n");
  } else {
    ADD_FAILURE() << "pandas is missing (python3-pandas in scripts/packages.txt)";
  }
  if (std::system("command -v Rscript >/dev/null 2>&1") == 0) {
    const std::string out = (dir / "r.txt").string();
    ASSERT_EQ(std::system(("Rscript -e 'd <- read.csv(\"" + table.string() +
                           "\"); cat(names(d)[7], nrow(d), is.na(d$median_f0_hz), \"\\n\")' >'" + out + "'")
                              .c_str()),
              0);
    EXPECT_EQ(ReadFile(out), "status 3 FALSE TRUE TRUE \n");
  }
}

// The frames table (F0 frames with the formants of their block, seconds and a point) is the same
// whether written beside the session or to standard output, and agrees with the session's .f0.
TEST_F(BatchOutputsTest, FramesTable_BesideTheSessionAndOnStandardOutput_AgreesWithTheSession) {
  ASSERT_TRUE(soxfiles::Convert(Vowel(0.8, 150.0, 2), 11025, "-r 44100", dir / "take.wav"));
  const Outcome saved = RunTool(dir, "--tables -o " + Quote(dir / "out") + " " + Quote(dir / "take.wav"));
  ASSERT_EQ(saved.status, 0) << saved.err;
  EXPECT_NE(saved.out.find((dir / "out" / "take.frames.csv").string()), std::string::npos);
  const auto before = std::distance(fs::directory_iterator(dir), fs::directory_iterator());
  const Outcome piped = RunTool(dir, "-o - " + Quote(dir / "take.wav"));
  ASSERT_EQ(piped.status, 0) << piped.err;
  EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), before) << "-o - writes no file";

  std::string file = ReadFile(dir / "out" / "take.frames.csv");
  file.erase(std::remove(file.begin(), file.end(), '\r'), file.end());
  EXPECT_EQ(piped.out, file);
  const Csv frames = ParseCsv(file);
  EXPECT_EQ(frames.header, (std::vector<std::string>{"time_s", "f0_hz", "f0_score", "voiced", "power_db", "f1_hz",
                                                     "f2_hz"}));
  std::istringstream f0(ReadFile(dir / "out" / "take.f0"));
  size_t row = 0, voiced = 0;
  for (std::string line; std::getline(f0, line); ++row) {
    ASSERT_LT(row, frames.rows.size());
    double ms = 0, hz = 0, power = 0, score = 0;
    ASSERT_EQ(std::sscanf(line.c_str(), "%lf\t%lf\t%lf\t%lf", &ms, &hz, &power, &score), 4);
    EXPECT_NEAR(frames.Number(row, "time_s"), ms / 1000.0, 0.001) << "the .f0 file gives whole milliseconds";
    if (hz > 0) {
      EXPECT_NEAR(frames.Number(row, "f0_hz"), hz, 0.006);
    }
    EXPECT_EQ(frames.At(row, "voiced"), score >= 0.7 ? "1" : "0");
    voiced += score >= 0.7 ? 1 : 0;
    if (score >= 0.7 && ms > 100 && ms < 700) {
      EXPECT_NEAR(frames.Number(row, "f1_hz"), 700, 700 * 0.1) << ms;
      EXPECT_NEAR(frames.Number(row, "f2_hz"), 1200, 1200 * 0.05) << ms;
    }
  }
  EXPECT_EQ(row, frames.rows.size());
  EXPECT_GT(voiced, row / 2);
}

// A man and a woman, each with a TextGrid of the five held vowels, measured into one interval table:
// each vowel's formants at its three points, its F0 and duration, and normalised values that put the two
// speakers' vowels together. An input without its TextGrid or tier fails on its own.
TEST_F(BatchOutputsTest, TextGridIntervals_AreMeasured_AndNormalisedPerSpeaker) {
  constexpr double kHeld = 0.4, kGap = 0.2;
  auto labels = [&](bool withVowels) {
    TextGrid grid;
    grid.end = kGap + 5 * (kHeld + kGap);
    grid.tiers.push_back(IntervalTierFromSpans("words", 0, grid.end, {{kGap, grid.end - kGap, "aiueo"}}));
    std::vector<TextGridInterval> vowels;
    for (int k = 0; k < 5; ++k) {
      const char* names[] = {"a", "i", "u", "e", "o"};
      vowels.push_back({kGap + k * (kHeld + kGap), kGap + k * (kHeld + kGap) + kHeld, names[k]});
    }
    if (withVowels) grid.tiers.push_back(IntervalTierFromSpans("vowel", 0, grid.end, vowels));
    std::string text;
    for (const std::string& line : FormatTextGrid(grid)) text += line + "\n";
    return text;
  };
  const std::string man = labels(true);
  // The woman's as some tools save it: UTF-16 with a byte-order mark.
  std::string woman = "\xFF\xFE";
  for (char c : labels(true)) woman += std::string{c, '\0'};
  ASSERT_TRUE(soxfiles::Convert(tv::HeldVowels(tv::Speaker::Man, kHeld), 11025, "", dir / "man.wav"));
  ASSERT_TRUE(soxfiles::Convert(tv::HeldVowels(tv::Speaker::Woman, kHeld), 11025, "", dir / "woman.flac"));
  WriteFile(dir / "man.TextGrid", man);
  WriteFile(dir / "woman.TextGrid", woman);
  fs::copy_file(dir / "man.wav", dir / "lone.wav");
  fs::copy_file(dir / "man.wav", dir / "words.wav");
  WriteFile(dir / "words.TextGrid", labels(false));

  const fs::path table = dir / "vowels.csv";
  const std::string inputs = Quote(dir / "man.wav") + " " + Quote(dir / "woman.flac") + " " + Quote(dir / "lone.wav") +
                             " " + Quote(dir / "words.wav");
  const Outcome outcome =
      RunTool(dir, "-j 2 --write-textgrid --intervals " + Quote(table) + " --tier vowel -o " + Quote(dir / "out") + " " + inputs);
  EXPECT_EQ(outcome.status, 1);
  EXPECT_NE(outcome.err.find("vowelscope-analyze: " + (dir / "lone.wav").string() + ": " +
                             (dir / "lone.TextGrid").string() + ": no such file"),
            std::string::npos) << outcome.err;
  EXPECT_NE(outcome.err.find("vowelscope-analyze: " + (dir / "words.wav").string() + ": " +
                             (dir / "words.TextGrid").string() + ": no interval tier \"vowel\""),
            std::string::npos) << outcome.err;

  const Csv rows = ParseCsv(ReadFile(table));
  ASSERT_EQ(rows.rows.size(), 10u) << ReadFile(table);
  std::map<std::string, std::map<std::string, size_t>> at;  // speaker, vowel -> row
  for (size_t r = 0; r < rows.rows.size(); ++r) at[fs::path(rows.At(r, "speaker")).stem().string()][rows.At(r, "label")] = r;
  for (const auto& [who, speaker] : {std::pair{"man", tv::Speaker::Man}, std::pair{"woman", tv::Speaker::Woman}}) {
    double lobanovSum = 0;
    for (const tv::VowelTarget& vowel : tv::JapaneseVowels(speaker)) {
      SCOPED_TRACE(std::string(who) + " " + vowel.name);
      const size_t r = at.at(who).at(vowel.name);
      EXPECT_EQ(rows.At(r, "tier"), "vowel");
      EXPECT_NEAR(rows.Number(r, "duration_s"), kHeld, 1e-9);
      EXPECT_NEAR(rows.Number(r, "f1_50_hz"), vowel.f1, vowel.f1 * 0.12);
      EXPECT_NEAR(rows.Number(r, "f2_50_hz"), vowel.f2, vowel.f2 * 0.05);
      EXPECT_NEAR(rows.Number(r, "f2_20_hz"), vowel.f2, vowel.f2 * 0.05);
      EXPECT_NEAR(rows.Number(r, "f0_mean_hz"), tv::TypicalF0(speaker), tv::TypicalF0(speaker) * 0.03);
      EXPECT_GT(rows.Number(r, "formant_share"), 0.8);
      lobanovSum += rows.Number(r, "f1_50_lobanov");
      // The woman's vowel lands where the man's does once each is measured against the speaker.
      const size_t m = at.at("man").at(vowel.name);
      EXPECT_NEAR(rows.Number(r, "f1_50_lobanov"), rows.Number(m, "f1_50_lobanov"), 0.4);
      EXPECT_NEAR(rows.Number(r, "f2_50_lobanov"), rows.Number(m, "f2_50_lobanov"), 0.4);
      EXPECT_NEAR(rows.Number(r, "f2_50_nearey"), rows.Number(m, "f2_50_nearey"), 0.15);
    }
    EXPECT_NEAR(lobanovSum, 0.0, 1e-3) << "z-scores of a speaker's midpoints sum to zero";
  }

  // The TextGrid of the analysis: every vowel voiced and held, as Praat shows it beside the sound.
  TextGrid found;
  std::string error;
  ASSERT_TRUE(ReadTextGrid((dir / "out" / "man.TextGrid").string(), found, error)) << error;
  ASSERT_EQ(found.tiers.size(), 2u);
  for (int k = 0; k < 5; ++k) {
    const double middle = kGap + k * (kHeld + kGap) + kHeld / 2;
    for (const char* tier : {"voiced", "steady"}) {
      bool labelled = false;
      for (const TextGridInterval& interval : found.FindIntervalTier(tier)->intervals) {
        labelled = labelled || (interval.start < middle && interval.end > middle && !interval.label.empty());
      }
      EXPECT_TRUE(labelled) << tier << " at " << middle;
    }
  }

  // A map makes the two one speaker; a TextGrid beside an input is never an output.
  WriteFile(dir / "speakers.csv", "file,speaker\nman,pat\nwoman.flac,pat\n");
  const Outcome mapped = RunTool(dir, "-f --intervals " + Quote(table) + " --tier=vowel --speakers " +
                                          Quote(dir / "speakers.csv") + " -o " + Quote(dir / "out") + " " +
                                          Quote(dir / "man.wav") + " " + Quote(dir / "woman.flac"));
  ASSERT_EQ(mapped.status, 0) << mapped.err;
  const Csv pat = ParseCsv(ReadFile(table));
  ASSERT_EQ(pat.rows.size(), 10u);
  for (size_t r = 0; r < pat.rows.size(); ++r) EXPECT_EQ(pat.At(r, "speaker"), "pat");
  // Intervals far outside the take are measured as empty, not read beyond the tracks.
  fs::copy_file(dir / "man.wav", dir / "far.wav");
  WriteFile(dir / "far.TextGrid", "\"ooTextFile\"\n\"TextGrid\"\n-1e300\n1e300\n<exists>\n1\n\"IntervalTier\"\n\"v\"\n"
                                  "-1e300\n1e300\n3\n-1e300\n-1\n\"before\"\n-1\n1e12\n\"\"\n1e12\n1e300\n\"after\"\n");
  const Outcome far = RunTool(dir, "--intervals " + Quote(dir / "far.csv") + " -o " + Quote(dir / "far") + " " +
                                       Quote(dir / "far.wav"));
  ASSERT_EQ(far.status, 0) << far.err;
  const Csv farRows = ParseCsv(ReadFile(dir / "far.csv"));
  ASSERT_EQ(farRows.rows.size(), 2u);
  for (size_t r = 0; r < 2; ++r) {
    EXPECT_EQ(farRows.At(r, "f1_50_hz"), "");
    EXPECT_EQ(farRows.At(r, "f0_mean_hz"), "");
    EXPECT_EQ(farRows.At(r, "formant_share"), "");
  }
  EXPECT_EQ(farRows.At(1, "end_s"), "1.0000000000000001e+300");

  const Outcome beside = RunTool(dir, "-f --write-textgrid " + Quote(dir / "woman.flac"));
  EXPECT_EQ(beside.status, 2);
  EXPECT_EQ(ReadFile(dir / "woman.TextGrid"), woman);
}

// Ctrl+C (or SIGTERM) of a corpus run lets the files under way end, writes the summary of what finished,
// leaves no temporary file and ends with 128 + the signal.
TEST_F(BatchOutputsTest, CtrlCAndSigterm_EndTidily_WithTheSummaryAndTheSignalsStatus) {
  fs::create_directories(dir / "corpus");
  const std::vector<int16_t> samples = Vowel(1.0, 130.0, 3);
  for (int i = 0; i < 12; ++i) {
    ASSERT_TRUE(soxfiles::Convert(samples, 11025, "", dir / "corpus" / ("take" + std::to_string(10 + i) + ".flac")));
  }
  for (const auto& [signal, said] : {std::pair{SIGINT, "Ctrl+C"}, std::pair{SIGTERM, "SIGTERM"}}) {
    SCOPED_TRACE(said);
    const fs::path out = dir / ("out" + std::to_string(signal));
    const fs::path table = dir / ("summary" + std::to_string(signal) + ".csv");
    const std::string err = (dir / "err.txt").string();
    // Started directly, not through a shell, which would start a background job with SIGINT ignored.
    posix_spawn_file_actions_t files;
    posix_spawn_file_actions_init(&files);
    posix_spawn_file_actions_addopen(&files, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&files, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const std::vector<std::string> args = {VOWELSCOPE_ANALYZE, "-j", "1", "--summary", table.string(), "-o",
                                           out.string(), (dir / "corpus").string()};
    std::vector<char*> argv;
    for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    pid_t pid = 0;
    ASSERT_EQ(posix_spawn(&pid, VOWELSCOPE_ANALYZE, &files, nullptr, argv.data(), environ), 0);
    posix_spawn_file_actions_destroy(&files);
    // Once the first session is there, the tool is in its loop and catching the signal.
    for (int i = 0; i < 3000 && !fs::exists(out / "corpus" / "take10.fr"); ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    ASSERT_EQ(kill(pid, signal), 0);
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status)) << "ended by the signal itself";
    EXPECT_EQ(WEXITSTATUS(status), 128 + signal) << ReadFile(err);
    EXPECT_NE(ReadFile(err).find(std::string("stopped by ") + said + " after "), std::string::npos) << ReadFile(err);
    const Csv summary = ParseCsv(ReadFile(table));
    ASSERT_EQ(summary.rows.size(), 12u);
    EXPECT_EQ(summary.At(0, "status"), "ok");
    for (size_t r = 0; r < summary.rows.size(); ++r) {
      const std::string& state = summary.At(r, "status");
      EXPECT_TRUE(state == "ok" || state == "interrupted") << state;
      // A file is either all there or not at all.
      const fs::path base = out / "corpus" / ("take" + std::to_string(10 + r));
      for (const char* ext : {".wav", ".f0", ".fr"}) {
        EXPECT_EQ(fs::exists(base.string() + ext), state == "ok") << base << ext;
      }
    }
  }
  for (const fs::directory_entry& entry : fs::recursive_directory_iterator(dir)) {
    EXPECT_EQ(entry.path().string().find(".tmp"), std::string::npos) << entry.path();
  }
}

// A recording that ends before its header says was analysed without a word. It is analysed as far as
// it goes, named in a warning, and marked in the summary.
TEST_F(BatchOutputsTest, AFileCutShort_IsAnalysedAsFarAsItGoes_WithAWarningAndItsStatus) {
  ASSERT_TRUE(soxfiles::Convert(Vowel(1.0, 130.0, 5), 11025, "", dir / "whole.wav"));
  const std::string whole = ReadFile(dir / "whole.wav");
  WriteFile(dir / "cut.wav", whole.substr(0, whole.size() / 2));
  const fs::path table = dir / "summary.csv";
  const Outcome outcome = RunTool(dir, "--summary " + Quote(table) + " -o " + Quote(dir / "out") + " " +
                                           Quote(dir / "cut.wav") + " " + Quote(dir / "whole.wav"));
  EXPECT_EQ(outcome.status, 0) << outcome.err;
  EXPECT_EQ(outcome.err.rfind("vowelscope-analyze: " + (dir / "cut.wav").string() + ": 音声ファイルが途中で切れています", 0),
            0u) << outcome.err;
  EXPECT_EQ(outcome.err.find("whole.wav"), std::string::npos) << outcome.err;
  const Csv summary = ParseCsv(ReadFile(table));
  ASSERT_EQ(summary.rows.size(), 2u);
  EXPECT_EQ(summary.At(0, "status"), "truncated");
  EXPECT_NEAR(summary.Number(0, "duration_s"), 0.5, 0.01);
  EXPECT_EQ(summary.At(1, "status"), "ok");
  EXPECT_TRUE(fs::exists(dir / "out" / "cut.fr"));
}

// An unreadable subfolder of a corpus dropped its files without a word.
TEST_F(BatchOutputsTest, AnUnreadableSubfolder_IsAFailureListedAtTheEnd) {
  // Root reads every folder: as root, the tool runs as nobody.
  std::string asUser;
  if (geteuid() == 0) {
    if (std::system("command -v setpriv >/dev/null 2>&1") != 0) GTEST_SKIP() << "root, and no setpriv to drop it";
    asUser = "setpriv --reuid=65534 --regid=65534 --clear-groups";
    fs::permissions(dir, fs::perms::all);
  }
  fs::create_directories(dir / "corpus" / "locked");
  ASSERT_TRUE(soxfiles::Convert(Vowel(0.3, 130.0, 4), 11025, "", dir / "corpus" / "open.flac"));
  fs::permissions(dir / "corpus" / "locked", fs::perms::none);
  const Outcome outcome = RunTool(dir, "-o " + Quote(dir / "out") + " " + Quote(dir / "corpus"), asUser);
  fs::permissions(dir / "corpus" / "locked", fs::perms::owner_all);
  EXPECT_EQ(outcome.status, 1);
  EXPECT_NE(outcome.err.find("vowelscope-analyze: " + (dir / "corpus" / "locked").string() + ": cannot list the folder"),
            std::string::npos) << outcome.err;
  EXPECT_TRUE(fs::exists(dir / "out" / "corpus" / "open.fr"));
}

}  // namespace
}  // namespace vowelscope
