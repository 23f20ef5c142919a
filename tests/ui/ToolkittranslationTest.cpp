#include "ui/Toolkittranslation.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QFileDialog>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QString>
#include <QStringList>
#include <QTranslator>

#include <gtest/gtest.h>

namespace vowelscope {
namespace {

// The texts a user meets in the toolkit's own parts: the buttons of a standard question and the labels
// of a file dialog.
QStringList ToolkitTexts() {
  QStringList texts;
  QMessageBox question(QMessageBox::Question, QStringLiteral("t"), QStringLiteral("q"),
                       QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel);
  for (QAbstractButton* button : question.buttons()) texts << button->text();
  QFileDialog files;
  files.setOption(QFileDialog::DontUseNativeDialog);
  for (const QLabel* label : files.findChildren<QLabel*>()) {
    if (!label->text().isEmpty()) texts << label->text();
  }
  return texts;
}

bool AllJapanese(const QStringList& texts) {
  for (const QString& text : texts) {
    // A Japanese text has kana or kanji; an untranslated one is plain Latin.
    bool japanese = false;
    for (const QChar c : text) japanese = japanese || c.unicode() >= 0x3040;
    if (!japanese) return false;
  }
  return !texts.isEmpty();
}

TEST(ToolkitTranslation, TheStandardButtonsAndFileDialogsSpeakJapanese_UntilTheTranslationIsTakenOut) {
  QTranslator* translator = InstallToolkitTranslation(*QCoreApplication::instance());
  const QStringList translated = ToolkitTexts();
  EXPECT_TRUE(AllJapanese(translated)) << translated.join(QStringLiteral(" | ")).toStdString();
  EXPECT_TRUE(translated.contains(QStringLiteral("キャンセル"))) << translated.join(QStringLiteral(" | ")).toStdString();
  delete translator;
  const QStringList plain = ToolkitTexts();
  EXPECT_TRUE(plain.contains(QStringLiteral("Cancel"))) << plain.join(QStringLiteral(" | ")).toStdString();
}

}  // namespace
}  // namespace vowelscope
