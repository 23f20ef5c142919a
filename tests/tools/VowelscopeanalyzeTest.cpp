// vowelscope-analyze against the Engine itself: the same samples give the same session files, and
// every failure is reported with the program's message and a non-zero exit status.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "support/Voicesources.h"
#include "../engine/Enginetestsupport.h"
#include "../platform/Fifotestsupport.h"
#include "../sound/Soxfiles.h"
#include "Analyzetool.h"
#include "config/Settings.h"
#include "engine/Engine.h"
#include "engine/Sessionfiles.h"
#include "tools/Batchanalysis.h"
#include "support/Testfolder.h"
#include "support/Wavewriter.h"

namespace vowelscope {
namespace {

namespace fs = std::filesystem;
using enginetest::Listener;
using enginetest::MakeEngine;
using testsupport::ReadFile;
using testsupport::WriteFile;
using testsupport::WriteWave;
using analyzetool::Outcome;
using analyzetool::Quote;
using analyzetool::RunTool;
using analyzetool::Voice;

class VowelscopeanalyzeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = testsupport::TestFolder("vowelscopeanalyze");
    settingsFile = dir / "Settings.ini";
    // Settings away from the defaults, so that the tool is seen to read the file it is given.
    Settings settings(settingsFile.string());
    settings.SetF0FrameShift(5);
    settings.SetF0Min(80);
    settings.SetFormantOrder(12);
    ASSERT_TRUE(settings.Save());
  }

  fs::path dir;
  fs::path settingsFile;
};

TEST_F(VowelscopeanalyzeTest, SessionFilesMatchWhatTheEngineRecordsFromTheSameSamples) {
  const std::vector<int16_t> samples = Voice(16537);
  WriteWave((dir / "take.wav").string(), Engine::GetSoundFormat(), samples);
  const std::string wav = ReadFile((dir / "take.wav").string());

  // The Engine, fed the same samples the way a recording feeds it.
  Settings settings(settingsFile.string());
  ASSERT_TRUE(settings.Load());
  std::shared_ptr<VirtualWaveIn> input;
  auto engine = MakeEngine(settings, &input);
  Listener listener(*engine);
  input->SetSourceSamples(samples, VirtualWaveIn::AtEnd::Silence);
  engine->SetRecordLimitOverride(static_cast<uint32_t>(samples.size()));
  ASSERT_TRUE(engine->StartRecord());
  ASSERT_TRUE(listener.WaitCaptureEnd());
  engine->StopRecord(false);
  ASSERT_TRUE(listener.WaitAnalyses(1));
  SaveSession(engine->GetTake(), (dir / "engine.wav").string());
  ASSERT_GT(ReadFile((dir / "engine.fr").string()).size(), 0u);

  // Into another base, then beside an input of another format (FLAC keeps the samples as they are).
  const Outcome named =
      RunTool(dir, "--settings " + Quote(settingsFile) + " " + Quote(dir / "take.wav") + " " + Quote(dir / "out"));
  ASSERT_EQ(named.status, 0) << named.err;
  ASSERT_TRUE(soxfiles::Convert(samples, 11025, "", dir / "lossless.flac"));
  const Outcome beside = RunTool(dir, "--settings=" + settingsFile.string() + " " + Quote(dir / "lossless.flac"));
  ASSERT_EQ(beside.status, 0) << beside.err;

  for (const char* base : {"out", "lossless"}) {
    SCOPED_TRACE(base);
    EXPECT_EQ(ReadFile((dir / (std::string(base) + ".wav")).string()), wav);
    EXPECT_EQ(ReadFile((dir / (std::string(base) + ".f0")).string()), ReadFile((dir / "engine.f0").string()));
    EXPECT_EQ(ReadFile((dir / (std::string(base) + ".fr")).string()), ReadFile((dir / "engine.fr").string()));
  }
  // The F0 column steps by the 5 ms of the settings file, and the session opens in the Engine.
  EXPECT_EQ(ReadFile((dir / "out.f0").string()).substr(0, 2), "0\t");
  EXPECT_NE(ReadFile((dir / "out.f0").string()).find("\r\n5\t"), std::string::npos);
  auto reopened = MakeEngine(settings);
  LoadSession(reopened->GetTake(), (dir / "out.wav").string(), settings);
  EXPECT_EQ(reopened->GetSound()->GetLength(), samples.size());
  EXPECT_EQ(reopened->GetFormantTrack()->size(), enginetest::CeilDiv(samples.size(), kRecordingBlockFrames));
}

