// A report's print progress and its file (see PrintProgress.h).
#include "print/PrintProgress.h"

#include "appbase/Alerts.h"
#include "appbase/MenuModel.h"
#include "appbase/Preference.h"
#include "appbase/PreferenceFunctions.h"
#include "appbase/Thermo.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPrinter>
#include <QShortcut>
#include <algorithm>
#include <cerrno>
#include <csignal>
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

namespace {

// Where the prints under way are noted: beside the preference file, in
// the application's own folder; none when the store has no file.
QString markerFolder() {
  const std::shared_ptr<Preference> store = Utilitaires::mLocalPreferences;
  if (!store || store->filePath().isEmpty()) return QString();
  return QFileInfo(store->filePath()).absoluteDir().filePath(QStringLiteral("prints under way"));
}

bool processAlive(qint64 pid) {
  if (pid <= 0 || pid != qint64(pid_t(pid))) return false;
  return ::kill(pid_t(pid), 0) == 0 || errno == EPERM;
}

// Only a hidden ".….part" is ever removed, whatever a marker says.
bool isPartName(const QString& path) {
  const QString name = QFileInfo(path).fileName();
  return name.startsWith(u'.') && name.endsWith(QLatin1String(".part")) && name.size() > 6;
}

// A marker for the part, named after this program and a count of its prints.
QString noteUnderWay(const QString& partial) {
  const QString folder = markerFolder();
  if (folder.isEmpty() || !QDir().mkpath(folder)) return QString();
  static qint64 prints = 0;
  const QString marker = QDir(folder).filePath(
      QStringLiteral("%1-%2").arg(QCoreApplication::applicationPid()).arg(++prints));
  QFile file(marker);
  if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) return QString();
  if (file.write(partial.toUtf8()) < 0) return QString();
  return marker;
}

}  // namespace

void PrintFile::removeLeftovers() {
  const QString folder = markerFolder();
  if (folder.isEmpty()) return;
  for (const QFileInfo& marker : QDir(folder).entryInfoList(QDir::Files)) {
    const qint64 pid = marker.fileName().section(u'-', 0, 0).toLongLong();
    if (pid == QCoreApplication::applicationPid() || processAlive(pid)) continue;
    QFile file(marker.absoluteFilePath());
    const QString partial = file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    file.close();
    if (isPartName(partial)) QFile::remove(partial);
    QFile::remove(marker.absoluteFilePath());
  }
}

PrintFile::PrintFile(QPrinter& printer) : mChosen(printer.outputFileName()) {
  removeLeftovers();
  if (mChosen.isEmpty()) return;
  const QFileInfo chosen(mChosen);
  mPartial = chosen.absoluteDir().filePath(u'.' + chosen.fileName() + QStringLiteral(".part"));
  QFile::remove(mPartial);
  mMarker = noteUnderWay(mPartial);
  printer.setOutputFileName(mPartial);
}

PrintFile::~PrintFile() {
  if (!mPartial.isEmpty()) QFile::remove(mPartial);
  forgetPartial();
}

void PrintFile::forgetPartial() {
  if (!mMarker.isEmpty()) QFile::remove(mMarker);
  mMarker.clear();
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
  forgetPartial();
  return true;
}

}  // namespace qrxprint
