#pragma once
// The window program's command line: `vowelscope [--list-guides] [FILE...]`, `--version`, `--help`.
// Files are what the desktop passes (the entry's %F) or a user types: each is opened as the window's
// file commands would. Qt's own options (-platform, -style, ...) are taken out by QApplication first.

#include <QString>
#include <QStringList>

namespace vowelscope {

struct ProgramArguments {
  bool version = false;
  bool help = false;
  // Start the window, print the guide sets its list shows (one a line) and end: how an installation is
  // checked to find its shipped sets.
  bool listGuides = false;
  QStringList files;
  // Set when the line cannot be followed; the program then says so and ends with status 2.
  QString error;

  // The arguments after the program's name. "--" ends the options: what follows is a file even when it
  // begins with "-".
  static ProgramArguments Parse(const QStringList& arguments);
  static const char* const kUsage;
};

}  // namespace vowelscope
