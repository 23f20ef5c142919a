/*
 * Tests the Settings store, an INI file of five sections that Load reads into typed values and
 * Save writes back, together with the descriptor table every setting is declared in. Each file
 * test writes a file with WriteFile, builds Settings on its path, calls Load and checks the
 * getters; Save is checked by reading the file text back. A Settings built on an empty path gives
 * the defaults to compare against. The table tests walk Settings::Descriptors to check each row's
 * range, pairing and layout, and that every value the analysis reads is marked shapesTake.
 */
#include "config/Settings.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <tuple>

#include "config/Analysissettings.h"
#include "support/Testfolder.h"
#include "support/Scopedenv.h"

namespace vowelscope {
namespace {

namespace fs = std::filesystem;
using testsupport::ReadFile;
using testsupport::ScopedEnv;
using testsupport::WriteFile;

// Fixture giving each test a fresh folder, with file set to a Settings.ini inside it that does not
// exist until a test writes it.
class SettingsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = testsupport::TestFolder("settings");
    file = (dir / "Settings.ini").string();
  }

  fs::path dir;
  std::string file;
};

// The file a first Save writes: every default, five sections in order, keys in registration order.
const char* const kDefaultFile =
    "[Formant]\n"
    "PreEmphasis=0.980000\n"
    "Order=16\n"
    "AutoOrder=1\n"
    "PowerThreshold=35.000000\n"
    "BandWidth=500\n"
    "F1DisplayMinFrequency=200\n"
    "F1DisplayMaxFrequency=1200\n"
    "F2DisplayMinFrequency=500\n"
    "F2DisplayMaxFrequency=4000\n"
    "\n"
    "[F0]\n"
    "FrameShift=10\n"
    "MinFrequency=60\n"
    "MaxFrequency=1000\n"
    "PowerThreshold=35.000000\n"
    "DisplayMinFrequency=60\n"
    "DisplayMaxFrequency=1000\n"
    "\n"
    "[View]\n"
    "SwapXY=0\n"
    "F1Reverse=0\n"
    "F2Reverse=0\n"
    "LastFolder=\n"
    "WindowWidth=0\n"
    "WindowHeight=0\n"
    "FZeroHeight=0\n"
    "FZeroSemitoneAxis=0\n"
    "FZeroFollowVoice=1\n"
    "ShowWholeTake=1\n"
    "ShowSpectrogram=0\n"
    "SpectrogramNarrowBand=0\n"
    "SpectrogramRange=50\n"
    "ShowFormantTrack=1\n"
    "ShowFZeroTrack=1\n"
    "RecentFile0=\n"
    "RecentFile1=\n"
    "RecentFile2=\n"
    "RecentFile3=\n"
    "RecentFile4=\n"
    "RecentFile5=\n"
    "RecentFile6=\n"
    "RecentFile7=\n"
    "RecentFile8=\n"
    "RecentFile9=\n"
    "\n"
    "[Record]\n"
    "MaxRecordMinute=15\n"
    "InputDevice=\n"
    "\n"
    "[Regions]\n"
    "CurrentRegions=\n"
    "CurrentTarget=\n"
    "GuideScales=\n";

// Load of a missing file returns false and creates nothing. Save then writes exactly kDefaultFile,
// and saving over that file gives the same text, so Save rewrites keys and adds no duplicates.
TEST_F(SettingsTest, FirstSave_WritesTheDefaultsInFiveSectionsInOrder) {
  Settings s(file);
  EXPECT_FALSE(s.Load()) << "no file yet";
  EXPECT_FALSE(fs::exists(file)) << "nothing is created before Save";
  ASSERT_TRUE(s.Save());
  EXPECT_EQ(ReadFile(file), kDefaultFile);
  ASSERT_TRUE(s.Save());
  EXPECT_EQ(ReadFile(file), kDefaultFile) << "a second save changes nothing";
}

