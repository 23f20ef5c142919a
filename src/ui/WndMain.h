#pragma once
// The program's one window. It owns the long-lived objects (settings, guide sets, the Engine that
// records and analyses, the playback, the chart state), offers the commands as actions shared by the
// menu and the toolbar, and turns what the devices and the F0 worker report on their own threads into
// posted messages handled here. It coordinates only: the take's state is the Take's, which the window
// listens to; the charts are painted by charts/, the playback is audio/'s, the dialogs live in their
// own files.
//
// Threads: everything belongs to the user-interface thread except the five listeners, which run on the
// capture, playback or F0 worker thread; they only post messages, except the capture thread's, which
// queues its block in a ring made beforehand and wakes this thread through a descriptor, so that it
// allocates nothing and takes no lock per block.

#include <QEvent>
#include <QMainWindow>
#include <QPointer>
#include <QSize>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "analysis/Formantvalue.h"
#include "audio/Playback.h"
#include "charts/Formantchart.h"
#include "charts/Formanttrail.h"
#include "charts/Fzerochart.h"
#include "charts/Lowerview.h"
#include "charts/Practice.h"
#include "charts/Timeview.h"
#include "charts/Waverender.h"
#include "config/Regionslist.h"
#include "config/Settings.h"
#include "audio/Audiocallback.h"
#include "engine/Blockqueue.h"
#include "engine/Engine.h"
#include "engine/Take.h"
#include "platform/Wakeup.h"
#include "platform/Wavedevice.h"
#include "platform/Wavedevicelist.h"
#include "sound/Soundmemorystream.h"
#include "ui/Lowerchart.h"
#include "ui/Timebox.h"

class QAction;
class QComboBox;
class QDragEnterEvent;
class QDropEvent;
class QLabel;
class QMenu;
class QPainter;
class QProgressBar;
class QSocketNotifier;
class QSplitter;
class QTimer;
class QToolBar;
class QToolButton;

namespace vowelscope {

class TfrmGuide;
class TfrmProgress;
class TLevelPanel;
class TPaintBox;
class TPitchReadout;
class TTargetPanel;

class TfrmMain : public QMainWindow, private TakeListener {
  Q_OBJECT

 public:
  // Columns a click in the F0 chart's scroll track moves (the thumb shows a page).
  static constexpr int kFZeroLargeChange = TLowerChart::kLargeChange;

  // The answers to "save the take first?".
  enum class TakeAnswer { Save, Discard, Cancel };

  // A picture of the charts to write: which of them, the file (its suffix names the format) and the size.
  enum class PictureCharts { Formant, Lower, Both };
  struct PictureRequest {
    QString path;
    PictureCharts charts = PictureCharts::Both;
    QSize size;
  };

  // Where the window asks the user: the file dialogs, the error box and the yes/no questions. Unset
  // members show the toolkit's own dialogs; tests give answers of their own.
  struct Hooks {
    std::function<QString()> chooseSaveFile;
    std::function<QString()> chooseOpenFile;
    std::function<QString()> chooseAudioFile;
    std::function<void(const QString&)> showError;
    std::function<bool(const QString&)> askYesNo;
    // Asked before a command replaces a take that was never saved.
    std::function<TakeAnswer(const QString&)> askSaveTake;
    // The open and save commands' check that a file exists (FileExists when unset).
    std::function<bool(const std::string&)> fileExists;
    // Runs the guide-creation box; true when it wrote a set (dialog.exec() accepted when unset).
    std::function<bool(TfrmGuide&)> runGuide;
    // The picture to write (nothing: cancelled) and the CSV file for the attempts (empty: cancelled).
    std::function<std::optional<PictureRequest>()> choosePicture;
    std::function<QString()> chooseCsvFile;
  };

  // Where the window records from, plays to and keeps its files. Unset members take the defaults: the
  // default sound devices, Settings.ini in the user's folder, the regions folder beside the program.
  struct Environment {
    // The one input recorded from, whatever the settings name; unset: the one of `inputs` they name.
    std::shared_ptr<WaveInDevice> input;
    // The inputs the options offer and a recording picks from (the machine's when unset).
    std::shared_ptr<WaveInDeviceList> inputs;
    std::shared_ptr<WaveOutDevice> output;
    std::optional<std::string> settingsFile;
    std::optional<std::string> regionsFolder;
    // Where a recording is streamed so that a crash does not lose it. Unset: Recovery.wav in the user's
    // data folder, and none at all when the settings file is given (tests set both).
    std::optional<std::string> recoveryFile;
    Hooks hooks;
  };

