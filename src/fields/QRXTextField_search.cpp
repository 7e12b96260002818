// The bound text field's search in its foreign table: one bound query per
// change of the text, the choice of a result at focus loss, and the link to
// a row id given from outside.
#include "fields/QRXTextField.h"

#include "fields/FieldWindows.h"
#include "fields/TextFieldRules.h"

namespace {

QString quotesDoubled(QString text) { return text.replace(QLatin1Char('\''), QStringLiteral("''")); }

}  // namespace

void QRXTextField::RemoteSearch() {
  mSearchResults.clear();
  const QString typed = text();
  if (typed.isEmpty() || !mDatabase) return;
  const QString composed = holder() ? holder()->ComposeSQLSearch(this, quotesDoubled(typed)) : QString();
  RecordSetPtr rows;
  if (!composed.isEmpty()) {
    rows = mDatabase->SQLSelect(composed);
  } else {
    const TextFieldRules::SearchQuery query = TextFieldRules::searchQuery(
        mTableName, mFieldName, mDatabase->GetPrimaryKeyForTable(mTableName), mRemoteSearchDisplay, mRemoteSearchFields,
        mStartOrContainsRemoteSearch == 1, typed);
    PreparedStatementPtr statement = mDatabase->Prepare(query.sql);
    if (statement) {
      for (int i = 0; i < query.parameters.size(); ++i) statement->Bind(i, query.parameters.at(i));
      rows = statement->SQLSelect();
    }
  }
  // The error of the field's own database, which ran the query.
  if (!rows || rows->FieldCount() == 0) {
    mDatabase->ShowLastError();
    return;
  }
  std::vector<platform::MenuItem> items;
  for (; !rows->IsEOF(); rows->MoveNext()) {
    QStringList columns;
    for (int c = 2; c <= rows->FieldCount(); ++c) columns << rows->IdxField(c).StringValue();
    platform::MenuItem item;
    item.text = TextFieldRules::resultCaption(columns);
    item.tag = rows->IdxField(1).IntegerValue();
    items.push_back(item);
  }
  if (items.size() > 1 && mAllowRemoteCreation) {
    platform::MenuItem create;
    create.text = kCreateNew();
    create.name = QStringLiteral("CreateNew");
    platform::MenuItem separator;
    separator.text = QStringLiteral("-");
    items.insert(items.begin(), {create, separator});
  }
  mSearchResults = std::move(items);
}

void QRXTextField::takeResult(const platform::MenuItem& item) {
  const qint64 rowID = item.tag.toLongLong();
  const bool signalsWereBlocked = blockSignals(true);  // the caption is no new search
  setText(item.text);
  blockSignals(signalsWereBlocked);
  FieldWindows::markChanged(this);
  mForeignRowID = rowID;
  if (holder()) holder()->ChooseRemoteValue(this, mTableName, rowID);
}

void QRXTextField::ChooseSearchResult() {
  // Taken once: a later focus loss never links the result of an earlier text.
  const std::vector<platform::MenuItem> results = std::move(mSearchResults);
  mSearchResults.clear();
  if (results.size() == 1) {
    takeResult(results.front());
    return;
  }
  const std::optional<platform::MenuItem> chosen = platform::popupMenus().choose(
      results, mapToGlobal(QPoint(0, height())), this);
  if (!chosen || chosen->text == QLatin1String("-")) return;
  if (chosen->name == QLatin1String("CreateNew")) return;  // record creation: not built yet
  takeResult(*chosen);
}

void QRXTextField::SetForeignRowID(qint64 rowID) {
  mForeignRowID = rowID;
  if (!mDatabase) return;
  const QString key = mDatabase->GetPrimaryKeyForTable(mTableName);
  if (key.isEmpty()) return;
  PreparedStatementPtr statement = mDatabase->Prepare(QStringLiteral("select ") + mFieldName +
                                                      QStringLiteral(" from ") + mTableName +
                                                      QStringLiteral(" where ") + key + QStringLiteral("=?"));
  if (!statement) return;
  statement->Bind(0, rowID);
  RecordSetPtr rows = statement->SQLSelect();
  if (rows && !rows->IsEOF()) SetValue(rows->IdxField(1).StringValue());
}
