#pragma once
// Ctrl+C and a polite kill for a command-line tool that must finish tidily: once caught, SIGINT and
// SIGTERM only raise a flag, which the tool's workers look at between files, so that nothing is cut off
// half-written and the tool can say what it did before it ends.

namespace vowelscope::platform {

// From now on SIGINT and SIGTERM set the flag instead of ending the process (unless the process was
// started with them ignored, as a background job is). Call once, early.
void CatchInterruptions();

// The same for a program with a window: SIGTERM and SIGHUP (the end of a desktop session) set the flag,
// so that the window can ask about an unsaved take instead of vanishing with it.
void CatchTermination();

// The signal number caught first since CatchInterruptions; 0 when none came. Safe from any thread.
int InterruptingSignal();

// Forgets the signal caught (the window's user chose to stay).
void ClearInterruption();

// A descriptor that becomes readable when one of the signals is caught, so that a program with an event
// loop hears of it when it comes instead of asking now and then; -1 before the first Catch call (or when
// it could not be made). Read it empty with DrainInterruptionDescriptor before asking for the signal.
int InterruptionDescriptor();
void DrainInterruptionDescriptor();

// The exit status a shell gives a process ended by that signal (128 + its number: 130 for SIGINT).
int ExitStatusForSignal(int signal);

}  // namespace vowelscope::platform
