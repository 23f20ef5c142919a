#pragma once
// The user guide (ヘルプ → 使い方, F1): the short Japanese guide shipped with the program, built into it
// so that it is there wherever the program runs, shown in a window of its own beside the main one.

#include <QDialog>

class QTextBrowser;

namespace vowelscope {

class TfrmHelp : public QDialog {
  Q_OBJECT

 public:
  // Where the guide is inside the program.
  static const char* const kGuideSource;

  explicit TfrmHelp(QWidget* parent = nullptr);
  ~TfrmHelp() override;

  QTextBrowser* Browser() const { return browser; }

 private:
  QTextBrowser* browser = nullptr;
};

}  // namespace vowelscope
