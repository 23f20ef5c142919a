// A session saved as one: whichever file operation fails during a save, and when the saving process is
// killed at any moment, opening the session gives the complete earlier one or the complete new one,
// never a sound beside another recording's tracks. A session whose parts disagree in length still
// opens, with a warning that names the file.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "Enginetestsupport.h"
#include "base/Error.h"
#include "config/Settings.h"
#include "engine/Engine.h"
#include "engine/Sessionfiles.h"
#include "support/Childprocess.h"
#include "support/Failingfileoperations.h"
#include "support/Testfolder.h"
#include "support/Wavewriter.h"

namespace vowelscope {
namespace {

namespace fs = std::filesystem;
using enginetest::MakeEngine;
using enginetest::SoundSamples;
using testsupport::FailingFileOperations;
using testsupport::FolderEntries;
using testsupport::ReadFile;
using testsupport::WriteFile;
using testsupport::WriteWave;

// Lines of a track: `count` lines `hopMs` apart.
std::string Track(int count, int hopMs, double value) {
  std::string text;
  for (int i = 0; i < count; ++i) text += std::to_string(i * hopMs) + "\t" + std::to_string(value) + "\t50.0\t0.9\r\n";
  return text;
}

// Two sessions whose every part differs: A of 2750 samples, B of 5500.
void WriteSessionA(const std::string& base) {
  WriteWave(base + ".wav", Engine::GetSoundFormat(), std::vector<int16_t>(2750, 100));
  WriteFile(base + ".f0", Track(25, 10, 111.0));
  WriteFile(base + ".fr", Track(10, 25, 222.0));
}
void WriteSessionB(const std::string& base) {
  WriteWave(base + ".wav", Engine::GetSoundFormat(), std::vector<int16_t>(5500, -200));
  WriteFile(base + ".f0", Track(50, 10, 333.0));
  WriteFile(base + ".fr", Track(20, 25, 444.0));
}

// The three files' bytes.
std::vector<std::string> SessionBytes(const std::string& base) {
  return {ReadFile(base + ".wav"), ReadFile(base + ".f0"), ReadFile(base + ".fr")};
}

class SessionsaveTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = testsupport::TestFolder("sessionsave");
    settings = std::make_unique<Settings>((dir / "Settings.ini").string());
  }
  std::string Base(const std::string& name) const { return (dir / name).string(); }

  fs::path dir;
  std::unique_ptr<Settings> settings;
};