  explicit TfrmMain(Environment environment = {});
  ~TfrmMain() override;

  // The message shown when a recording could not start.
  static const char* const kRecordStartFailed;
  // The message shown when the F0 analysis of a finished recording could not run.
  static const char* const kAnalysisStartFailed;
  // The message shown when a playback could not start.
  static const char* const kPlayStartFailed;
  // The question before an unsaved take is replaced or the program ends.
  static const char* const kAskSaveTake;
  // The status bar's note that a recording stopped at its length limit.
  static const char* const kRecordLimitReached;
  // The status bar's note that the input the settings name is not there (%1: its name).
  static const char* const kInputMissing;

  // What the window shows, for those who watch it (the screenshot program, the tests); the commands
  // are its actions and controls, found by their object names.
  const Engine& GetEngine() const { return engine; }
  const Settings& GetSettings() const { return settings; }
  const Playback& GetPlayback() const { return playback; }
  std::vector<FormantValue> GetTrail() const { return formantTrail.Snapshot(); }
  const std::vector<WaveRender::PeakType>& GetWavePeaks() const { return lowerView.GetPeaks(); }
  const TimeView& GetTimeView() const { return lowerView.GetTimeView(); }
  int GetSelectedRegions() const { return selectedRegions; }
  bool IsAnalysisBoxShown() const { return progressDialog != nullptr; }
  // A recording was stopped (or a file given) and its analysis has not yet reported its end.
  bool IsAnalysisPending() const { return take.IsAnalysisPending(); }
  // A take recorded or analysed from a file that has not been saved since.
  bool IsTakeUnsaved() const { return take.IsUnsaved(); }

  // Files given on the command line or dropped on the window (WndMainOpen.cpp): the first is opened as
  // the File menu would (a session by any of its three names, any other audio file analysed); the window
  // holds one take, so the status bar names how many others were left.
  void OpenFiles(const QStringList& files);
  // The name shown in the title and message boxes.
  static const char* const kAppTitle;

