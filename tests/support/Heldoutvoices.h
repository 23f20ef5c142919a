#pragma once
// A held-out set of test voices, for checking the formant analysis on voices it was never set on, never for
// setting it: another vowel inventory, other pitches and the imperfections of real voices, from the same
// sources (Voicesources.h).
// - The vowels: the twelve of American English in /hVd/ words, as averaged over 45 men, 48 women and 46
//   children by Hillenbrand, Getty, Clark and Wheeler, "Acoustic characteristics of American English vowels",
//   J. Acoust. Soc. Am. 97 (1995), 3099-3111, table V (F1, F2 and F3). Besides front and back vowels like the
//   Japanese five it has /ɔ/ and /ʊ/ with F1 and F2 close together, /æ/ and /ɛ/ with a high F1 under a high
//   F2, and the r-coloured /ɝ/ whose F3 lies just above F2.
// - Spoken: every vowel at two pitches per speaker between and beyond the usual ones (a man at 110 and
//   145 Hz, a woman at 195 and 260 Hz, a child at 270 and 350 Hz), falling by 6 to 14 % over the vowel
//   with a slow wander of 15 cents about that line, 1 % jitter, 0.4 dB shimmer, and aspiration while the
//   glottis is open 20 to 30 dB under the voice (breathier LF voices nearer 20).
// - Sung: a few vowels held at one pitch with a singer's vibrato (5 to 6 Hz, +-3 %), among them a soprano's
//   /ɑ/ and /o/ at 370 and 392 Hz, a tenor's /ɑ/ at 220 Hz and a child's at 330 Hz.
// The truth is the recipe's formants; F4 and F5 are the speaker's typical ones, bandwidths the natural ones.

#include <vector>

#include "support/Voicesources.h"

namespace vowelscope::testvoices {

struct HeldOutVowel {
  const char* word;  // the /hVd/ word it was measured in, which names it
  double f1, f2, f3;
};

std::vector<HeldOutVowel> AmericanVowels(Speaker s);
// The two pitches each speaker's vowels are spoken at, Hz.
std::vector<double> HeldOutPitches(Speaker s);

struct HeldOutVoice {
  Speaker speaker;
  HeldOutVowel vowel;
  double f0;    // the middle of its pitch, Hz
  bool sung;    // held with a singer's vibrato
  VoiceRecipe recipe;
};

// The spoken vowels of every speaker at both pitches, then the sung ones, 0.8 s each, from `family`'s source
// and tract; each voice with its own seed.
std::vector<HeldOutVoice> HeldOutSet(Family family);

}  // namespace vowelscope::testvoices
