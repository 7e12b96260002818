// CommonListBox: the grid's contents as text: a delimited export file of
// the headings and every row, and ToText, which the find window stores
// among its recent searches (LF between rows, so it reads them back).
#include "grid/CommonListBox.h"

#include "appbase/Alerts.h"
#include "util/Dates.h"
#include "util/SeparatedValues.h"
#include "util/Strings.h"

#include <QDir>
#include <QSaveFile>
#include <QStandardPaths>

namespace {

QString gDesktopOverride;

// RFC 4180: a field holding the separator, a double quote or a line break
// is quoted, its quotes doubled. Only the comma-separated kinds need it; a
// Tab export stays as the grid shows it.
QString csvField(const QString& text) {
  return SeparatedValues::needsQuotes(text, u',') ? SeparatedValues::quoted(text) : text;
}

}  // namespace

void CommonListBox::overrideDesktopFolder(const QString& folder) { gDesktopOverride = folder; }

QString CommonListBox::desktopFolder() {
  if (!gDesktopOverride.isEmpty()) return gDesktopOverride;
  return QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
}

bool CommonListBox::ExportFile(const QString& filePath, qint64 type, const QString& eol, bool upperHeadings,
                               bool plainHeadings) {
  const QString lineEnd = eol.isEmpty() ? QStringLiteral("\r\n") : eol;
  const bool csv = type == ExportTypeCSV || type == ExportTypeCSV2;
  const QString separator = csv ? QStringLiteral(",") : QStringLiteral("\t");
  const QString extension = type == ExportTypeTab ? QStringLiteral("tab")
                            : csv                 ? QStringLiteral("csv")
                                                  : QStringLiteral("txt");

  QString path = filePath;
  if (path.isEmpty()) {
    const QString folder = desktopFolder();
    if (folder.isEmpty()) return false;
    path = QDir(folder).filePath(QStringLiteral("ExportList ") +
                                 Utilitaires::SQLDateTimeShrinked(Utilitaires::DateDuJour()) + QLatin1Char('.') +
                                 extension);
  }
  // A file that could not be opened, written or put in place is reported:
  // the user must not take an export that is not there for one that is.
  QSaveFile file(path);
  auto failed = [&](const QString& why) {
    Utilitaires::Alerte(kExportFailed() + path, why, false);
    return false;
  };
  if (!file.open(QIODevice::WriteOnly)) return failed(file.errorString());

  auto field = [csv](const QString& text) { return csv ? csvField(text) : text; };
  auto writeLine = [&](const QStringList& fields) {
    const QByteArray bytes = (fields.join(separator) + lineEnd).toUtf8();
    return file.write(bytes) == bytes.size();
  };
  QStringList fields;
  for (qint64 c = 0; c < ColumnCount(); ++c) {
    QString heading = Heading(c);
    if (upperHeadings) heading = heading.toUpper();
    if (plainHeadings) heading = Utilitaires::ReplaceDiacritics(heading);
    fields.append(field(heading));
  }
  bool written = writeLine(fields);
  for (qint64 row = 0; written && row < RowCount(); ++row) {
    fields.clear();
    for (qint64 c = 0; c < ColumnCount(); ++c) fields.append(field(Cell(row, c)));
    written = writeLine(fields);
  }
  if (!written) {
    const QString why = file.errorString();
    file.cancelWriting();
    return failed(why);
  }
  if (!file.commit()) return failed(file.errorString());
  return true;
}

QString CommonListBox::ToText(bool withRowCount) const {
  const QLatin1Char lineEnd('\n');
  QString text;
  if (withRowCount) text = QString::number(RowCount()) + lineEnd;
  for (qint64 row = 0; row < RowCount(); ++row) {
    for (qint64 c = 0; c < ColumnCount(); ++c) {
      text += Cell(row, c);
      text += QLatin1Char('\t');
    }
    if (text.endsWith(QLatin1Char('\t'))) text.chop(1);
    text += lineEnd;
  }
  if (text.endsWith(lineEnd)) text.chop(1);
  return text;
}