// A file with one key changes only that value; every other getter equals that of a Settings built
// on an empty path, which holds only defaults.
TEST_F(SettingsTest, Load_OfAViewOnlyFileSetsThatFlagAndKeepsEveryOtherDefault) {
  WriteFile(file, "[View]\nSwapXY=1\n");
  Settings s(file);
  ASSERT_TRUE(s.Load());
  EXPECT_TRUE(s.GetSwapXY());
  EXPECT_FALSE(s.GetF1Reverse());
  EXPECT_FALSE(s.GetF2Reverse());
  const Settings d(std::string{});
  EXPECT_EQ(s.GetFormantPreEmphasis(), d.GetFormantPreEmphasis());
  EXPECT_EQ(s.GetFormantOrder(), d.GetFormantOrder());
  EXPECT_EQ(s.GetFormantThreshold(), d.GetFormantThreshold());
  EXPECT_EQ(s.GetFormantBandWidth(), d.GetFormantBandWidth());
  EXPECT_EQ(s.GetF1DisplayMin(), d.GetF1DisplayMin());
  EXPECT_EQ(s.GetF1DisplayMax(), d.GetF1DisplayMax());
  EXPECT_EQ(s.GetF2DisplayMin(), d.GetF2DisplayMin());
  EXPECT_EQ(s.GetF2DisplayMax(), d.GetF2DisplayMax());
  EXPECT_EQ(s.GetF0FrameShift(), d.GetF0FrameShift());
  EXPECT_EQ(s.GetF0Min(), d.GetF0Min());
  EXPECT_EQ(s.GetF0Max(), d.GetF0Max());
  EXPECT_EQ(s.GetF0Threshold(), d.GetF0Threshold());
  EXPECT_EQ(s.GetF0DisplayMin(), d.GetF0DisplayMin());
  EXPECT_EQ(s.GetF0DisplayMax(), d.GetF0DisplayMax());
  EXPECT_EQ(s.GetMaxRecordMinute(), d.GetMaxRecordMinute());
  EXPECT_EQ(s.GetCurrentRegions(), d.GetCurrentRegions());
}

// Every setter's value survives a Save and Load round trip, including non-ASCII device, set,
// target and folder names; SetFormantOrder(12.9) comes back as 12 because the order is stored
// truncated to an int.
TEST_F(SettingsTest, SaveAndLoad_KeepEveryValueSet) {
  Settings s(file);
  s.SetFormantPreEmphasis(0.5);
  s.SetFormantOrder(12.9);
  s.SetFormantThreshold(40.5);
  s.SetFormantBandWidth(1200);
  s.SetF1DisplayMin(100);
  s.SetF1DisplayMax(900);
  s.SetF2DisplayMin(400);
  s.SetF2DisplayMax(3000);
  s.SetF0FrameShift(5);
  s.SetF0Min(70);
  s.SetF0Max(500);
  s.SetF0Threshold(50.0);
  s.SetF0DisplayMin(80);
  s.SetF0DisplayMax(400);
  s.SetMaxRecordMinute(120);
  s.SetInputDevice("HDA Intel PCH: ALC887-VD Analog (hw:0,0)");
  s.SetCurrentRegions("英語 男性 (Hillenbrand 1995)");
  s.SetCurrentTarget("ɑ");
  s.SetLastFolder("/home/user/録音 2024");
  s.SetWindowWidth(1024);
  s.SetWindowHeight(700);
  s.SetFZeroHeight(260);
  s.SetFZeroSemitoneAxis(true);
  s.SetShowWholeTake(false);
  ASSERT_TRUE(s.Save());

  Settings back(file);
  ASSERT_TRUE(back.Load());
  EXPECT_DOUBLE_EQ(back.GetFormantPreEmphasis(), 0.5);
  EXPECT_EQ(back.GetFormantOrder(), 12);
  EXPECT_DOUBLE_EQ(back.GetFormantThreshold(), 40.5);
  EXPECT_EQ(back.GetFormantBandWidth(), 1200);
  EXPECT_EQ(back.GetF1DisplayMin(), 100);
  EXPECT_EQ(back.GetF1DisplayMax(), 900);
  EXPECT_EQ(back.GetF2DisplayMin(), 400);
  EXPECT_EQ(back.GetF2DisplayMax(), 3000);
  EXPECT_EQ(back.GetF0FrameShift(), 5);
  EXPECT_EQ(back.GetF0Min(), 70);
  EXPECT_EQ(back.GetF0Max(), 500);
  EXPECT_DOUBLE_EQ(back.GetF0Threshold(), 50.0);
  EXPECT_EQ(back.GetF0DisplayMin(), 80);
  EXPECT_EQ(back.GetF0DisplayMax(), 400);
  EXPECT_EQ(back.GetMaxRecordMinute(), 120);
  EXPECT_EQ(back.GetInputDevice(), "HDA Intel PCH: ALC887-VD Analog (hw:0,0)");
  EXPECT_EQ(back.GetCurrentRegions(), "英語 男性 (Hillenbrand 1995)");
  EXPECT_EQ(back.GetCurrentTarget(), "ɑ");
  EXPECT_EQ(back.GetLastFolder(), "/home/user/録音 2024");
  EXPECT_EQ(back.GetWindowWidth(), 1024);
  EXPECT_EQ(back.GetWindowHeight(), 700);
  EXPECT_EQ(back.GetFZeroHeight(), 260);
  EXPECT_TRUE(back.GetFZeroSemitoneAxis());
  EXPECT_FALSE(back.GetShowWholeTake());
}