TEST_F(VowelscopeanalyzeTest, FailuresGiveTheProgramsMessageAndANonZeroStatus) {
  SoundFormat wide = Engine::GetSoundFormat();
  wide.SetSampleRate(22050);
  WriteWave((dir / "wide.wav").string(), wide, std::vector<int16_t>(3000, 100));
  WriteFile((dir / "plain").string(), "x");
  WriteWave((dir / "good.wav").string(), Engine::GetSoundFormat(), std::vector<int16_t>(3000, 100));
  const std::string settings = "--settings " + Quote(settingsFile) + " ";

  fs::create_directories(dir / "t" / "good.frames.csv");  // a folder where the table would go
  WriteFile(dir / "hex.ini", "[F0]\nFrameShift=0x10\n");
  WriteFile(dir / "binary.ini", std::string("RIFF\0\0\0\0WAVEfmt ", 16) + "\x01\x02");
  const fs::path good = dir / "good.wav";
  const fs::path out = dir / "out";

  // Every message starts with the program and the file (or argument) it is about; the status says
  // whether some inputs failed (1) or nothing was done (2).
  struct Case {
    const char* what;
    std::string arguments;
    int status;
    std::string file;
    std::string message;
  };
  const std::vector<Case> cases = {
      {"not an audio file", settings + Quote(dir / "plain"), 1, (dir / "plain").string(),
       "この形式の音声ファイルは読み込めません。"},
      {"missing input", settings + Quote(dir / "none.wav"), 1, (dir / "none.wav").string(), "音声ファイルが見つかりません。"},
      {"output folder is a file", settings + Quote(good) + " " + Quote(dir / "plain" / "x"), 1, good.string(),
       (dir / "plain").string() + ": cannot make the folder"},
      {"a table that cannot be written", "-f --tables " + Quote(good) + " " + Quote(dir / "t" / "good"), 1, good.string(),
       (dir / "t" / "good.frames.csv").string() + ": ファイルの保存に失敗しました。"},
      {"missing settings file", "--settings " + Quote(dir / "none.ini") + " " + Quote(good) + " " + Quote(out), 2,
       (dir / "none.ini").string(), "設定ファイルが見つかりません。"},
      {"settings file that is none", "--settings " + Quote(dir / "binary.ini") + " " + Quote(good) + " " + Quote(out), 2,
       (dir / "binary.ini").string(), "line 1: not a settings file"},
      {"settings value that is no number", "--settings " + Quote(dir / "hex.ini") + " " + Quote(good) + " " + Quote(out),
       2, (dir / "hex.ini").string(), "a value that is not a number: "},
      {"settings file that is a folder", "--settings " + Quote(dir) + " " + Quote(good) + " " + Quote(out), 2,
       dir.string(), "設定ファイルが見つかりません。"},
      {"both settings sources", settings + "--user-settings " + Quote(good) + " " + Quote(out), 2, "--user-settings",
       "goes with no --settings file"},
      {"no input", settings, 2, "INPUT", "no input file given"},
      {"unknown option", "--fast " + Quote(good), 2, "--fast", "unknown option"},
      {"several inputs without a folder", Quote(good) + " " + Quote(dir / "wide.wav") + " x", 2, "x",
       "too many arguments (several inputs need -o OUTDIR)"},
      {"jobs not a number", "-j many -o " + Quote(dir) + " " + Quote(good), 2, "-j", "needs a number from 1 to 1024"},
      // The ranges are the options dialog's, as the settings bring a file's values into them.
      {"order out of range", "--order=40 " + Quote(good) + " " + Quote(out), 2, "--order",
       "40 is out of range (the analysis would use 32)"},
      {"F0 floor out of range", "--f0-min 20 " + Quote(good) + " " + Quote(out), 2, "--f0-min",
       "20 is out of range (the analysis would use 50)"},
      {"threshold out of range", "--f0-threshold=0.5 " + Quote(good) + " " + Quote(out), 2, "--f0-threshold",
       "0.5 is out of range (the analysis would use 1)"},
      {"order neither auto nor a number", "--order=high " + Quote(good) + " " + Quote(out), 2, "--order",
       "needs \"auto\" or an LPC order"},
      {"F0 range upside down", "--f0-min 300 --f0-max 100 " + Quote(good) + " " + Quote(out), 2, "--f0-min",
       "is above --f0-max"},
      {"F0 bound not a number", "--f0-max 1e3x " + Quote(good) + " " + Quote(out), 2, "--f0-max", "needs a whole number"},
      {"tier without intervals", "--tier vowel " + Quote(good) + " " + Quote(out), 2, "--tier", "needs --intervals"},
      {"TextGrids without intervals", "--textgrid " + Quote(good) + " " + Quote(out), 2, "--textgrid",
       "needs --intervals FILE"},
      {"the summary over a session file", "--summary " + Quote(dir / "o" / "good.f0") + " -o " + Quote(dir / "o") + " " +
       Quote(good), 2, (dir / "o" / "good.f0").string(), "is also an output of " + good.string()},
      {"the summary as the interval table", "--summary " + Quote(dir / "t.csv") + " --intervals " + Quote(dir / "t.csv") +
       " " + Quote(good) + " " + Quote(out), 2, (dir / "t.csv").string(), "is given for two outputs"},
      {"standard output with several inputs", "-o - " + Quote(good) + " " + Quote(dir / "wide.wav"), 2, "-o -",
       "writes the table of one input file"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const Outcome outcome = RunTool(dir, c.arguments);
    EXPECT_EQ(outcome.status, c.status);
    EXPECT_EQ(outcome.err.rfind("vowelscope-analyze: " + c.file + ": " + c.message, 0), 0u) << outcome.err;
    std::istringstream lines(outcome.err);
    for (std::string line; std::getline(lines, line);) EXPECT_EQ(line.rfind("vowelscope-analyze: ", 0), 0u) << line;
    EXPECT_FALSE(fs::exists(dir / "out.f0"));
  }
  // Nothing was written for the refused inputs.
  EXPECT_FALSE(fs::exists(dir / "wide.f0"));
  EXPECT_FALSE(fs::exists(dir / "plain.fr"));
  EXPECT_FALSE(fs::exists(dir / "good.f0"));

  const Outcome help = RunTool(dir, "--help");
  EXPECT_EQ(help.status, 0);
  EXPECT_NE(help.out.find("usage: vowelscope-analyze"), std::string::npos);
  EXPECT_NE(help.out.find("--settings FILE"), std::string::npos);
}

// "vowelscope-analyze take.wav" replaced the recording with its 11025 Hz mono copy. An output that is
// an input, under any of its names, stops the run before any work, -f or not.
TEST_F(VowelscopeanalyzeTest, AnOutputThatIsAnInput_UnderAnyName_StopsTheRunAndLeavesTheInputAlone) {
  const std::vector<int16_t> samples = Voice(6000);
  ASSERT_TRUE(soxfiles::Convert(samples, 11025, "-r 44100 -c 2", dir / "take.wav"));
  const std::string original = ReadFile(dir / "take.wav");
  fs::create_symlink(dir / "take.wav", dir / "link.wav");
  fs::create_hard_link(dir / "take.wav", dir / "hard.wav");
  ASSERT_TRUE(soxfiles::Convert(samples, 11025, "", dir / "other.flac"));
  const std::string take = Quote(dir / "take.wav");

  struct Case {
    const char* what;
    std::string arguments;
    fs::path output;  // the output named in the message
  };
  const std::vector<Case> cases = {
      {"beside itself", take, dir / "take.wav"},
      {"beside itself, forced", "-f " + take, dir / "take.wav"},
      {"its own base", take + " " + Quote(dir / "take"), dir / "take.wav"},
      {"its own name as the base", "--force " + take + " " + Quote(dir / "take.wav"), dir / "take.wav"},
      {"through a dot folder", Quote(dir / "." / "take.wav") + " " + Quote(dir / "take"), dir / "take.wav"},
      {"a symbolic link as the input", Quote(dir / "link.wav") + " " + Quote(dir / "take"), dir / "take.wav"},
      {"a symbolic link as the output", "-f " + take + " " + Quote(dir / "link"), dir / "link.wav"},
      {"a hard link as the output", "-f " + take + " " + Quote(dir / "hard"), dir / "hard.wav"},
      {"the output folder holds it", "-f -o " + Quote(dir) + " " + take, dir / "take.wav"},
      {"another input's output", "-o " + Quote(dir / "o") + " " + Quote(dir / "c") + " " + Quote(dir / "o" / "c" / "other.wav"),
       dir / "o" / "c" / "other.wav"},
      {"the summary", "--summary " + Quote(dir / "other.flac") + " -o " + Quote(dir / "out") + " " +
       Quote(dir / "other.flac"), dir / "other.flac"},
  };
  fs::create_directories(dir / "c");
  fs::create_directories(dir / "o" / "c");
  ASSERT_TRUE(soxfiles::Convert(samples, 11025, "", dir / "c" / "other.flac"));
  ASSERT_TRUE(soxfiles::Convert(samples, 11025, "", dir / "o" / "c" / "other.wav"));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const Outcome outcome = RunTool(dir, c.arguments);
    EXPECT_EQ(outcome.status, 2);
    EXPECT_EQ(outcome.err.rfind("vowelscope-analyze: " + c.output.string() + ": is the input ", 0), 0u) << outcome.err;
    EXPECT_EQ(ReadFile(dir / "take.wav"), original);
    for (const char* left : {"take.f0", "take.fr", "link.f0", "hard.f0", "out", "other.f0", "o/other.f0", "o/c/other.f0"}) {
      EXPECT_FALSE(fs::exists(dir / left)) << left << ": nothing is done";
    }
  }
  EXPECT_TRUE(fs::is_symlink(dir / "link.wav"));
  EXPECT_EQ(fs::hard_link_count(dir / "take.wav"), 2u);
}

