// The widget-free rules of in-place editing. See ListEditing.h.
#include "list/ListEditing.h"

#include "db/QRXField.h"
#include "db/QRXTable.h"
#include "db/engine/ValueText.h"
#include "db/structure/SchemaSupport.h"
#include "list/ListNaming.h"
#include "platform/DateTime.h"
#include "platform/Services.h"
#include "records/SQLText.h"
#include "records/Session.h"
#include "records/ValueFormats.h"
#include "util/Numbers.h"

namespace ListEditing {

namespace {

using qrxschema::sameName;

// Blanks around the word are trimmed first, so " null " counts as NULL too.
bool isNullWord(const QString& text) { return sameName(text.trimmed(), QStringLiteral("NULL")); }

QString quoted(const QString& text, int engine) { return QRXDatabaseModule::SQLQuotedString(text, engine); }

// The modification date as the engine's column takes it: a PostgreSQL
// timestamp with a zone gets the client's offset, as the records layer
// writes it.
QString dateLiteral(const QRXField& field, int engine) {
  const platform::DateTime now = platform::DateTime::now();
  // Both tests must hold: a PostgreSQL column that is no timestamp, like any column of another
  // engine, takes the plain text below.
  if (engine == QRXDatabaseModule::dbPostgreSQL && field.IsaTimeStamp())
    return quoted(QRXDatabaseModule::postgresTimestampText(now), engine);
  return quoted(now.sqlDateTime(), engine);
}

}  // namespace

// ------------------------------------------------------------ clicks

bool slowSecondClick(ClickState& state, qint64 now, qint64 row, qint64 interval) {
  // A time of 0 alone marks the state as empty; the row is not looked at here.
  if (state.time == 0) {
    // A clock that starts at 0 would make its first tick read "nothing
    // pending".
    state.time = now > 0 ? now : 1;
    state.row = row;
    return false;
  }
  // With an interval of 500 and a first click at 1000 on row 4, a click at 1500 on row 4 is ready;
  // one at 1499, or one on row 5, is not.
  const bool ready = now - state.time >= interval && row == state.row;
  // Cleared whether ready or not, and only after ready was computed from it. A second click that
  // came too soon or on another row is therefore used up, and the click after it starts a new
  // pair.
  state = ClickState();
  return ready;
}

bool onCheckBox(qint64 x) { return x >= 7 && x <= 20; }

// ------------------------------------------------------------ the cell's field

std::optional<CellField> cellField(const QString& tableText, const QString& columnExpression) {
  // word() splits at single blanks, so a leading blank left in place would make word 1 empty and
  // shift the others.
  const QString expression = columnExpression.trimmed();
  // "tPL.Name as n" passes, its second word being "as" and its fourth empty; "tPL.Name || x" is
  // refused at its second word, and so is "tPL.Name n", an alias without "as".
  const QString second = ListNaming::word(expression, 2);
  // "table.field" or "table.field as name"; anything longer is an expression.
  if (!second.isEmpty() && !(sameName(second, QStringLiteral("as")) && ListNaming::word(expression, 4).isEmpty()))
    return std::nullopt;
  // For the table text "Playlist tPL", "tPL.Name" becomes "Playlist.Name" here; the column's own
  // alias is left behind with the later words.
  const QString reference = ListNaming::forceRealTable(tableText, ListNaming::word(expression, 1));
  // Quotes come off only after the split, since a point inside a quoted name must not divide it.
  const QString table = ListNaming::modelName(ListNaming::tablePart(reference));
  const QString field = ListNaming::modelName(ListNaming::fieldPart(reference));
  if (table.isEmpty() || field.isEmpty()) return std::nullopt;
  // Both sides are brought to the model's name, so quoted and plain spellings of one table match.
  // A column joined from another table stops here, because the edit updates the list's own table.
  if (!sameName(table, ListNaming::modelName(ListNaming::realTableName(tableText)))) return std::nullopt;
  return CellField{table, field};
}

// ------------------------------------------------------------ literals

std::optional<QString> cellLiteral(const QRXField& field, const QString& text, const EngineLiterals& engine,
                                   TypedValues::Refusal* refusal) {
  const TypedValues::Column column = QRXDatabaseModule::QRXTypedColumn(field);
  // Tested before the reader, which would take the word as a value to parse, and answered without
  // quotes, which would turn it into a string. A text column skips this, so the word typed there
  // is stored as text.
  if (column.kind != TypedValues::Kind::Text && isNullWord(text)) return QStringLiteral("NULL");
  const TypedValues::Reading read = TypedValues::read(text, column, platform::desktop().locale());
  // *refusal is written on this path alone; after a success it still holds whatever the caller put
  // there.
  if (read.isRefused()) {
    if (refusal) *refusal = read.refusal;
    return std::nullopt;
  }
  if (read.isNull()) return QStringLiteral("NULL");
  switch (column.kind) {
    // The reader's "1" is the one value taken as true; any other gives the engine's false text.
    case TypedValues::Kind::Boolean: return read.value == QLatin1String("1") ? engine.trueText : engine.falseText;
    case TypedValues::Kind::Integer:
    case TypedValues::Kind::Decimal:
    // Goes into the statement without quotes, which is right only because this is the number as
    // the reader prints it, not the text as typed.
    case TypedValues::Kind::Amount: return read.value;
    case TypedValues::Kind::Date:
    case TypedValues::Kind::DateTime:
    case TypedValues::Kind::DateTimeWithOffset:
      // In the column's one form, as the record writes put it.
      if (read.moment) return quoted(QRXDatabaseModule::QRXColumnDateText(field, *read.moment), engine.engine);
      // Without a parsed moment, the reader's own text is quoted instead.
      return quoted(read.value, engine.engine);
    default: return quoted(read.value, engine.engine);
  }
}

QString checkBoxLiteral(const QRXField& field, bool ticked, const EngineLiterals& engine) {
  // The order of the tests decides the form: Boolean first, then numbers, and whatever remains is
  // treated as text.
  if (field.IsaBoolean()) return ticked ? engine.trueText : engine.falseText;
  // PostgreSQL takes no Boolean literal in a number column.
  if (field.IsaCurrency() || field.IsaNumber()) return ticked ? QStringLiteral("1") : QStringLiteral("0");
  return quoted(ticked ? engine.trueText : engine.falseText, engine.engine);
}

// ------------------------------------------------------------ the statement

QString stampAssignments(const QRXTable& table, const QRXField& written, int engine) {
  // The written column itself is never stamped over.
  const auto stamp = [&](const char* name) -> std::shared_ptr<QRXField> {
    // GetField answers null for a column the table does not have, and that stamp is then left out.
    const std::shared_ptr<QRXField> column = table.GetField(QLatin1String(name));
    return column && !sameName(column->ColumnName, written.ColumnName) ? column : nullptr;
  };
  // Each piece brings its own comma, so the result, even when empty, can follow the first
  // assignment directly in updateWhere.
  QString assignments;
  if (const std::shared_ptr<QRXField> date = stamp("_modificationdate"))
    assignments += u',' + date->SQLName() + u'=' + dateLiteral(*date, engine);
  if (const std::shared_ptr<QRXField> user = stamp("__last_user_id"))
    assignments += u',' + user->SQLName() + u'=' + QString::number(QRXDatabaseModule::QRXCurrentUserID);
  return assignments;
}

QString updateStatement(const QRXTable& table, const QRXField& field, const QString& literal, qint64 rowID,
                        int engine) {
  // Only the condition is particular to one record; the rest comes from updateWhere, so single and
  // grouped edits are stamped alike.
  return updateWhere(table, field, literal, table.Names().condition(rowID, QString()), engine);
}

QString updateWhere(const QRXTable& table, const QRXField& field, const QString& literal, const QString& condition,
                    int engine) {
  // The literal and the condition are inserted as they stand: the literal must already be SQL, as
  // cellLiteral and checkBoxLiteral return it, and the condition must not be empty, or the
  // statement would end at "where".
  return QStringLiteral("update ") + table.SQLName() + QStringLiteral(" set ") + field.SQLName() + u'=' + literal +
         stampAssignments(table, field, engine) + QStringLiteral(" where ") + condition;
}

}  // namespace ListEditing
