/*
 * Tests the loading of vowel-region guide files and the folder scan that lists them, using files
 * written into a fresh folder for each test. A Regions object is built from one file path and is
 * filled only when Load runs. Scaled returns a separate fitted copy and leaves the original as
 * read. RegionsList is built from a folder and holds nothing until Scan; it then gives the sets by
 * index, by selector caption and by first usable set, plus one warning text gathered during the
 * scan. The ShippedRegions tests scan the folder that VOWELSCOPE_SOURCE_REGIONS names and compare
 * it with published figures and with the copies in the build folders.
 */
#include "config/Regionslist.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <list>
#include <map>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "base/Error.h"
#include "base/Fileutilities.h"
#include "base/Stringutilities.h"
#include "platform/Profile.h"
#include "support/Testfolder.h"

namespace vowelscope {
namespace {

namespace fs = std::filesystem;

// Fixture giving each test its own folder from TestFolder, so files written by one test never show
// up in another test's scan.
class RegionsTest : public ::testing::Test {
 protected:
  void SetUp() override { dir = testsupport::TestFolder("regionslist"); }
  // Writes bytes to name inside the test folder and returns the full path, which Regions takes
  // directly; a name with a slash needs its subfolder to exist first, which is why the scan test
  // creates sub before writing sub/d.ini.
  std::string Put(const std::string& name, const std::string& bytes) const {
    const std::string path = (dir / name).string();
    testsupport::WriteFile(path, bytes);
    return path;
  }

