// The options box on a Settings.ini of the test's own: what it shows, what OK stores and saves, and that
// Cancel leaves the file as it was.
#include "ui/DlgOption.h"

#include "config/Guideset.h"
#include "config/Settings.h"
#include "ui/Numedit.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QMessageBox>
#include <QPixmap>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include "support/Testfolder.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace vowelscope {
namespace {

namespace fs = std::filesystem;

using testsupport::ReadFile;

// A field of the box by its object name.
TNumEdit* Edit(const TfrmOption& dialog, const char* name) {
  // findChild searches every descendant by object name, so a field on any tab page is found. A
  // missing name records a failure here but still returns null, so a caller that goes on using the
  // field must check it first, as some tests below do with ASSERT_NE.
  auto* edit = dialog.findChild<TNumEdit*>(QString::fromLatin1(name));
  EXPECT_NE(edit, nullptr) << name;
  return edit;
}
// Same lookup as Edit, for the box's check boxes: a wrong name fails the test at this point and
// returns null.
QCheckBox* Check(const TfrmOption& dialog, const char* name) {
  auto* check = dialog.findChild<QCheckBox*>(QString::fromLatin1(name));
  EXPECT_NE(check, nullptr) << name;
  return check;
}

// Each test gets its own folder from TestFolder("dlgoption") and a Settings.ini path inside it.
// Tests that want the built-in defaults point Settings at absent.ini in that folder instead, and
// never write it.
class OptionDialogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    folder = testsupport::TestFolder("dlgoption");
    iniPath = folder / "Settings.ini";
  }

  // Replaces Settings.ini with exactly this text, so a test decides which keys Load finds and
  // which it must default.
  void WriteIni(const std::string& text) { testsupport::WriteFile(iniPath, text); }

  // Runs the options box modally; `act` is called on it once its modal loop runs and must end it.
  OptionsResult Run(Settings& settings, std::function<void(TfrmOption&)> act, const std::string& guide = std::string(),
                    const std::vector<WaveDeviceInfo>& inputs = {}) {
    // Set only inside the queued callback. If ExecuteOptions returned without its modal loop ever
    // running, act would not be called and the EXPECT_TRUE after the call reports it.
    bool acted = false;
    // A zero-delay single shot fires only once an event loop runs. Here that loop is the options
    // box's modal loop inside ExecuteOptions, so activeModalWidget is the box by then.
    QTimer::singleShot(0, [&] {
      auto* dialog = qobject_cast<TfrmOption*>(QApplication::activeModalWidget());
      // ASSERT inside a void lambda returns from the lambda only; act is then never called, and
      // acted stays false.
      ASSERT_NE(dialog, nullptr);
      acted = true;
      act(*dialog);
    });
    // Blocks until act ends the box. The tests compare the result with Saved, Cancelled and
    // SaveFailed.
    const OptionsResult result = ExecuteOptions(nullptr, settings, guide, inputs);
    EXPECT_TRUE(acted);
    return result;
  }

  fs::path folder;
  fs::path iniPath;
};

// Settings on a file that does not exist gives the defaults. LoadFromSettings fills the fields
// without running the box modally, so the fields can be read at once.
TEST_F(OptionDialogTest, ShowsEverySettingInItsFieldsFormat_OnTheFirstTab) {
  Settings settings((folder / "absent.ini").string());
  TfrmOption dialog;
  dialog.LoadFromSettings(settings);
  // The expected texts show each field's own format: the thresholds keep one decimal ("35.0"), the
  // pre-emphasis two ("0.98"), and the whole-number fields none.
  const std::pair<TNumEdit*, const char*> shown[] = {
      {Edit(dialog, "edtFormantPreEmphasis"), "0.98"}, {Edit(dialog, "edtFormantOrder"), "16"},   {Edit(dialog, "edtFormantThreshold"), "35.0"},
      {Edit(dialog, "edtFormantBandWidth"), "500"},    {Edit(dialog, "edtF1DisplayMin"), "200"},  {Edit(dialog, "edtF1DisplayMax"), "1200"},
      {Edit(dialog, "edtF2DisplayMin"), "500"},        {Edit(dialog, "edtF2DisplayMax"), "4000"}, {Edit(dialog, "edtF0FrameShift"), "10"},
      {Edit(dialog, "edtF0Min"), "60"},                {Edit(dialog, "edtF0Max"), "1000"},        {Edit(dialog, "edtF0Threshold"), "35.0"},
      {Edit(dialog, "edtF0DisplayMin"), "60"},         {Edit(dialog, "edtF0DisplayMax"), "1000"}, {Edit(dialog, "edtMaxRecordMinute"), "15"},
  };
  for (const auto& [edit, text] : shown) EXPECT_EQ(edit->text().toStdString(), text) << edit->objectName().toStdString();
  EXPECT_EQ(dialog.pgcOption->count(), 4);  // F1 - F2, F0, recording, guide
  EXPECT_EQ(dialog.pgcOption->currentIndex(), 0);
  EXPECT_EQ(dialog.windowTitle(), QStringLiteral("オプション"));
  EXPECT_TRUE(dialog.btnOk->isDefault());
}

