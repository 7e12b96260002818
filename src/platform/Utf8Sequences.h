// The Unicode standard's table of well-formed UTF-8 byte sequences, in one
// place: the decoder that holds UTF-8 input to it before iconv sees it and
// the encoding guess that answers "UTF-8" both read this table, so a text
// guessed to be UTF-8 is always one the decoder takes.
#pragma once

#include <QtGlobal>

namespace platform {

// What a byte starts: a sequence of `length` bytes (1 for ASCII) whose
// second byte lies in [low, high] and whose later bytes lie in 80..BF;
// length 0 for a byte that starts nothing (a continuation byte, C0, C1,
// F5..FF). The narrower second-byte ranges leave out the overlong forms
// (E0, F0), the surrogates U+D800..U+DFFF (ED) and everything above
// U+10FFFF (F4).
struct Utf8Lead {
  int length;
  uchar low;
  uchar high;
};

constexpr Utf8Lead utf8Lead(uchar lead) {
  if (lead < 0x80) return {1, 0x80, 0xBF};
  if (lead >= 0xC2 && lead <= 0xDF) return {2, 0x80, 0xBF};
  if (lead == 0xE0) return {3, 0xA0, 0xBF};
  if (lead == 0xED) return {3, 0x80, 0x9F};
  if (lead >= 0xE1 && lead <= 0xEF) return {3, 0x80, 0xBF};
  if (lead == 0xF0) return {4, 0x90, 0xBF};
  if (lead == 0xF4) return {4, 0x80, 0x8F};
  if (lead >= 0xF1 && lead <= 0xF3) return {4, 0x80, 0xBF};
  return {0, 0x80, 0xBF};
}

}  // namespace platform