// Any existing file of an output's name was replaced without a word. Without -f that input fails, named,
// and the others go on; with -f it is replaced. Missing output folders are made.
TEST_F(VowelscopeanalyzeTest, ExistingOutputs_FailTheirInputWithoutForce_AndAreReplacedWithIt) {
  const std::vector<int16_t> samples = Voice(6000);
  ASSERT_TRUE(soxfiles::Convert(samples, 11025, "", dir / "a.flac"));
  ASSERT_TRUE(soxfiles::Convert(samples, 11025, "", dir / "b.flac"));
  fs::create_directories(dir / "out");
  WriteFile(dir / "out" / "a.f0", "kept\n");
  const std::string inputs = Quote(dir / "a.flac") + " " + Quote(dir / "b.flac");

  const Outcome kept = RunTool(dir, "-o " + Quote(dir / "out") + " " + inputs);
  EXPECT_EQ(kept.status, 1);
  EXPECT_NE(kept.err.find("vowelscope-analyze: " + (dir / "a.flac").string() + ": " + (dir / "out" / "a.f0").string() +
                          " exists already (-f replaces it)"),
            std::string::npos) << kept.err;
  EXPECT_EQ(ReadFile(dir / "out" / "a.f0"), "kept\n");
  EXPECT_FALSE(fs::exists(dir / "out" / "a.wav"));
  EXPECT_TRUE(fs::exists(dir / "out" / "b.fr"));

  // The first form, into folders that do not exist yet; then again over its own outputs.
  const std::string single = Quote(dir / "a.flac") + " " + Quote(dir / "new" / "sub" / "a");
  EXPECT_EQ(RunTool(dir, single).status, 0);
  const Outcome again = RunTool(dir, single);
  EXPECT_EQ(again.status, 1);
  EXPECT_NE(again.err.find("exists already (-f replaces it)"), std::string::npos) << again.err;

  const Outcome forced = RunTool(dir, "-f -o " + Quote(dir / "out") + " " + inputs);
  EXPECT_EQ(forced.status, 0) << forced.err;
  EXPECT_EQ(ReadFile(dir / "out" / "a.f0"), ReadFile(dir / "new" / "sub" / "a.f0"));
}

