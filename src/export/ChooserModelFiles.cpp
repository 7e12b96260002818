// The field chooser's .import-export model files (see ChooserModelFiles.h).
#include "export/ChooserModelFiles.h"

#include "db/QRXField.h"
#include "db/QRXTable.h"
#include "export/LinkedFieldTree.h"
#include "platform/PrivateTemp.h"
#include "util/Dates.h"
#include "util/Encodings.h"
#include "util/Strings.h"

namespace qrxexport {
namespace {

// Converts a chooser model to lines of text and back: the table, the row count, then three
// sections that each state their number of entries. Writer and reader go through the sections in
// the same fixed order, so a change to one needs the same change in the other. Checking the
// entries against a database is a separate step that works on a copy of the model.
QString oneLine(QString text) {
  // The pair goes first, so that it becomes one blank and not two.
  text.replace(QLatin1String("\r\n"), QLatin1String(" "));
  text.replace(u'\r', u' ').replace(u'\n', u' ');
  return text;
}

void writeLine(QByteArray& bytes, const QString& text) {
  bytes += oneLine(text).toUtf8();
  bytes += '\n';
}

// An empty list still writes its word and a 0, because the reader expects all three sections.
void writeSection(QByteArray& bytes, const char* word, const QStringList& entries) {
  writeLine(bytes, QLatin1String(word));
  writeLine(bytes, QString::number(entries.size()));
  for (const QString& entry : entries) writeLine(bytes, entry);
}

// The lines of a text, read one after the other; past the end every line
// reads as empty.
class Lines {
public:
  explicit Lines(const QString& text) {
    QString unified = text;
    unified.replace(QLatin1String("\r\n"), QLatin1String("\n")).replace(u'\r', u'\n');
    // An empty text splits into one empty string, which the next step removes, leaving no lines.
    // Only one empty line is dropped at the end; further ones count as lines.
    mLines = unified.split(u'\n');
    // The line end after the last line ends it and starts no line.
    if (!mLines.isEmpty() && mLines.last().isEmpty()) mLines.removeLast();
  }
  QString next() { return mNext < mLines.size() ? mLines[mNext++] : QString(); }
  qsizetype remaining() const { return mLines.size() - mNext; }

private:
  QStringList mLines;
  qsizetype mNext = 0;
};

// A negative number is returned as it is; as a section's count it reads no entries.
qint64 countOf(const QString& line) {
  bool ok = false;
  const qint64 count = line.trimmed().toLongLong(&ok);
  return ok ? count : 0;
}

// One section: its word, its count and its entries. Entries announced
// beyond the end of the text would read as empty lines: none is kept.
bool readSection(Lines& lines, const char* word, QStringList& entries) {
  if (lines.next().trimmed().compare(QLatin1String(word), Qt::CaseInsensitive) != 0) return false;
  const qint64 count = countOf(lines.next());
  // A count of 5 with two lines left keeps two entries and still succeeds. A count too small
  // leaves an entry where the next section's word is expected, and that section then fails.
  for (qint64 i = 0; i < count && lines.remaining() > 0; ++i) entries << lines.next();
  return true;
}

}  // namespace

QByteArray writeChooserModel(const ChooserModel& model) {
  QByteArray bytes;
  writeLine(bytes, model.table);
  writeLine(bytes, QString::number(model.shownRows));
  writeSection(bytes, kCheckedSection, model.checked);
  writeSection(bytes, kExpandableSection, model.expandable);
  writeSection(bytes, kExpandedSection, model.expanded);
  return bytes;
}

ChooserModelReading readChooserModel(const QString& text) {
  ChooserModelReading reading;
  Lines lines(text);
  reading.model.table = lines.next();
  reading.model.shownRows = countOf(lines.next());
  // Reading stops at the first section that fails. The lists before it are already filled, so
  // wellFormed must be checked before the model is used.
  reading.wellFormed = readSection(lines, kCheckedSection, reading.model.checked) &&
                       readSection(lines, kExpandableSection, reading.model.expandable) &&
                       readSection(lines, kExpandedSection, reading.model.expanded);
  return reading;
}

std::optional<QString> chooserModelText(const QByteArray& bytes) { return Utilitaires::Utf8FileText(bytes); }

QString defaultChooserModelName(const QString& table, const QString& word) {
  QString name = u'[' + table + u']' + word + Utilitaires::DateTimeForFileName();
  // Takes colons out of the table's name and the word too, not only out of the time.
  name.remove(u':');
  return platform::safeFileName(name + QLatin1String(kChooserModelExtension));
}

bool entryNamesField(const QRXDatabasePtr& database, const QString& entry) {
  if (database == nullptr || !entry.startsWith(u'[')) return false;
  // For "[a]b]c" the first round tries table "a" with column "b]c", the second table "a]b" with
  // column "c".
  for (qsizetype close = entry.indexOf(u']'); close > 0; close = entry.indexOf(u']', close + 1)) {
    const auto table = database->GetTable(entry.mid(1, close - 1));
    if (table != nullptr && table->GetField(entry.mid(close + 1)) != nullptr) return true;
  }
  return false;
}

ChooserModel withoutMissingFields(const ChooserModel& model, const QRXDatabasePtr& database, const QString& startTable,
                                  QStringList* missing) {
  ChooserModel kept = model;
  for (QStringList* list : {&kept.checked, &kept.expandable, &kept.expanded}) {
    list->removeIf([&](const QString& entry) {
      // The entry is looked up in its completed form but reported as the model holds it. Without a
      // database every entry counts as missing.
      if (entryNamesField(database, fullEntry(entry, startTable))) return false;
      if (missing != nullptr) Utilitaires::AppendUnique(*missing, entry);
      return true;
    });
  }
  return kept;
}

}  // namespace qrxexport