TEST_F(SessionsaveTest, AFailureAtAnyStepOfASave_OpensAsTheWholeEarlierSessionOrTheWholeNewOne) {
  // What A and B look like when the program writes them.
  WriteSessionA(Base("ina"));
  WriteSessionB(Base("inb"));
  auto engine = MakeEngine(*settings);
  LoadSession(engine->GetTake(), Base("ina.wav"), *settings);
  SaveSession(engine->GetTake(), Base("refa.wav"));
  LoadSession(engine->GetTake(), Base("inb.wav"), *settings);
  SaveSession(engine->GetTake(), Base("refb.wav"));
  const std::vector<std::string> earlier = SessionBytes(Base("refa"));
  const std::vector<std::string> saved = SessionBytes(Base("refb"));
  const std::set<std::string> others = FolderEntries(dir);

  int calls = 0;
  {
    FailingFileOperations counting(-1, false);
    platform::ScopedFileOperations scope(counting);
    SaveSession(engine->GetTake(), Base("refa.wav"));
    calls = counting.Calls();
    LoadSession(engine->GetTake(), Base("refa.wav"), *settings);
    EXPECT_EQ(SessionBytes(Base("refa")), saved);
  }
  ASSERT_GT(calls, 10);

  for (const bool everyLater : {false, true}) {
    for (int failAt = 0; failAt < calls; ++failAt) {
      SCOPED_TRACE(testing::Message() << "failing call " << failAt << (everyLater ? " and every later one" : ""));
      LoadSession(engine->GetTake(), Base("inb.wav"), *settings);
      fs::remove(Base("a.wav"));  // no journal of an earlier round is left: written afresh below
      WriteFile(Base("a.wav"), earlier[0]);
      WriteFile(Base("a.f0"), earlier[1]);
      WriteFile(Base("a.fr"), earlier[2]);
      bool thrown = false;
      {
        FailingFileOperations failing(failAt, everyLater);
        platform::ScopedFileOperations scope(failing);
        try {
          SaveSession(engine->GetTake(), Base("a.wav"));
        } catch (const Error& error) {
          thrown = true;
          EXPECT_STREQ(error.what(),
                       "ファイルの保存に失敗しました。保存先が書き込み可能か、空き容量が十分か確認してください。");
        }
      }
      // Opened by another instance of the program, as after a crash. Its operations never fail, but
      // are counted without syncing, as the failing ones, to keep the test fast on a busy disk.
      FailingFileOperations working(-1, false);
      platform::ScopedFileOperations scope(working);
      auto reader = MakeEngine(*settings);
      LoadSession(reader->GetTake(), Base("a.wav"), *settings);
      EXPECT_EQ(SessionBytes(Base("a")), thrown ? earlier : saved);
      EXPECT_EQ(SoundSamples(*reader).size(), thrown ? 2750u : 5500u);
      EXPECT_EQ(reader->GetTake().GetOpenWarning(), "");
      // The next save of the same name leaves the three files alone in the folder.
      SaveSession(reader->GetTake(), Base("a.wav"));
      std::set<std::string> expected = others;
      expected.insert({"a.wav", "a.f0", "a.fr"});
      EXPECT_EQ(FolderEntries(dir), expected);
    }
  }
}

// Saves A and B in turn under one name, as fast as it can, until it is killed.
[[noreturn]] void SaveUntilKilled(const std::string& folder, int ready) {
  Settings settings(folder + "/Settings.ini");
  auto a = MakeEngine(settings);
  auto b = MakeEngine(settings);
  LoadSession(a->GetTake(), folder + "/ina.wav", settings);
  LoadSession(b->GetTake(), folder + "/inb.wav", settings);
  testsupport::ChildProcess::TellReady(ready);
  for (bool odd = false;; odd = !odd) {
    try {
      SaveSession((odd ? b : a)->GetTake(), folder + "/take.wav");
    } catch (...) {
      _exit(3);
    }
  }
}

TEST(SessionsaveKill, KilledAtRandomMomentsOfASave_TheSessionOpensWholeEveryTime) {
  const fs::path dir = testsupport::TestFolder("sessionsave");
  WriteSessionA((dir / "ina").string());
  WriteSessionB((dir / "inb").string());
  std::vector<std::string> a;
  std::vector<std::string> b;
  {
    Settings settings((dir / "Settings.ini").string());
    auto engine = MakeEngine(settings);
    LoadSession(engine->GetTake(), (dir / "inb.wav").string(), settings);
    SaveSession(engine->GetTake(), (dir / "take.wav").string());
    b = SessionBytes((dir / "take").string());
    LoadSession(engine->GetTake(), (dir / "ina.wav").string(), settings);
    SaveSession(engine->GetTake(), (dir / "take.wav").string());
    a = SessionBytes((dir / "take").string());
  }
  std::mt19937 random(23);
  int sawA = 0;
  int sawB = 0;
  int interrupted = 0;
  for (int round = 0; round < 30; ++round) {
    SCOPED_TRACE(round);
    testsupport::ChildProcess child([&](int ready) { SaveUntilKilled(dir.string(), ready); });
    const bool started = child.WaitReady();
    std::this_thread::sleep_for(std::chrono::microseconds(std::uniform_int_distribution<int>(0, 30000)(random)));
    const int status = child.Kill();
    ASSERT_TRUE(started);
    ASSERT_TRUE(WIFSIGNALED(status)) << "the saving child ended by itself with " << WEXITSTATUS(status);

    interrupted += fs::exists(dir / "take.saving");
    Settings settings((dir / "Settings.ini").string());
    auto reader = MakeEngine(settings);
    LoadSession(reader->GetTake(), (dir / "take.wav").string(), settings);
    EXPECT_FALSE(fs::exists(dir / "take.saving"));
    const std::vector<std::string> found = SessionBytes((dir / "take").string());
    EXPECT_TRUE(found == a || found == b);
    sawA += found == a;
    sawB += found == b;
    EXPECT_EQ(reader->GetTake().GetOpenWarning(), "");
  }
  // Where the kills fell depends on the machine's speed, so it is reported, not required.
  RecordProperty("opened_as_a", sawA);
  RecordProperty("opened_as_b", sawB);
  RecordProperty("interrupted_saves_found", interrupted);
}

