// Shared set-up of the tests of imported values: the import run's store
// plus a stock table holding a column of every kind an import converts to,
// three stored rows (one filled, one with an empty label, one of NULLs),
// and a reader that gives a stored value as one text whatever the engine.
#pragma once

#include "ImportRunSupport.h"

#include "db/QRXField.h"
#include "import/ImportValues.h"
#include "util/Numbers.h"

namespace importtest {

inline QString stockSchema(Engine engine) {
  const bool lite = engine == Engine::SQLite;
  return q(R"(
CREATE TABLE "stock item" (
  itemid %1,
  "label; text" VARCHAR(12) UNIQUE,
  qty INTEGER,
  big BIGINT,
  ratio %2,
  price NUMERIC(10,2),
  cash %3,
  flag BOOLEAN,
  day DATE,
  stamp %4,
  note TEXT,
  opens TIME,
  genreid INTEGER REFERENCES "Music Genre" (genreid)
);
INSERT INTO "stock item" ("label; text", qty, big, ratio, price, cash, flag, day, stamp, genreid)
  VALUES ('abc', 0, 5, 1.5, 3.50, '2.00', FALSE, '2023-01-01', '2023-01-01 08:15:00', 1);
INSERT INTO "stock item" ("label; text") VALUES ('');
INSERT INTO "stock item" (note) VALUES (NULL);
)")
      .arg(lite ? q("INTEGER PRIMARY KEY") : q("SERIAL PRIMARY KEY"), lite ? q("REAL") : q("double precision"),
           lite ? q("CURRENCY") : q("money"), lite ? q("DATETIME") : q("timestamp"));
}

inline const QString kStock = q("stock item");

class ImportFieldsFixture : public ImportRunFixture {
protected:
  void SetUp() override {
    ImportRunFixture::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    ASSERT_TRUE(scratch.exec(stockSchema(GetParam())));
    db->Refresh(true);
    ASSERT_NE(db->GetTable(kStock), nullptr);
  }

  std::shared_ptr<QRXField> stockField(const QString& column) {
    std::shared_ptr<QRXField> field = db->GetField(kStock, column);
    EXPECT_NE(field, nullptr) << column.toStdString();
    return field;
  }

  // The stored value as one text: "NULL"; numbers as plain decimals;
  // Booleans as true or false; dates and texts as the engine gives them.
  QString stored(qint64 id, const QString& column) {
    const std::shared_ptr<QRXField> field = stockField(column);
    if (!field) return q("no field");
    const RecordSetPtr rs = db->SQLSelect(
        q("select %1 from \"stock item\" where itemid = %2").arg(field->SQLName()).arg(id));
    if (!rs || rs->IsEOF()) return q("no row");
    const DatabaseField value = rs->IdxField(1);
    if (value.IsNull()) return q("NULL");
    switch (qrximport::valueKindOf(*field)) {
      case qrximport::ValueKind::Integer:
      case qrximport::ValueKind::Float: return Utilitaires::numberText(value.DoubleValue());
      case qrximport::ValueKind::Currency: return Utilitaires::numberText(double(value.CurrencyValue()) / 10000.0);
      case qrximport::ValueKind::Boolean: return value.BooleanValue() ? q("true") : q("false");
      default: return value.StringValue();
    }
  }

  qint64 lastItem() {
    const RecordSetPtr rs = db->SQLSelect(q("select max(itemid) from \"stock item\""));
    return rs && !rs->IsEOF() ? rs->IdxField(1).IntegerValue() : -1;
  }
};

}  // namespace importtest