// The two view flags read numbers as flags like AutoOrder: text that is no number keeps the default
// (the linear axis, the whole take shown) instead of turning a flag off.
TEST_F(SettingsTest, ViewFlags_ReadNumbersAsFlags_AndKeepTheirDefaultsForAnythingElse) {
  struct Case {
    const char* file;
    bool semitoneAxis, wholeTake;
  };
  // A value counts as a flag only when it is wholly a number, and any nonzero number is on, so 2
  // and -1 both turn a flag on. The words on and off and an empty value keep the defaults:
  // semitone axis off, whole take on.
  for (const Case c : {Case{"[View]\nFZeroSemitoneAxis=1\nShowWholeTake=0\n", true, false},
                       Case{"[View]\nFZeroSemitoneAxis=on\nShowWholeTake=off\n", false, true},
                       Case{"[View]\nFZeroSemitoneAxis=\nShowWholeTake=\n", false, true},
                       Case{"[View]\nFZeroSemitoneAxis=2\nShowWholeTake=-1\n", true, true}}) {
    WriteFile(file, c.file);
    Settings s(file);
    ASSERT_TRUE(s.Load()) << c.file;
    EXPECT_EQ(s.GetFZeroSemitoneAxis(), c.semitoneAxis) << c.file;
    EXPECT_EQ(s.GetShowWholeTake(), c.wholeTake) << c.file;
  }
}

