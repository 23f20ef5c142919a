// Program entry: the command line, the application object, the main window, the message loop.
#include <QApplication>
#include <QComboBox>
#include <QMessageBox>

#include <cstdio>
#include <cstring>
#include <exception>

#include "base/Error.h"
#include "platform/Interruption.h"
#include "ui/Programarguments.h"
#include "ui/Toolkittranslation.h"
#include "ui/WndMain.h"
#include "ui/icons/Toolicons.h"

namespace {

// The last line of defence for an exception that escapes a handler outside the window's commands: it is
// shown in a message box, and the program goes on.
class TApplication : public QApplication {
 public:
  using QApplication::QApplication;

  bool notify(QObject* receiver, QEvent* event) override {
    try {
      return QApplication::notify(receiver, event);
    } catch (const vowelscope::Error& error) {
      Show(QString::fromUtf8(error.what()));
    } catch (const std::exception&) {
      // Anything else is shown as an error without a message of its own.
      Show(QString());
    }
    return false;
  }

  static void Show(const QString& message) {
    QMessageBox::critical(QApplication::activeWindow(), QStringLiteral("Vowelscope"), message);
  }
};

// --version and --help are answered before the toolkit starts, so that they work without a display.
bool AnswerWithoutWindow(int argc, char** argv, int& status) {
  QStringList arguments;
  for (int i = 1; i < argc; ++i) arguments.append(QString::fromLocal8Bit(argv[i]));
  const vowelscope::ProgramArguments parsed = vowelscope::ProgramArguments::Parse(arguments);
  if (parsed.help) {
    std::fputs(vowelscope::ProgramArguments::kUsage, stdout);
  } else if (parsed.version) {
    std::printf("vowelscope %s\n", VOWELSCOPE_VERSION);
  } else {
    return false;
  }
  status = 0;
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  int status = 0;
  if (AnswerWithoutWindow(argc, argv, status)) return status;
  TApplication app(argc, argv);
  TApplication::setApplicationName(QStringLiteral("Vowelscope"));
  TApplication::setApplicationVersion(QStringLiteral(VOWELSCOPE_VERSION));
  TApplication::setWindowIcon(vowelscope::ApplicationIcon());
  TApplication::setDesktopFileName(QStringLiteral("vowelscope"));
  // What is left once the toolkit has taken its own options out.
  const vowelscope::ProgramArguments arguments = vowelscope::ProgramArguments::Parse(app.arguments().mid(1));
  if (!arguments.error.isEmpty()) {
    std::fprintf(stderr, "vowelscope: %s\n", arguments.error.toLocal8Bit().constData());
    return 2;
  }
  vowelscope::InstallToolkitTranslation(app);
  // A logout or a polite kill asks about an unsaved take instead of ending the program at once.
  vowelscope::platform::CatchTermination();
  try {
    vowelscope::TfrmMain window;
    window.show();
    if (arguments.listGuides) {
      const auto* list = window.findChild<QComboBox*>(QStringLiteral("cbxRegions"));
      if (list == nullptr) return 1;
      for (int i = 0; i < list->count(); ++i) std::printf("%s\n", list->itemText(i).toUtf8().constData());
      return 0;
    }
    // After show(): an analysis shows its progress box over the window.
    window.OpenFiles(arguments.files);
    return TApplication::exec();
  } catch (const vowelscope::Error& error) {
    TApplication::Show(QString::fromUtf8(error.what()));
  } catch (const std::exception&) {
    TApplication::Show(QString());
  }
  // The window could not be made or ended by an error: say so to whoever started the program.
  return 1;
}