// What the user sees on each page: every label, field and button whole and inside the box, none over
// another, and every field wide enough to show the longest number it takes.
TEST_F(OptionDialogTest, EveryPage_ShowsItsLabelsAndFieldsWhole_NoneOverAnother) {
  Settings settings((folder / "absent.ini").string());
  TfrmOption dialog;
  dialog.SetGuideCaption("日本語 男性");
  dialog.LoadFromSettings(settings);
  dialog.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
  // The box in its own coordinates. Every widget's rectangle below is mapped into the same frame,
  // so containment and overlap compare like with like.
  const QRect box(QPoint(0, 0), dialog.size());
  for (int page = 0; page < dialog.pgcOption->count(); ++page) {
    // Each page is brought to the front and events are processed, so its widgets are shown and
    // laid out before their visibility and geometry are read.
    dialog.pgcOption->setCurrentIndex(page);
    QApplication::processEvents();
    SCOPED_TRACE(dialog.pgcOption->tabText(page).toStdString());
    std::vector<std::pair<QWidget*, QRect>> shown;
    // findChildren is recursive and so reaches widgets inside group boxes too. Only labels,
    // buttons and line edits are kept, because containers enclose their children and would always
    // count as overlapping.
    for (QWidget* child : dialog.pgcOption->widget(page)->findChildren<QWidget*>()) {
      const bool seen = qobject_cast<QLabel*>(child) || qobject_cast<QAbstractButton*>(child) ||
                        qobject_cast<QLineEdit*>(child);
      if (seen && child->isVisible()) shown.emplace_back(child, QRect(child->mapTo(&dialog, QPoint(0, 0)), child->size()));
    }
    // Guards against a page whose widgets were never shown, which would pass every check below
    // with nothing to compare.
    EXPECT_GE(shown.size(), 3u);
    for (size_t i = 0; i < shown.size(); ++i) {
      const auto& [widget, at] = shown[i];
      const std::string name = widget->objectName().toStdString() + " " +
                               (qobject_cast<QLabel*>(widget) ? qobject_cast<QLabel*>(widget)->text().toStdString() : "");
      EXPECT_TRUE(box.contains(at)) << name;
      // Line edits are left out of the size-hint check; their width is tested by the caret test at
      // the end instead.
      if (!qobject_cast<QLineEdit*>(widget)) {
        EXPECT_GE(at.width(), widget->sizeHint().width()) << name << ": cut short";
      }
      // Starting j after i compares each pair once.
      for (size_t j = i + 1; j < shown.size(); ++j) {
        EXPECT_FALSE(at.intersects(shown[j].second)) << name << " over " << shown[j].first->objectName().toStdString();
      }
    }
  }
  // With the caret after the longest number a field takes, the number's first digit is still in view.
  for (TNumEdit* edit : dialog.findChildren<TNumEdit*>()) {
    // The first page is shown, then the page that holds the field, so that the field is visible
    // and laid out when its caret position is read.
    dialog.pgcOption->setCurrentWidget(dialog.pgcOption->widget(0));
    for (int page = 0; page < dialog.pgcOption->count(); ++page) {
      if (dialog.pgcOption->widget(page)->isAncestorOf(edit)) dialog.pgcOption->setCurrentIndex(page);
    }
    // Both ends of the field's own range. For the frame-shift field, for example, that is 1 and
    // 9999, so the widest entry tested is "9999".
    for (const double end : {edit->GetMin(), edit->GetMax()}) {
      edit->setValue(end);
      // end(false) puts the caret after the last character without selecting anything.
      edit->end(false);
      edit->repaint();
      // Pixel width of the whole entry in the field's font.
      const int textWidth = edit->fontMetrics().horizontalAdvance(edit->text());
      // The caret rectangle is in the field's coordinates, so its x minus the text width is where
      // the first digit starts. For example, a caret at 60 px after 40 px of text leaves the first
      // digit at 20 px; a negative result means the text has scrolled off the left edge.
      EXPECT_GE(edit->inputMethodQuery(Qt::ImCursorRectangle).toRect().center().x() - textWidth, 0)
          << edit->objectName().toStdString() << " cuts " << edit->text().toStdString();
    }
  }
}