// A hand-edited file must not make a recording allocate gigabytes, run slower than real time or give an
// empty F0 track: every value comes into its range; a display range the wrong way round stays as written.
TEST_F(SettingsTest, Load_ClampsValuesIntoTheirRanges_AndKeepsAnInvertedDisplayRange) {
  struct Case {
    const char* file;
    int order, frameShift, f0Min, f0Max, maxMinutes;
    double preEmphasis;
  };
  // Each row gives a file and the values Load must leave. The clamped results show the ranges:
  // order 4..32, pre-emphasis 0..0.99, frame shift at least 1, F0 range 50..8000 Hz, minutes
  // 1..120. A NaN pre-emphasis keeps 0.98, and an F0 range of 900 to 100 comes back ordered as 100
  // to 900.
  const Case cases[] = {
      {"[Formant]\nOrder=2147483647\n", 32, 10, 60, 1000, 15, 0.98},
      {"[Formant]\nOrder=10000\nPreEmphasis=7\n", 32, 10, 60, 1000, 15, 0.99},
      {"[Formant]\nOrder=0\nPreEmphasis=-1\n", 4, 10, 60, 1000, 15, 0.0},
      {"[Formant]\nPreEmphasis=nan\n", 16, 10, 60, 1000, 15, 0.98},
      {"[F0]\nFrameShift=0\n", 16, 1, 60, 1000, 15, 0.98},
      {"[F0]\nFrameShift=-4\nMinFrequency=1\nMaxFrequency=99999\n", 16, 1, 50, 8000, 15, 0.98},
      {"[F0]\nMinFrequency=900\nMaxFrequency=100\n", 16, 10, 100, 900, 15, 0.98},
      {"[Record]\nMaxRecordMinute=100000\n", 16, 10, 60, 1000, 120, 0.98},
      {"[Record]\nMaxRecordMinute=0\n", 16, 10, 60, 1000, 1, 0.98},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    WriteFile(file, c.file);
    Settings s(file);
    ASSERT_TRUE(s.Load());
    EXPECT_EQ(s.GetFormantOrder(), c.order);
    EXPECT_DOUBLE_EQ(s.GetFormantPreEmphasis(), c.preEmphasis);
    EXPECT_EQ(s.GetF0FrameShift(), c.frameShift);
    EXPECT_EQ(s.GetF0Min(), c.f0Min);
    EXPECT_EQ(s.GetF0Max(), c.f0Max);
    EXPECT_EQ(s.GetMaxRecordMinute(), c.maxMinutes);
  }

  // Display ranges are clamped but not swapped: F1 900 to 100 stays inverted, while an F2 maximum
  // of 90000 comes down to 8000, bandwidth to 5000, formant threshold -3 up to 1.0 and F0 display
  // minimum -20 up to 0.
  WriteFile(file, "[Formant]\nF1DisplayMinFrequency=900\nF1DisplayMaxFrequency=100\nF2DisplayMaxFrequency=90000\n"
                  "BandWidth=99999\nPowerThreshold=-3\n[F0]\nDisplayMinFrequency=-20\nPowerThreshold=nan\n");
  Settings s(file);
  ASSERT_TRUE(s.Load());
  EXPECT_EQ(s.GetF1DisplayMin(), 900);
  EXPECT_EQ(s.GetF1DisplayMax(), 100);
  EXPECT_EQ(s.GetF2DisplayMax(), 8000);
  EXPECT_EQ(s.GetFormantBandWidth(), 5000);
  EXPECT_DOUBLE_EQ(s.GetFormantThreshold(), 1.0);
  EXPECT_EQ(s.GetF0DisplayMin(), 0);
  EXPECT_DOUBLE_EQ(s.GetF0Threshold(), 35.0) << "not a number: the default";
}

