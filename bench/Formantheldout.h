#pragma once
// The held-out voices (tests/support/Heldoutvoices.h) scored as the main formant bench scores its own: for
// checking the analysis on vowels, pitches and imperfections it was never set on, never for setting it.

namespace vowelscope::formantbench {

// Per source (Rosenberg, LF cascade, LF parallel, and the peer's KlattGrid where praat is installed) the table
// of the main bench, old beside new and the peer's Burg; then the vowels more than 15 % off, read again from a
// smooth source; then what each imperfection costs (the voices read again with one taken away at a time); then
// the totals over all sources.
void HeldOutBench();

}  // namespace vowelscope::formantbench