TEST_F(OptionDialogTest, TabOrder_FollowsTheRowsOfAGroup) {
  Settings settings((folder / "absent.ini").string());
  TfrmOption dialog;
  dialog.show();
  dialog.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
  // The walk starts at the pre-emphasis field. The auto-order check box follows the order field
  // because it sits on the order's row.
  Edit(dialog, "edtFormantPreEmphasis")->setFocus();
  const QWidget* expected[] = {Edit(dialog, "edtFormantOrder"),     Check(dialog, "chkFormantAutoOrder"), Edit(dialog, "edtFormantThreshold"),
                               Edit(dialog, "edtFormantBandWidth"), Edit(dialog, "edtF1DisplayMin"),     Edit(dialog, "edtF1DisplayMax"),
                               Edit(dialog, "edtF2DisplayMin")};
  for (const QWidget* next : expected) {
    // Tab is sent to whichever widget has the focus now, so each step starts from where the
    // previous one left it.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), next) << next->objectName().toStdString();
  }
}

TEST_F(OptionDialogTest, AutoOrder_IsShownAndStored_AndDisablesTheOrderField) {
  // With no AutoOrder key in the file the box shows automatic order, so writing only Order=12
  // covers the checked case and AutoOrder=0 covers the unchecked one.
  for (const bool autoOrder : {true, false}) {
    WriteIni(autoOrder ? "[Formant]\nOrder=12\n" : "[Formant]\nOrder=12\nAutoOrder=0\n");
    Settings settings(iniPath.string());
    ASSERT_TRUE(settings.Load());
    // Both start at the opposite of what is expected, so a callback that never ran fails the
    // checks below.
    bool shown = !autoOrder, orderEnabled = autoOrder;
    const OptionsResult result = Run(settings, [&](TfrmOption& dialog) {
      shown = Check(dialog, "chkFormantAutoOrder")->isChecked();
      orderEnabled = Edit(dialog, "edtFormantOrder")->isEnabled();
      // The click flips the box. The order field is enabled exactly when automatic order is off,
      // so after the flip its state equals the starting autoOrder.
      Check(dialog, "chkFormantAutoOrder")->click();
      EXPECT_EQ(Edit(dialog, "edtFormantOrder")->isEnabled(), autoOrder);
      dialog.btnOk->click();
    });
    ASSERT_EQ(result, OptionsResult::Saved);
    EXPECT_EQ(shown, autoOrder);
    EXPECT_EQ(orderEnabled, !autoOrder);
    Settings reread(iniPath.string());
    ASSERT_TRUE(reread.Load());
    EXPECT_EQ(reread.GetFormantAutoOrder(), !autoOrder);
    EXPECT_EQ(reread.GetFormantOrder(), 12) << "the order is kept for when the box is cleared";
  }
}

// The dialog as the user sees it; with VOWELSCOPE_SCREENSHOT_DIR set, saved there as options.png.
TEST_F(OptionDialogTest, Screenshot_ShowsTheAutoOrderBoxBesideTheOrder) {
  // Defaults from a file that does not exist; nothing is written.
  Settings settings((folder / "absent.ini").string());
  TfrmOption dialog;
  dialog.LoadFromSettings(settings);
  dialog.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
  // grab renders the whole dialog as shown, and its size must match the dialog's.
  const QPixmap picture = dialog.grab();
  ASSERT_EQ(picture.size(), dialog.size());
  const QPoint box = Check(dialog, "chkFormantAutoOrder")->mapTo(&dialog, QPoint(0, 0));
  const QPoint order = Edit(dialog, "edtFormantOrder")->mapTo(&dialog, QPoint(0, 0));
  EXPECT_TRUE(Check(dialog, "chkFormantAutoOrder")->isVisible());
  // The check box's left edge lies past the order field's right edge.
  EXPECT_GT(box.x(), order.x() + Edit(dialog, "edtFormantOrder")->width()) << "to the right of the order field";
  // A vertical offset smaller than the field's height counts as the same row.
  EXPECT_LT(std::abs(box.y() - order.y()), Edit(dialog, "edtFormantOrder")->height()) << "on its row";
  EXPECT_LE(box.x() + Check(dialog, "chkFormantAutoOrder")->sizeHint().width(), dialog.width()) << "not cut off";
  // The picture is written only when the variable names a folder; otherwise the test checks the
  // geometry alone.
  if (const char* dir = std::getenv("VOWELSCOPE_SCREENSHOT_DIR")) {
    EXPECT_TRUE(picture.save(QString::fromLocal8Bit(dir) + QStringLiteral("/options.png")));
  }
}

TEST_F(OptionDialogTest, Cancel_LeavesTheSettingsAndTheFileUntouched) {
  // Holds an order outside its range and a comment line, so any rewrite of the file, even an
  // unchanged one, would show in the byte comparison below.
  const std::string original = "[Formant]\nOrder=64\n; a comment the user keeps\n[Record]\nMaxRecordMinute=3\n";
  WriteIni(original);
  Settings settings(iniPath.string());
  ASSERT_TRUE(settings.Load());
  const auto result = Run(settings, [](TfrmOption& dialog) {
    Edit(dialog, "edtMaxRecordMinute")->setText(QStringLiteral("99"));
    // Escape on the box rejects it, after a field has already been changed.
    QTest::keyClick(&dialog, Qt::Key_Escape);
  });
  EXPECT_EQ(result, OptionsResult::Cancelled);
  EXPECT_EQ(ReadFile(iniPath), original);
  // The 99 typed into the field never reaches the settings.
  EXPECT_EQ(settings.GetMaxRecordMinute(), 3);
  EXPECT_EQ(settings.GetFormantOrder(), 32) << "as loaded: the file's 64 is held to the order's range";
}

