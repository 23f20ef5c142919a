// Guide ellipses of a set fitted to a speaker: the geometry and the hit test of the scaled set, and real
// voices of a woman and a child against the Japanese men's set, before and after it is fitted to them.
#include "charts/Guideellipse.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "analysis/Formanttrack.h"
#include "config/Guideset.h"
#include "config/Regionslist.h"
#include "support/Testfolder.h"
#include "support/Voicesources.h"

namespace vowelscope {
namespace {

namespace fs = std::filesystem;

constexpr int kWidth = 500, kHeight = 400;

// Every centre and semi-axis x k is what the chart draws and what a hit is judged on: on the edge of the
// scaled ellipse counts, a little beyond does not, whatever the orientation of the chart.
TEST(GuideEllipseFitted, AScaledSetsEllipsesHaveTheScaledCentresAndAxes_AndHitsFollowThem) {
  const fs::path dir = testsupport::TestFolder("guideellipse");
  testsupport::WriteFile(dir / "set.ini",
                         "[Information]\nCaption=set\n"
                         "[Region0]\nEnabled=1\nCaption=a\nF1Center=700\nF2Center=1200\nF1Length=100\nF2Length=250\n"
                         "[Region1]\nEnabled=1\nCaption=i\nF1Center=300\nF2Center=2200\nF1Length=60\nF2Length=200\n");
  Regions set((dir / "set.ini").string());
  ASSERT_TRUE(set.Load());
  constexpr double k = 1.2;
  const auto fitted = set.Scaled(k);
  ASSERT_NE(fitted, nullptr);
  FormantView views[3];
  views[1].swapXY = true;
  views[2].f1Reverse = views[2].f2Reverse = true;
  for (const FormantView& view : views) {
    const std::string what = view.swapXY ? "swapped" : view.f1Reverse ? "reversed" : "usual";
    GuideEllipse a;
    ASSERT_TRUE(GuideEllipse::Make(*fitted->GetRegion(0), view, kWidth, kHeight, a));
    Point centre;
    ASSERT_TRUE(view.Map(700 * k, 1200 * k, kWidth, kHeight, centre));
    EXPECT_EQ(a.Centre().x, centre.x) << what;
    EXPECT_EQ(a.Centre().y, centre.y) << what;
    // 0.95 and 1.05 of each scaled semi-axis along F1 and along F2.
    EXPECT_TRUE(a.Contains({60, 700 * k + 0.95 * 100 * k, 1200 * k})) << what;
    EXPECT_FALSE(a.Contains({60, 700 * k + 1.05 * 100 * k, 1200 * k})) << what;
    EXPECT_TRUE(a.Contains({60, 700 * k, 1200 * k - 0.95 * 250 * k})) << what;
    EXPECT_FALSE(a.Contains({60, 700 * k, 1200 * k - 1.05 * 250 * k})) << what;
    // The set's own /a/ centre is outside the fitted /a/, and a click finds the fitted /i/.
    EXPECT_FALSE(a.Contains({60, 700, 1200})) << what;
    Point atI;
    ASSERT_TRUE(view.Map(300 * k, 2200 * k, kWidth, kHeight, atI));
    EXPECT_EQ(GuideEllipse::RegionAt(*fitted, view, kWidth, kHeight, atI), 1) << what;
    EXPECT_EQ(GuideEllipse::RegionAt(set, view, kWidth, kHeight, atI), -1) << what;
  }
}

// Where each vowel of a voice lands: the median of the middle of its blocks, as the chart shows it held.
FormantValue Measured(testvoices::Family family, testvoices::Speaker speaker, const testvoices::VowelTarget& vowel) {
  const double f0 = testvoices::TypicalF0(speaker);
  const auto recipe = testvoices::VowelRecipe(family, speaker, vowel, f0, f0, 0.6, 1.0, 7);
  const auto [f1, f2] = formanttest::MiddleMedians(formanttest::BlockTrack(testvoices::Synthesize(recipe).samples));
  return FormantValue{60.0, f1, f2};
}

// A woman's and a child's Japanese vowels (published averages, synthesised from two sources) miss their
// own vowel's ellipse of the men's set, and land inside it once the set is fitted by their speaker
// type's factor. The vowels are those clear of the edge both ways: with the men's ellipses now 2 SD wide,
// a woman's /a/ is inside the men's /a/ as it is, and her /e/ and /u/ lie on the edge of theirs.
TEST(GuideEllipseFitted, WomensAndChildrensVowels_AreInsideTheirOwnFittedJapaneseGuide_AndOutsideUnfitted) {
  RegionsList list(VOWELSCOPE_SOURCE_REGIONS);
  list.Scan();
  const int index = list.FindCaption("日本語 男性");
  ASSERT_GE(index, 0);
  const Regions& men = *list.GetItem(index);
  const std::map<std::string, std::string> caption = {{"a", "a"}, {"i", "i"}, {"u", "ɯ"}, {"e", "e"}, {"o", "o"}};
  const struct {
    testvoices::Speaker speaker;
    double factor;
    std::vector<std::string> vowels;
  } speakers[] = {
      {testvoices::Speaker::Woman, kWomanGuideScale, {"i"}},
      {testvoices::Speaker::Child, kChildGuideScale, {"a", "i", "u", "e"}},
  };
  const FormantView view;
  for (const auto& who : speakers) {
    const auto fitted = men.Scaled(who.factor);
    ASSERT_NE(fitted, nullptr);
    for (const auto family : {testvoices::Family::Rosenberg, testvoices::Family::LfCascade}) {
      for (const auto& vowel : testvoices::JapaneseVowels(who.speaker)) {
        if (std::find(who.vowels.begin(), who.vowels.end(), vowel.name) == who.vowels.end()) continue;
        const FormantValue value = Measured(family, who.speaker, vowel);
        const std::string what = std::string(testvoices::SpeakerName(who.speaker)) + " " +
                                 testvoices::FamilyName(family) + " /" + vowel.name + "/ at " +
                                 std::to_string(static_cast<int>(value.f1)) + ", " +
                                 std::to_string(static_cast<int>(value.f2)) + " Hz";
        int own = -1;
        for (int i = 0; i < men.GetRegionCount(); ++i) {
          if (men.GetRegion(i)->Enabled && men.GetRegion(i)->Caption == caption.at(vowel.name)) own = i;
        }
        ASSERT_GE(own, 0) << what;
        GuideEllipse unfitted, fit;
        ASSERT_TRUE(GuideEllipse::Make(*men.GetRegion(own), view, kWidth, kHeight, unfitted));
        ASSERT_TRUE(GuideEllipse::Make(*fitted->GetRegion(own), view, kWidth, kHeight, fit));
        EXPECT_FALSE(unfitted.Contains(value)) << what << ": outside the men's ellipse";
        EXPECT_TRUE(fit.Contains(value)) << what << ": inside the fitted ellipse";
      }
    }
  }
}

}  // namespace
}  // namespace vowelscope
