// Shared pieces of the print layer's tests: a print module whose answers a
// test sets and which notes each run with what it was given, and an
// application whose print-module hook a test scripts.
#pragma once

#include "list/ListTestSupport.h"
#include "support/Doubles.h"
#include "support/TestSupport.h"

#include "app/FrameworkRegistry.h"
#include "app/QRXApplication.h"
#include "print/PrintLayerRegistration.h"
#include "records/PrintDispatch.h"

#include <QStringList>
#include <functional>
#include <gtest/gtest.h>

namespace printtest {

inline QString q(const char* text) { return QString::fromUtf8(text); }

// Offered from the application when fromApplication; prints the tables of
// tables, from page windows of pageTables too.
class FakePrintModule : public QRXPrintClass {
public:
  FakePrintModule(const QString& name, bool fromApplication, QStringList tables = {}, QStringList pageTables = {})
      : mFromApplication(fromApplication), mTables(std::move(tables)), mPageTables(std::move(pageTables)) {
    mDisplayName = name;
  }
  bool CanPrintFromApplication() override { return mFromApplication; }
  bool CanPrintFromTable(const QString& table) override { return mTables.contains(table); }
  bool CanPrintFromPageWindow(const QString& table) override { return mPageTables.contains(table); }
  void DoPrint(const QString& table) override { runs << mDisplayName + q(" [") + table + q("]"); }

  QStringList runs;

private:
  bool mFromApplication;
  QStringList mTables;
  QStringList mPageTables;
};

// An application whose DefineApplicationPrintModules runs what the test sets.
class ScriptedPrintApp : public QRXApplication {
public:
  std::function<void(QRXApplication&)> defineModules;

protected:
  void Hook_DefineApplicationPrintModules() override {
    if (defineModules) defineModules(*this);
  }
};

inline qrxtest::ScriptedDialogs& dialogs() { return *qrxtest::doubles().dialogs; }
inline qrxtest::ScriptedPrinting& printing() { return *qrxtest::doubles().printing; }

// The names the last chooser listed.
inline QStringList chooserNames() {
  QStringList names;
  if (dialogs().choiceRequests.empty()) return names;
  for (const QStringList& row : dialogs().choiceRequests.back().rows) names << row.value(0);
  return names;
}

}  // namespace printtest
