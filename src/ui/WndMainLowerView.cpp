// The main window's choice of what the lower chart shows under its dots: the waveform, or the take's
// spectrogram with the formant and F0 tracks over it, each switchable; the band and the dynamic range
// of the spectrogram. Every choice is kept in the settings.
#include <QAction>
#include <QActionGroup>
#include <QMenu>

#include "ui/WndMain.h"

namespace vowelscope {

namespace {

constexpr int kRanges[] = {40, 50, 60, 70, 80};  // dB offered for the spectrogram's grey scale

}  // namespace

void TfrmMain::CreateLowerViewActions() {
  const auto make = [this](QAction*& action, const char* name, const char* caption, void (TfrmMain::*execute)()) {
    action = new QAction(QString::fromUtf8(caption), this);
    action->setObjectName(QString::fromLatin1(name));
    action->setCheckable(true);
    connect(action, &QAction::triggered, this, [this, execute] { RunCommand([this, execute] { (this->*execute)(); }); });
  };
  make(actViewWaveform, "actViewWaveform", "波形(&A)", &TfrmMain::actViewWaveformExecute);
  make(actViewSpectrogram, "actViewSpectrogram", "スペクトログラム(&G)", &TfrmMain::actViewSpectrogramExecute);
  make(actNarrowBand, "actNarrowBand", "狭帯域 (30 ms)(&N)", &TfrmMain::LowerViewOptionChanged);
  make(actShowFormantTrack, "actShowFormantTrack", "フォルマントの点(&F)", &TfrmMain::LowerViewOptionChanged);
  make(actShowFZeroTrack, "actShowFZeroTrack", "F0 の点(&P)", &TfrmMain::LowerViewOptionChanged);
  auto* views = new QActionGroup(this);
  views->addAction(actViewWaveform);
  views->addAction(actViewSpectrogram);
  auto* ranges = new QActionGroup(this);
  for (int range : kRanges) {
    auto* action = new QAction(QStringLiteral("%1 dB").arg(range), this);
    action->setObjectName(QStringLiteral("actSpectrogramRange%1").arg(range));
    action->setCheckable(true);
    action->setData(range);
    ranges->addAction(action);
    connect(action, &QAction::triggered, this, [this, range] {
      RunCommand([this, range] {
        settings.SetSpectrogramRange(range);
        LowerViewOptionChanged();
      });
    });
    spectrogramRanges.push_back(action);
  }
}

void TfrmMain::AddLowerViewMenu(QMenu* view) {
  view->addSeparator();
  view->addAction(actViewWaveform);
  view->addAction(actViewSpectrogram);
  QMenu* options = view->addMenu(QStringLiteral("スペクトログラム(&S)"));
  options->setObjectName(QStringLiteral("mnuSpectrogram"));
  options->addAction(actNarrowBand);
  QMenu* range = options->addMenu(QStringLiteral("ダイナミックレンジ(&D)"));
  for (QAction* action : spectrogramRanges) range->addAction(action);
  options->addSeparator();
  options->addAction(actShowFormantTrack);
  options->addAction(actShowFZeroTrack);
}

void TfrmMain::ShowLowerViewSettings() {
  const bool shown = settings.GetShowSpectrogram();
  actViewSpectrogram->setChecked(shown);
  actViewWaveform->setChecked(!shown);
  actNarrowBand->setChecked(settings.GetSpectrogramNarrowBand());
  actShowFormantTrack->setChecked(settings.GetShowFormantTrack());
  actShowFZeroTrack->setChecked(settings.GetShowFZeroTrack());
  // A range kept from a hand-edited file that is not offered checks none of them.
  for (QAction* action : spectrogramRanges) action->setChecked(action->data().toInt() == settings.GetSpectrogramRange());
  lowerView.SettingsChanged();
}

void TfrmMain::actViewWaveformExecute() { SetLowerView(false); }

void TfrmMain::actViewSpectrogramExecute() { SetLowerView(true); }

void TfrmMain::SetLowerView(bool showSpectrogram) {
  settings.SetShowSpectrogram(showSpectrogram);
  LowerViewOptionChanged();
}

void TfrmMain::LowerViewOptionChanged() {
  settings.SetSpectrogramNarrowBand(actNarrowBand->isChecked());
  settings.SetShowFormantTrack(actShowFormantTrack->isChecked());
  settings.SetShowFZeroTrack(actShowFZeroTrack->isChecked());
  SaveSettings();
  ShowLowerViewSettings();
  lowerChart.ShowView();
}

}  // namespace vowelscope
