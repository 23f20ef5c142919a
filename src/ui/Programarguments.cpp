/*
 * Turns the program's arguments into one ProgramArguments record: a flag for each option, the
 * files in the order given, and the first error met.
 */
#include "ui/Programarguments.h"

namespace vowelscope {

const char* const ProgramArguments::kUsage =
    "usage: vowelscope [FILE...]\n"
    "\n"
    "Records a voice and shows its vowels on the F1-F2 chart and its pitch on the F0 chart.\n"
    "Each FILE is opened as the File menu would: a session (NAME.wav, NAME.f0, NAME.fr) by any of its\n"
    "three names, any other audio file analysed as a new take. The window shows one take: of several\n"
    "files the first is opened, and the status bar says the others were not.\n"
    "\n"
    "options:\n"
    "  --list-guides    start the window, print the guide sets it lists, one a line, and end\n"
    "  --version        show the program's version\n"
    "  -h, --help       show this text\n";

ProgramArguments ProgramArguments::Parse(const QStringList& arguments) {
  ProgramArguments parsed;
  // Cleared by "--": from then on every argument, even "--help" or "-x", is taken as a file.
  bool options = true;
  for (const QString& argument : arguments) {
    if (options && argument == QStringLiteral("--")) {
      options = false;
    } else if (options && argument == QStringLiteral("--version")) {
      parsed.version = true;
    } else if (options && (argument == QStringLiteral("-h") || argument == QStringLiteral("--help"))) {
      parsed.help = true;
    } else if (options && argument == QStringLiteral("--list-guides")) {
      parsed.listGuides = true;
    } else if (options && argument.startsWith(QLatin1Char('-')) && argument != QStringLiteral("-")) {
      if (parsed.error.isEmpty()) parsed.error = argument + QStringLiteral(": unknown option (see --help)");
    } else if (!argument.isEmpty()) {
      parsed.files.append(argument);
    }
  }
  return parsed;
}

}  // namespace vowelscope
