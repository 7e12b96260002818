// What the tests of typed decimals, amounts and moments share, whichever
// path writes them (a page, a list's cell, Replace, an import): a ledger
// table with a column of each kind on either engine, the texts a user
// types with what each engine must then hold, and the statement that reads
// a column back as the engine itself holds it (SQLite's typeof and quote,
// PostgreSQL's text form; a moment in UTC, whatever the server's zone).
//
// The moments are typed under the zone the tests set, kZone: Kolkata,
// +05:30 all year, so a moment typed at +02:00 is another wall clock there.
#pragma once

#include "db/engine/RecordSet.h"

#include <QString>
#include <vector>

namespace qrxtest::exactvalues {

inline constexpr const char* kZone = "Asia/Kolkata";

// The ledger, with one row (ledgerid 1) whose values are all NULL but its memo.
inline QString ledgerSchema(bool postgres) {
  const QString schema = QStringLiteral(R"(
CREATE TABLE ledger (
  ledgerid %1,
  memo %2,
  amount NUMERIC,
  rate DECIMAL,
  fee MONEY,
  cash %3,
  price NUMERIC(10,2),
  seen TIMESTAMP,
  taken %4
);
INSERT INTO ledger (memo) VALUES ('first');
)");
  return postgres ? schema.arg(QStringLiteral("serial PRIMARY KEY"), QStringLiteral("text"),
                               QStringLiteral("numeric(19,4)"), QStringLiteral("timestamptz"))
                  : schema.arg(QStringLiteral("INTEGER PRIMARY KEY AUTOINCREMENT"), QStringLiteral("TEXT"),
                               QStringLiteral("CURRENCY"), QStringLiteral("TIMESTAMP WITH TIME ZONE"));
}

struct Case {
  const char* column;
  const char* typed;     // in the C or en_US locale
  const char* sqlite;    // "typeof|quote"; nullptr: refused
  const char* postgres;  // the text form; nullptr: refused
};

// What a refusal of the price says after the field's name.
inline const char* kPriceRefusal =
    "has too many digits (the field holds at most 8 digits before the decimal mark): \"2147483648\"";

inline const std::vector<Case>& cases() {
  static const std::vector<Case> table = {
      // No declared scale: the digits as typed (SQLite's NUMERIC affinity
      // keeps fifteen of them in a real, PostgreSQL every one).
      {"amount", "3.14159", "real|3.14159", "3.14159"},
      {"amount", "123456789012345678901234.5678901", "real|1.23456789012345685804e+23",
       "123456789012345678901234.5678901"},
      {"rate", "3.14159", "real|3.14159", "3.14159"},
      {"rate", "2147483648", "integer|2147483648", "2147483648"},
      // Amounts: the framework's four decimals; PostgreSQL's money its two.
      {"fee", "3.14159", "real|3.1416", "3.14"},
      {"cash", "7.6543", "real|7.6543", "7.6543"},
      // numeric(10,2): rounded to two decimals, at most eight digits before.
      {"price", "3.14159", "real|3.14", "3.14"},
      {"price", "2147483648", nullptr, nullptr},
      // A moment typed with an offset: on the user's wall clock in a column
      // without a zone, kept as the moment in one with a zone.
      {"seen", "2024-05-01 10:00:00+02", "text|'2024-05-01 13:30:00'", "2024-05-01 13:30:00"},
      {"taken", "2024-05-01 10:00:00+02", "text|'2024-05-01 10:00:00 +02:00'", "2024-05-01 08:00:00"},
  };
  return table;
}

// The statement reading the column of the ledger's row as one text.
inline QString readBack(bool postgres, const QString& column, qint64 id) {
  QString value;
  if (!postgres)
    value = QStringLiteral("typeof(%1) || '|' || quote(%1)").arg(column);
  else if (column == QLatin1String("fee"))
    value = QStringLiteral("fee::numeric::text");
  else if (column == QLatin1String("taken"))
    value = QStringLiteral("(taken AT TIME ZONE 'UTC')::text");
  else
    value = column + QStringLiteral("::text");
  return QStringLiteral("SELECT %1 FROM ledger WHERE ledgerid = %2").arg(value).arg(id);
}

// What readBack's statement answered: the text, "NULL" or "no row".
inline QString shown(const RecordSetPtr& row) {
  if (!row || row->IsEOF()) return QStringLiteral("no row");
  return row->IdxField(1).IsNull() ? QStringLiteral("NULL") : row->IdxField(1).StringValue();
}

}  // namespace qrxtest::exactvalues
