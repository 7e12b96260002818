// Loading a table's fields per engine.
//
// SQLite: one query on pragma_table_xinfo gives each column's name, declared
// type, NOT NULL flag, default, key position and whether it is generated
// (the hidden columns of a virtual table are left out); the declared type
// goes through the engine layer's type map. AUTOINCREMENT is read from the
// column's own definition in the engine's CREATE text, which the table keeps
// so that a later Refresh still sees it.
//
// PostgreSQL and MySQL: every fact comes from the catalogue caches the
// database loaded for the whole schema; the table sends no query.
#include "db/QRXDatabase.h"
#include "db/QRXField.h"
#include "db/QRXTable.h"
#include "db/engine/FieldTypes.h"
#include "db/structure/SchemaSupport.h"

void QRXTable::PopulateFields() {
  if (!mParent) {
    qrxschema::alert(kPopulateFieldsNoParent());
    return;
  }
  switch (mParent->Engine()) {
    case 5: populateSQLiteFields(); return;
    case 6: populatePostgresFields(); return;
    case 2: populateMySQLFields(); return;
    default: break;
  }
  // Other engines: the engine's own column description, nothing more.
  RecordSetPtr rs = mParent->FieldSchema(mCatalogueName.isEmpty() ? TableName : mCatalogueName);
  if (!rs || rs->RecordCount() <= 0) return;
  auto self = shared_from_this();
  for (rs->MoveFirst(); !rs->IsEOF(); rs->MoveNext()) {
    Fields.push_back(std::make_shared<QRXField>(self, rs->IdxField(1).StringValue(), rs->IdxField(2).IntegerValue(),
                                                rs->IdxField(3).BooleanValue(), rs->IdxField(4).BooleanValue(),
                                                rs->IdxField(5).IntegerValue()));
  }
}

void QRXTable::populateSQLiteFields() {
  RecordSetPtr rs = qrxschema::selectBound(
      *mParent,
      QStringLiteral(
          "select name, type, \"notnull\", dflt_value, pk, hidden from pragma_table_xinfo(?) where hidden <> 1"),
      {mCatalogueName.isEmpty() ? TableName : mCatalogueName});
  if (!rs || rs->RecordCount() <= 0) return;
  const QHash<QString, QString> definitions = qrxschema::sqliteColumnDefinitions(mEngineDefinition);
  auto self = shared_from_this();
  for (rs->MoveFirst(); !rs->IsEOF(); rs->MoveNext()) {
    const QString name = rs->IdxField(1).StringValue();
    const QString declared = rs->IdxField(2).StringValue();
    // A length is a number of characters: NUMERIC(10,2) has none.
    const int type = FieldTypes::fromSQLiteDeclaration(declared);
    const bool characters = type == 4 || type == 5 || type == 15 || type == 18;
    auto field = std::make_shared<QRXField>(self, name, type, rs->IdxField(5).IntegerValue() > 0,
                                            rs->IdxField(3).BooleanValue(),
                                            characters ? FieldTypes::declaredLength(declared) : 0);
    if (!rs->IdxField(4).IsNull()) field->DefaultValue = rs->IdxField(4).StringValue();
    field->DeclaredType = declared;
    if (field->IsaNumber() && !field->IsaInteger()) {
      field->Scale = FieldTypes::declaredScale(declared);
      if (const auto size = FieldTypes::declaredPrecision(declared)) field->Precision = size->first;
    }
    const QString bare = FieldTypes::bareTypeName(declared);
    field->WithTimeZone = type == FieldTypes::kTimestamp &&
                          (bare == QLatin1String("TIMESTAMPTZ") || bare == QLatin1String("TIMESTAMP WITH TIME ZONE"));
    field->Untyped = type == FieldTypes::kUnknown;
    field->Generated = rs->IdxField(6).IntegerValue() >= 2;  // 2 virtual, 3 stored
    const auto def = definitions.constFind(name.toCaseFolded());
    field->AutoIncrement = def != definitions.constEnd() && qrxschema::hasAutoIncrement(*def);
    Fields.push_back(field);
  }
}

