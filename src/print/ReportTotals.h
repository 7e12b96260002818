// The total an automatic report prints under a column whose footer asks
// for a sum: the sum of the column's printed values that read as numbers.
//
// Values come as the database writes them as text (a PostgreSQL money
// value as a plain numeric, ReportQuery.h). Plain decimals ("12",
// "-3.50", "0.99": what every engine writes for integers and numerics, and
// for most floating values) add exactly, so a column of prices sums to the
// cent, and the total keeps as many decimals as the most precise value.
// A value that reads only as a floating number ("1e+20"), or a sum past
// the exact range, turns the sum into a floating one, written with the
// shortest text that reads back the same. Values that are no number (an
// empty or NULL value, a name, a date) add nothing.
#pragma once

#include <QString>
#include <QStringView>

namespace qrxprint {

class ColumnSum {
public:
  void add(QStringView value);
  // "0" before any number.
  QString text() const;

private:
  bool addDecimal(QStringView value);
  void becomeFloating();

  __int128 mUnits = 0;  // the exact sum, in units of 10^-mScale
  int mScale = 0;
  bool mExact = true;
  long double mFloating = 0;
};

}  // namespace qrxprint