// The table every setting is declared in: a mistake in a new row (a key twice, a default outside its
// range, a shown number without a range or a field name, a range pair that does not pair) would reach
// users as a file that loads wrongly or a field that accepts anything.
TEST(SettingTable, EveryRowIsWhole) {
  const auto& table = Settings::Descriptors();
  const Settings defaults{std::string{}};
  // Find must return this very row, so a key declared twice would resolve to the first row and
  // fail on the second.
  for (size_t i = 0; i < table.size(); ++i) {
    const SettingDescriptor& row = table[i];
    SCOPED_TRACE(row.section + "/" + row.key);
    EXPECT_EQ(Settings::Find(row.section, row.key), &row) << "a key declared twice";
    // A ranged row must be a number with its default inside [min, max], and the constructor must
    // leave that default in place.
    if (row.HasRange()) {
      EXPECT_TRUE(row.IsNumber());
      EXPECT_GE(row.defaultValue, row.min);
      EXPECT_LE(row.defaultValue, row.max);
      EXPECT_EQ(defaults.GetNumber(row), row.defaultValue) << "the constructor sets the table's default";
    }
    // below names the key whose value this row must stay under; both rows share min and max, and
    // the lower default stays under the upper one.
    if (row.below != nullptr) {
      const SettingDescriptor* maximum = Settings::Find(row.section, row.below);
      ASSERT_NE(maximum, nullptr);
      EXPECT_LT(row.defaultValue, maximum->defaultValue);
      EXPECT_EQ(row.min, maximum->min);
      EXPECT_EQ(row.max, maximum->max);
    }
    // A row shown in the options box needs a name and must be a number or a switch, and a shown
    // number needs a range.
    if (!row.IsShown()) continue;
    EXPECT_NE(row.name, nullptr);
    EXPECT_TRUE(row.IsNumber() || row.IsSwitch()) << "the options box shows numbers and switches";
    if (row.IsNumber()) {
      EXPECT_TRUE(row.HasRange()) << "a field takes only its range";
    }
    // Only a RangeEnd row has no label; a RangeStart row must be followed at once by a RangeEnd
    // row whose key is the start's below, and a Beside row must be a switch.
    EXPECT_EQ(row.label == nullptr, row.layout == SettingLayout::RangeEnd) << "every field but a range's end is labelled";
    if (row.layout == SettingLayout::RangeStart) {
      ASSERT_LT(i + 1, table.size());
      EXPECT_EQ(table[i + 1].layout, SettingLayout::RangeEnd);
      EXPECT_STREQ(row.below, table[i + 1].key.c_str()) << "a range row's minimum stays under its maximum";
    }
    if (row.layout == SettingLayout::Beside) {
      EXPECT_TRUE(row.IsSwitch());
    }
  }
}

// A setting the analysis reads that the table does not mark would be missing from a batch run's record
// of its settings, which then no longer repeats the run: each setting is moved off its default alone,
// and any that changes what the analysis is given must be marked.
TEST(SettingTable, EverySettingTheAnalysisReads_IsMarkedAsShapingTheTake) {
  // asGiven turns the analysis settings derived from a Settings into a tuple of the nine fields
  // the analysis is given, so two Settings can be compared with one !=.
  const auto asGiven = [](const Settings& settings) {
    const TakeAnalysisSettings a = GetTakeAnalysisSettings(settings);
    return std::make_tuple(a.formant.order, a.formant.autoOrder, a.formant.maxBandwidth, a.formant.preEmphasis,
                           a.formant.powerThreshold, a.fzero.frameShift, a.fzero.minFrequency, a.fzero.maxFrequency,
                           a.fzero.powerThreshold);
  };
  const Settings defaults{std::string{}};
  for (const SettingDescriptor& row : Settings::Descriptors()) {
    if (!row.IsNumber() && !row.IsSwitch()) continue;
    SCOPED_TRACE(row.section + "/" + row.key);
    // A switch turned over; a number at the end of its range farther from its default.
    double other = row.defaultValue + 1;
    if (row.IsSwitch()) other = row.defaultValue != 0 ? 0 : 1;
    if (row.HasRange()) other = row.max - row.defaultValue > row.defaultValue - row.min ? row.max : row.min;
    Settings changed{std::string{}};
    changed.SetNumber(row, other);
    // Only a change that reaches the tuple requires the mark; a marked row that changes nothing is
    // not reported.
    if (asGiven(changed) != asGiven(defaults)) {
      EXPECT_TRUE(row.shapesTake) << "the analysis reads it";
    }
  }
}