namespace {

// A PostgreSQL default that draws from a sequence: any call of nextval,
// whatever its argument's casts (nextval('album_id_seq'::regclass),
// nextval(('users_seq'::text)::regclass)). The sequence is the first quoted
// text of the call, empty when it has none.
bool drawsFromSequence(const QString& expression, QString* sequence) {
  static const QString kCall = QStringLiteral("nextval(");
  QChar quote;
  for (qsizetype i = 0; i < expression.size(); ++i) {
    const QChar c = expression.at(i);
    if (!quote.isNull()) {
      if (c == quote) quote = QChar();
      continue;
    }
    if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
      quote = c;
      continue;
    }
    const bool wordStart = i == 0 || !(expression.at(i - 1).isLetterOrNumber() || expression.at(i - 1) == u'_');
    if (!wordStart || !QStringView(expression).mid(i).startsWith(kCall, Qt::CaseInsensitive)) continue;
    sequence->clear();
    qsizetype open = expression.indexOf(QLatin1Char('\''), i + kCall.size());
    for (qsizetype j = open + 1; open >= 0 && j < expression.size(); ++j) {
      if (expression.at(j) != QLatin1Char('\''))
        *sequence += expression.at(j);
      else if (j + 1 < expression.size() && expression.at(j + 1) == QLatin1Char('\''))
        *sequence += expression.at(++j);
      else
        break;
    }
    return true;
  }
  return false;
}

}  // namespace

void QRXTable::populatePostgresFields() {
  const QString table = mCatalogueName.isEmpty() ? TableName : mCatalogueName;
  const QString schema = QStringLiteral("public");
  auto self = shared_from_this();
  for (const QString& name : mParent->postgresFindFieldsFromTable(table, schema)) {
    const bool primary = mParent->postgresFindFieldsIsPrimaryKey(name, table, schema);
    const bool nullable = mParent->postgresFindFieldsIsNullable(name, table, schema);
    const qint64 length = mParent->postgresFindFieldsMaxLength(name, table, schema);
    const qint64 type = mParent->postgresFindFieldsType(name, table, schema);
    auto field = std::make_shared<QRXField>(self, name, type, primary, !nullable, length);
    const QString def = mParent->postgresFindFieldsDefaut(table, name, schema);
    field->DefaultValue = def;
    field->DeclaredType = mParent->postgresFindFieldsDataType(name, table);
    if (field->IsaNumber() && !field->IsaInteger()) {
      field->Scale = mParent->postgresFindFieldsScale(name, table);
      // A float's precision counts bits, not digits.
      if (field->DeclaredType == QLatin1String("numeric"))
        field->Precision = mParent->postgresFindFieldsPrecision(name, table);
    }
    field->WithTimeZone = field->DeclaredType == QLatin1String("timestamptz");
    field->Generated = mParent->postgresFindFieldsIsGenerated(name, table);
    QString sequence;
    if (drawsFromSequence(def, &sequence)) {
      field->AutoIncrement = true;
      field->postgres_sequence_name = sequence;
    }
    Fields.push_back(field);
  }
}

void QRXTable::populateMySQLFields() {
  const QString table = mCatalogueName.isEmpty() ? TableName : mCatalogueName;
  auto self = shared_from_this();
  for (const QString& name : mParent->mysqlFindFieldsFromTable(table)) {
    const mysqlTableInfosStructure info = mParent->mysqlFindTableInfo(table, name);
    bool primary, nullable;
    qint64 length, type;
    if (!info.tableName().isEmpty()) {
      primary = info.isPrimaryKey;
      nullable = info.isNullable;
      length = info.characterMaximumLength;
      type = mParent->DatabaseFieldTypeToDrelm(info.fieldDataType());
    } else {
      primary = mParent->mysqlFindFieldsIsPrimaryKey(name, table);
      nullable = mParent->mysqlFindFieldsIsNullable(name, table);
      length = mParent->mysqlFindFieldsMaxLength(name, table);
      type = mParent->mysqlFindFieldsType(name, table);
    }
    auto field = std::make_shared<QRXField>(self, name, type, primary, !nullable, length);
    field->DefaultValue = mParent->mysqlFindFieldsDefaut(table, name);
    Fields.push_back(field);
  }
}
