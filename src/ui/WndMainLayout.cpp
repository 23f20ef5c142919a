// The main window's controls, actions and menus.
#include <QAction>
#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenuBar>
#include <QProgressBar>
#include <QRegularExpression>
#include <QScreen>
#include <QScrollBar>
#include <QSplitter>
#include <QStatusBar>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QMenu>
#include <QVBoxLayout>

#include <cmath>

#include "charts/Fzerochart.h"
#include "config/Guideset.h"
#include "ui/Chartboxes.h"
#include "ui/Dialogfont.h"
#include "ui/Pitchreadout.h"
#include "ui/Targetpanel.h"
#include "ui/Timebox.h"
#include "ui/WndMain.h"
#include "ui/icons/Toolicons.h"

namespace vowelscope {

namespace {

// Design pixels, at the design's type size: the window scales them with the desktop's type (Scaled), as
// its fonts, so that a larger type finds room in the bars and panels instead of being cut.
constexpr int kClientWidth = 912;
constexpr int kClientHeight = 654;
constexpr int kToolBandHeight = 32;
constexpr int kToolSeparatorWidth = 8;
constexpr int kFZeroHeight = 200;
constexpr int kSplitterWidth = 6;
// What a window manager's title bar and frame take beyond the window, before the window is shown and
// its frame known.
constexpr int kTitleBarAllowance = 32;
constexpr int kFrameAllowance = 8;
constexpr int kTrailFadeMs = 25;

QFrame* LoweredPanel(QFrame* frame) {
  frame->setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
  frame->setLineWidth(1);
  return frame;
}

}  // namespace

void TfrmMain::CreateControls() {
  setObjectName(QStringLiteral("frmMain"));
  setWindowTitle(QString::fromUtf8(kAppTitle));
  // Files dropped on the window are opened as from the File menu.
  setAcceptDrops(true);
  setWindowIcon(ApplicationIcon());
  setFont(DialogFont(8));

  CreateActions();
  CreateMenus();

  pnlMain = new QWidget(this);
  pnlMain->setObjectName(QStringLiteral("pnlMain"));
  auto* mainColumn = new QVBoxLayout(pnlMain);
  mainColumn->setContentsMargins(0, 0, 0, 0);
  mainColumn->setSpacing(0);

  // Tool band: the toolbar and the guide selector.
  ControlBar1 = new QWidget(pnlMain);
  ControlBar1->setObjectName(QStringLiteral("ControlBar1"));
  ControlBar1->setFixedHeight(Scaled(kToolBandHeight));
  auto* band = new QHBoxLayout(ControlBar1);
  band->setContentsMargins(2, 2, 2, 2);
  band->setSpacing(4);
  tbTools = new QToolBar(ControlBar1);
  tbTools->setObjectName(QStringLiteral("tbTools"));
  tbTools->setIconSize(QSize(Scaled(22), Scaled(22)));
  tbTools->setToolButtonStyle(Qt::ToolButtonIconOnly);
  tbTools->setMovable(false);
  tbTools->setFloatable(false);
  tbTools->addAction(actStartRecord);
  tbTools->addAction(actStopRecord);
  // The gap between the recording and the playback buttons is 8 pixels whatever the style's separator is.
  auto* gap = new QWidget(tbTools);
  gap->setObjectName(QStringLiteral("tbSeparator"));
  gap->setFixedSize(Scaled(kToolSeparatorWidth), 1);
  tbTools->addWidget(gap);
  tbTools->addAction(actStartPlay);
  tbTools->addAction(actStopPlay);
  for (QAction* action : {actStartRecord, actStopRecord, actStartPlay, actStopPlay}) {
    if (QWidget* button = tbTools->widgetForAction(action)) button->setFixedSize(Scaled(30), Scaled(28));
  }
  band->addWidget(tbTools);

  pnlRegions = new QWidget(ControlBar1);
  pnlRegions->setObjectName(QStringLiteral("pnlRegions"));
  pnlRegions->setFixedHeight(Scaled(28));
  auto* regionsRow = new QHBoxLayout(pnlRegions);
  regionsRow->setContentsMargins(4, 0, 4, 0);
  lblRegions = new QLabel(QStringLiteral("ガイド(&G):"), pnlRegions);
  lblRegions->setObjectName(QStringLiteral("lblRegions"));
  cbxRegions = new QComboBox(pnlRegions);
  cbxRegions->setObjectName(QStringLiteral("cbxRegions"));
  cbxRegions->setFixedWidth(Scaled(kMinRegionsComboWidth));  // until the sets are listed (FillRegionsCombo)
  cbxRegions->setEditable(false);
  lblRegions->setBuddy(cbxRegions);
  // The set shown is the one removed, so the command is also offered where the set is picked.
  cbxRegions->setContextMenuPolicy(Qt::ActionsContextMenu);
  cbxRegions->addAction(actRemoveGuide);
  regionsRow->addWidget(lblRegions);
  regionsRow->addWidget(cbxRegions);
  btnGuideScale = new QToolButton(pnlRegions);
  btnGuideScale->setObjectName(QStringLiteral("btnGuideScale"));
  btnGuideScale->setToolTip(QStringLiteral("ガイドを話者に合わせる"));
  btnGuideScale->setPopupMode(QToolButton::InstantPopup);
  btnGuideScale->setFixedWidth(Scaled(58));
  auto* scaleMenu = new QMenu(btnGuideScale);
  for (QAction* action : {actGuideScaleNone, actGuideScaleMan, actGuideScaleWoman, actGuideScaleChild}) {
    scaleMenu->addAction(action);
  }
  scaleMenu->addSeparator();
  scaleMenu->addAction(actFitGuide);
  btnGuideScale->setMenu(scaleMenu);
  regionsRow->addWidget(btnGuideScale);
  band->addWidget(pnlRegions);
  // The target is picked beside the guide set it belongs to; its score and attempts sit by the chart.
  pnlTarget = new TTargetPanel(pnlMain);
  band->addWidget(pnlTarget->TargetRow());
  connect(pnlTarget, &TTargetPanel::targetPicked, this, [this](int index) { RunCommand([&] { PickTarget(index); }); });
  connect(pnlTarget, &TTargetPanel::clearRequested, this, [this] { RunCommand([this] { ClearAttempts(); }); });
  band->addStretch(1);
  mainColumn->addWidget(ControlBar1);
  // Only the user's pick saves the setting; filling the list does not.
  connect(cbxRegions, qOverload<int>(&QComboBox::activated), this, [this](int index) { cbxRegionsChange(index); });

  // Formant chart with the level meter on its right.
  splMain = new QSplitter(Qt::Vertical, pnlMain);
  splMain->setObjectName(QStringLiteral("splMain"));
  splMain->setHandleWidth(kSplitterWidth);
  splMain->setChildrenCollapsible(false);
  mainColumn->addWidget(splMain, 1);

  pnlFormant = new QWidget(splMain);
  pnlFormant->setObjectName(QStringLiteral("pnlFormant"));
  auto* formantRow = new QHBoxLayout(pnlFormant);
  formantRow->setContentsMargins(0, 0, 0, 0);
  formantRow->setSpacing(0);
  auto* formantFrame = LoweredPanel(new QFrame(pnlFormant));
  pnlFormantSub = formantFrame;
  pnlFormantSub->setObjectName(QStringLiteral("pnlFormantSub"));
  auto* formantFill = new QVBoxLayout(pnlFormantSub);
  formantFill->setContentsMargins(1, 1, 1, 1);
  pbxFormant = new TPaintBox(pnlFormantSub);
  pbxFormant->setObjectName(QStringLiteral("pbxFormant"));
  pbxFormant->SetOnPaint([this](QPainter& painter) { pbxFormantPaint(painter); });
  formantFill->addWidget(pbxFormant);
  InstallChartClick();
  InstallFormantHover();
  formantRow->addWidget(pnlFormantSub, 1);
  pnlLevel = new TLevelPanel(pnlFormant);
  pbrLevel = pnlLevel->pbrLevel;
  formantRow->addWidget(pnlLevel);
  pnlPitch = new TPitchReadout(pnlFormant);
  auto* practiceColumn = new QVBoxLayout;
  practiceColumn->setContentsMargins(4, 0, 2, 2);
  practiceColumn->addWidget(pnlPitch);
  practiceColumn->addWidget(pnlTarget, 1);
  formantRow->addLayout(practiceColumn);

  // F0 chart with its scroll bar.
  auto* pnlFZero = new TResizePanel(splMain);
  LoweredPanel(pnlFZero);
  pnlFZero->setObjectName(QStringLiteral("pnlFZero"));
  auto* fzeroColumn = new QVBoxLayout(pnlFZero);
  fzeroColumn->setContentsMargins(1, 1, 1, 1);
  fzeroColumn->setSpacing(0);
  auto* pbxFZero = new TTimeBox(pnlFZero);
  pbxFZero->setObjectName(QStringLiteral("pbxFZero"));
  auto* sclFZero = new QScrollBar(Qt::Horizontal, pnlFZero);
  sclFZero->setObjectName(QStringLiteral("sclFZero"));
  sclFZero->setFixedHeight(Scaled(16));
  sclFZero->setSingleStep(10);
  sclFZero->setRange(0, 0);
  sclFZero->setFocusPolicy(Qt::NoFocus);
  fzeroColumn->addWidget(pbxFZero, 1);
  fzeroColumn->addWidget(sclFZero);
  lowerChart.Attach(pnlFZero, pbxFZero, sclFZero,
                    TLowerChart::Hooks{[this](const std::function<void()>& handler) { RunCommand(handler); },
                                       [this] { return ShownPlayback(); }, [this] { ShowSelection(); },
                                       [this](int x) { ShowReading(x); }});

  splMain->addWidget(pnlFormant);
  splMain->addWidget(pnlFZero);
  splMain->setStretchFactor(0, 1);
  splMain->setStretchFactor(1, 0);
  setCentralWidget(pnlMain);

  sbrStatus = new QLabel(this);
  sbrStatus->setObjectName(QStringLiteral("sbrStatus"));
  statusBar()->addWidget(sbrStatus, 1);
  lblReading = new QLabel(this);
  lblReading->setObjectName(QStringLiteral("lblReading"));
  statusBar()->addPermanentWidget(lblReading);
  statusBar()->setSizeGripEnabled(true);

  tmrPlaying = new QTimer(this);
  tmrPlaying->setObjectName(QStringLiteral("tmrPlaying"));
  tmrPlaying->setInterval(10);
  tmrPlaying->setTimerType(Qt::PreciseTimer);
  connect(tmrPlaying, &QTimer::timeout, this, [this] { RunCommand([this] { tmrPlayingTimer(); }); });

  // The trail fades at the pace it was filled: one entry per block of the live analysis.
  tmrFade = new QTimer(this);
  tmrFade->setObjectName(QStringLiteral("tmrFade"));
  tmrFade->setInterval(kTrailFadeMs);
  connect(tmrFade, &QTimer::timeout, this, [this] { RunCommand([this] { tmrFadeTimer(); }); });

  // The design size is the client area: the menu and status bars come on top of it. The F0 panel starts
  // 200 high, the formant chart takes the rest and any later growth.
  const int chartsHeight = Scaled(kClientHeight) - Scaled(kToolBandHeight) - statusBar()->sizeHint().height();
  splMain->setSizes({chartsHeight - Scaled(kFZeroHeight) - kSplitterWidth, Scaled(kFZeroHeight)});
  resize(Scaled(kClientWidth), Scaled(kClientHeight) + menuBar()->sizeHint().height());
}

void TfrmMain::RestoreWindowLayout() {
  const int storedWidth = settings.GetWindowWidth();
  const int storedHeight = settings.GetWindowHeight();
  if (storedWidth > 0 && storedHeight > 0) resize(storedWidth, storedHeight);
  // The design size, or one kept from a larger screen, is cut to this one's (a small screen, or a desktop
  // scaled up so that its screen is small in the window's pixels), leaving room for the title bar, and
  // the window centred on it.
  if (const QScreen* screen = this->screen()) {
    const QRect area = screen->availableGeometry();
    const QSize room = area.size() - QSize(2 * kFrameAllowance, kTitleBarAllowance + kFrameAllowance);
    const QSize size = this->size().boundedTo(room);
    resize(size);
    move(area.x() + kFrameAllowance + (room.width() - size.width()) / 2,
         area.y() + kTitleBarAllowance + (room.height() - size.height()) / 2);
  }
  const int chartsHeight =
      height() - menuBar()->sizeHint().height() - Scaled(kToolBandHeight) - statusBar()->sizeHint().height() - kSplitterWidth;
  int fzero = settings.GetFZeroHeight();
  if (fzero <= 0) {
    // No height of its own: in a window cut to a small screen the F0 panel keeps its share of the design
    // rather than its design height, so the formant chart is not squeezed to a strip.
    const int designCharts = Scaled(kClientHeight) - Scaled(kToolBandHeight) - statusBar()->sizeHint().height() - kSplitterWidth;
    if (designCharts > 0 && chartsHeight < designCharts) {
      fzero = static_cast<int>(std::lround(static_cast<double>(Scaled(kFZeroHeight)) * chartsHeight / designCharts));
    }
  }
  if (fzero > 0 && fzero < chartsHeight) splMain->setSizes({chartsHeight - fzero, fzero});
  // The view toggle shows the setting it was left at.
  actShowWholeTake->setChecked(settings.GetShowWholeTake());
  ShowLowerViewSettings();
}

void TfrmMain::StoreWindowLayout() {
  settings.SetWindowWidth(width());
  settings.SetWindowHeight(height());
  settings.SetFZeroHeight(splMain->sizes().value(1));
}

void TfrmMain::CreateActions() {
  struct Entry {
    QAction*& action;
    const char* name;
    const char* caption;
    std::optional<ToolImage> image;
    void (TfrmMain::*execute)();
  };
  const Entry entries[] = {
      {actStartRecord, "actStartRecord", "録音開始(&B)", ToolImage::StartRecord, &TfrmMain::actStartRecordExecute},
      {actStopRecord, "actStopRecord", "録音停止(&E)", ToolImage::StopRecord, &TfrmMain::actStopRecordExecute},
      {actStartPlay, "actStartPlay", "再生開始(&P)", ToolImage::StartPlay, &TfrmMain::actStartPlayExecute},
      {actStopPlay, "actStopPlay", "再生停止(&S)", ToolImage::StopPlay, &TfrmMain::actStopPlayExecute},
      {actOption, "actOption", "オプション(&O)...", std::nullopt, &TfrmMain::actOptionExecute},
      {actSave, "actSave", "ファイルに保存(&S)...", std::nullopt, &TfrmMain::actSaveExecute},
      {actLoad, "actLoad", "ファイルを開く(&O)...", std::nullopt, &TfrmMain::actLoadExecute},
      {actAbout, "actAbout", "バージョン情報(&A)...", std::nullopt, &TfrmMain::actAboutExecute},
      {actHelp, "actHelp", "使い方(&H)", std::nullopt, &TfrmMain::actHelpExecute},
      {actExit, "actExit", "終了(&X)", std::nullopt, &TfrmMain::actExitExecute},
      {actAnalyseFile, "actAnalyseFile", "音声ファイルを分析(&A)...", std::nullopt, &TfrmMain::actAnalyseFileExecute},
      {actReanalyse, "actReanalyse", "再分析(&R)", std::nullopt, &TfrmMain::actReanalyseExecute},
      {actShowWholeTake, "actShowWholeTake", "全体を表示(&W)", std::nullopt, &TfrmMain::actShowWholeTakeExecute},
      {actFitRanges, "actFitRanges", "表示範囲をガイドに合わせる(&F)", std::nullopt, &TfrmMain::actFitRangesExecute},
      {actMakeGuide, "actMakeGuide", "ガイドを作成(&G)...", std::nullopt, &TfrmMain::actMakeGuideExecute},
      {actRemoveGuide, "actRemoveGuide", "ガイドを削除(&D)...", std::nullopt, &TfrmMain::actRemoveGuideExecute},
      {actFitGuide, "actFitGuide", "録音からガイドを話者に合わせる(&K)...", std::nullopt, &TfrmMain::actFitGuideExecute},
      {actZoomIn, "actZoomIn", "拡大(&I)", std::nullopt, &TfrmMain::actZoomInExecute},
      {actZoomOut, "actZoomOut", "縮小(&O)", std::nullopt, &TfrmMain::actZoomOutExecute},
      {actZoomWhole, "actZoomWhole", "ズーム: 全体(&W)", std::nullopt, &TfrmMain::actZoomWholeExecute},
      {actZoomSelection, "actZoomSelection", "ズーム: 選択範囲(&E)", std::nullopt, &TfrmMain::actZoomSelectionExecute},
      {actPlayWhole, "actPlayWhole", "全体を再生(&L)", std::nullopt, &TfrmMain::actPlayWholeExecute},
  };
  for (const Entry& entry : entries) {
    auto* action = new QAction(QString::fromUtf8(entry.caption), this);
    action->setObjectName(QString::fromLatin1(entry.name));
    if (entry.image) action->setIcon(ToolIcon(*entry.image, DesktopFontScale()));
    const auto execute = entry.execute;
    connect(action, &QAction::triggered, this, [this, execute] { RunCommand([this, execute] { (this->*execute)(); }); });
    entry.action = action;
  }
  // Start and stop share a key: only one of each pair is enabled at a time, so the key toggles.
  actStartPlay->setShortcut(QKeySequence(Qt::Key_Space));
  actStopPlay->setShortcut(QKeySequence(Qt::Key_Space));
  actStartRecord->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Space));
  actStopRecord->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Space));
  actSave->setShortcut(QKeySequence::Save);
  actLoad->setShortcut(QKeySequence::Open);
  actAnalyseFile->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_O));
  actReanalyse->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_R));
  actShowWholeTake->setCheckable(true);
  actZoomIn->setShortcuts({QKeySequence(Qt::Key_Plus), QKeySequence(Qt::CTRL | Qt::Key_Plus), QKeySequence(Qt::Key_Equal)});
  actZoomOut->setShortcuts({QKeySequence(Qt::Key_Minus), QKeySequence(Qt::CTRL | Qt::Key_Minus)});
  actZoomWhole->setShortcut(QKeySequence(Qt::Key_0));
  actZoomSelection->setShortcut(QKeySequence(Qt::Key_9));
  actPlayWhole->setShortcut(QKeySequence(Qt::SHIFT | Qt::Key_Space));
  CreateLowerViewActions();
  CreateExportActions();
  // The speaker types: the women's and children's factors against the men's mean formants, each named
  // with its factor.
  const struct {
    QAction*& action;
    const char* name;
    const char* caption;
    double factor;
  } scales[] = {
      {actGuideScaleNone, "actGuideScaleNone", "なし", 0.0},
      {actGuideScaleMan, "actGuideScaleMan", "男性", 1.0},
      {actGuideScaleWoman, "actGuideScaleWoman", "女性", kWomanGuideScale},
      {actGuideScaleChild, "actGuideScaleChild", "子ども", kChildGuideScale},
  };
  for (const auto& scale : scales) {
    QString caption = QString::fromUtf8(scale.caption);
    if (scale.factor > 0.0) caption += QStringLiteral(" (×%1)").arg(scale.factor, 0, 'f', 2);
    auto* action = new QAction(caption, this);
    action->setObjectName(QString::fromLatin1(scale.name));
    const double factor = scale.factor;
    connect(action, &QAction::triggered, this, [this, factor] { RunCommand([this, factor] { SetGuideScale(factor); }); });
    scale.action = action;
  }
  actExit->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q));
  actHelp->setShortcut(QKeySequence(Qt::Key_F1));
  actExit->setMenuRole(QAction::QuitRole);
  actAbout->setMenuRole(QAction::AboutRole);
  // Tooltips name the key too (the toolbar shows them): the caption without its access key and dots.
  for (QAction* action : findChildren<QAction*>(QString(), Qt::FindDirectChildrenOnly)) {
    if (action->shortcut().isEmpty()) continue;
    QString caption = action->text();
    caption.remove(QRegularExpression(QStringLiteral("\\(&.\\)|\\.\\.\\.$")));
    caption.remove(QLatin1Char('&'));
    action->setToolTip(QStringLiteral("%1 (%2)").arg(caption, action->shortcut().toString(QKeySequence::NativeText)));
  }
}