TEST_F(OptionDialogTest, Ok_StoresClampedAndTruncatedValues_AndSavesTheFile) {
  // Every value here lies outside its range. Load holds each to its range (Order 64 to 32,
  // PreEmphasis 1.5 to 0.99, BandWidth 0 to 1, FrameShift 20000 to 9999), the box shows the held
  // values, and OK writes them.
  WriteIni("[Formant]\nOrder=64\nPreEmphasis=1.500000\nBandWidth=0\n[F0]\nFrameShift=20000\n");
  Settings settings(iniPath.string());
  ASSERT_TRUE(settings.Load());
  QString shownOrder;
  const auto result = Run(settings, [&](TfrmOption& dialog) {
    // Read before anything is typed, so it shows what Load's clamp put into the field.
    shownOrder = Edit(dialog, "edtFormantOrder")->text();
    Edit(dialog, "edtF0Threshold")->setText(QStringLiteral("42.5"));
    // 900 is still below the untouched F1 maximum of 1200, so the min-below-max check lets it
    // through.
    Edit(dialog, "edtF1DisplayMin")->setText(QStringLiteral("900"));
    Edit(dialog, "edtMaxRecordMinute")->setText(QStringLiteral("7"));
    QTest::mouseClick(dialog.btnOk, Qt::LeftButton);
  });
  EXPECT_EQ(result, OptionsResult::Saved);
  EXPECT_EQ(shownOrder, QStringLiteral("32"));

  Settings reread(iniPath.string());
  ASSERT_TRUE(reread.Load());
  EXPECT_EQ(reread.GetFormantOrder(), 32);
  EXPECT_DOUBLE_EQ(reread.GetFormantPreEmphasis(), 0.99);
  EXPECT_EQ(reread.GetFormantBandWidth(), 1);
  EXPECT_EQ(reread.GetF0FrameShift(), 9999);
  EXPECT_DOUBLE_EQ(reread.GetF0Threshold(), 42.5);
  EXPECT_EQ(reread.GetF1DisplayMin(), 900);
  EXPECT_EQ(reread.GetF1DisplayMax(), 1200);
  EXPECT_EQ(reread.GetMaxRecordMinute(), 7);
  // Checks the file's text itself, not only what a fresh Load makes of it.
  EXPECT_EQ(ReadFile(iniPath).find("Order=32") != std::string::npos, true);
}

TEST_F(OptionDialogTest, EnterOnTheFocusedCancelButton_CancelsAndSavesNothing) {
  WriteIni("[Record]\nMaxRecordMinute=3\n");
  const std::string original = ReadFile(iniPath);
  Settings settings(iniPath.string());
  ASSERT_TRUE(settings.Load());
  const auto result = Run(settings, [](TfrmOption& dialog) {
    Edit(dialog, "edtMaxRecordMinute")->setText(QStringLiteral("99"));
    // Enter on a focused push button clicks that button; the default OK button must not take it.
    dialog.btnCancel->setFocus();
    QTest::keyClick(dialog.btnCancel, Qt::Key_Return);
  });
  EXPECT_EQ(result, OptionsResult::Cancelled);
  EXPECT_EQ(ReadFile(iniPath), original);
  EXPECT_EQ(settings.GetMaxRecordMinute(), 3);
}

// The message box OK raised, closed at once; its text, or empty when none came.
QString TakeWarning() {
  // Null, or a modal widget that is not a message box, gives an empty string.
  auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
  if (box == nullptr) return {};
  const QString text = box->text();
  // Accepting closes the box and ends its own event loop, so the code that opened it goes on.
  box->accept();
  return text;
}

// Closes the first message box that opens while it lives, keeping its text; typing and clicking run
// events of their own, so the box is looked for until it comes.
class WarningCatcher {
 public:
  // Polls every 5 ms. A message box's exec runs a nested event loop in which the timer keeps
  // firing, so the box can be closed from here.
  explicit WarningCatcher(QString& text) {
    QObject::connect(&timer, &QTimer::timeout, [this, &text] {
      const QString taken = TakeWarning();
      // Keeps polling until a box appears, then stops after the first one; any later box is left
      // open.
      if (taken.isEmpty()) return;
      text = taken;
      timer.stop();
    });
    timer.start(5);
  }

