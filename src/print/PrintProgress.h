// The progress of a report's print and the file it is printed to.
//
// PrintProgress shows the progress window (the pages done of the pages to
// print, Stop) while a report of more than one page prints, and lets the
// event loop run after every page, so that the program redraws and answers
// while a long report prints. The print stops after the page it is on when
// the user presses Stop (or closes the window), or when a stop is asked
// (stop(): the program quits); the Quit key reaches the program from the
// progress window too.
//
// PrintFile sends a print to a file (a PDF) to a file beside the one
// chosen, and moves it in place only once whole: a print that fails, or a
// program killed half-way, never leaves a file without its end under the
// chosen name.
#pragma once

#include "platform/Localization.h"

#include <QString>
#include <memory>

class QPrinter;
class QWidget;
class Thermo;

namespace qrxprint {

class PrintProgress {
public:
  QRX_TEXT(PrintProgress, kPrinting, "Printing page [1] of [2]…");

  // pages: the report's pages as counted before it prints; the window
  // shows over window for more than one.
  PrintProgress(qint64 pages, QWidget* window);
  ~PrintProgress();
  PrintProgress(const PrintProgress&) = delete;
  PrintProgress& operator=(const PrintProgress&) = delete;

  // The page is done: shown, then the event loop runs. False when the
  // print is to stop before the next page.
  bool pageDone(qint64 page);
  void stop() { mStopAsked = true; }
  bool stopped() const;
  // The progress window, none for a report of one page.
  Thermo* window() const { return mThermo.get(); }

private:
  void show(qint64 page);

  qint64 mPages;
  std::unique_ptr<Thermo> mThermo;
  bool mStopAsked = false;
};

// A print to a file writes a hidden ".<name>.part" beside the chosen name
// and gives it that name once whole. A program killed meanwhile leaves the
// part behind: each print under way is noted by a marker in the
// application's data folder ("prints under way/<pid>-<n>", holding the
// part's path), removed with the part; the next print, and the next start,
// of any program removes the parts whose marker's program is gone.
class PrintFile {
public:
  QRX_TEXT(PrintFile, kNotMovedInPlace, "The printed file could not be put in place.");

  // The parts of prints whose program is gone, and their markers.
  static void removeLeftovers();

  // Sends the printer's output file, when it has one, beside it.
  explicit PrintFile(QPrinter& printer);
  // A file not kept is removed.
  ~PrintFile();
  PrintFile(const PrintFile&) = delete;
  PrintFile& operator=(const PrintFile&) = delete;

  // The whole file takes the chosen name (replacing a file of that name);
  // false, with an alert, when it could not.
  bool keep();
  // The file written beside the chosen one; empty when the print goes to
  // no file.
  QString partial() const { return mPartial; }

private:
  void forgetPartial();

  QString mChosen;
  QString mPartial;
  QString mMarker;
};

}  // namespace qrxprint