// A named pipe as the input blocked the tool in its open for ever.
TEST_F(VowelscopeanalyzeTest, NamedPipeAsInput_IsRefusedAtOnceWithItsMessage) {
  const fs::path fifo = dir / "pipe.wav";
  ASSERT_TRUE(fifotest::MakeFifo(fifo.string()));
  bool returned = false;
  const Outcome outcome = fifotest::RunAgainstFifo(
      fifo.string(), [&] { return RunTool(dir, "--settings " + Quote(settingsFile) + " " + Quote(fifo) + " " + Quote(dir / "out")); },
      returned);
  EXPECT_TRUE(returned) << "the tool blocked on the pipe";
  EXPECT_EQ(outcome.status, 1);
  EXPECT_NE(outcome.err.find("通常のファイルではないため読み込めません。"), std::string::npos) << outcome.err;
}

// Hand-edited settings: an order of 2^31 - 1 aborted the tool allocating 16 GiB, a frame shift of 0
// gave an empty .f0 with status 0. They are taken at the ends of the dialog's ranges now.
TEST_F(VowelscopeanalyzeTest, SettingsOutsideTheDialogRanges_AreClamped_AndGiveAFullAnalysis) {
  const std::vector<int16_t> samples = Voice(11025);
  WriteWave((dir / "take.wav").string(), Engine::GetSoundFormat(), samples);
  for (const char* file : {"[Formant]\nOrder=2147483647\n[F0]\nFrameShift=0\n",
                           "[Formant]\nOrder=-5\n[F0]\nFrameShift=-10\nMinFrequency=900\nMaxFrequency=100\n"}) {
    SCOPED_TRACE(file);
    WriteFile(settingsFile.string(), file);
    const Outcome outcome =
        RunTool(dir, "-f --settings " + Quote(settingsFile) + " " + Quote(dir / "take.wav") + " " + Quote(dir / "out"));
    ASSERT_EQ(outcome.status, 0) << outcome.err;
    // A frame shift of 1 ms: one F0 frame per 11 samples, true times in the first column.
    const std::string f0 = ReadFile((dir / "out.f0").string());
    EXPECT_EQ(static_cast<size_t>(std::count(f0.begin(), f0.end(), '\n')), (samples.size() + 10) / 11);
    EXPECT_EQ(f0.substr(0, 2), "0\t");
    EXPECT_NE(f0.find("\r\n1\t"), std::string::npos);
    const std::string fr = ReadFile((dir / "out.fr").string());
    EXPECT_EQ(static_cast<size_t>(std::count(fr.begin(), fr.end(), '\n')),
              enginetest::CeilDiv(samples.size(), kRecordingBlockFrames));
  }
}