 private:
  // Stops polling as soon as the catcher leaves scope.
  QTimer timer;
};

// Each entry the box used to change without a word (a bandwidth of 99999 stored as 5000, an F0 minimum
// of 99999 turned back to 60 on leaving the field, an F0 maximum of 7 stored as 50, a longest take of 0
// minutes stored as 1, a typed minus dropped so that -5 became 5), typed and confirmed the ways a user
// does: the box stays open on that field with the entry as typed, says which field and what it takes,
// and stores nothing.
TEST_F(OptionDialogTest, Ok_RefusesAnEntryOutsideItsRange_NamingTheFieldAndItsRange_AndChangesNothing) {
  // Three ways a user confirms: clicking OK straight away, leaving the field with Tab before
  // clicking OK (the leave must not rewrite the entry), and Enter inside the field.
  enum class Confirm { ClickOk, LeaveThenClickOk, EnterInTheField };
  struct Case {
    const char* field;
    const char* typed;
    Confirm confirm;
    const char* named;
    const char* range;
  };
  // Each case pairs an entry with the caption and range the warning must name. The two record-time
  // cases test both sides of 1 to 120, and the empty order entry tests an entry with no number at
  // all.
  const Case cases[] = {
      {"edtFormantBandWidth", "99999", Confirm::ClickOk, "最大バンド幅", "1 から 5000"},
      {"edtF0Min", "99999", Confirm::LeaveThenClickOk, "最小周波数", "50 から 8000"},
      {"edtF0Max", "7", Confirm::ClickOk, "最大周波数", "50 から 8000"},
      {"edtMaxRecordMinute", "0", Confirm::EnterInTheField, "最大録音時間", "1 から 120"},
      {"edtMaxRecordMinute", "500", Confirm::EnterInTheField, "最大録音時間", "1 から 120"},
      {"edtFormantThreshold", "-5", Confirm::LeaveThenClickOk, "分析対象", "1.0 から 90.0"},
      {"edtF0FrameShift", "0", Confirm::ClickOk, "フレームシフト", "1 から 9999"},
      {"edtF1DisplayMax", "9000", Confirm::ClickOk, "F1 表示範囲の最大値", "0 から 8000"},
      {"edtFormantOrder", "", Confirm::LeaveThenClickOk, "分析次数", "4 から 32"},
  };
  // AutoOrder=0 keeps the order field enabled so it can be typed into. MaxRecordMinute=3 is the
  // value that would change if anything were stored.
  WriteIni("[Formant]\nAutoOrder=0\n[Record]\nMaxRecordMinute=3\n");
  const std::string original = ReadFile(iniPath);
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.field) + " " + c.typed);
    // A fresh Settings for each case, so a store in one case cannot carry over into the next.
    Settings settings(iniPath.string());
    ASSERT_TRUE(settings.Load());
    QString warning, shown;
    bool stayedOpen = false;
    QWidget* focused = nullptr;
    TNumEdit* edit = nullptr;
    const auto result = Run(settings, [&](TfrmOption& dialog) {
      // The box must be the active window before key events reach the focused field.
      ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
      edit = Edit(dialog, c.field);
      ASSERT_NE(edit, nullptr);
      // The page holding the field is brought to the front so the field can take the focus.
      for (int page = 0; page < dialog.pgcOption->count(); ++page) {
        if (dialog.pgcOption->widget(page)->isAncestorOf(edit)) dialog.pgcOption->setCurrentIndex(page);
      }
      edit->setFocus(Qt::MouseFocusReason);
      edit->selectAll();
      // Select all then Backspace clears the field, and keyClicks types the entry key by key as a
      // user would.
      QTest::keyClick(edit, Qt::Key_Backspace);
      QTest::keyClicks(edit, QString::fromLatin1(c.typed));
      // Made after typing and before confirming, so the box it closes is the one the confirmation
      // opens. It lives until the lambda ends.
      const WarningCatcher catcher(warning);
      switch (c.confirm) {
        case Confirm::ClickOk: QTest::mouseClick(dialog.btnOk, Qt::LeftButton); break;
        case Confirm::LeaveThenClickOk:
          QTest::keyClick(edit, Qt::Key_Tab);
          QApplication::processEvents();
          QTest::mouseClick(dialog.btnOk, Qt::LeftButton);
          break;
        case Confirm::EnterInTheField: QTest::keyClick(edit, Qt::Key_Return); break;
      }
      // The message box's own loop has run and been closed by now.
      stayedOpen = dialog.isVisible();
      focused = dialog.focusWidget();
      shown = edit->text();
      // Ending the box by reject makes the expected result Cancelled.
      dialog.reject();
    });
    EXPECT_EQ(result, OptionsResult::Cancelled);
    EXPECT_TRUE(stayedOpen);
    EXPECT_TRUE(warning.contains(QString::fromUtf8(c.named))) << warning.toStdString();
    EXPECT_TRUE(warning.contains(QString::fromUtf8(c.range))) << warning.toStdString();
    // Compared with the entry exactly, so "-5" shown as "5" fails.
    EXPECT_EQ(shown.toStdString(), c.typed) << "the entry is left as typed";
    EXPECT_EQ(focused, edit) << "the field to mend has the focus";
    EXPECT_EQ(settings.GetMaxRecordMinute(), 3) << "nothing was stored";
    EXPECT_EQ(ReadFile(iniPath), original);
  }
}

