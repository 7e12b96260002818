// The ".import" mapping model as plain functions. See ImportModelFile.h.
#include "import/ImportModelFile.h"

#include "db/QRXField.h"
#include "fields/TextFieldRules.h"
#include "platform/PrivateTemp.h"

#include <QRegularExpression>

namespace qrximport {
namespace {

// Converts an import mapping to line-based text and back, then turns a mapping that was read into
// a plan of cell changes. Reading walks one forward-only cursor through the header, row sections
// and options, so the helpers must run in file order; a failure leaves the result without a model.
// The caller is then expected to ask for a refusal, and only a model that passes goes on to
// planning. Planning resolves destinations against the database's fields and collects those it
// refuses; nothing here touches a window or keeps state between calls.
const QString kMappings = QStringLiteral("mappings");
const QString kCalculated = QStringLiteral("calculated");
const QString kOptions = QStringLiteral("options");
const QString kIgnoreFirstLine = QStringLiteral("ignorefirstline");
const QString kGroupInsert = QStringLiteral("groupinsert");
const QString kFirstLineIsColumnName = QStringLiteral("FirstLineIsColumnName");

bool sameText(const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) == 0; }

// Works on its own copy and replaces one character for one, so "a<CR><LF>b" is stored with two
// blanks and reading does not bring the line end back.
QString oneField(QString value) {
  for (QChar& c : value)
    if (c == QLatin1Char('\t') || c == QLatin1Char('\r') || c == QLatin1Char('\n')) c = QLatin1Char(' ');
  return value;
}

QString flag(const QString& key, bool on) {
  return key + QLatin1Char('\t') + (on ? QLatin1Char('1') : QLatin1Char('0'));
}

// A count as the writer writes it: decimal digits only, and small enough
// that the lines it announces could be in a file.
std::optional<qint64> count(const QString& line) {
  // Twelve digits at most keep the value, and any sum or difference of two such counts, well
  // inside qint64. Signs, blanks and an empty line fail the match.
  static const QRegularExpression digits(QStringLiteral("^[0-9]{1,12}$"));
  if (!digits.match(line).hasMatch()) return std::nullopt;
  return line.toLongLong();
}

// The lines of the text, cut at CR LF, CR or LF; past the end, empty lines.
class Lines {
public:
  explicit Lines(const QByteArray& bytes) {
    QString text = QString::fromUtf8(bytes);
    while (text.startsWith(QChar(0xFEFF))) text.remove(0, 1);
    // CR LF must be folded before lone CRs; the other way round each CR LF would become two line
    // ends and add an empty line between all rows.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    mLines = text.split(QLatin1Char('\n'));
  }
  // Running past the end is no error here: callers get an empty string, which then fails the
  // section word, key or count they expect.
  QString next() { return mNext < mLines.size() ? mLines.at(mNext++) : (++mNext, QString()); }
  qint64 left() const { return std::max<qint64>(0, mLines.size() - mNext); }

private:
  QStringList mLines;
  qint64 mNext = 0;
};

// "key<Tab>value" with the expected key: whether the value is "1".
std::optional<bool> keyed(const QString& line, const QString& key) {
  // A wrong key gives no value, which refuses the file, while the right key with a missing value
  // or anything but "1" reads as false.
  const QStringList fields = line.split(QLatin1Char('\t'));
  if (!sameText(fields.at(0), key)) return std::nullopt;
  return fields.size() > 1 && fields.at(1) == QLatin1String("1");
}

QString fieldAt(const QStringList& fields, qsizetype i) { return i < fields.size() ? fields.at(i) : QString(); }

bool readRows(Lines& lines, qint64 sourceRows, qint64 calculatedRows, ImportModel& model) {
  // Checked before looping because next() never fails: a file announcing 999999999999 rows would
  // otherwise fill the model with empty ones. Section words are not counted here; their own
  // comparisons catch a file that stops early.
  if (lines.left() < sourceRows + calculatedRows) return false;
  for (qint64 k = 0; k < sourceRows; ++k) {
    const QStringList fields = lines.next().split(QLatin1Char('\t'));
    // A missing option reads as empty and fields beyond the second are ignored, so a short or long
    // line does not refuse the model.
    model.sourceRows.push_back({fields.at(0), fieldAt(fields, 1)});
  }
  if (!sameText(lines.next(), kCalculated)) return false;
  for (qint64 k = 0; k < calculatedRows; ++k) {
    const QStringList fields = lines.next().split(QLatin1Char('\t'));
    model.calculatedRows.push_back({fields.at(0), fieldAt(fields, 1), fieldAt(fields, 2)});
  }
  return true;
}

bool readOptions(Lines& lines, ImportModel& model) {
  if (!sameText(lines.next(), kOptions)) return false;
  const std::optional<bool> ignore = keyed(lines.next(), kIgnoreFirstLine);
  // Each key is read only if the one before it was found, so testing the last is enough to know
  // that all three are present and in order.
  const std::optional<bool> group = ignore ? keyed(lines.next(), kGroupInsert) : std::nullopt;
  const std::optional<bool> header = group ? keyed(lines.next(), kFirstLineIsColumnName) : std::nullopt;
  if (!header) return false;
  model.ignoreFirstLine = *ignore;
  model.groupInsert = *group;
  model.firstLineIsColumnName = *header;
  return true;
}

}  // namespace