// AutoOrder is off only for a value that is wholly the number 0; a missing key, text, an empty
// value, a lone minus, 7 and 0x all leave it on. Each case is then flipped, saved and loaded
// again, so Save writes the flag whatever was read.
TEST_F(SettingsTest, AutoOrder_ReadsNumbersAsFlags_AndAnythingElseAsOn) {
  struct Case {
    const char* file;
    bool autoOrder;
  };
  for (const Case c : {Case{"[Formant]\nAutoOrder=0\n", false}, Case{"[Formant]\nAutoOrder=1\n", true},
                       Case{"[Formant]\nOrder=12\n", true}, Case{"[Formant]\nAutoOrder=yes\n", true},
                       Case{"[Formant]\nAutoOrder=\n", true}, Case{"[Formant]\nAutoOrder=-\n", true},
                       Case{"[Formant]\nAutoOrder=7\n", true}, Case{"[Formant]\nAutoOrder=0x\n", true}}) {
    WriteFile(file, c.file);
    Settings s(file);
    ASSERT_TRUE(s.Load()) << c.file;
    EXPECT_EQ(s.GetFormantAutoOrder(), c.autoOrder) << c.file;
    s.SetFormantAutoOrder(!c.autoOrder);
    ASSERT_TRUE(s.Save());
    Settings back(file);
    ASSERT_TRUE(back.Load());
    EXPECT_EQ(back.GetFormantAutoOrder(), !c.autoOrder) << "written back after " << c.file;
  }
}

// "0x10" used to read as 0 and then be clamped to 1 ms without a word: a value that is not wholly a
// number keeps its default, and one warning names the file, each such key and its line.
TEST_F(SettingsTest, NumbersThatAreNotWhollyNumbers_KeepTheirDefaults_AndAreNamedInOneWarning) {
  // defaults is built on the same path before the file exists and is never loaded, so it holds
  // only the constructor's values.
  const Settings defaults(file);
  WriteFile(file, "[F0]\nFrameShift=0x10\n[Record]\nMaxRecordMinute=5 min\n");
  Settings s(file);
  ASSERT_TRUE(s.Load());
  EXPECT_EQ(s.GetF0FrameShift(), defaults.GetF0FrameShift());
  EXPECT_EQ(s.GetMaxRecordMinute(), defaults.GetMaxRecordMinute());
  const std::string warning = s.GetLoadWarning();
  EXPECT_NE(warning.find("「" + fs::path(file).filename().string() + "」"), std::string::npos) << warning;
  EXPECT_NE(warning.find("[F0] FrameShift=0x10 (2 行目)"), std::string::npos) << warning;
  EXPECT_NE(warning.find("[Record] MaxRecordMinute=5 min (4 行目)"), std::string::npos) << warning;

  // A second Load on the same object takes the new value and clears the warning left by the
  // earlier load.
  WriteFile(file, "[F0]\nFrameShift=16\n");
  ASSERT_TRUE(s.Load());
  EXPECT_EQ(s.GetF0FrameShift(), 16);
  EXPECT_EQ(s.GetLoadWarning(), "");
}

// The saved text starts with the hand-written comment and the [View] section as written, and the
// missing [View] keys follow F2Reverse in table order. The other sections are added with their
// defaults.
TEST_F(SettingsTest, Save_AfterPickingAGuideSetRewritesTheWholeFileKeepingHandEdits) {
  WriteFile(file, "; edited by hand\n[View]\nF2Reverse=1\n");
  Settings s(file);
  ASSERT_TRUE(s.Load());
  s.SetCurrentRegions("日本語 男性");
  ASSERT_TRUE(s.Save());
  const std::string text = ReadFile(file);
  EXPECT_EQ(text.rfind("; edited by hand\n[View]\nF2Reverse=1\nSwapXY=0\nF1Reverse=0\n", 0), 0u) << text;
  for (const char* line : {"PreEmphasis=0.980000\n", "MaxFrequency=1000\n", "MaxRecordMinute=15\n",
                           "[Regions]\nCurrentRegions=日本語 男性\n"}) {
    EXPECT_NE(text.find(line), std::string::npos) << line;
  }
}