// A range whose minimum is not below its maximum would blank or mirror a chart, or leave the F0 search
// nothing to find: OK refuses it naming both ends, and stores nothing.
TEST_F(OptionDialogTest, Ok_RefusesAMinimumNotBelowItsMaximum_NamingBothEnds_AndStoresNothing) {
  struct Case {
    const char* minField;
    const char* min;
    const char* maxField;
    const char* max;
    const char* minNamed;
    const char* maxNamed;
  };
  // The equal pairs 4000/4000 and 300/300 test that equal ends are refused as well as reversed
  // ones.
  const Case cases[] = {
      {"edtF1DisplayMin", "900", "edtF1DisplayMax", "800", "F1 表示範囲の最小値", "F1 表示範囲の最大値"},
      {"edtF2DisplayMin", "3000", "edtF2DisplayMax", "2000", "F2 表示範囲の最小値", "F2 表示範囲の最大値"},
      {"edtF2DisplayMin", "4000", "edtF2DisplayMax", "4000", "F2 表示範囲の最小値", "F2 表示範囲の最大値"},
      {"edtF0Min", "500", "edtF0Max", "400", "最小周波数", "最大周波数"},
      {"edtF0Min", "300", "edtF0Max", "300", "最小周波数", "最大周波数"},
      {"edtF0DisplayMin", "700", "edtF0DisplayMax", "600", "表示範囲の最小値", "表示範囲の最大値"},
  };
  WriteIni("[Record]\nMaxRecordMinute=3\n");
  const std::string original = ReadFile(iniPath);
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.minField) + " " + c.min + " " + c.max);
    Settings settings(iniPath.string());
    ASSERT_TRUE(settings.Load());
    QString warning;
    bool stayedOpen = false;
    QWidget* focused = nullptr;
    TNumEdit* minEdit = nullptr;
    const auto result = Run(settings, [&](TfrmOption& dialog) {
      minEdit = Edit(dialog, c.minField);
      TNumEdit* maxEdit = Edit(dialog, c.maxField);
      ASSERT_NE(minEdit, nullptr);
      ASSERT_NE(maxEdit, nullptr);
      // Set directly rather than typed; only OK's check of the pair is under test here.
      maxEdit->setText(QString::fromUtf8(c.max));
      minEdit->setText(QString::fromUtf8(c.min));
      // 99 lies inside 1 to 120, so if the refusal let OK go on, this would be stored and the
      // check of 3 below would catch it.
      Edit(dialog, "edtMaxRecordMinute")->setText(QStringLiteral("99"));
      // Queued before the click; the click opens the message box, whose own loop runs this timer
      // and closes it.
      QTimer::singleShot(0, [&] { warning = TakeWarning(); });
      dialog.btnOk->click();
      stayedOpen = dialog.isVisible();
      focused = dialog.focusWidget();
      dialog.reject();
    });
    EXPECT_EQ(result, OptionsResult::Cancelled);
    EXPECT_TRUE(stayedOpen);
    // The field captions appear inside 「」 quotes in the warning.
    EXPECT_TRUE(warning.contains(QStringLiteral("「%1」").arg(QString::fromUtf8(c.minNamed)))) << warning.toStdString();
    EXPECT_TRUE(warning.contains(QStringLiteral("「%1」").arg(QString::fromUtf8(c.maxNamed)))) << warning.toStdString();
    EXPECT_EQ(focused, minEdit) << "the field to mend has the focus";
    EXPECT_EQ(settings.GetMaxRecordMinute(), 3) << "nothing was stored";
    EXPECT_EQ(ReadFile(iniPath), original);
  }
}

