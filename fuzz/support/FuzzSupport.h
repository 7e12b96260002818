// What every fuzz target shares: the Qt application object and the quiet
// platform services a target sets up before its first input, the input as
// text, and the check of an invariant, which stops the run with the values
// that broke it (libFuzzer then keeps the input as a crash).
//
// A target is one file of fuzz/targets/ defining LLVMFuzzerInitialize (it
// calls fuzz::start) and LLVMFuzzerTestOneInput, whose invariants are
// written with FUZZ_CHECK.
#pragma once

#include <QByteArray>
#include <QString>
#include <cstddef>
#include <cstdint>

namespace fuzz {

enum class Application { Core, Gui, Widgets };

// Creates the application object (offscreen), pins the locale to English
// (United States) and installs dialogs that answer at once, so that an
// alert raised by a refused input never waits for a user. Once per process.
void start(Application kind);

// A folder of this process for the files a target writes; removed at exit.
QString workFolder();

// The input as bytes, and as UTF-8 text (a bad byte reads as U+FFFD).
QByteArray bytes(const uint8_t* data, size_t size);
QString text(const uint8_t* data, size_t size);
// Whether the bytes are well-formed UTF-8 throughout.
bool isUtf8(const QByteArray& bytes);

// A text fit for a one-line report: controls and non-ASCII as \uXXXX,
// cut after 200 characters.
QString shown(const QString& text);
QString shown(const QByteArray& bytes);

// The one reader's rule for blanks (util/TypedValues.h), as the invariants
// state it: a text (or bytes) is no value only when empty; a value of any
// other kind is none when it is blanks alone, white space as
// QString::trimmed knows it (blanks, tabs, line ends, vertical tabs, form
// feeds, no-break spaces …), and the blanks around such a value are no
// part of it (withoutBlanksAround).
bool isNoValue(const QString& value, bool text);
QString withoutBlanksAround(const QString& value);

// Messages the quiet dialogs were asked to show since the last call.
int takeMessageCount();

[[noreturn]] void fail(const char* invariant, const QString& detail, const char* file, int line);

}  // namespace fuzz

#define FUZZ_CHECK(condition, detail)                                         \
  do {                                                                        \
    if (!(condition)) ::fuzz::fail(#condition, (detail), __FILE__, __LINE__); \
  } while (false)
