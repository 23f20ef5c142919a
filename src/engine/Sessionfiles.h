#pragma once
// A take saved as a session and read back: <base>.wav (the sound), <base>.f0 (the F0 track) and
// <base>.fr (the formant track). Errors are thrown as Error with the message the user is to see.

#include <string>

namespace vowelscope {

class Settings;
class Take;

// Writes the take's three files; each replaces an earlier one only once all three are complete.
// Not while the take is recording or being analysed.
void SaveSession(const Take& take, const std::string& path);
// Reads <base>.wav, <base>.f0 and <base>.fr in that order and replaces the take's sound, F0 result and
// formant track only once all three have been read, so a failed open leaves the take that was there,
// whole; then the take is named after the file, saved, and announces that it was opened. A save that
// was cut short is finished or undone first. The parts may disagree in length: the session opens all
// the same, and the take's GetOpenWarning names the file that does not fit. An .f0 file whose times
// fit no frame shift takes the settings' one. Not while the take is recording or being analysed.
void LoadSession(Take& take, const std::string& path, const Settings& settings);
// Finishes or undoes a save of the session at `path` that was cut short (LoadSession does it too), so
// that its three files can be looked for. Throws Error when it cannot (a read-only folder).
void RecoverSession(const std::string& path);

}  // namespace vowelscope