// The guide tab shows the shown set's factor, its speaker types fill it in, 0 forgets it, a factor below
// the smallest kept is refused naming the field, and without a set the tab changes nothing.
TEST_F(OptionDialogTest, GuideScale_IsShownAndStoredForTheShownSet_ThePresetsFillIt_AndTooSmallIsRefused) {
  // One stored factor, as caption, tab, then factor.
  WriteIni("[Regions]\nGuideScales=日本語 男性\t1.2000\n");
  Settings settings(iniPath.string());
  ASSERT_TRUE(settings.Load());
  double shown = 0.0;
  QString caption;
  // The fourth argument names the set the box is shown for.
  ASSERT_EQ(Run(settings, [&](TfrmOption& dialog) {
              shown = dialog.edtGuideScale->getValue();
              caption = dialog.lblGuide->text();
              // The child preset fills the field with kChildGuideScale, which OK then stores.
              dialog.btnGuideChild->click();
              dialog.btnOk->click();
            }, "日本語 男性"),
            OptionsResult::Saved);
  EXPECT_DOUBLE_EQ(shown, 1.2);
  EXPECT_TRUE(caption.contains(QStringLiteral("日本語 男性"))) << caption.toStdString();
  // Read from the same Settings object, so OK updates it in memory as well as in the file.
  EXPECT_DOUBLE_EQ(settings.GetGuideScale("日本語 男性"), kChildGuideScale);

  ASSERT_EQ(Run(settings, [&](TfrmOption& dialog) {
              // 0 is accepted and stored as 0.0.
              dialog.edtGuideScale->setText(QStringLiteral("0"));
              dialog.btnOk->click();
            }, "日本語 男性"),
            OptionsResult::Saved);
  EXPECT_EQ(settings.GetGuideScale("日本語 男性"), 0.0) << "0 shows the set as it is";

  QString warning;
  ASSERT_EQ(Run(settings, [&](TfrmOption& dialog) {
              // 0.3 is below the smallest factor kept and is refused; the warning names the field.
              dialog.edtGuideScale->setText(QStringLiteral("0.3"));
              QTimer::singleShot(0, [&] { warning = TakeWarning(); });
              dialog.btnOk->click();
              // The box stays open after the refusal, so it is ended here.
              dialog.reject();
            }, "日本語 男性"),
            OptionsResult::Cancelled);
  EXPECT_TRUE(warning.contains(QStringLiteral("倍率"))) << warning.toStdString();

  // Set directly, then the box is run with no set named, so its factor field is disabled and OK
  // must leave the 1.16 alone.
  settings.SetGuideScale("日本語 男性", 1.16);
  bool enabled = true;
  ASSERT_EQ(Run(settings, [&](TfrmOption& dialog) {
              enabled = dialog.edtGuideScale->isEnabled();
              dialog.btnOk->click();
            }),
            OptionsResult::Saved);
  EXPECT_FALSE(enabled);
  EXPECT_DOUBLE_EQ(settings.GetGuideScale("日本語 男性"), 1.16) << "no set shown: nothing changes";
}

TEST_F(OptionDialogTest, Orientation_IsShownAndStored_AndThePresetGivesTheTraditionalVowelChart) {
  // The file gives F1Reverse alone; the box must show exactly that.
  WriteIni("[View]\nSwapXY=0\nF1Reverse=1\nF2Reverse=0\n");
  Settings settings(iniPath.string());
  ASSERT_TRUE(settings.Load());
  bool shown[3] = {};
  const auto result = Run(settings, [&](TfrmOption& dialog) {
    shown[0] = Check(dialog, "chkSwapXY")->isChecked();
    shown[1] = Check(dialog, "chkF1Reverse")->isChecked();
    shown[2] = Check(dialog, "chkF2Reverse")->isChecked();
    // The preset ticks all three boxes, and OK stores them.
    dialog.btnVowelChart->click();
    dialog.btnOk->click();
  });
  ASSERT_EQ(result, OptionsResult::Saved);
  EXPECT_FALSE(shown[0]);
  EXPECT_TRUE(shown[1]);
  EXPECT_FALSE(shown[2]);
  Settings reread(iniPath.string());
  ASSERT_TRUE(reread.Load());
  // F1 down the page, growing downward; F2 across, falling to the right.
  EXPECT_TRUE(reread.GetSwapXY());
  EXPECT_TRUE(reread.GetF1Reverse());
  EXPECT_TRUE(reread.GetF2Reverse());
}

