// The main window's guide commands: a guide set made from the held vowels of the take on screen, written
// into the user's guide folder and then selected, so that the speaker's own ellipses show at once; and
// the removal of such a set, which deletes its file; and the fit of the selected set to the speaker.

#include <QToolButton>

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "base/Error.h"
#include "config/Guideset.h"
#include "ui/Chartboxes.h"
#include "ui/DlgGuide.h"
#include "ui/Filetext.h"
#include "ui/WndMain.h"

namespace vowelscope {

namespace {

constexpr const char* kUnsavedTake = "録音";
constexpr const char* kNoUserFolder = "ガイドを保存するフォルダがありません (ホームフォルダが分かりません)。";
constexpr const char* kListFull = "ガイドは保存しましたが、ガイドの一覧がいっぱいのため選べません。";
constexpr const char* kAskRemove = "ガイド「%1」を削除しますか?\n%2";
constexpr const char* kNoMatchedVowel = "ガイドの母音と名付けた区間がないため、ガイドを話者に合わせられませんでした。";
constexpr const char* kFactorOutOfRange = "録音から求めた倍率 ×%1 は範囲 (×%2 ~ ×%3) の外です。母音の名前を確かめてください。";
constexpr const char* kRemoveFailed = "ガイド「%1」のファイルを削除できませんでした。\n%2";

// The vowels the guide box offers as names for the stretches: the set's shown regions (none without a set).
std::vector<std::string> EnabledCaptions(const Regions* regions) {
  std::vector<std::string> captions;
  if (regions == nullptr) return captions;
  for (int i = 0; i < regions->GetRegionCount(); ++i) {
    const FrequencyRegion* region = regions->GetRegion(i);
    if (region != nullptr && region->Enabled) captions.push_back(region->Caption);
  }
  return captions;
}

}  // namespace

bool TfrmMain::HaveFormants() const {
  const std::vector<FormantValue>* track = engine.GetFormantTrack();
  if (track == nullptr) return false;
  for (const FormantValue& value : *track) {
    if (value.f1 > 0.0 && value.f2 > 0.0) return true;
  }
  return false;
}

void TfrmMain::actMakeGuideExecute() {
  if (engine.IsRecording() || engine.IsAnalysing() || !HaveFormants()) return;
  const std::string& folder = regionsList.GetUserFolder();
  if (folder.empty()) throw Error(kNoUserFolder);
  TfrmGuide dialog(*engine.GetFormantTrack(), take.GetName().empty() ? std::string(kUnsavedTake) : take.GetName(),
                   EnabledCaptions(SelectedRegions()), folder, this);
  // The box itself reports a folder it cannot write and stays open with what was entered.
  if (!RunGuideBox(dialog) || dialog.WrittenPath().empty()) return;

  // Read back by the same reader as every set, listed after the others and selected.
  const int index = regionsList.AddUserSet(dialog.WrittenPath());
  if (index < 0) throw Error(kListFull);
  settings.SetCurrentRegions(regionsList.GetSelectorCaption(index));
  settings.SetCurrentTarget(std::string());
  SaveSettings();
  FillRegionsCombo();
  InvalidateFormantBackground();
  pbxFormant->update();
}

void TfrmMain::actRemoveGuideExecute() {
  if (engine.IsRecording() || !regionsList.IsUserSet(selectedRegions)) return;
  const int index = selectedRegions;
  const QString caption = FileTextToDisplay(regionsList.GetSelectorCaption(index));
  const QString file = FileTextToDisplay(regionsList.GetItem(index)->GetFileName());
  if (!AskYesNo(QString::fromUtf8(kAskRemove).arg(caption, file))) return;
  // A file that stays leaves the list as it was: the set is still there to be shown and removed later.
  if (!regionsList.Remove(index)) throw Error(QString::fromUtf8(kRemoveFailed).arg(caption, file).toStdString());

  // The set on screen is gone: the first one takes its place, as at a first start, without a target.
  settings.SetCurrentRegions(regionsList.GetCount() > 0 ? regionsList.GetSelectorCaption(0) : std::string());
  settings.SetCurrentTarget(std::string());
  SaveSettings();
  FillRegionsCombo();
  InvalidateFormantBackground();
  pbxFormant->update();
  lowerChart.Repaint();
}

bool TfrmMain::RunGuideBox(TfrmGuide& dialog) {
  if (dialog.Stretches().empty()) throw Error(TfrmGuide::kNoSteadyStretch);
  dialog.SetPlayer([this](size_t first, size_t count) { RunCommand([&] { PlayStretch(first, count); }); });
  return hooks.runGuide ? hooks.runGuide(dialog) : dialog.exec() == QDialog::Accepted;
}

void TfrmMain::PlayStretch(size_t first, size_t count) {
  SoundMemoryStream* sound = engine.GetSound();
  if (sound == nullptr || engine.IsRecording()) return;
  const uint64_t length = sound->GetLength();
  const uint64_t from = static_cast<uint64_t>(first) * kRecordingBlockFrames;
  if (from >= length) return;
  const auto frames = static_cast<unsigned>(std::min<uint64_t>(static_cast<uint64_t>(count) * kRecordingBlockFrames,
                                                               length - from));
  // A view of the stretch; the playback plays its own copy, so the view may go at once.
  SoundMemoryStream stretch(sound->GetData() + from * sound->GetFormat().GetBlockAlign(), frames, sound->GetFormat());
  StartPlaybackOf(stretch, static_cast<uint32_t>(from));
}

double TfrmMain::SelectedGuideScale() const {
  if (selectedRegions < 0 || selectedRegions >= regionsList.GetCount()) return 0.0;
  return settings.GetGuideScale(regionsList.GetSelectorCaption(selectedRegions));
}

void TfrmMain::UpdateGuideScaleButton() {
  // A set added or removed may take the address of the one the fitted copy was made from.
  fittedRegions.reset();
  fittedFrom = nullptr;
  const double factor = SelectedGuideScale();
  btnGuideScale->setText(factor > 0.0 ? QStringLiteral("×%1").arg(factor, 0, 'f', 2) : QStringLiteral("なし"));
}

void TfrmMain::SetGuideScale(double factor) {
  if (selectedRegions < 0 || selectedRegions >= regionsList.GetCount()) return;
  settings.SetGuideScale(regionsList.GetSelectorCaption(selectedRegions), factor);
  SaveSettings();
  UpdateGuideScaleButton();
  // The target keeps its vowel; its ellipse, the score and the chart follow the fitted set.
  RefreshScoreTarget();
  InvalidateFormantBackground();
  pbxFormant->update();
}

void TfrmMain::actFitGuideExecute() {
  const Regions* set = selectedRegions >= 0 && selectedRegions < regionsList.GetCount()
                           ? regionsList.GetItem(selectedRegions)
                           : nullptr;
  if (engine.IsRecording() || engine.IsAnalysing() || !HaveFormants() || set == nullptr) return;
  TfrmGuide dialog(*engine.GetFormantTrack(), take.GetName().empty() ? std::string(kUnsavedTake) : take.GetName(),
                   EnabledCaptions(set), std::string(), this, TfrmGuide::Purpose::FitToSpeaker);
  if (!RunGuideBox(dialog)) return;
  // Measured against the set as read, whatever factor it is shown with now.
  const double factor = GuideScaleFromTake(*engine.GetFormantTrack(), dialog.Stretches(), dialog.Labels(), *set);
  if (std::isnan(factor)) throw Error(kNoMatchedVowel);
  if (factor < Settings::kGuideScaleMin || factor > Settings::kGuideScaleMax) {
    throw Error(QString::fromUtf8(kFactorOutOfRange)
                    .arg(factor, 0, 'f', 2)
                    .arg(Settings::kGuideScaleMin, 0, 'f', 2)
                    .arg(Settings::kGuideScaleMax, 0, 'f', 2)
                    .toStdString());
  }
  SetGuideScale(factor);
}

}  // namespace vowelscope
