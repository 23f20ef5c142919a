// The lower chart's choice between the waveform and the spectrogram with the tracks over it, on a
// recorded take on in-memory sound devices.
#include "ui/WndMain.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <QLabel>
#include <QMouseEvent>

#include <algorithm>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>

#include "Wndmaintestsupport.h"
#include "support/Testfolder.h"

namespace vowelscope {
namespace {

namespace fs = std::filesystem;

using wndtest::Action;
using wndtest::Child;
using wndtest::Voice;
using wndtest::WaitUntil;

constexpr int kPlotLeft = 40;
constexpr int kPlotTop = 30;

class MainWindowLowerViewTest : public ::testing::Test {
 protected:
  void SetUp() override {
    folder = testsupport::TestFolder("wndlowerview");
    fs::create_directories(folder / "regions");
    Open();
  }

  void Open() {
    wndtest::InMemoryWindow opened = wndtest::OpenInMemoryWindow(folder, hooks);
    input = std::move(opened.input);
    window = std::move(opened.window);
    box = Child<QWidget>(*window, "pbxFZero");
  }

  void TearDown() override { window.reset(); }

  void Record(const std::vector<int16_t>& samples) {
    input->SetSourceSamples(samples, VirtualWaveIn::AtEnd::Stall);
    Action(*window, "actStartRecord")->trigger();
    ASSERT_TRUE(window->GetEngine().IsRecording());
    ASSERT_TRUE(WaitUntil([&] { return input->SourceLeft() == 0; }));
    WaitUntil([] { return false; }, 200);
    ASSERT_TRUE(wndtest::StopRecordAndWaitForTheAnalysis(*window));
  }

  // What the plot of the lower chart shows, counted by kind of pixel.
  struct PlotPixels {
    int black = 0, grey = 0, f1 = 0, f2 = 0, f0 = 0;
  };
  PlotPixels Count() {
    const QImage image = box->grab().toImage();
    PlotPixels count;
    for (int y = kPlotTop; y < image.height(); ++y) {
      for (int x = kPlotLeft; x < image.width(); ++x) {
        const QColor c = image.pixelColor(x, y);
        if (c == QColor(0, 0, 0)) ++count.black;
        if (c.red() == c.green() && c.green() == c.blue() && c.red() > 0 && c.red() < 255) ++count.grey;
        if (c == QColor(255, 140, 0)) ++count.f1;
        if (c == QColor(0, 170, 255)) ++count.f2;
        if (c == QColor(255, 0, 0)) ++count.f0;
      }
    }
    return count;
  }

  std::string SettingsText() const {
    std::ifstream file(folder / "Settings.ini");
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
  }