void TfrmMain::CreateMenus() {
  QMenu* file = menuBar()->addMenu(QStringLiteral("ファイル(&F)"));
  file->addAction(actLoad);
  file->addAction(actAnalyseFile);
  file->addAction(actSave);
  file->addSeparator();
  mnuRecent = file->addMenu(QStringLiteral("最近使ったファイル(&R)"));
  mnuRecent->setObjectName(QStringLiteral("mnuRecent"));
  file->addSeparator();
  file->addAction(actExit);
  AddExportMenu(file, actExit);

  QMenu* view = menuBar()->addMenu(QStringLiteral("表示(&V)"));
  view->addAction(actZoomIn);
  view->addAction(actZoomOut);
  view->addAction(actZoomWhole);
  view->addAction(actZoomSelection);
  AddLowerViewMenu(view);

  QMenu* tools = menuBar()->addMenu(QStringLiteral("ツール(&T)"));
  tools->addAction(actStartRecord);
  tools->addAction(actStopRecord);
  tools->addSeparator();
  tools->addAction(actStartPlay);
  tools->addAction(actPlayWhole);
  tools->addAction(actStopPlay);
  tools->addSeparator();
  tools->addAction(actOption);
  tools->addAction(actReanalyse);
  tools->addAction(actFitRanges);
  tools->addAction(actMakeGuide);
  tools->addAction(actFitGuide);
  tools->addAction(actRemoveGuide);
  tools->addSeparator();
  tools->addAction(actShowWholeTake);

  QMenu* help = menuBar()->addMenu(QStringLiteral("ヘルプ(&H)"));
  help->addAction(actHelp);
  help->addSeparator();
  help->addAction(actAbout);
}

}  // namespace vowelscope
