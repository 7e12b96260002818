// CCQRXList: the display texts of a row (FormatLine) and the aggregate
// values of the current filter (RecalcAggregateColumns).
//
// A column is formatted by its format code in mColumnFormat and by the type
// of its field in the schema model; a column the model does not know (an SQL
// expression) keeps its text but for the codes that need no type. The copy
// and export of a list use FormatLine too, with a record set of their own.
#include "list/CCQRXList.h"

#include "db/QRXField.h"
#include "list/ListNaming.h"
#include "list/ListQueries.h"
#include "platform/TextCodec.h"
#include "records/PageWindowFunctions.h"
#include "records/SQLText.h"
#include "records/ValueFormats.h"
#include "util/Numbers.h"
#include "util/Strings.h"

namespace {

bool is(const QString& code, const char* name) { return code.compare(QLatin1String(name), Qt::CaseInsensitive) == 0; }

bool isOwnerCode(const QString& code) {
  return is(code, "RAW") || (code.startsWith(u'[') && code.endsWith(u']') && code.size() >= 2);
}

// The code without a surrounding "[" and "]".
QString bareCode(const QString& code) {
  return code.startsWith(u'[') && code.endsWith(u']') && code.size() >= 2 ? code.mid(1, code.size() - 2) : code;
}

bool zeroValue(const QString& text) { return Utilitaires::readNumber(text) == 0; }

// The display text of a column the schema model does not know.
QString unknownFieldText(const QString& text, const QString& code) {
  if (is(code, "NOZERO")) return zeroValue(text) ? QString() : text;
  if (is(code, "MONEY")) return Utilitaires::FormatMontantSansZero(Utilitaires::ToCurrency(text));
  return text;
}

// The display text of a column of a known field (owner codes are apart).
QString knownFieldText(const QRXField& field, const QString& text, const QString& code) {
  if (is(code, "COLOR") || is(code, "GRAW") || is(code, "PICT") || is(code, "SMALLPICT")) return text;
  if (is(code, "MOVE")) return QStringLiteral("≣");
  if (field.IsaCurrency()) {
    const Utilitaires::Currency amount = Utilitaires::ToCurrency(text);
    if (is(code, "NOZERO") || is(code, "MONEY")) return Utilitaires::FormatMontantSansZero(amount);
    if (!code.isEmpty()) return Utilitaires::formatNumber(amount.toDouble(), code);
    return Utilitaires::FormatMontant(amount);
  }
  if (field.IsaNumber()) {
    if (is(code, "CHECK")) return text;
    if (is(code, "NOZERO")) return zeroValue(text) ? QString() : text;
    if (is(code, "MONEY")) return Utilitaires::FormatMontantSansZero(Utilitaires::ToCurrency(text));
    return QRXDatabaseModule::QRXFormatNumber(text, code);
  }
  if (field.IsaDate()) return QRXDatabaseModule::QRXFormatDate(text, code);
  if (field.IsaTime()) return QRXDatabaseModule::QRXFormatTime(text, code);
  if (field.IsaBlob()) return text.isEmpty() ? QString() : QStringLiteral("🎑");
  return text;
}

}  // namespace

void CCQRXList::FormatLine(RecordSet& recordSet, qint64 row, qint64 first, qint64 last, QStringList& texts,
                           QVariantList& values) {
  ReplaceColumnFieldsCommasWithPipes();
  const QStringList columns = ListQueries::columnExpressions(mColumnFields);
  const bool pages = HasOpenedQRXPages();
  // A database reporting "utf8" (in lower case) holds text written as
  // Windows ANSI bytes.
  const bool windowsAnsi = mDatabase && mDatabase->databaseEncoding == QLatin1String("utf8");
  for (qint64 i = first; i <= last; ++i) {
    const qint64 col = i - first;
    // The column's field as the schema model names it: "table.field", the
    // table being the real one when the column names it by its alias.
    QString ref = columns.value(col);
    std::shared_ptr<QRXField> field;
    if (mDatabase && ref.contains(u'.')) {
      QString table = ListNaming::modelName(ListNaming::tablePart(ref));
      if (!mDatabase->TableExists(table)) table = modelTableName();
      const QString name = ListNaming::modelName(ListNaming::fieldPart(ref));
      ref = table + u'.' + name;
      field = mDatabase->GetField(table, name);
    } else if (mDatabase) {
      field = mDatabase->GetField(modelTableName(), recordSet.IdxField(static_cast<int>(i)).Name());
    }
    const QString code = Utilitaires::NthWord(mColumnFormat, QStringLiteral(","), col + 1).trimmed();

    QString text;
    if (pages) {
      QRXPageWindowInterface* page = nullptr;
      qint64 seen = 0;
      for (const QPointer<QWidget>& window : pOpenedQRXPages)
        if (window && ++seen == row) page = dynamic_cast<QRXPageWindowInterface*>(window.data());
      text = page ? page->GetFieldValue(ref) : QString();
      values << text;
    } else {
      const DatabaseField value = recordSet.IdxField(static_cast<int>(i));
      values << value.Value();
      text = windowsAnsi ? platform::TextCodec::decode(value.NativeValue(), "CP1252") : value.StringValue();
    }

    if (isOwnerCode(code)) {
      const std::optional<QString> answer = owner().FormatRawCell(*this, recordSet, row - 1, col, text, bareCode(code));
      texts << answer.value_or(QString());
    } else {
      texts << (field ? knownFieldText(*field, text, code) : unknownFieldText(text, code));
    }
  }
}

// The aggregates cover every record of the filter, not only the page.
void CCQRXList::RecalcAggregateColumns() {
  if (mAggregateColumns.isEmpty() || mDatabase == nullptr) return;
  const RecordSetPtr rows = mDatabase->SQLSelect(QStringLiteral("SELECT ") + mAggregateColumns +
                                                 QStringLiteral(" FROM ") + mTableName + SQLBuildJoinAndWhereClause());
  if (rows == nullptr) return;
  const int fields = rows->FieldCount();
  if (fields <= 0) return;
  const QStringList parts = mAggregateColumns.split(u',');
  for (int c = 1; c <= fields; ++c)
    owner().DispatchAggregateColumns(*this, c, c - 1 < parts.size() ? parts[c - 1] : QString(), rows->IdxField(c));
}