 protected:
  bool event(QEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dropEvent(QDropEvent* event) override;

 private:
  Hooks hooks;

  // Members, constructed in this order and destroyed in the reverse one. The block queue and its
  // wake-up come before the Engine, whose threads may still report while it is being destroyed.
  FormantTrail formantTrail;
  BlockQueue blockQueue;
  platform::Wakeup blockWakeup;
  Settings settings;
  RegionsList regionsList;
  Engine engine;
  Take& take;  // the Engine's
  FormantChart formantChart;  // holds the cached chart background
  // The lower chart: its view of the take and what it keeps for its paints, and its widgets.
  LowerView lowerView;
  TLowerChart lowerChart{lowerView};
  Playback playback;
  TfrmProgress* progressDialog = nullptr;
  int selectedRegions = -1;

  // Controls.
  QWidget* pnlMain = nullptr;
  QWidget* ControlBar1 = nullptr;
  QToolBar* tbTools = nullptr;
  QWidget* pnlRegions = nullptr;
  QLabel* lblRegions = nullptr;
  QComboBox* cbxRegions = nullptr;
  // Beside the selector: the factor the set is fitted to the speaker by ("×1.16", or "なし"), with a
  // menu of the speaker types and the fit from a calibration take.
  QToolButton* btnGuideScale = nullptr;
  QWidget* pnlFormant = nullptr;
  TLevelPanel* pnlLevel = nullptr;
  QProgressBar* pbrLevel = nullptr;
  TPitchReadout* pnlPitch = nullptr;
  QWidget* pnlFormantSub = nullptr;
  TPaintBox* pbxFormant = nullptr;
  QSplitter* splMain = nullptr;
  QLabel* sbrStatus = nullptr;
  QTimer* tmrPlaying = nullptr;
  QTimer* tmrFade = nullptr;
  // Watches the block queue's wake-up; deleted at the window's end before the wake-up closes.
  QSocketNotifier* blockNotifier = nullptr;

  QAction* actZoomIn = nullptr;
  QAction* actZoomOut = nullptr;
  QAction* actZoomWhole = nullptr;
  QAction* actZoomSelection = nullptr;
  QAction* actPlayWhole = nullptr;
  QAction* actStartRecord = nullptr;
  QAction* actStopRecord = nullptr;
  QAction* actStartPlay = nullptr;
  QAction* actStopPlay = nullptr;
  QAction* actOption = nullptr;
  QAction* actSave = nullptr;
  QAction* actLoad = nullptr;
  QAction* actAbout = nullptr;
  QAction* actHelp = nullptr;
  QAction* actExit = nullptr;
  QAction* actAnalyseFile = nullptr;
  QAction* actReanalyse = nullptr;
  QAction* actShowWholeTake = nullptr;  // checkable: the take's blocks as dots on the formant chart
  QAction* actFitRanges = nullptr;
  QAction* actMakeGuide = nullptr;
  QAction* actRemoveGuide = nullptr;
  QAction* actGuideScaleNone = nullptr;
  QAction* actGuideScaleMan = nullptr;
  QAction* actGuideScaleWoman = nullptr;
  QAction* actGuideScaleChild = nullptr;
  QAction* actFitGuide = nullptr;  // the factor from a calibration take of the set's vowels
  TTargetPanel* pnlTarget = nullptr;

  // Layout, actions and menus (WndMainLayout.cpp).
  void CreateControls();
  void CreateActions();
  void CreateMenus();
  // The window's size and the F0 panel's height as the settings remember them.
  void RestoreWindowLayout();
  void StoreWindowLayout();

  // Runs a command or message handler; an Error ends it with a message box, so no exception reaches the
  // event loop. The actions are updated afterwards.
  void RunCommand(const std::function<void()>& function);
  // Sets every action's enabled state from the recording, playback and analysis state: after every
  // command and message, and whenever the take announces a change, so that no action is ever stale.
  void UpdateActions();
  void ShowError(const QString& message);
  // Something the user should know that did not stop the command (a session whose parts disagree, a
  // file cut short): on the status bar until the next message, never a box that would stop the work.
  void ShowWarning(const QString& message);
  // At the start: a take a crash or a kill left in the recovery file is offered back.
  void OfferRecoveredTake();
  // SIGTERM or SIGHUP came (a logout, a polite kill): the take in progress is ended and kept, and the
  // window closes as when the user closes it, asking about an unsaved take.
  void OnTerminationRequest();
  // The signal's wake-up came: the request is taken (once) and handled.
  void OnInterruptionSignal();

  void FormCreate();
  void FormDestroy();
  void UpdateStatusBar();
  void FillRegionsCombo();
  void FitRegionsComboWidth();
  // At the design's type size.
  static constexpr int kMinRegionsComboWidth = 120;
  static constexpr int kMaxRegionsComboWidth = 360;
  void cbxRegionsChange(int index);
  void SaveSettings();

  void actStartRecordExecute();
  void actStopRecordExecute();
  void actStartPlayExecute();
  void actStopPlayExecute();
  void actOptionExecute();
  void actSaveExecute();
  void actLoadExecute();
  void actAboutExecute();
  // The user guide in a window of its own, one at a time (WndMainOpen.cpp).
  void actHelpExecute();
  // Null again once the guide is closed; a guarded pointer, since a handler of its destruction would run
  // while this window is itself being destroyed.
  QPointer<QWidget> helpWindow;
  void actExitExecute();

  // Sessions on disk and the take not yet saved (WndMainFiles.cpp).
  // Saves the take under a name the user picks: false when no name was picked; a failure raises.
  bool SaveTake();
  // Whether a command may replace the take on screen: true when it is saved, or the user saved it now
  // or chose to drop it; false when the user cancelled or the save did not happen.
  bool MayReplaceTake();
  TakeAnswer AskSaveTake();
  bool FileThere(const std::string& name) const;
  // The folder the file dialogs open in, and the one a chosen file makes the next.
  QString StartFolder() const;
  void RememberFolder(const QString& file);
  // Whether any of the session's three files is there.
  bool SessionExists(const std::string& path) const;

  // Opening by name, the recent files and the title (WndMainOpen.cpp).
  // One file: a session when it is one of a session's text files or its sound has them beside it, else
  // an audio file to analyse; a file that is not there raises.
  void OpenFile(const QString& file);
  void OpenSession(const QString& file);
  void AnalyseChosenFile(const QString& file);
  // The file first in ファイル → 最近使ったファイル, and the menu refilled.
  void AddRecentFile(const QString& file);
  void RemoveRecentFile(const QString& file);
  void OpenRecentFile(const QString& file);
  void FillRecentMenu();
  // "<name>[*] - Vowelscope β", the mark while the take is unsaved; the bare title without a take.
  void UpdateTitle();
  QMenu* mnuRecent = nullptr;

  // Analyses of sound that was not just recorded (WndMainAnalysis.cpp).
  void actAnalyseFileExecute();
  void actReanalyseExecute();
  void AnalyseFile(const std::string& path);
  void OfferFileAnalysis(const std::string& wavePath, const char* missing);
  void OfferReanalysis();
  bool AskYesNo(const QString& question);
  // Shows the progress box until the take has the running analysis's verdict (the take's announcement
  // closes it); false when the analysis failed or could not run.
  bool ShowAnalysisProgress();

  void StartPlayback();
  // Plays `sound` (the take, or a stretch of it starting `offset` frames in, which the trail and the F0
  // chart follow).
  // Only the frames first ... last - 1 of it when given: the take's position is reported all the same.
  void StartPlaybackOf(SoundMemoryStream& sound, uint32_t offset, uint32_t first = 0, uint32_t last = UINT32_MAX);
  uint32_t playbackOffset = 0;
  // Where the playback stands in frames of the take, whatever stretch of it is playing.
  uint32_t TakePlaybackPosition() const { return playback.GetPosition() + playbackOffset; }
  // That position while something plays; nothing otherwise (the charts show no playback cursor then).
  std::optional<uint32_t> ShownPlayback() const {
    return playback.IsPlaying() ? std::optional<uint32_t>(TakePlaybackPosition()) : std::nullopt;
  }
  void StopPlayback();
  // A capture thread's end reached this thread: a capture that ended by itself is stopped as by the
  // user; what ended it is said, and the box waits for the analysis. deviceLost: the input stopped
  // delivering. The redraws follow the take's own announcement of the stop.
  void OnRecordEnded(bool deviceLost = false);
  // The trail after a recording: one step darker per block time until nothing is lit.
  void tmrFadeTimer();
  // The trail emptied at once, for a new take or a session that replaces the live one.
  void ClearTrail();
  void tmrPlayingTimer();

  // Listeners, each on the thread named.
  void OnAudioInEvent(AudioCallbackParams& params);      // capture thread
  // Each recorded block: the whole record queued, and this thread woken.
  void OnFormantValue(BlockResult& block);               // capture thread
  void OnAnalysisDone(bool& success);                    // F0 worker thread (or this one, when it cannot start)
  void OnAudioOutEvent(AudioCallbackParams& params);     // playback thread
  void OnAnalysisProgress(ProgressCallbackParams& params);  // F0 worker thread

  // What the take announces: the charts, the readout, the practice, the actions and the title follow
  // it, and the analysis box closes on its verdict.
  void TakeChanged(Take& changed, TakeChange change) override;

  // Practice (WndMainPractice.cpp). A recorded block's record, on this thread: the trail, the meter and
  // the practice score, then the take's live pitch (readout and dots); nothing once its recording ended.
  void OnBlockMessage(const BlockResult& block);
  // The capture thread's wake-up: every queued block, oldest first, to OnBlockMessage.
  void OnBlocksQueued();
  // At the end of a recording, the blocks it queued that were not yet shown: their formants go to the
  // trail, which fades from them, and nothing else (they belong to no take on screen).
  void TrailQueuedBlocks();
  // The target vowel and the score of the recording against it.
  void SetTargetRegion(int regionIndex);
  // The user's pick, from the list or the chart: shown and remembered in the settings.
  void PickTarget(int regionIndex);
  // The target the settings remember, when the selected set has an enabled region of that caption.
  void RestoreTarget();
  void ResetTarget();
  // The score's ellipse in the chart's present pixels, so that a block counts as the chart shows it.
  void RefreshScoreTarget();
  void ShowScore();
  void ClearAttempts();
  void pbxFormantClick(const QPoint& position);
  void InstallChartClick();
  Practice practice;
  // Guide sets made from the take on screen (WndMainGuide.cpp); the take's name goes into the file.
  void actMakeGuideExecute();
  // Deletes the selected set's file after asking; only the user's own sets, never a shipped one.
  void actRemoveGuideExecute();
  bool HaveFormants() const;
  // Fitting the selected set to the speaker (WndMainGuide.cpp): one factor on every centre and axis,
  // kept per set in the settings; 0 shows the set as it is.
  void SetGuideScale(double factor);
  // Shows the guide box, its stretches playable (none raises); true when it was accepted.
  bool RunGuideBox(TfrmGuide& dialog);
  // Plays blocks first .. first + count - 1 of the take (a stretch of the guide boxes).
  void PlayStretch(size_t first, size_t count);
  void actFitGuideExecute();
  void UpdateGuideScaleButton();
  // The selected set's factor; 0 when it is not fitted.
  double SelectedGuideScale() const;
  // The selected set as fitted, made when the set or its factor changes; SelectedRegions hands it out.
  mutable std::unique_ptr<Regions> fittedRegions;
  mutable const Regions* fittedFrom = nullptr;
  mutable double fittedFactor = 0.0;

  // Charts (WndMainCharts.cpp).
  void pbxFormantPaint(QPainter& painter);
  // A new take on the lower chart, from its start at the default zoom.
  void RebuildWaveform();
  void SetTrailForPlayback(uint32_t position);
  // The lower chart following the live dots of the recording (WndMainCharts.cpp).
  void FollowLiveEnd();

  // The lower chart's commands: zoom and the selection (WndMainTimeview.cpp).
  void actZoomInExecute();
  void actZoomOutExecute();
  void actZoomWholeExecute();
  // The selection's start, end and length on the status bar, or nothing when there is none.
  void ShowSelection();
  void actZoomSelectionExecute();
  // The time, F0, formants and level under the mouse on the F0 chart, beside the status messages.
  QLabel* lblReading = nullptr;
  void ShowReading(int x);
  void actPlayWholeExecute();
  // The whole take on the formant chart: taken from the Engine's formant track at a paint after the
  // take changed (wholeTakeStale), never while the track is still being written.
  void actShowWholeTakeExecute();
  void UpdateWholeTake();
  bool wholeTakeStale = true;
  bool wholeTakeLoaded = false;  // the chart holds the track's blocks (shown whole, or for a selection)
  void InvalidateFormantBackground();

  // What the lower chart shows under its dots: the waveform or the spectrogram with the tracks over it
  // (WndMainLowerView.cpp).
  QAction* actViewWaveform = nullptr;
  QAction* actViewSpectrogram = nullptr;
  QAction* actNarrowBand = nullptr;
  QAction* actShowFormantTrack = nullptr;
  QAction* actShowFZeroTrack = nullptr;
  std::vector<QAction*> spectrogramRanges;
  void CreateLowerViewActions();
  void AddLowerViewMenu(QMenu* view);
  // The menu's checks and the spectrogram's options from the settings.
  void ShowLowerViewSettings();
  void actViewWaveformExecute();
  void actViewSpectrogramExecute();
  void SetLowerView(bool showSpectrogram);
  // The checks into the settings, kept, and the chart shown again.
  void LowerViewOptionChanged();
  // Pictures and data out (WndMainExport.cpp).
  QAction* actExportPicture = nullptr;
  QAction* actCopyChart = nullptr;
  QAction* actSaveAttempts = nullptr;
  void CreateExportActions();
  void AddExportMenu(QMenu* file, QAction* before);
  // The charts asked for, at `logical` size, through a painter already scaled for the picture.
  void PaintPicture(QPainter& painter, QSize logical, int imageScale, PictureCharts charts);
  std::optional<PictureRequest> AskPicture();
  void actExportPictureExecute();
  void actCopyChartExecute();
  void actSaveAttemptsExecute();
  // The formants and the nearest guide under the mouse on the formant chart (WndMainFormantView.cpp).
  void InstallFormantHover();
  void pbxFormantHover(const QPoint* position);  // null: the mouse left the chart
  // The formant chart's ranges fitted to the selected guide set, and kept in the settings.
  void actFitRangesExecute();
  // The selected set as the chart, the target, the attempts and the range command use it: fitted to the
  // speaker when a factor other than 1 is kept for it, else the set as read.
  const Regions* SelectedRegions() const;

  // The one way from the device and worker threads to this one: a posted message, handled in event().
  void Post(QEvent::Type type, int wParam = 0);

  bool destroying = false;
  bool terminationPending = false;  // SIGTERM or SIGHUP came: close once the take is in
};

}  // namespace vowelscope
