// A report's print progress and its file (see PrintProgress.h).
#include "print/PrintProgress.h"

#include "appbase/Alerts.h"
#include "appbase/MenuModel.h"
#include "appbase/Thermo.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPrinter>
#include <QShortcut>
#include <algorithm>
#include <filesystem>
#include <system_error>

namespace qrxprint {

// ------------------------------------------------------------ progress

PrintProgress::PrintProgress(qint64 pages, QWidget* window) : mPages(pages) {
  if (pages <= 1) return;
  mThermo = std::make_unique<Thermo>(QString(), double(pages), true, window);
  // The progress window is modal: the Quit key of the program's menus is
  // taken here as well, and quits once the print has stopped.
  if (const MenuBar::Ptr bar = MenuBar::application())
    if (const MenuItem::Ptr quit = bar->child(QStringLiteral("FileQuit")))
      for (const QKeySequence& keys : quit->keySequences())
        QObject::connect(new QShortcut(keys, mThermo.get()), &QShortcut::activated, mThermo.get(),
                         [] { MenuCommands::dispatch(QStringLiteral("FileQuit")); });
  show(0);
  mThermo->show();
}

PrintProgress::~PrintProgress() {
  if (mThermo) mThermo->close();
}

void PrintProgress::show(qint64 page) {
  mThermo->SetMessage(kPrinting()
                          .replace(QStringLiteral("[1]"), QString::number(std::min(page + 1, mPages)))
                          .replace(QStringLiteral("[2]"), QString::number(mPages)));
  mThermo->SetValue(double(page));
}

bool PrintProgress::pageDone(qint64 page) {
  if (mThermo) show(page);
  QCoreApplication::processEvents(QEventLoop::AllEvents);
  return !stopped();
}

bool PrintProgress::stopped() const { return mStopAsked || (mThermo && Utilitaires::gUserCanceled); }

// ------------------------------------------------------------ file

PrintFile::PrintFile(QPrinter& printer) : mChosen(printer.outputFileName()) {
  if (mChosen.isEmpty()) return;
  const QFileInfo chosen(mChosen);
  mPartial = chosen.absoluteDir().filePath(u'.' + chosen.fileName() + QStringLiteral(".part"));
  QFile::remove(mPartial);
  printer.setOutputFileName(mPartial);
}

PrintFile::~PrintFile() {
  if (!mPartial.isEmpty()) QFile::remove(mPartial);
}

bool PrintFile::keep() {
  if (mPartial.isEmpty()) return true;
  // One rename: the chosen name holds the old file or the whole new one,
  // never a part.
  std::error_code error;
  std::filesystem::rename(QFile::encodeName(mPartial).toStdString(), QFile::encodeName(mChosen).toStdString(), error);
  if (error) {
    Utilitaires::Alerte(kNotMovedInPlace(), mChosen + QStringLiteral(": ") + QString::fromStdString(error.message()),
                        false);
    return false;
  }
  mPartial.clear();
  return true;
}

}  // namespace qrxprint