  fs::path dir;
};

// Checks that a region holds exactly what an absent section leaves: hidden, the caption of a fresh
// FrequencyRegion, zero centres, semi-axes and angle, and colour 0x403030. The string what labels
// each failure with its region index.
void ExpectHidden(const FrequencyRegion& r, const std::string& what) {
  const FrequencyRegion defaults;
  EXPECT_FALSE(r.Enabled) << what;
  EXPECT_EQ(r.Caption, defaults.Caption) << what;
  EXPECT_EQ(r.F1Center, 0) << what;
  EXPECT_EQ(r.F2Center, 0) << what;
  EXPECT_EQ(r.F1Length, 0) << what;
  EXPECT_EQ(r.F2Length, 0) << what;
  EXPECT_EQ(r.Angle, 0) << what;
  EXPECT_EQ(r.Color, 0x403030) << what;
}

// A file with only an [Information] section still gives a full table of 50 regions, all hidden.
// GetRegion returns null rather than throwing for -1 and 50, the first indices outside 0..49.
TEST_F(RegionsTest, Load_OfOnlyAnInformationSectionGivesTheCaptionAndFiftyHiddenRegions) {
  Regions set(Put("info.ini", "[Information]\nCaption=日本語 男性\n"));
  ASSERT_TRUE(set.Load());
  EXPECT_EQ(set.GetCaption(), "日本語 男性");
  ASSERT_EQ(set.GetRegionCount(), 50);
  for (int i = 0; i < 50; ++i) ExpectHidden(*set.GetRegion(i), "region " + std::to_string(i));
  EXPECT_EQ(set.GetRegion(-1), nullptr);
  EXPECT_EQ(set.GetRegion(50), nullptr);
}

// Each section is read on its own and in any order: Region0 gets every key, Region3 only Enabled,
// Region49 a centre while hidden, Region50 lies past the table, and [region7]/enabled shows that
// names match without case. Enabled=2 reads as on, so any nonzero value turns a region on.
TEST_F(RegionsTest, Load_ReadsEachRegionSectionOnItsOwn) {
  Regions set(Put("regions.ini",
                  "[Region3]\nEnabled=1\n"
                  "[Region0]\nEnabled=2\nCaption=i\nF1Center=343\nF2Center=2323\nF1Length=56\nF2Length=272\n"
                  "Angle=-15\nColor=255\n"
                  "[Region49]\nEnabled=0\nF1Center=700\n"
                  "[Region50]\nEnabled=1\nF1Center=1\n"
                  "[region7]\nenabled=1\n"));
  ASSERT_TRUE(set.Load());
  // With no [Information] section the caption stays empty.
  EXPECT_EQ(set.GetCaption(), "");

  const FrequencyRegion& first = *set.GetRegion(0);
  EXPECT_TRUE(first.Enabled);
  EXPECT_EQ(first.Caption, "i");
  EXPECT_EQ(first.F1Center, 343);
  EXPECT_EQ(first.F2Center, 2323);
  EXPECT_EQ(first.F1Length, 56);
  EXPECT_EQ(first.F2Length, 272);
  EXPECT_EQ(first.Angle, -15);
  EXPECT_EQ(first.Color, 255);

  // Only Enabled: visible at (0 Hz, 0 Hz) with zero semi-axes in the default colour.
  const FrequencyRegion& third = *set.GetRegion(3);
  EXPECT_TRUE(third.Enabled);
  EXPECT_EQ(third.F1Center, 0);
  EXPECT_EQ(third.F1Length, 0);
  EXPECT_EQ(third.Color, 0x403030);

  EXPECT_TRUE(set.GetRegion(7)->Enabled) << "section and key names without case";
  EXPECT_FALSE(set.GetRegion(49)->Enabled);
  EXPECT_EQ(set.GetRegion(49)->F1Center, 700);
  // Counting the visible regions shows that Region50=1 reached no slot: only regions 0, 3 and 7
  // are on, three in all.
  int visible = 0;
  for (int i = 0; i < 50; ++i) visible += set.GetRegion(i)->Enabled ? 1 : 0;
  EXPECT_EQ(visible, 3) << "Region50 is not a region";
}

// Fitting a set to a speaker scales every centre and semi-axis by one factor and keeps all else; the
// set itself is left as it was.
TEST_F(RegionsTest, Scaled_MultipliesCentresAndAxesKeepingAnglesColoursAndTheSet) {
  // Region1 has no Enabled key, so it stays hidden, but it still carries a centre that Scaled must
  // scale too.
  Regions set(Put("set.ini",
                  "[Information]\nCaption=set\n[Region0]\nEnabled=1\nCaption=a\nF1Center=753\nF2Center=1385\n"
                  "F1Length=105\nF2Length=240\nAngle=-12\nColor=13067182\n[Region1]\nCaption=hidden\nF1Center=400\n"));
  ASSERT_TRUE(set.Load());
  // Scaled rounds each product to the nearest integer rather than truncating it, as 121.8 becoming
  // 122 below shows.
  const auto fitted = set.Scaled(1.16);
  ASSERT_NE(fitted, nullptr);
  EXPECT_EQ(fitted->GetCaption(), "set");
  // The copy keeps the caption and the file name, so a fitted set still names the file it came
  // from.
  EXPECT_EQ(fitted->GetFileName(), set.GetFileName());
  EXPECT_TRUE(fitted->IsUsable());
  const FrequencyRegion& a = *fitted->GetRegion(0);
  EXPECT_TRUE(a.Enabled);
  EXPECT_EQ(a.Caption, "a");
  EXPECT_EQ(a.F1Center, 873);  // 753 x 1.16 = 873.48
  EXPECT_EQ(a.F2Center, 1607);  // 1606.6
  EXPECT_EQ(a.F1Length, 122);  // 121.8
  EXPECT_EQ(a.F2Length, 278);  // 278.4
  EXPECT_EQ(a.Angle, -12);
  EXPECT_EQ(a.Color, 13067182);
  EXPECT_FALSE(fitted->GetRegion(1)->Enabled);
  // Hidden regions are scaled as well: 400 x 1.16 = 464.
  EXPECT_EQ(fitted->GetRegion(1)->F1Center, 464);
  EXPECT_EQ(set.GetRegion(0)->F1Center, 753) << "the set stays as read";

  // A factor of exactly 1.0 is accepted and gives a copy with unchanged values, not null.
  const auto same = set.Scaled(1.0);
  ASSERT_NE(same, nullptr);
  EXPECT_EQ(same->GetRegion(0)->F2Length, 240);
  // Zero, negative, NaN and infinite factors all give null, so no collapsed, mirrored or unbounded
  // chart can be made.
  for (double bad : {0.0, -1.0, std::nan(""), HUGE_VAL}) EXPECT_EQ(set.Scaled(bad), nullptr) << bad;
  // Values near the ends of int, from a hand-edited file, stay within them.
  Regions extreme(Put("extreme.ini", "[Region0]\nEnabled=1\nF1Center=2147483000\nF2Center=-2147483000\n"));
  ASSERT_TRUE(extreme.Load());
  // 2147483000 x 2 lies far beyond INT_MAX, so the result saturates at INT_MAX instead of wrapping
  // to a negative value; the negative centre saturates at INT_MIN in the same way.
  EXPECT_EQ(extreme.Scaled(2.0)->GetRegion(0)->F1Center, INT_MAX);
  EXPECT_EQ(extreme.Scaled(2.0)->GetRegion(0)->F2Center, INT_MIN);
}

// The entries differ in extension case (c.INI) and in kind (notes.txt, a subfolder, a FIFO), which
// pins down what counts: .ini in any case, only at the top level, sorted by file name.
TEST_F(RegionsTest, Scan_LoadsEveryIniFileOfTheFolderInNameOrder) {
  Put("b.ini", "[Information]\nCaption=same\n");
  Put("a.ini", "[Information]\nCaption=first\n");
  Put("c.INI", "[Information]\nCaption=same\n");
  Put("notes.txt", "[Information]\nCaption=not a set\n");
  fs::create_directory(dir / "sub");
  Put("sub/d.ini", "[Information]\nCaption=in a subfolder\n");
  // A file that cannot be read as a region file still becomes a set, and must not block the scan.
  ASSERT_EQ(::mkfifo((dir / "pipe.ini").c_str(), 0600), 0);

  RegionsList list(dir.string());
  EXPECT_EQ(list.GetCount(), 0) << "nothing is read before Scan";
  // ProfileParseCount is a process-wide counter, so the test takes the difference across Scan. The
  // three readable files cost three parses and the FIFO costs none. One parse serves all 401 keys
  // of a file: 50 regions x 8 keys, plus the caption.
  const std::size_t parses = ProfileParseCount();
  list.Scan();
  ASSERT_EQ(list.GetCount(), 4);
  EXPECT_EQ(ProfileParseCount() - parses, 3u) << "401 keys of a file cost one parse";
  std::vector<std::string> captions;
  for (int i = 0; i < list.GetCount(); ++i) captions.push_back(list.GetItem(i)->GetCaption());
  // Sets follow file-name order, so b.ini comes before c.INI and pipe.ini comes last with an empty
  // caption.
  EXPECT_EQ(captions, (std::vector<std::string>{"first", "same", "same", ""}));
  EXPECT_FALSE(list.GetItem(3)->GetRegion(0)->Enabled);

  // Two sets with one caption: the later one is shown with its file name, so that each can be picked,
  // and a file cannot take the place of another set in the selector unnoticed.
  EXPECT_EQ(list.GetSelectorCaption(1), "same");
  EXPECT_EQ(list.GetSelectorCaption(2), "same (c.INI)");
  // FindCaption matches the selector caption exactly and with case, giving the plain caption to
  // the first duplicate and -1 when nothing matches; the empty caption finds the unreadable set.
  EXPECT_EQ(list.FindCaption("same"), 1);
  EXPECT_EQ(list.FindCaption("same (c.INI)"), 2);
  EXPECT_EQ(list.FindCaption("first"), 0);
  EXPECT_EQ(list.FindCaption("Same"), -1);
  EXPECT_EQ(list.FindCaption(""), 3);

  // GetItem throws out_of_range outside 0..count-1, unlike GetRegion, which returns null.
  EXPECT_THROW(list.GetItem(4), std::out_of_range);
  EXPECT_THROW(list.GetItem(-1), std::out_of_range);
}

// Ten thousand files used to take seconds and hundreds of megabytes before the window showed.
TEST_F(RegionsTest, Scan_TakesAtMostTwoHundredSets_AndSkipsFilesOverOneMebibyte) {
  // A header plus exactly kMaxFileBytes of padding goes over the limit. The name 000-big sorts
  // first, so it must be skipped for set 1 to land at index 0.
  Put("000-big.ini", "[Information]\nCaption=big\n" + std::string(RegionsList::kMaxFileBytes, ';'));
  // 250 readable files meet a cap of kMaxSets, which is 200 since index kMaxSets - 1 holds set
  // 200; the files past the cap are left out in name order.
  for (int i = 0; i < 250; ++i) Put(FormatString("%03d.ini", i + 1), FormatString("[Information]\nCaption=set %d\n", i + 1));
  RegionsList list(dir.string());
  list.Scan();
  ASSERT_EQ(list.GetCount(), RegionsList::kMaxSets);
  EXPECT_EQ(list.GetItem(0)->GetCaption(), "set 1");
  EXPECT_EQ(list.GetItem(RegionsList::kMaxSets - 1)->GetCaption(), "set 200");
  // None is dropped without a word: the files not taken are named.
  const std::string warning = list.GetScanWarning();
  // The warning names the first five files left out and counts the rest: 250 - 200 = 50 left out,
  // so 5 are named and 45 counted.
  EXPECT_NE(warning.find("201.ini、202.ini、203.ini、204.ini、205.ini ほか 45 件"), std::string::npos) << warning;
  EXPECT_NE(warning.find("000-big.ini"), std::string::npos) << warning;

  // few is built before the folder is emptied and refilled, so the list reads the folder only when
  // Scan runs; a scan with nothing skipped leaves the warning empty.
  RegionsList few(dir.string());
  fs::remove_all(dir);
  fs::create_directories(dir);
  Put("one.ini", "[Information]\nCaption=one\n");
  few.Scan();
  EXPECT_EQ(few.GetScanWarning(), "");
}

// A set that would show an empty chart (a file that is empty, unreadable, or has no region shown) is
// listed, but the first set the window picks by itself is one that shows something.
TEST_F(RegionsTest, EmptyUnreadableAndBlankSets_AreListedButNotUsable) {
  // Four entries: an empty file, a folder with an .ini name, a set whose only region is hidden,
  // and a set with a bad number whose region is still enabled.
  Put("a-empty.ini", "");
  fs::create_directory(dir / "b-folder.ini");
  Put("c-hidden.ini", "[Information]\nCaption=hidden\n[Region0]\nEnabled=0\nF1Center=300\n");
  Put("d-bad.ini", "[Information]\nCaption=bad\n[Region0]\nEnabled=1\nF1Center=3OO\n");
  RegionsList list(dir.string());
  list.Scan();
  ASSERT_EQ(list.GetCount(), 3);  // the folder is not a file
  // Index 0 is the empty file and index 1 the set with every region hidden; neither shows a
  // region, so neither is usable. d-bad still shows Region0 at its default centre, so it is
  // usable.
  EXPECT_FALSE(list.GetItem(0)->IsUsable());
  EXPECT_FALSE(list.GetItem(1)->IsUsable());
  EXPECT_TRUE(list.GetItem(2)->IsUsable());
  // FindFirstUsable gives the index of the first usable set, here 2, and -1 when no set is usable.
  EXPECT_EQ(list.FindFirstUsable(), 2);
  // The value that is not a number is named with its file and line; the region keeps its default.
  EXPECT_EQ(list.GetItem(2)->GetRegion(0)->F1Center, 0);
  const std::string warning = list.GetScanWarning();
  EXPECT_NE(warning.find("「d-bad.ini」"), std::string::npos) << warning;
  EXPECT_NE(warning.find("[Region0] F1Center=3OO (5 行目)"), std::string::npos) << warning;

  // none is built while d-bad.ini still exists; removing the file before Scan shows that only what
  // the folder holds when Scan runs counts.
  RegionsList none(dir.string());
  fs::remove(dir / "d-bad.ini");
  none.Scan();
  EXPECT_EQ(none.FindFirstUsable(), -1);
}

TEST_F(RegionsTest, Scan_OfAnEmptyFolderGivesNoSetsAndOfAMissingOneThrows) {
  RegionsList empty(dir.string());
  EXPECT_NO_THROW(empty.Scan());
  EXPECT_EQ(empty.GetCount(), 0);

  // A path that does not exist and an empty folder string throw the same Error, and a Scan that
  // throws leaves the count at 0.
  for (const std::string& folder : {(dir / "missing").string(), std::string()}) {
    RegionsList missing(folder);
    try {
      missing.Scan();
      ADD_FAILURE() << "no exception for '" << folder << "'";
    } catch (const Error& e) {
      EXPECT_STREQ(e.what(), "母音領域ファイルが見つかりません。");
    }
    EXPECT_EQ(missing.GetCount(), 0);
  }
}

// The default constructor uses a regions folder under GetExecutableFolder, joined with a forward
// slash.
TEST(RegionsListFolder, DefaultIsTheRegionsFolderBesideTheExecutable) {
  const RegionsList list;
  EXPECT_EQ(list.GetFolder(), GetExecutableFolder() + "/regions");
}

// The guide sets we ship: every file loads, and a vowel looks the same in every set.
TEST(ShippedRegions, EverySetLoadsWithJapaneseCaptionAndOneColourPerVowel) {
  // The expected captions are listed in file-name order, the order Scan gives.
  RegionsList list(VOWELSCOPE_SOURCE_REGIONS);
  list.Scan();
  std::vector<std::string> captions;
  for (int i = 0; i < list.GetCount(); ++i) captions.push_back(list.GetItem(i)->GetCaption());
  EXPECT_EQ(captions, (std::vector<std::string>{"日本語 男性", "英語 男性 (Hillenbrand 1995)", "英語 女性 (Hillenbrand 1995)",
                                                "英語 男性 (Peterson & Barney 1952)",
                                                "英語 女性 (Peterson & Barney 1952)",
                                                "英語 子ども (Peterson & Barney 1952)"}));

  // colourOfVowel keeps the first colour seen for each vowel caption across all sets. try_emplace
  // leaves an existing entry alone, so a later set that colours the vowel differently fails the
  // next check.
  std::map<std::string, int> colourOfVowel;
  for (int s = 0; s < list.GetCount(); ++s) {
    const Regions& set = *list.GetItem(s);
    // Colours must also be distinct within one set, which coloursInSet checks through the bool
    // that insert returns.
    std::set<int> coloursInSet;
    int visible = 0;
    for (int i = 0; i < set.GetRegionCount(); ++i) {
      const FrequencyRegion& r = *set.GetRegion(i);
      if (!r.Enabled) continue;
      ++visible;
      const std::string what = set.GetCaption() + " " + r.Caption;
      EXPECT_FALSE(r.Caption.empty()) << what;
      EXPECT_GT(r.F1Center, 200) << what;
      EXPECT_LT(r.F1Center, 1100) << what;
      EXPECT_GT(r.F2Center, r.F1Center) << what;
      EXPECT_LT(r.F2Center, 3300) << what;
      EXPECT_GT(r.F1Length, 0) << what;
      EXPECT_GT(r.F2Length, 0) << what;
      const auto [it, first] = colourOfVowel.try_emplace(r.Caption, r.Color);
      EXPECT_EQ(it->second, r.Color) << what << ": a vowel keeps its colour across sets";
      EXPECT_TRUE(coloursInSet.insert(r.Color).second) << what << ": two vowels of a set share a colour";
      // Readable on the black plot and not to be mistaken for the red trail.
      const int red = r.Color & 0xFF, green = (r.Color >> 8) & 0xFF, blue = (r.Color >> 16) & 0xFF;
      // The brightest channel must reach 120, and red may not be more than twice both other
      // channels; pure red 0x0000FF, with red in the low byte, fails the second check.
      EXPECT_GE(std::max({red, green, blue}), 120) << what;
      EXPECT_FALSE(red > 2 * green && red > 2 * blue) << what;
    }
    // Each shipped set must show at least five vowels.
    EXPECT_GE(visible, 5) << set.GetCaption();
  }
}

// Every shipped vowel against the published figures it was made from: centre = mean, semi-axes = 2 SD.
// The Japanese table gives no spread; its semi-axes are twice the mean SD of the Peterson & Barney men.
TEST(ShippedRegions, CentresAreThePublishedMeansAndSemiAxesTwoStandardDeviations) {
  // 105 and 240 Hz: twice the men's mean SD (52.4 and 118.7 Hz), rounded up to 5 Hz.
  constexpr double kJapaneseSd1 = 52.5, kJapaneseSd2 = 120;
  // One published row per shipped vowel: the set caption, the vowel caption, and mean F1 and F2 in
  // Hz, each with its standard deviation.
  struct Published {
    const char* set;
    const char* vowel;
    int f1;
    double f1Sd;
    int f2;
    double f2Sd;  // Hz
  };
  const Published published[] = {
    {"英語 男性 (Hillenbrand 1995)", "i", 343, 28, 2323, 136},
    {"英語 女性 (Hillenbrand 1995)", "i", 437, 41, 2761, 147},
    {"英語 男性 (Hillenbrand 1995)", "ɪ", 429, 31, 2034, 122},
    {"英語 女性 (Hillenbrand 1995)", "ɪ", 484, 34, 2369, 149},
    {"英語 男性 (Hillenbrand 1995)", "e", 476, 41, 2090, 140},
    {"英語 女性 (Hillenbrand 1995)", "e", 535, 63, 2526, 154},
    {"英語 男性 (Hillenbrand 1995)", "ɛ", 588, 41, 1803, 117},
    {"英語 女性 (Hillenbrand 1995)", "ɛ", 727, 74, 2063, 143},
    {"英語 男性 (Hillenbrand 1995)", "æ", 591, 42, 1930, 133},
    {"英語 女性 (Hillenbrand 1995)", "æ", 676, 69, 2335, 159},
    {"英語 男性 (Hillenbrand 1995)", "ɑ", 756, 62, 1309, 111},
    {"英語 女性 (Hillenbrand 1995)", "ɑ", 921, 97, 1526, 125},
    {"英語 男性 (Hillenbrand 1995)", "ɔ", 656, 34, 1023, 66},
    {"英語 女性 (Hillenbrand 1995)", "ɔ", 804, 75, 1188, 129},
    {"英語 男性 (Hillenbrand 1995)", "o", 498, 43, 910, 98},
    {"英語 女性 (Hillenbrand 1995)", "o", 555, 81, 1036, 123},
    {"英語 男性 (Hillenbrand 1995)", "ʊ", 469, 28, 1123, 97},
    {"英語 女性 (Hillenbrand 1995)", "ʊ", 519, 41, 1229, 145},
    {"英語 男性 (Hillenbrand 1995)", "u", 380, 33, 992, 113},
    {"英語 女性 (Hillenbrand 1995)", "u", 460, 39, 1106, 205},
    {"英語 男性 (Hillenbrand 1995)", "ʌ", 621, 30, 1181, 87},
    {"英語 女性 (Hillenbrand 1995)", "ʌ", 760, 58, 1416, 115},
    {"英語 男性 (Hillenbrand 1995)", "ɝ", 475, 29, 1379, 78},
    {"英語 女性 (Hillenbrand 1995)", "ɝ", 524, 45, 1588, 126},
    {"英語 男性 (Peterson & Barney 1952)", "i", 267, 37, 2294, 136},
    {"英語 女性 (Peterson & Barney 1952)", "i", 310, 47, 2783, 132},
    {"英語 子ども (Peterson & Barney 1952)", "i", 360, 70, 3178, 219},
    {"英語 男性 (Peterson & Barney 1952)", "ɪ", 392, 50, 1993, 126},
    {"英語 女性 (Peterson & Barney 1952)", "ɪ", 441, 47, 2474, 151},
    {"英語 子ども (Peterson & Barney 1952)", "ɪ", 534, 74, 2744, 207},
    {"英語 男性 (Peterson & Barney 1952)", "ɛ", 526, 59, 1854, 114},
    {"英語 女性 (Peterson & Barney 1952)", "ɛ", 608, 78, 2334, 139},
    {"英語 子ども (Peterson & Barney 1952)", "ɛ", 700, 87, 2616, 208},
    {"英語 男性 (Peterson & Barney 1952)", "æ", 664, 62, 1727, 121},
    {"英語 女性 (Peterson & Barney 1952)", "æ", 863, 115, 2049, 179},
    {"英語 子ども (Peterson & Barney 1952)", "æ", 1017, 152, 2334, 240},
    {"英語 男性 (Peterson & Barney 1952)", "ɑ", 718, 54, 1091, 97},
    {"英語 女性 (Peterson & Barney 1952)", "ɑ", 864, 95, 1229, 99},
    {"英語 子ども (Peterson & Barney 1952)", "ɑ", 1030, 128, 1383, 163},
    {"英語 男性 (Peterson & Barney 1952)", "ɔ", 568, 62, 836, 111},
    {"英語 女性 (Peterson & Barney 1952)", "ɔ", 587, 86, 915, 123},
    {"英語 子ども (Peterson & Barney 1952)", "ɔ", 694, 117, 1064, 121},
    {"英語 男性 (Peterson & Barney 1952)", "ʊ", 437, 46, 1023, 122},
    {"英語 女性 (Peterson & Barney 1952)", "ʊ", 469, 56, 1162, 157},
    {"英語 子ども (Peterson & Barney 1952)", "ʊ", 560, 69, 1402, 119},
    {"英語 男性 (Peterson & Barney 1952)", "u", 307, 50, 876, 157},
    {"英語 女性 (Peterson & Barney 1952)", "u", 378, 47, 961, 173},
    {"英語 子ども (Peterson & Barney 1952)", "u", 432, 89, 1193, 265},
    {"英語 男性 (Peterson & Barney 1952)", "ʌ", 631, 47, 1192, 109},
    {"英語 女性 (Peterson & Barney 1952)", "ʌ", 758, 68, 1409, 119},
    {"英語 子ども (Peterson & Barney 1952)", "ʌ", 855, 118, 1592, 103},
    {"英語 男性 (Peterson & Barney 1952)", "ɝ", 489, 57, 1360, 94},
    {"英語 女性 (Peterson & Barney 1952)", "ɝ", 503, 62, 1641, 183},
    {"英語 子ども (Peterson & Barney 1952)", "ɝ", 569, 96, 1806, 213},
    {"日本語 男性", "a", 753, kJapaneseSd1, 1385, kJapaneseSd2},
    {"日本語 男性", "i", 315, kJapaneseSd1, 2172, kJapaneseSd2},
    {"日本語 男性", "ɯ", 367, kJapaneseSd1, 1332, kJapaneseSd2},
    {"日本語 男性", "e", 500, kJapaneseSd1, 1947, kJapaneseSd2},
    {"日本語 男性", "o", 520, kJapaneseSd1, 997, kJapaneseSd2},

  };
  RegionsList list(VOWELSCOPE_SOURCE_REGIONS);
  list.Scan();
  // shown counts enabled regions per set caption and listed counts table rows per set. With every
  // row found, equal maps mean no set holds an extra enabled vowel.
  std::map<std::string, int> shown;  // enabled regions per set
  for (int s = 0; s < list.GetCount(); ++s) {
    for (int i = 0; i < Regions::kRegionCount; ++i) shown[list.GetItem(s)->GetCaption()] += list.GetItem(s)->GetRegion(i)->Enabled;
  }
  std::map<std::string, int> listed;
  for (const Published& p : published) {
    ++listed[p.set];
    const std::string what = std::string(p.set) + " " + p.vowel;
    // Sets are found by selector caption, so a duplicate caption shown with a file-name suffix
    // would not be found under its plain caption.
    const int set = list.FindCaption(p.set);
    ASSERT_GE(set, 0) << what;
    const FrequencyRegion* found = nullptr;
    // The loop keeps the last enabled region with a matching caption, so a hidden region never
    // counts as the vowel.
    for (int i = 0; i < Regions::kRegionCount; ++i) {
      const FrequencyRegion* r = list.GetItem(set)->GetRegion(i);
      if (r->Enabled && r->Caption == p.vowel) found = r;
    }
    ASSERT_NE(found, nullptr) << what;
    EXPECT_EQ(found->F1Center, p.f1) << what;
    EXPECT_EQ(found->F2Center, p.f2) << what;
    // Semi-axes must equal 2 x SD exactly: the first row needs 2 x 28 = 56, and kJapaneseSd1 gives
    // 105.
    EXPECT_EQ(found->F1Length, 2 * p.f1Sd) << what;
    EXPECT_EQ(found->F2Length, 2 * p.f2Sd) << what;
    EXPECT_EQ(found->Angle, 0) << what;
  }
  EXPECT_EQ(shown, listed) << "a shipped set holds a vowel the published table does not, or misses one";
}

TEST(ShippedRegions, AreCopiedBesideThePrograms) {
  // For each build folder, the .ini files must match the source files in number and, paired in the
  // order FindFiles returns, byte for byte; the pairing relies on both lists coming back in the
  // same order.
  for (const char* built : {VOWELSCOPE_BUILT_REGIONS_UI, VOWELSCOPE_BUILT_REGIONS_TOOLS}) {
    std::list<std::string> source, copy;
    ASSERT_TRUE(FindFiles(VOWELSCOPE_SOURCE_REGIONS, source, 0, "*.ini"));
    ASSERT_TRUE(FindFiles(built, copy, 0, "*.ini")) << built;
    ASSERT_EQ(source.size(), copy.size()) << built;
    for (auto s = source.begin(), c = copy.begin(); s != source.end(); ++s, ++c) {
      EXPECT_EQ(testsupport::ReadFile(*s), testsupport::ReadFile(*c)) << *c;
    }
  }
}

}  // namespace
}  // namespace vowelscope
