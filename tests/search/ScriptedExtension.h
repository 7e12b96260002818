// A search extension for the tests: it applies to the table it is given,
// answers what the test sets and records what it was asked.
#pragma once

#include "records/QRXModules.h"

#include <QStringList>
#include <functional>
#include <optional>

namespace searchtest {

// An extension answering what the test gives it, and counting its asks.
class ScriptedExtension : public QRXSearchExtension {
public:
  std::function<QString(const QString&)> compose;
  std::optional<QStringList> tests, values;
  QStringList asked;
  QString table;  // the table it applies to; "" none

  bool CanSearchIntoTable(const QString& t) override { return !table.isEmpty() && t == table; }

protected:
  std::optional<QStringList> TestValuesForSearch() override { return tests; }
  std::optional<QStringList> PossibleValuesForSearch(const QString& text) override {
    asked << QStringLiteral("values ") + text;
    return values;
  }
  QString ComposeSQLString(const QString& value) override {
    asked << QStringLiteral("compose ") + value;
    return compose ? compose(value) : QString();
  }
};

}  // namespace searchtest