  fs::path folder;
  std::shared_ptr<VirtualWaveIn> input;
  TfrmMain::Hooks hooks;
  std::unique_ptr<TfrmMain> window;
  QWidget* box = nullptr;
};

TEST_F(MainWindowLowerViewTest, SpectrogramTakesTheWaveformsPlace_WithEachTrackSwitchable_AndTheChoiceIsKept) {
  Record(Voice(1.5, 150.0));
  const int plotPixels = (box->width() - kPlotLeft) * (box->height() - kPlotTop);
  PlotPixels waveform = Count();
  EXPECT_GT(waveform.black, plotPixels / 2) << "the waveform's plot is black";
  EXPECT_EQ(waveform.f1 + waveform.f2, 0);
  EXPECT_GT(waveform.f0, 0);

  Action(*window, "actViewSpectrogram")->trigger();
  PlotPixels shown = Count();
  EXPECT_GT(shown.grey, plotPixels / 4) << "the voice's spectrum in grey";
  EXPECT_GT(shown.f1, 0);
  EXPECT_GT(shown.f2, 0);
  EXPECT_GT(shown.f0, 0);
  EXPECT_NE(SettingsText().find("ShowSpectrogram=1"), std::string::npos);

  Action(*window, "actShowFormantTrack")->trigger();
  Action(*window, "actShowFZeroTrack")->trigger();
  shown = Count();
  EXPECT_EQ(shown.f1 + shown.f2 + shown.f0, 0);
  EXPECT_GT(shown.grey, plotPixels / 4);

  // Kept for the next start, with the tracks as they were left.
  window.reset();
  Open();
  EXPECT_TRUE(window->GetSettings().GetShowSpectrogram());
  EXPECT_TRUE(Action(*window, "actViewSpectrogram")->isChecked());
  EXPECT_FALSE(Action(*window, "actShowFormantTrack")->isChecked());
  Action(*window, "actViewWaveform")->trigger();
  EXPECT_NE(SettingsText().find("ShowSpectrogram=0"), std::string::npos);
}

TEST_F(MainWindowLowerViewTest, WhileRecording_TheSpectrogramAndTheWaveformShowTheTakeSoFar) {
  Action(*window, "actViewSpectrogram")->trigger();
  input->SetSourceSamples(Voice(1.5, 150.0), VirtualWaveIn::AtEnd::Stall);
  Action(*window, "actStartRecord")->trigger();
  ASSERT_TRUE(window->GetEngine().IsRecording());
  ASSERT_TRUE(WaitUntil([&] { return input->SourceLeft() == 0; }));
  WaitUntil([] { return false; }, 200);  // the last posted blocks
  ASSERT_TRUE(window->GetEngine().IsRecording());
  const int plotPixels = (box->width() - kPlotLeft) * (box->height() - kPlotTop);
  const PlotPixels live = Count();
  EXPECT_GT(live.grey, plotPixels / 4) << "the voice's spectrum so far";
  EXPECT_GT(live.f1, 0);
  EXPECT_GT(live.f2, 0);
  EXPECT_GT(live.f0, 0);

  Action(*window, "actViewWaveform")->trigger();
  const PlotPixels wave = Count();
  const int envelope = plotPixels - wave.black - wave.f0;
  EXPECT_GT(envelope, plotPixels / 10) << "the envelope of the take so far";
  ASSERT_TRUE(wndtest::StopRecordAndWaitForTheAnalysis(*window));
}

TEST_F(MainWindowLowerViewTest, NarrowBandAndDynamicRangeChangeThePicture) {
  Record(Voice(1.0, 120.0));
  Action(*window, "actViewSpectrogram")->trigger();
  const QImage wide = box->grab().toImage();
  Action(*window, "actNarrowBand")->trigger();
  const QImage narrow = box->grab().toImage();
  EXPECT_NE(wide, narrow);
  EXPECT_TRUE(window->GetSettings().GetSpectrogramNarrowBand());
  // A smaller range leaves more of the quiet spectrum white.
  Action(*window, "actSpectrogramRange80")->trigger();
  const int greyWide = Count().grey;
  Action(*window, "actSpectrogramRange40")->trigger();
  EXPECT_LT(Count().grey, greyWide);
  EXPECT_EQ(window->GetSettings().GetSpectrogramRange(), 40);
}

// The formant chart's half of the time view: a selection's blocks stand out from the dimmed rest, and the
// mouse over the chart reads out the formants there and the nearest guide.
TEST_F(MainWindowLowerViewTest, ASelectionDimsTheRestOfTheTakeOnTheFormantChart_AndTheMouseReadsItsFormants) {
  // Two vowels: 0.6 s of one, 0.9 s of another far from it on the chart.
  std::vector<int16_t> samples = Voice(0.6, 150.0, 700, 1200);
  const std::vector<int16_t> second = Voice(0.9, 150.0, 400, 2000);
  samples.insert(samples.end(), second.begin(), second.end());
  Record(samples);
  QWidget* formant = Child<QWidget>(*window, "pbxFormant");
  const QColor dimmed(45, 55, 70);
  // Once the trail has faded from over the take's dots.
  ASSERT_TRUE(WaitUntil([&] {
    const std::vector<FormantValue> trail = window->GetTrail();
    return std::all_of(trail.begin(), trail.end(), [](const FormantValue& v) { return v.f1 == 0.0; });
  }));
  ASSERT_GT(wndtest::ColourPixels(*formant, QColor(110, 140, 180)), 0);
  EXPECT_EQ(wndtest::ColourPixels(*formant, dimmed), 0);

  // A drag over 0.9 ... 1.2 s (at the default two seconds per width): the second vowel's dots keep their
  // colour, the first's are dimmed.
  const auto send = [&](QEvent::Type type, int x) {
    const QPointF at(kPlotLeft + x, box->height() / 2);
    QMouseEvent event(type, at, box->mapToGlobal(at), type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton,
                      type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(box, &event);
  };
  const int plotWidth = box->width() - kPlotLeft;
  send(QEvent::MouseButtonPress, plotWidth * 45 / 100);
  send(QEvent::MouseMove, plotWidth / 2);
  send(QEvent::MouseMove, plotWidth * 60 / 100);
  send(QEvent::MouseButtonRelease, plotWidth * 60 / 100);
  EXPECT_GT(wndtest::ColourPixels(*formant, dimmed), 0);
  EXPECT_GT(wndtest::ColourPixels(*formant, QColor(110, 140, 180)), 0);

  const QPointF at(formant->width() / 2, formant->height() / 2);
  QMouseEvent move(QEvent::MouseMove, at, formant->mapToGlobal(at), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
  QApplication::sendEvent(formant, &move);
  auto* reading = Child<QLabel>(*window, "lblReading");
  EXPECT_TRUE(reading->text().startsWith(QStringLiteral("F1 "))) << reading->text().toStdString();
  QEvent leave(QEvent::Leave);
  QApplication::sendEvent(formant, &leave);
  EXPECT_TRUE(reading->text().isEmpty());
}

// Pictures and data out: both charts into one PNG at the chosen size, the chart under the mouse copied,
// the practice attempts as a CSV table.
TEST_F(MainWindowLowerViewTest, ExportWritesTheChartsAtTheChosenSize_CopyTakesTheChartUnderTheMouse_AndAttemptsGoToCsv) {
  Record(Voice(1.5, 150.0));
  const fs::path picture = folder / "charts.png";
  hooks.choosePicture = [&] {
    return std::optional<TfrmMain::PictureRequest>(
        TfrmMain::PictureRequest{QString::fromStdString(picture.string()), TfrmMain::PictureCharts::Both, QSize(1800, 1200)});
  };
  Action(*window, "actExportPicture")->trigger();
  const QImage image(QString::fromStdString(picture.string()));
  ASSERT_EQ(image.size(), QSize(1800, 1200));
  // Scaled by two: the formant chart's black plot from (2 x 50, 2 x 34), the lower chart's from
  // (2 x 40) below the upper two thirds (2 x 400 logical rows).
  EXPECT_EQ(image.pixelColor(2 * 50 + 4, 2 * 34 + 4), QColor(0, 0, 0));
  EXPECT_EQ(image.pixelColor(10, 2 * 34 + 4), image.pixelColor(10, 10)) << "the axis band's face colour";
  EXPECT_EQ(image.pixelColor(2 * 40 + 4, 800 + 2 * 30 + 4), QColor(0, 0, 0));
  // A cancelled export writes nothing.
  hooks.choosePicture = [] { return std::optional<TfrmMain::PictureRequest>(); };
  fs::remove(picture);
  Action(*window, "actExportPicture")->trigger();
  EXPECT_FALSE(fs::exists(picture));

  // The chart the mouse was last over: the lower one, at its size on screen.
  const QPointF at(kPlotLeft + 20, box->height() / 2);
  QMouseEvent move(QEvent::MouseMove, at, box->mapToGlobal(at), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
  QApplication::sendEvent(box, &move);
  Action(*window, "actCopyChart")->trigger();
  EXPECT_EQ(QGuiApplication::clipboard()->image().size(), box->size());

  const fs::path csv = folder / "attempts.csv";
  hooks.chooseCsvFile = [&] { return QString::fromStdString(csv.string()); };
  Action(*window, "actSaveAttempts")->trigger();
  std::ifstream file(csv);
  std::string header;
  std::getline(file, header);
  EXPECT_EQ(header, "attempt,target,f1_hz,f2_hz,seconds,score_percent\r");
}

}  // namespace
}  // namespace vowelscope
