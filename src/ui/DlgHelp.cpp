#include "ui/DlgHelp.h"

#include <QDialogButtonBox>
#include <QPushButton>
#include <QTextBrowser>
#include <QUrl>
#include <QVBoxLayout>

// The guide is a resource of this static library: the linker keeps it only when something calls its
// initialiser, which must be named outside any namespace.
static void LoadGuideResource() { Q_INIT_RESOURCE(help); }

namespace vowelscope {

const char* const TfrmHelp::kGuideSource = "qrc:/help/guide-ja.html";

TfrmHelp::TfrmHelp(QWidget* parent) : QDialog(parent, Qt::Window) {
  LoadGuideResource();
  setObjectName(QStringLiteral("frmHelp"));
  setWindowTitle(QStringLiteral("Vowelscope の使い方"));
  auto* column = new QVBoxLayout(this);
  browser = new QTextBrowser(this);
  browser->setObjectName(QStringLiteral("brwGuide"));
  // Links out of the guide (none today) go to the desktop's browser, not into this window.
  browser->setOpenExternalLinks(true);
  browser->setSource(QUrl(QString::fromLatin1(kGuideSource)));
  column->addWidget(browser);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
  buttons->button(QDialogButtonBox::Close)->setText(QStringLiteral("閉じる(&C)"));
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::close);
  column->addWidget(buttons);
  // A page of the guide at the desktop's font size, at most most of the screen (the window manager keeps it on).
  const int line = fontMetrics().height();
  resize(line * 36, line * 30);
}

TfrmHelp::~TfrmHelp() = default;

}  // namespace vowelscope