QByteArray writeImportModel(const ImportModel& model) {
  QStringList lines;
  const qsizetype n = qsizetype(model.sourceRows.size());
  const qsizetype c = qsizetype(model.calculatedRows.size());
  // With 3 source rows and 2 calculated rows the counts are written as 3, 2 and 5; the reader
  // relies on the first and the last.
  lines << oneField(model.table) << QString::number(n) << QString::number(c) << QString::number(n + c) << kMappings;
  for (const ModelSourceRow& row : model.sourceRows)
    lines << oneField(row.destination) + QLatin1Char('\t') + oneField(row.option);
  lines << kCalculated;
  for (const ModelCalculatedRow& row : model.calculatedRows)
    lines << oneField(row.source) + QLatin1Char('\t') + oneField(row.destination) + QLatin1Char('\t') +
                 oneField(row.options);
  lines << kOptions << flag(kIgnoreFirstLine, model.ignoreFirstLine) << flag(kGroupInsert, model.groupInsert)
        << flag(kFirstLineIsColumnName, model.firstLineIsColumnName);
  return (lines.join(QLatin1Char('\n')) + QLatin1Char('\n')).toUtf8();
}

ModelReading readImportModel(const QByteArray& bytes) {
  ModelReading reading;
  Lines lines(bytes);
  // The table's line holds one field: what a Tab would start is no part of
  // the name, which is written without one.
  reading.table = lines.next().section(QLatin1Char('\t'), 0, 0);
  const std::optional<qint64> sourceRows = count(lines.next());
  reading.sourceRowCount = sourceRows.value_or(-1);
  lines.next();  // the calculated-row count: line 4 less line 2 says it too
  const std::optional<qint64> allRows = count(lines.next());
  // For counts 3 and 5 the calculated section has 5 - 3 = 2 rows; a total below the source count
  // would make that negative, so it is refused first.
  if (!sourceRows || !allRows || *allRows < *sourceRows || !sameText(lines.next(), kMappings)) return reading;
  ImportModel model;
  model.table = reading.table;
  // The rows fill a local model that is handed over only after the options are read too, so a
  // half-read mapping never reaches the caller.
  if (!readRows(lines, *sourceRows, *allRows - *sourceRows, model) || !readOptions(lines, model)) return reading;
  reading.model = std::move(model);
  return reading;
}

ModelRefusal refusalFor(const ModelReading& reading, const QString& destinationTable, qint64 numberOfSourceFields) {
  // A file that is no model has no table to name: its first line may be
  // anything, binary bytes too.
  if (!reading.model) return ModelRefusal::WrongFormat;
  // The empty test matters when both names are empty: they would compare equal and let the model
  // through.
  if (!sameText(reading.table, destinationTable) || destinationTable.isEmpty()) return ModelRefusal::OtherTable;
  // Fewer source rows than the file has fields is accepted; only a surplus would leave mapping
  // rows without a grid line.
  if (reading.sourceRowCount > numberOfSourceFields) return ModelRefusal::NotEnoughLines;
  return ModelRefusal::None;
}

QString defaultModelFileName(const QString& table, const QString& dateTimeForFileName) {
  return platform::safeFileName(QLatin1Char('[') + table + QStringLiteral("]Import") + dateTimeForFileName +
                                QStringLiteral(".import"));
}

// All or nothing: one bad part refuses the whole list, with the text left empty. Without a
// database every destination is refused.
CheckedDestination checkDestination(QRXDatabase* database, const QString& destination) {
  CheckedDestination checked;
  QStringList names;
  const QStringList parts = destination.split(QLatin1Char(','));
  for (const QString& part : parts) {
    const std::shared_ptr<QRXField> field = database ? database->GetField(part.trimmed()) : nullptr;
    // A password column is refused exactly as an unknown field is, so a model file cannot map data
    // into one.
    if (!field || TextFieldRules::isPasswordColumn(field->TableName(), field->ColumnName)) {
      checked.refused = true;
      return checked;
    }
    names << field->TableFieldName();
    // The field is kept only for a single destination; for "T.a,T.b" it stays null and the text
    // alone carries both names.
    if (parts.size() == 1) checked.field = field;
  }
  checked.text = names.join(QLatin1Char(','));
  return checked;
}

ModelPlan planModel(const ImportModel& model, QRXDatabase* database, const OptionByTag& optionByTag) {
  ModelPlan plan;
  // An empty destination gives no value, leaving the cell alone, whereas a refused one still gives
  // a checked result with its refused mark set, besides being listed in the plan.
  const auto destination = [&](const QString& stored) -> std::optional<CheckedDestination> {
    if (stored.isEmpty()) return std::nullopt;
    CheckedDestination checked = checkDestination(database, stored);
    if (checked.refused) plan.refusedDestinations << stored;
    return checked;
  };
  for (const ModelSourceRow& row : model.sourceRows) {
    RowPlan rowPlan;
    rowPlan.destination = destination(row.destination);
    if (!row.option.isEmpty()) {
      const QRXImportOptionPtr option = optionByTag ? optionByTag(row.option) : nullptr;
      rowPlan.optionText = option ? option->GetDisplayName() : row.option;
      // An unknown tag keeps its stored text but sets an invalid QVariant rather than leaving
      // optionTag unset, so that a tag already on the row is removed. Only a row with an empty
      // option leaves both untouched.
      rowPlan.optionTag = option ? QVariant(row.option) : QVariant();
    }
    plan.sourceRows.push_back(std::move(rowPlan));
  }
  // Calculated options are taken as plain text with no tag lookup. Running after the source rows
  // keeps the refused destinations in file order.
  for (const ModelCalculatedRow& row : model.calculatedRows) {
    RowPlan rowPlan;
    if (!row.source.isEmpty()) rowPlan.source = row.source;
    rowPlan.destination = destination(row.destination);
    if (!row.options.isEmpty()) rowPlan.optionText = row.options;
    plan.calculatedRows.push_back(std::move(rowPlan));
  }
  plan.ignoreFirstLine = model.ignoreFirstLine;
  plan.groupInsert = model.groupInsert;
  return plan;
}

}  // namespace qrximport