// The box's access keys, read from its labels and check boxes: one key per field on each page.
TEST_F(OptionDialogTest, SemitoneAxis_IsShownAndStored_AndItsAccessKeyIsTheOnlyOneOnItsPage) {
  WriteIni("[View]\nFZeroSemitoneAxis=0\n");
  Settings settings(iniPath.string());
  ASSERT_TRUE(settings.Load());
  bool shown = true;
  const auto result = Run(settings, [&](TfrmOption& dialog) {
    shown = Check(dialog, "chkFZeroSemitoneAxis")->isChecked();
    // The second page, where the semitone box sits.
    dialog.pgcOption->setCurrentIndex(1);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
    // Alt+S is the box's access key. The loop after it waits up to about a second for the tick,
    // since the press is only released a moment later.
    QTest::keyClick(&dialog, Qt::Key_S, Qt::AltModifier);
    // An access key presses the box the way a click does, released a moment later.
    for (int i = 0; i < 100 && !Check(dialog, "chkFZeroSemitoneAxis")->isChecked(); ++i) QTest::qWait(10);
    EXPECT_TRUE(Check(dialog, "chkFZeroSemitoneAxis")->isChecked()) << "Alt+S ticks the box";
    dialog.btnOk->click();
  });
  ASSERT_EQ(result, OptionsResult::Saved);
  EXPECT_FALSE(shown);
  Settings reread(iniPath.string());
  ASSERT_TRUE(reread.Load());
  EXPECT_TRUE(reread.GetFZeroSemitoneAxis());

  // A fresh box, never loaded: only the texts of its labels and buttons are read.
  TfrmOption dialog;
  for (int page = 0; page < dialog.pgcOption->count(); ++page) {
    QStringList texts;
    for (const QLabel* label : dialog.pgcOption->widget(page)->findChildren<QLabel*>()) texts << label->text();
    for (const QAbstractButton* button : dialog.pgcOption->widget(page)->findChildren<QAbstractButton*>()) {
      texts << button->text();
    }
    QStringList keys;
    for (const QString& text : texts) {
      // The character after the first '&' is the access key. It is upper-cased so that "s" and "S"
      // count as one key.
      const qsizetype at = text.indexOf(QLatin1Char('&'));
      if (at >= 0 && at + 1 < text.size()) keys << text.mid(at + 1, 1).toUpper();
    }
    // removeDuplicates returns how many entries it dropped; zero means every key on the page is
    // different.
    EXPECT_EQ(keys.removeDuplicates(), 0) << "page " << page << ": " << keys.join(QLatin1Char(' ')).toStdString();
  }
}

// The inputs as the device list gives them, behind the system's default; the choice is kept by name, and
// a named input that is not there now stays named rather than being dropped by an OK.
TEST_F(OptionDialogTest, InputDevice_ListsTheInputsWithTheDefaultMarked_AndKeepsTheChoiceByName) {
  // The second input is the one flagged as the system's default.
  const std::vector<WaveDeviceInfo> inputs = {{"HDA Intel PCH: ALC887 Analog (hw:0,0)", false}, {"default", true}};
  auto items = [](const TfrmOption& dialog) {
    QStringList shown;
    for (int i = 0; i < dialog.cbxInputDevice->count(); ++i) shown << dialog.cbxInputDevice->itemText(i);
    return shown.join(QStringLiteral(" | ")).toStdString();
  };
  struct Case {
    const char* stored;  // InputDevice in the file
    const char* items;
    int shown;  // the selected item
    int pick;   // the item picked before OK
    const char* saved;
  };
  // Empty means the system default entry, which is listed first and picked as item 0; picking item
  // 1 saves that input's name. "default" is matched by name to item 2, and picking 0 saves empty.
  // A stored name not among the inputs is appended as item 3 with a not-found mark, selected, and
  // saved back unchanged.
  const Case cases[] = {
      {"", "システムの既定の入力 | HDA Intel PCH: ALC887 Analog (hw:0,0) | default (既定)", 0, 1,
       "HDA Intel PCH: ALC887 Analog (hw:0,0)"},
      {"default", "システムの既定の入力 | HDA Intel PCH: ALC887 Analog (hw:0,0) | default (既定)", 2, 0, ""},
      {"USB ヘッドセット", "システムの既定の入力 | HDA Intel PCH: ALC887 Analog (hw:0,0) | default (既定) | USB ヘッドセット (見つかりません)",
       3, 3, "USB ヘッドセット"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stored);
    WriteIni(std::string("[Record]\nInputDevice=") + c.stored + "\n");
    Settings settings(iniPath.string());
    ASSERT_TRUE(settings.Load());
    std::string listed;
    int shown = -1;
    const auto result = Run(
        settings,
        [&](TfrmOption& dialog) {
          listed = items(dialog);
          shown = dialog.cbxInputDevice->currentIndex();
          dialog.cbxInputDevice->setCurrentIndex(c.pick);
          dialog.btnOk->click();
        },
        std::string(), inputs);
    ASSERT_EQ(result, OptionsResult::Saved);
    EXPECT_EQ(listed, c.items);
    EXPECT_EQ(shown, c.shown);
    Settings reread(iniPath.string());
    ASSERT_TRUE(reread.Load());
    EXPECT_EQ(reread.GetInputDevice(), c.saved);
  }
}

TEST_F(OptionDialogTest, Ok_WhenTheFileCannotBeWritten_ReportsTheFailedSave) {
  // The folder does not exist, so Save has nowhere to write.
  Settings settings((folder / "no-such-folder" / "Settings.ini").string());
  const auto result = Run(settings, [](TfrmOption& dialog) { dialog.btnOk->click(); });
  EXPECT_EQ(result, OptionsResult::SaveFailed);
  // A failed save does not create the missing folder.
  EXPECT_FALSE(fs::exists(folder / "no-such-folder"));
}

}  // namespace
}  // namespace vowelscope
