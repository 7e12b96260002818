// CCQRXList: the display texts of a row (FormatLine) and the aggregate
// values of the current filter (RecalcAggregateColumns).
//
// How each column is formatted is worked out once per fill or export
// (ListColumnFormats, kept while a FormattingRun lasts); FormatLine then
// only reads and formats the row's values. The copy and export of a list
// use FormatLine too, with a record set of their own.
#include "list/CCQRXList.h"

#include "list/ListColumnFormats.h"
#include "list/ListReading.h"
#include "platform/TextCodec.h"
#include "records/PageWindowFunctions.h"
#include "records/SQLText.h"
#include "records/ValueFormats.h"

CCQRXList::FormattingRun::FormattingRun(CCQRXList& list) : mList(list) { ++mList.mFormattingRuns; }

// The prepared columns go with the last run: the next one reads the schema
// model afresh.
CCQRXList::FormattingRun::~FormattingRun() {
  if (--mList.mFormattingRuns == 0) mList.mPreparedColumns.reset();
}

std::shared_ptr<const ListColumnFormats> CCQRXList::preparedColumns(RecordSet& recordSet, qint64 first, qint64 last) {
  if (mPreparedColumns != nullptr &&
      mPreparedColumns->preparedFor(mColumnFields, mColumnFormat, mTableName, mDatabase.get(), recordSet, first, last))
    return mPreparedColumns;
  // The pipe form of the columns follows mColumnFields, which the prepared
  // columns were made from.
  ReplaceColumnFieldsCommasWithPipes();
  auto prepared = std::make_shared<const ListColumnFormats>(mColumnFields, mColumnFormat, mTableName, modelTableName(),
                                                            mDatabase, recordSet, first, last);
  if (mFormattingRuns > 0) mPreparedColumns = prepared;
  return prepared;
}

void CCQRXList::FormatLine(RecordSet& recordSet, qint64 row, qint64 first, qint64 last, QStringList& texts,
                           QVariantList& values) {
  const std::shared_ptr<const ListColumnFormats> columns = preparedColumns(recordSet, first, last);
  const ListReading& reading = columnReading();
  // The row of son page windows: the row-th live one.
  QRXPageWindowInterface* page = nullptr;
  const bool pages = HasOpenedQRXPages();
  if (pages) {
    qint64 seen = 0;
    for (const QPointer<QWidget>& window : pOpenedQRXPages)
      if (window && ++seen == row) page = dynamic_cast<QRXPageWindowInterface*>(window.data());
  }
  // A database reporting "utf8" (in lower case) holds text written as
  // Windows ANSI bytes.
  const bool windowsAnsi = mDatabase && mDatabase->databaseEncoding == QLatin1String("utf8");
  for (qint64 i = first; i <= last; ++i) {
    const qint64 col = i - first;
    const ListColumnFormats::Column& column = columns->column(col);
    // The query read no value here; nor may a son page's field or the
    // owner's formatting give one.
    if (!reading.columnReadable(col)) {
      values << QVariant();
      texts << QString();
      continue;
    }
    QString text;
    if (pages) {
      text = page ? page->GetFieldValue(column.ref) : QString();
      values << text;
    } else {
      const DatabaseField value = recordSet.IdxField(static_cast<int>(i));
      values << value.Value();
      if (value.IsUntyped())
        text = QRXDatabaseModule::QRXUntypedValueText(value);
      else
        text = windowsAnsi ? platform::TextCodec::decode(value.NativeValue(), "CP1252") : value.StringValue();
    }
    if (column.kind == ListColumnFormats::Kind::Owner) {
      const std::optional<QString> answer = owner().FormatRawCell(*this, recordSet, row - 1, col, text, column.code);
      texts << answer.value_or(QString());
    } else {
      texts << ListColumnFormats::displayText(column, text);
    }
  }
}

// The aggregates cover every record of the filter, not only the page.
void CCQRXList::RecalcAggregateColumns() {
  if (mAggregateColumns.isEmpty() || mDatabase == nullptr) return;
  const RecordSetPtr rows = mDatabase->SQLSelect(QStringLiteral("SELECT ") +
                                                 columnReading().selectedColumnsOf(mAggregateColumns) +
                                                 QStringLiteral(" FROM ") + mTableName + SQLBuildJoinAndWhereClause());
  if (rows == nullptr) return;
  const int fields = rows->FieldCount();
  if (fields <= 0) return;
  const QStringList parts = mAggregateColumns.split(u',');
  for (int c = 1; c <= fields; ++c)
    owner().DispatchAggregateColumns(*this, c, c - 1 < parts.size() ? parts[c - 1] : QString(), rows->IdxField(c));
}