// The share of a file a person waits on: it rises through the reading and the analysis, never falls back
// between them, and ends whole once the session is saved.
TEST_F(VowelscopeanalyzeTest, AnItemsProgress_RisesThroughReadingAndAnalysis_ToTheWhole) {
  ASSERT_TRUE(soxfiles::Convert(Voice(3 * 11025), 11025, "-r 44100 -c 2", dir / "phone.wav"));
  Settings settings{std::string()};
  std::vector<double> shares;
  const BatchItem item{(dir / "phone.wav").string(), (dir / "out" / "phone").string(), true, {}};
  const BatchResult result = AnalyseBatchItem(settings, item, BatchOptions{}, [&](double share) {
    shares.push_back(share);
  });
  ASSERT_TRUE(result.ok) << result.error;
  EXPECT_TRUE(fs::exists(dir / "out" / "phone.fr"));
  ASSERT_GE(shares.size(), 3u);
  EXPECT_TRUE(std::is_sorted(shares.begin(), shares.end()));
  EXPECT_GE(shares.front(), 0.0);
  EXPECT_LT(shares[shares.size() / 2], 1.0);
  EXPECT_EQ(shares.back(), 1.0);
}

// Several inputs and a folder, in the formats phones and other programs write, analysed side by side:
// each to the F0 and formants of the same vowel in the recording format, and a file that cannot be read
// is listed at the end without stopping the others.
TEST_F(VowelscopeanalyzeTest, SeveralInputsAndAFolder_InAnyFormat_MatchTheRecordingFormat_AndGoPastABadFile) {
  testvoices::VoiceRecipe recipe;
  recipe.seconds = 1.5;
  recipe.f0Start = 220.0;
  recipe.f0End = 210.0;
  recipe.formants = testvoices::VowelResonances(testvoices::Speaker::Woman, 850, 1400);
  const std::vector<int16_t> vowel = testvoices::Synthesize(recipe).samples;
  const fs::path corpus = dir / "corpus";
  fs::create_directories(corpus / "phone");
  ASSERT_TRUE(soxfiles::Convert(vowel, 11025, "", dir / "mono.wav"));
  ASSERT_TRUE(soxfiles::Convert(vowel, 11025, "-r 44100 -c 2", corpus / "phone" / "stereo.wav"));
  ASSERT_TRUE(soxfiles::Convert(vowel, 11025, "-r 48000 -b 24", corpus / "take48.flac"));
  ASSERT_TRUE(soxfiles::Convert(vowel, 11025, "-r 44100 -c 2", corpus / "take.ogg"));
  WriteFile((corpus / "notes.wav").string(), "not a recording\n");
  WriteFile((corpus / "readme.txt").string(), "not looked at: no audio extension\n");

  const Outcome outcome = RunTool(dir, "--settings " + Quote(settingsFile) + " -j 2 --summary " +
                                           Quote(dir / "table.csv") + " -o " + Quote(dir / "out") + " " +
                                           Quote(dir / "mono.wav") + " " + Quote(corpus));
  EXPECT_EQ(outcome.status, 1) << outcome.err;
  EXPECT_NE(outcome.err.find((corpus / "notes.wav").string() + ": この形式の音声ファイルは読み込めません。"),
            std::string::npos) << outcome.err;
  EXPECT_NE(outcome.err.find("1 of 5 files failed"), std::string::npos) << outcome.err;
  for (const char* base : {"out/mono", "out/corpus/phone/stereo", "out/corpus/take48", "out/corpus/take"}) {
    for (const char* ext : {".wav", ".f0", ".fr"}) {
      EXPECT_TRUE(fs::exists(dir / (std::string(base) + ext))) << base << ext;
      EXPECT_NE(outcome.out.find((dir / (std::string(base) + ext)).string()), std::string::npos) << base << ext;
    }
  }
  EXPECT_FALSE(fs::exists(dir / "out" / "corpus" / "notes.f0"));

  // One row per input, the failed one with its message and no figures; every conversion agrees with
  // the recording format.
  std::map<std::string, std::vector<double>> rows;
  std::istringstream table(ReadFile((dir / "table.csv").string()));
  std::string line;
  std::getline(table, line);
  EXPECT_EQ(line, "file,duration_s,voiced_share,median_f0_hz,median_f1_hz,median_f2_hz,status\r");
  while (std::getline(table, line)) {
    line.pop_back();  // CR
    if (line == (corpus / "notes.wav").string() + ",,,,,,この形式の音声ファイルは読み込めません。") continue;
    ASSERT_EQ(line.substr(line.size() - 3), ",ok") << line;
    std::istringstream fields(line.substr(0, line.size() - 3));
    std::string name, field;
    std::getline(fields, name, ',');
    while (std::getline(fields, field, ',')) rows[fs::path(name).filename().string()].push_back(std::stod(field));
  }
  ASSERT_EQ(rows.size(), 4u);
  const std::vector<double>& reference = rows.at("mono.wav");
  EXPECT_NEAR(reference[0], 1.5, 0.001);
  EXPECT_GT(reference[1], 0.8) << "voiced share";
  EXPECT_NEAR(reference[2], 215.0, 215.0 * 0.03);
  for (const char* name : {"stereo.wav", "take48.flac", "take.ogg"}) {
    SCOPED_TRACE(name);
    const std::vector<double>& row = rows.at(name);
    EXPECT_NEAR(row[0], reference[0], kRecordingBlockSeconds) << "duration within one block";
    EXPECT_NEAR(row[2], reference[2], reference[2] * 0.01) << "F0 within 1 %";
    EXPECT_NEAR(row[3], reference[3], reference[3] * 0.03) << "F1 within 3 %";
    EXPECT_NEAR(row[4], reference[4], reference[4] * 0.03) << "F2 within 3 %";
  }

  // Sessions written inside the corpus folder are not taken for inputs when the run is repeated.
  const fs::path inside = corpus / "sessions";
  const std::string again = "-f -q -o " + Quote(inside) + " " + Quote(corpus);
  EXPECT_EQ(RunTool(dir, again).status, 1);
  const Outcome repeated = RunTool(dir, again);
  EXPECT_EQ(repeated.status, 1);
  EXPECT_NE(repeated.err.find("1 of 4 files failed"), std::string::npos) << repeated.err;
  EXPECT_FALSE(fs::exists(inside / "corpus" / "sessions"));

  // Two inputs that would write the same session are refused before anything runs.
  const Outcome clash = RunTool(dir, "-o " + Quote(dir / "out2") + " " + Quote(dir / "mono.wav") + " " +
                                         Quote(dir / "mono.wav"));
  EXPECT_EQ(clash.status, 2);
  EXPECT_NE(clash.err.find("vowelscope-analyze: " + (dir / "mono.wav").string() + ": two inputs would write"),
            std::string::npos) << clash.err;
  EXPECT_FALSE(fs::exists(dir / "out2" / "mono.f0"));
}

}  // namespace
}  // namespace vowelscope