// Each set keeps its own fit across a restart; "none" forgets it, and a hand-edited factor that no voice
// could need (or that is not a number) is not taken, whatever the locale the file is read in.
TEST_F(SettingsTest, GuideScales_AreKeptPerSet_AndOnlyInRange) {
  {
    Settings s(file);
    s.SetGuideScale("英語 男性 (Peterson & Barney 1952)", 1.16);
    s.SetGuideScale("日本語 男性", 1.34);
    s.SetGuideScale("a set to forget", 1.2);
    s.SetGuideScale("a set to forget", 0);
    s.SetGuideScale("too far", 3.0);
    ASSERT_TRUE(s.Save());
  }
  Settings s(file);
  ASSERT_TRUE(s.Load());
  EXPECT_DOUBLE_EQ(s.GetGuideScale("英語 男性 (Peterson & Barney 1952)"), 1.16);
  EXPECT_DOUBLE_EQ(s.GetGuideScale("日本語 男性"), 1.34);
  EXPECT_EQ(s.GetGuideScale("a set to forget"), 0.0);
  EXPECT_EQ(s.GetGuideScale("too far"), 0.0);
  EXPECT_EQ(s.GetGuideScale("英語 男性"), 0.0) << "captions are matched whole";

  // GuideScales holds caption and factor in turn, separated by tabs, and each pair is judged on
  // its own: 1,2 is not read as a number, 0.1 is out of range, nan is refused, e has no factor,
  // and only d keeps 1.25.
  WriteFile(file, "[Regions]\nGuideScales=a\t1,2\tb\t0.1\tc\tnan\td\t1.25\te\n");
  ASSERT_TRUE(s.Load());
  for (const char* caption : {"a", "b", "c", "e"}) EXPECT_EQ(s.GetGuideScale(caption), 0.0) << caption;
  EXPECT_DOUBLE_EQ(s.GetGuideScale("d"), 1.25);
}

// Save creates no missing parent folder; it returns false, and the values in memory stay as they
// were set.
TEST_F(SettingsTest, Save_ToAFolderThatDoesNotExistFailsAndKeepsTheValues) {
  Settings s((dir / "missing" / "Settings.ini").string());
  s.SetMaxRecordMinute(3);
  EXPECT_FALSE(s.Save());
  EXPECT_EQ(s.GetMaxRecordMinute(), 3);
  EXPECT_FALSE(fs::exists(dir / "missing"));
}

// These calls skip Load, so no 4..32 clamp applies: the value is truncated toward zero, NaN stores
// 0, and values beyond int range saturate at INT_MAX or INT_MIN.
TEST(SettingsOrder, SetFormantOrder_TruncatesTowardZero) {
  struct Case {
    double given;
    int stored;
  };
  for (const Case c : {Case{12.9, 12}, Case{4.0, 4}, Case{-3.7, -3}, Case{0.99, 0}, Case{NAN, 0},
                       Case{1e300, INT_MAX}, Case{-1e300, INT_MIN}}) {
    Settings s(std::string{});
    s.SetFormantOrder(c.given);
    EXPECT_EQ(s.GetFormantOrder(), c.stored) << c.given;
  }
}

TEST_F(SettingsTest, DefaultLocation_IsTheProgramsFolderUnderApplicationDataAndIsCreated) {
  // With XDG_CONFIG_HOME pointed into the test folder, the default constructor places Settings.ini
  // under program subfolders there and creates them at once, though Load still fails until Save
  // writes the defaults.
  const ScopedEnv config("XDG_CONFIG_HOME", (dir / "config").string());
  const std::string expected = (dir / "config" / "Halcyon" / "Vowelscope" / "Settings.ini").string();
  Settings s;
  EXPECT_EQ(s.GetFileName(), expected);
  EXPECT_TRUE(fs::is_directory(dir / "config" / "Halcyon" / "Vowelscope"));
  EXPECT_FALSE(s.Load());
  ASSERT_TRUE(s.Save());
  EXPECT_EQ(ReadFile(expected), kDefaultFile);
}

}  // namespace
}  // namespace vowelscope