TEST_F(SessionsaveTest, PartsThatDisagreeInLength_OpenWithAWarningNamingTheFileAndBothLengths) {
  auto engine = MakeEngine(*settings);
  // One second of sound: 101 F0 frames of 10 ms, 41 blocks of 275 samples.
  WriteWave(Base("s.wav"), Engine::GetSoundFormat(), std::vector<int16_t>(11025, 5));
  struct Case {
    std::string f0, fr;
    std::vector<std::string> mentions;  // in the warning; none: no warning
  };
  const Case cases[] = {
      {Track(101, 10, 150.0), Track(41, 25, 500.0), {}},
      {"", "", {}},  // a session saved before any analysis
      {Track(101, 10, 150.0), Track(12, 25, 500.0), {"「s.fr」", "0.30 秒", "「s.wav」", "1.00 秒"}},
      {Track(500, 10, 150.0), Track(41, 25, 500.0), {"「s.f0」", "4.99 秒", "1.00 秒"}},
      {Track(20, 10, 150.0), Track(400, 25, 500.0), {"「s.f0」", "0.20 秒", "「s.fr」", "9.98 秒"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.f0.size() * 1000 + c.fr.size());
    WriteFile(Base("s.f0"), c.f0);
    WriteFile(Base("s.fr"), c.fr);
    LoadSession(engine->GetTake(), Base("s.wav"), *settings);
    const std::string warning = engine->GetTake().GetOpenWarning();
    EXPECT_EQ(warning.empty(), c.mentions.empty()) << warning;
    for (const std::string& part : c.mentions) EXPECT_NE(warning.find(part), std::string::npos) << warning;
    EXPECT_EQ(engine->GetFormantTrack()->size(), c.fr.empty() ? 0u : static_cast<size_t>(std::count(c.fr.begin(), c.fr.end(), '\n')));
  }
}

TEST_F(SessionsaveTest, ARecordingSavedAndOpenedAgain_HasNoLengthWarning) {
  std::shared_ptr<VirtualWaveIn> input;
  auto engine = MakeEngine(*settings, &input);
  enginetest::Listener listener(*engine);
  for (const size_t samples : {2749u, 11025u, 30000u}) {
    SCOPED_TRACE(samples);
    listener.Clear();
    input->SetSourceSamples(enginetest::Tone(samples, 180.0, 8000.0), VirtualWaveIn::AtEnd::Silence);
    engine->SetRecordLimitOverride(static_cast<uint32_t>(samples));
    ASSERT_TRUE(engine->StartRecord());
    ASSERT_TRUE(listener.WaitCaptureEnd());
    engine->StopRecord(false);
    ASSERT_TRUE(listener.WaitAnalyses(1));
    SaveSession(engine->GetTake(), Base("rec.wav"));
    LoadSession(engine->GetTake(), Base("rec.wav"), *settings);
    EXPECT_EQ(engine->GetTake().GetOpenWarning(), "");
    EXPECT_FALSE(engine->GetFormantTrack()->empty());
  }
}

}  // namespace
}  // namespace vowelscope
