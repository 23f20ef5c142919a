#include "ui/WndMain.h"

#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QFontMetrics>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QLabel>
#include <QMessageBox>
#include <QSocketNotifier>
#include <QStatusBar>
#include <QTimer>

#include <algorithm>
#include <filesystem>
#include <new>

#include "base/Error.h"
#include "base/Fileutilities.h"
#include "base/Stringutilities.h"
#include "config/Guideset.h"
#include "platform/Filesystem.h"
#include "platform/Interruption.h"
#include "sound/Recordingformat.h"
#include "ui/Chartboxes.h"
#include "ui/DlgAbout.h"
#include "ui/DlgOption.h"
#include "ui/Dialogfont.h"
#include "ui/DlgProgress.h"
#include "ui/Filetext.h"
#include "ui/Pitchreadout.h"
#include "ui/Wndmessages.h"

namespace vowelscope {

namespace {

constexpr const char* kOutOfMemory = "メモリの確保に失敗しました。";
constexpr const char* kSaveFailed = "設定を保存できませんでした。";
constexpr int kStatusMessageMs = 10000;
// The blocks the capture thread may queue before the window takes them: 30 s of them (48 kB), so that
// only a window stalled that long loses any.
constexpr size_t kBlockQueueLength = 1200;

}  // namespace

const char* const TfrmMain::kRecordStartFailed = "録音を開始できませんでした。入力デバイスを確認してください。";
const char* const TfrmMain::kAnalysisStartFailed = "F0 分析を開始できませんでした。";
const char* const TfrmMain::kPlayStartFailed = "再生を開始できませんでした。出力デバイスを確認してください。";
const char* const TfrmMain::kRecordLimitReached = "最大録音時間に達したため、録音を終了しました。";
const char* const TfrmMain::kInputMissing = "入力デバイス「%1」が見つからないため、既定の入力で録音しています。";
// The input or output stopped delivering (a device unplugged, the sound server gone).
constexpr const char* kInputLost = "録音デバイスが応答しなくなったため、録音を停止しました。";
constexpr const char* kOutputLost = "再生デバイスが応答しなくなったため、再生を停止しました。";
constexpr const char* kOfferRecovery = "前回の録音が保存されていません。復元しますか?";
constexpr const char* kRecoveryFailed = "前回の録音を読み込めませんでした。";

TfrmMain::TfrmMain(Environment environment)
    : hooks(std::move(environment.hooks)),
      formantTrail(FormantChart::kTrailLength),
      blockQueue(kBlockQueueLength),
      settings(environment.settingsFile ? *environment.settingsFile : Settings::GetSettingsFileName()),
      regionsList(environment.regionsFolder ? *environment.regionsFolder : RegionsList().GetFolder(), UserRegionsFolder()),
      engine(&settings, environment.input != nullptr ? AudioInputs::Only(std::move(environment.input))
                                                     : AudioInputs(std::move(environment.inputs))),
      take(engine.GetTake()),
      lowerView(std::make_unique<EngineViewSource>(engine), settings),
      playback(Engine::GetSoundFormat(), std::move(environment.output)) {
  if (environment.recoveryFile) {
    engine.SetRecoveryFile(*environment.recoveryFile);
  } else if (!environment.settingsFile) {
    // A take in progress is the user's data: it is kept in the data folder, beside the guide sets they made.
    const std::string data = platform::GetUserDataFolder();
    if (!data.empty()) {
      const std::filesystem::path folder = std::filesystem::path(data) / "Halcyon" / "Vowelscope";
      std::error_code failure;  // a folder that cannot be made leaves the take in memory only, as before
      std::filesystem::create_directories(folder, failure);
      engine.SetRecoveryFile((folder / "Recovery.wav").string());
    }
  }
  CreateControls();
  FormCreate();
}

TfrmMain::~TfrmMain() {
  FormDestroy();
  take.RemoveListener(this);
  // The capture thread has ended; the notifier goes before the descriptor it watches is closed.
  delete blockNotifier;
  blockNotifier = nullptr;
}

// ---------------------------------------------------------------------------------------------------
// Commands and their frame

void TfrmMain::RunCommand(const std::function<void()>& function) {
  try {
    function();
  } catch (const Error& error) {
    ShowError(QString::fromUtf8(error.what()));
  } catch (const std::bad_alloc&) {
    ShowError(QString::fromUtf8(kOutOfMemory));
  } catch (const std::exception&) {
    // Any other failure ends the command the same way, as an error without a message of its own.
    ShowError(QString());
  }
  UpdateActions();
}

void TfrmMain::ShowError(const QString& message) {
  if (hooks.showError) {
    hooks.showError(message);
    return;
  }
  QMessageBox box(QMessageBox::Critical, QString::fromUtf8(kAppTitle), message, QMessageBox::Ok, this);
  box.exec();
}

void TfrmMain::ShowWarning(const QString& message) {
  // The status bar shows one line; several warnings are put side by side.
  QString line = message;
  line.replace(QLatin1Char('\n'), QStringLiteral("  "));
  statusBar()->showMessage(line);
}

void TfrmMain::OfferRecoveredTake() {
  if (!engine.HasRecoverableTake()) return;
  if (!AskYesNo(QString::fromUtf8(kOfferRecovery))) {
    engine.DiscardRecovery();
    return;
  }
  take.BeginAnalysis(AnalysisOf::Sound);
  if (!engine.RecoverTake()) {
    take.EndAnalysis(false);
    throw Error(kRecoveryFailed);
  }
  // Unsaved until the user saves it; the file stays until then.
  take.ClearFile(true);
  if (!ShowAnalysisProgress()) throw Error(kAnalysisStartFailed);
}

void TfrmMain::OnTerminationRequest() {
  // The take so far is ended as by the stop button, so that it is whole in memory and on disk; the
  // window closes once that take and its analysis are in.
  if (engine.IsRecording()) actStopRecord->trigger();
  terminationPending = true;
}

void TfrmMain::OnInterruptionSignal() {
  platform::DrainInterruptionDescriptor();
  if (platform::InterruptingSignal() == 0 || destroying) return;
  platform::ClearInterruption();
  RunCommand([this] { OnTerminationRequest(); });
}

void TfrmMain::UpdateActions() {
  if (terminationPending && !engine.IsRecording() && !engine.IsAnalysing() && !take.IsAnalysisPending() &&
      QApplication::activeModalWidget() == nullptr) {
    terminationPending = false;
    QTimer::singleShot(0, this, [this] { close(); });
  }
  const bool recording = engine.IsRecording();
  const bool playing = playback.IsPlaying();
  // Until the take has the analysis's verdict, whatever the worker's state: the actions change with
  // what the take announces, not a moment before.
  const bool analysing = engine.IsAnalysing() || take.IsAnalysisPending();
  actStartRecord->setEnabled(!playing && !recording);
  actStopRecord->setEnabled(recording);
  bool haveSound = false;
  if (!recording && !playing && !analysing) {
    const SoundMemoryStream* sound = engine.GetSound();
    haveSound = sound != nullptr && sound->GetLength() > 0;
  }
  actStartPlay->setEnabled(!recording && haveSound && !playing);
  actPlayWhole->setEnabled(!recording && haveSound && !playing);
  actStopPlay->setEnabled(playing);
  actOption->setEnabled(!recording);
  actSave->setEnabled(!recording);
  actLoad->setEnabled(!recording);
  actAnalyseFile->setEnabled(!recording);
  bool haveTake = false;
  if (!recording && !analysing) haveTake = engine.GetSound()->GetLength() > 0;
  actReanalyse->setEnabled(haveTake);
  actFitRanges->setEnabled(!recording && SelectedRegions() != nullptr);
  actMakeGuide->setEnabled(haveTake && HaveFormants());
  actFitGuide->setEnabled(haveTake && HaveFormants() && SelectedRegions() != nullptr);
  for (QAction* action : {actGuideScaleNone, actGuideScaleMan, actGuideScaleWoman, actGuideScaleChild}) {
    action->setEnabled(!recording && selectedRegions >= 0);
  }
  actRemoveGuide->setEnabled(!recording && regionsList.IsUserSet(selectedRegions));
  UpdateTitle();
}

void TfrmMain::FormCreate() {
  settings.Load();
  RestoreWindowLayout();
  FillRecentMenu();
  try {
    regionsList.Scan();
  } catch (const Error&) {
    // No guide sets: the selector simply stays empty.
  }
  take.AddListener(this);
  // A termination signal is heard when it comes (also one caught before the window was made).
  if (const int descriptor = platform::InterruptionDescriptor(); descriptor >= 0) {
    auto* notifier = new QSocketNotifier(static_cast<qintptr>(descriptor), QSocketNotifier::Read, this);
    connect(notifier, &QSocketNotifier::activated, this, [this] { OnInterruptionSignal(); });
  }
  engine.AddAudioCallback(CallbackMethod<TfrmMain, AudioCallbackParams>(this, &TfrmMain::OnAudioInEvent));
  // Queued blocks are shown when the capture thread's wake-up comes. Without a descriptor to watch
  // (none could be made), the queue is looked at once a block time instead.
  if (const int descriptor = blockWakeup.Descriptor(); descriptor >= 0) {
    blockNotifier = new QSocketNotifier(static_cast<qintptr>(descriptor), QSocketNotifier::Read, this);
    connect(blockNotifier, &QSocketNotifier::activated, this, [this] { OnBlocksQueued(); });
  } else {
    auto* looker = new QTimer(this);
    looker->setInterval(static_cast<int>(kRecordingBlockSeconds * 1000));
    connect(looker, &QTimer::timeout, this, [this] { OnBlocksQueued(); });
    looker->start();
  }
  engine.AddBlockCallback(CallbackMethod<TfrmMain, BlockResult>(this, &TfrmMain::OnFormantValue));
  engine.AddFZeroAnalyzeCallback(CallbackMethod<TfrmMain, bool>(this, &TfrmMain::OnAnalysisDone));
  playback.AddCallback(CallbackMethod<TfrmMain, AudioCallbackParams>(this, &TfrmMain::OnAudioOutEvent));
  engine.AddProgressCallback(CallbackMethod<TfrmMain, ProgressCallbackParams>(this, &TfrmMain::OnAnalysisProgress));
  UpdateStatusBar();
  // What was read with a fault (a value not wholly a number, guide files not taken) is said once.
  std::string warning = settings.GetLoadWarning();
  const std::string scanWarning = regionsList.GetScanWarning();
  if (!warning.empty() && !scanWarning.empty()) warning += "  ";
  warning += scanWarning;
  if (!warning.empty()) ShowWarning(QString::fromStdString(warning));
  FillRegionsCombo();
  UpdateActions();
  Post(UM_CREATED);
}

void TfrmMain::FormDestroy() {
  if (destroying) return;
  destroying = true;
  StopPlayback();
  engine.StopRecord(true);
}

void TfrmMain::closeEvent(QCloseEvent* event) {
  // A take not yet saved is offered for saving first; a recording in progress is dropped without
  // analysis, playback stops.
  if (!destroying && !engine.IsRecording()) {
    bool mayClose = false;
    RunCommand([&] { mayClose = MayReplaceTake(); });
    if (!mayClose) {
      event->ignore();
      return;
    }
  }
  if (!destroying) {
    StoreWindowLayout();
    SaveSettings();
  }
  FormDestroy();
  QMainWindow::closeEvent(event);
}

void TfrmMain::UpdateStatusBar() {
  sbrStatus->setText(QStringLiteral("最大録音時間: %1 分").arg(settings.GetMaxRecordMinute()));
}

void TfrmMain::SaveSettings() {
  if (!settings.Save()) statusBar()->showMessage(QString::fromUtf8(kSaveFailed), kStatusMessageMs);
}

void TfrmMain::FillRegionsCombo() {
  const QSignalBlocker quiet(cbxRegions);
  cbxRegions->setUpdatesEnabled(false);
  cbxRegions->clear();
  int found = -1;
  try {
    for (int i = 0; i < regionsList.GetCount(); ++i) {
      // A caption another set already has comes with its file name, so that both can be picked.
      const std::string caption = regionsList.GetSelectorCaption(i);
      cbxRegions->addItem(FileTextToDisplay(caption));
      if (caption == settings.GetCurrentRegions()) found = i;
    }
  } catch (const std::out_of_range&) {
    // The list changed under the loop; keep what was filled.
  }
  // Without a stored choice (a first start, or a set that is gone) the first set that shows anything
  // is chosen rather than an empty chart (an empty or unreadable file); the setting changes only when
  // the user picks one. The remembered target belongs to the remembered set only.
  const bool remembered = found >= 0;
  if (found < 0 && cbxRegions->count() > 0) found = std::min(regionsList.FindFirstUsable(), cbxRegions->count() - 1);
  cbxRegions->setCurrentIndex(found);
  selectedRegions = found;
  cbxRegions->setUpdatesEnabled(true);
  FitRegionsComboWidth();
  UpdateGuideScaleButton();
  ResetTarget();
  if (remembered) RestoreTarget();
}

void TfrmMain::FitRegionsComboWidth() {
  // The box is as wide as its longest caption, so that sets told apart only at the end of their
  // captions ("... 1952)" of the men, women and children) can be told apart when closed; a caption too
  // long for the bar is cut in the box and shows whole in the open list.
  const QFontMetrics metrics(cbxRegions->font());
  int widest = 0;
  for (int i = 0; i < cbxRegions->count(); ++i) widest = std::max(widest, metrics.horizontalAdvance(cbxRegions->itemText(i)));
  QStyleOptionComboBox option;
  option.initFrom(cbxRegions);
  const QSize box = cbxRegions->style()->sizeFromContents(QStyle::CT_ComboBox, &option, QSize(widest, metrics.height()),
                                                          cbxRegions);
  cbxRegions->setFixedWidth(std::clamp(box.width(), Scaled(kMinRegionsComboWidth), Scaled(kMaxRegionsComboWidth)));
  cbxRegions->view()->setMinimumWidth(std::min(box.width(), 3 * Scaled(kMaxRegionsComboWidth)));
}

void TfrmMain::cbxRegionsChange(int index) {
  RunCommand([&] {
    selectedRegions = index;
    // The set's own bytes, not the decoded text, so that a caption in another encoding is found again.
    if (index >= 0 && index < regionsList.GetCount()) settings.SetCurrentRegions(regionsList.GetSelectorCaption(index));
    // A target belongs to its set.
    settings.SetCurrentTarget(std::string());
    SaveSettings();
    UpdateGuideScaleButton();
    ResetTarget();
    InvalidateFormantBackground();
    pbxFormant->update();
    lowerChart.Repaint();
  });
}

void TfrmMain::actStartRecordExecute() {
  if (engine.IsRecording()) return;
  if (!MayReplaceTake()) return;
  statusBar()->clearMessage();
  // The capture thread adds to the trail from its first block: emptied before it starts. The rest of
  // the last take goes when the new one announces itself.
  ClearTrail();
  if (!engine.StartRecord()) throw Error(kRecordStartFailed);
  if (!engine.GetMissingInput().empty()) {
    ShowWarning(QString::fromUtf8(kInputMissing).arg(FileTextToDisplay(engine.GetMissingInput())));
  }
}

void TfrmMain::actStopRecordExecute() {
  if (!engine.IsRecording()) return;
  take.BeginAnalysis(AnalysisOf::Recording);
  engine.StopRecord(false);
}

void TfrmMain::OnRecordEnded(bool deviceLost) {
  if (engine.IsRecording()) {
    // The capture of this recording still runs: the message is from the last one, which the user
    // stopped (and this one replaced) before it came. It must not end this one.
    if (!engine.HasCaptureEnded()) return;
    // Ended by itself (length limit or device failure): this is the real stop, and the analysis starts.
    take.BeginAnalysis(AnalysisOf::Recording);
    engine.StopRecord(false);
  }
  if (destroying) return;
  const uint32_t length = engine.GetSound()->GetLength();
  if (length > 0 && length >= engine.GetMaxRecordSamples()) statusBar()->showMessage(QString::fromUtf8(kRecordLimitReached));
  // Said where the user looks while speaking, and kept until the next message.
  if (deviceLost) ShowWarning(QString::fromUtf8(kInputLost));
  // Nothing to wait for when no analysis was started for this recording or its verdict is in already;
  // a box already shown waits for it itself.
  if (!take.IsAnalysisPending() || progressDialog != nullptr) return;

  if (!ShowAnalysisProgress()) throw Error(kAnalysisStartFailed);
}

bool TfrmMain::ShowAnalysisProgress() {
  auto dialog = std::make_unique<TfrmProgress>(this);
  progressDialog = dialog.get();
  // The completion message, also one already queued, closes it from inside its modal loop.
  dialog->exec();
  progressDialog = nullptr;
  dialog.reset();
  return !take.LastAnalysisFailed();
}

void TfrmMain::TakeChanged(Take&, TakeChange change) {
  if (destroying) return;
  switch (change) {
    case TakeChange::Recording:
      // The charts show the new take only: no dots, waveform or live F0 of the last one.
      pnlPitch->Clear();
      lowerView.BeginRecording();
      practice.Start();
      lowerChart.Repaint();
      break;
    case TakeChange::LiveBlock: {
      const FZeroValue& newest = take.GetLivePitch().values.back();
      pnlPitch->SetPitch(newest.frequency > 0.0f ? static_cast<double>(newest.frequency) : 0.0);
      FollowLiveEnd();
      // Forty times a second, and nothing the actions depend on.
      return;
    }
    case TakeChange::Recorded:
      // The capture thread has ended: what it queued and was not shown yet lights the trail, as every
      // block of the take does, before the trail fades.
      TrailQueuedBlocks();
      pnlLevel->SetLevel(0);
      pnlPitch->Clear();
      // The last stretch of the take is an attempt too.
      practice.Finish();
      ShowScore();
      tmrFade->start();
      RebuildWaveform();
      break;
    case TakeChange::Analysing:
      break;
    case TakeChange::Analysed:
      if (take.GetAnalysisOf() == AnalysisOf::Sound && !take.LastAnalysisFailed()) {
        // A new sound: the trail held the last live values, and the new take has none until it is played.
        ClearTrail();
        pnlLevel->SetLevel(0);
        RebuildWaveform();
      }
      lowerChart.Repaint();
      // The whole take's dots waited for the finished track.
      pbxFormant->update();
      break;
    case TakeChange::Opened:
      // The live trail belongs to another take.
      ClearTrail();
      RebuildWaveform();
      if (!take.GetOpenWarning().empty()) ShowWarning(QString::fromStdString(take.GetOpenWarning()));
      break;
    case TakeChange::Named:
      break;
  }
  UpdateActions();
  // The box waited for this verdict; the window behind it is up to date when it goes.
  if (change == TakeChange::Analysed && progressDialog != nullptr) progressDialog->Finish();
}

void TfrmMain::tmrFadeTimer() {
  formantTrail.Fade();
  if (formantTrail.IsEmpty()) tmrFade->stop();
  pbxFormant->update();
}

void TfrmMain::ClearTrail() {
  tmrFade->stop();
  formantTrail.Clear();
  pbxFormant->update();
}

void TfrmMain::actStartPlayExecute() { StartPlayback(); }

void TfrmMain::StartPlayback() {
  SoundMemoryStream* sound = engine.GetSound();
  if (sound == nullptr) return;
  const TimeView::Stretch stretch = lowerView.StretchToPlay();
  StartPlaybackOf(*sound, 0, static_cast<uint32_t>(stretch.first), static_cast<uint32_t>(stretch.last));
}

void TfrmMain::StartPlaybackOf(SoundMemoryStream& sound, uint32_t offset, uint32_t first, uint32_t last) {
  StopPlayback();
  // The playback timer sets the trail from now on.
  tmrFade->stop();
  playbackOffset = offset;
  switch (playback.Start(sound, first, last)) {
    case Playback::StartResult::Started:
    case Playback::StartResult::NothingToPlay:
      return;
    case Playback::StartResult::OutOfMemory:
      throw Error(kOutOfMemory);
    case Playback::StartResult::DeviceFailed:
      // Nothing plays and nothing will report an end; say so, as for a recording that cannot start.
      throw Error(kPlayStartFailed);
  }
}

void TfrmMain::actStopPlayExecute() { StopPlayback(); }

void TfrmMain::StopPlayback() {
  playback.Stop();
  lowerChart.Repaint();
  if (pnlLevel != nullptr) pnlLevel->SetLevel(0);
}

void TfrmMain::tmrPlayingTimer() {
  const uint32_t position = TakePlaybackPosition();
  SetTrailForPlayback(position);
  lowerChart.FollowPlayback(position);
  pnlLevel->SetLevel(TLevelPanel::LevelOf(formantTrail.Newest().power));
}

void TfrmMain::actOptionExecute() {
  const std::string guide = selectedRegions >= 0 && selectedRegions < regionsList.GetCount()
                                ? regionsList.GetSelectorCaption(selectedRegions)
                                : std::string();
  switch (ExecuteOptions(this, settings, guide, engine.GetInputDevices())) {
    case OptionsResult::Cancelled:
      return;
    case OptionsResult::SaveFailed:
      statusBar()->showMessage(QString::fromUtf8(kSaveFailed), kStatusMessageMs);
      break;
    case OptionsResult::Saved:
      break;
  }
  UpdateGuideScaleButton();
  InvalidateFormantBackground();
  RefreshScoreTarget();
  pbxFormant->update();
  lowerChart.Repaint();
  UpdateStatusBar();
  OfferReanalysis();
}

void TfrmMain::actAboutExecute() {
  TfrmAbout dialog(this);
  dialog.exec();
}

void TfrmMain::actExitExecute() { close(); }

// ---------------------------------------------------------------------------------------------------
// Messages and listeners

void TfrmMain::Post(QEvent::Type type, int wParam) {
  QCoreApplication::postEvent(this, TMessageEvent::Handing(new TMessageEvent(type, wParam)));
}

bool TfrmMain::event(QEvent* event) {
  TMessageEvent::Received(event);
  const QEvent::Type type = event->type();
  if (type == UM_CREATED) {
    pnlRegions->update();
    RunCommand([&] { OfferRecoveredTake(); });
  } else if (type == UM_PLAY_STARTED) {
    RunCommand([&] { tmrPlaying->start(); });
  } else if (type == UM_PLAY_ENDED) {
    const bool lost = static_cast<TMessageEvent*>(event)->wParam == kDeviceLost;
    RunCommand([&] {
      tmrPlaying->stop();
      StopPlayback();
      if (lost) ShowWarning(QString::fromUtf8(kOutputLost));
    });
  } else if (type == UM_RECORD_STARTED) {
    // Nothing: the actions follow from the Engine's state.
  } else if (type == UM_RECORD_ENDED) {
    const bool lost = static_cast<TMessageEvent*>(event)->wParam == kDeviceLost;
    RunCommand([&] { OnRecordEnded(lost); });
  } else if (type == UM_ANALYSIS_DONE) {
    const bool success = static_cast<TMessageEvent*>(event)->wParam != 0;
    RunCommand([&] { take.EndAnalysis(success); });
  } else if (type == UM_ANALYSIS_PROGRESS) {
    if (progressDialog != nullptr) progressDialog->SetPosition(static_cast<TMessageEvent*>(event)->wParam);
  } else {
    return QMainWindow::event(event);
  }
  return true;
}

void TfrmMain::OnAudioInEvent(AudioCallbackParams& params) {
  switch (params.type) {
    case kAudioStarted: Post(UM_RECORD_STARTED); break;
    case kAudioEnded: Post(UM_RECORD_ENDED, 1); break;
    case kAudioFailed: Post(UM_RECORD_ENDED, 0); break;
    case kAudioLost: Post(UM_RECORD_ENDED, kDeviceLost); break;
    default: break;
  }
}

void TfrmMain::OnFormantValue(BlockResult& block) {
  // No allocation and no lock: the record is copied into the ring, and the wake-up is one write to a
  // non-blocking descriptor. A block finding the ring full is dropped (counted by the queue) rather than
  // holding up the capture.
  if (blockQueue.Push(block)) blockWakeup.Signal();
}

void TfrmMain::OnBlocksQueued() {
  // Drained first: a block queued after this wakes the window again, so none is left unshown. Only
  // the blocks waiting now are taken: a capture thread as fast as this one must not keep it here, away
  // from the other events, for good.
  blockWakeup.Drain();
  BlockResult block;
  for (size_t waiting = blockQueue.Waiting(); waiting > 0 && blockQueue.Pop(block); --waiting) {
    OnBlockMessage(block);
  }
}

void TfrmMain::TrailQueuedBlocks() {
  BlockResult block;
  while (blockQueue.Pop(block)) formantTrail.Add(block.formant);
}

void TfrmMain::OnAnalysisDone(bool& success) { Post(UM_ANALYSIS_DONE, success ? 1 : 0); }

void TfrmMain::OnAudioOutEvent(AudioCallbackParams& params) {
  switch (params.type) {
    case kAudioStarted: Post(UM_PLAY_STARTED); break;
    case kAudioEnded: Post(UM_PLAY_ENDED, 1); break;
    case kAudioFailed: Post(UM_PLAY_ENDED, 0); break;
    case kAudioLost: Post(UM_PLAY_ENDED, kDeviceLost); break;
    default: break;
  }
}

void TfrmMain::OnAnalysisProgress(ProgressCallbackParams& params) {
  Post(UM_ANALYSIS_PROGRESS, TfrmProgress::BarPosition(params));
}

}  // namespace vowelscope
