// The bases of the pluggable modules: every question answers "no" and every
// action does nothing until a module overrides it, but the actions a module
// must provide (DoPrint, RunImport, RunExport) say they must be overridden;
// the import option's operations raise its events.
#include "records/QRXModules.h"

#include "appbase/Alerts.h"
#include "appbase/Captions.h"
#include "platform/Services.h"
#include "records/QRXDatabaseModule.h"
#include "records/QRXPageControlInterface.h"
#include "records/SQLText.h"
#include "util/PrinterSetup.h"

#include <QPrinter>
#include <cstdlib>
#include <cxxabi.h>
#include <typeinfo>

QString QRXModuleClassName(const std::type_info& type) {
  int status = 0;
  char* readable = abi::__cxa_demangle(type.name(), nullptr, nullptr, &status);
  QString name = QString::fromLatin1(status == 0 && readable ? readable : type.name());
  std::free(readable);
  // Classes of a namespace (or local to a function) go by their own name.
  const qsizetype colons = name.lastIndexOf(QLatin1String("::"));
  return colons >= 0 ? name.mid(colons + 2) : name;
}

QString QRXModule::className() const { return QRXModuleClassName(typeid(*this)); }

bool QRXImportClass::CanImportToTable(const QString&) { return false; }
QString QRXImportClass::GetAllowedFileTypes() { return AllowedFileTypes(); }
void QRXImportClass::RunImport(const QString&, const QString&) { Utilitaires::MustOverride(QString()); }

bool QRXExportClass::CanExportFromTable(const QString&) { return false; }
void QRXExportClass::RunExport(const QString&) { Utilitaires::MustOverride(QString()); }

QRXDatabasePtr QRXExportClass::GetDatabase() {
  // The record list sits above this layer; it is reached as the bound
  // control it also is, which answers the registry's database of its index.
  if (mCCQRXList.isNull()) return QRXDatabaseModule::QRXGetDatabase(1);
  auto* list = dynamic_cast<QRXPageControlInterface*>(mCCQRXList.data());
  return list != nullptr ? list->GetDatabase() : nullptr;
}

qint64 QRXExportClass::GetDatabaseIndex() {
  if (mCCQRXList.isNull()) return 1;
  return QRXDatabaseModule::QRXGetDBIndex(GetDatabase());
}

bool QRXPrintClass::CanPrintFromApplication() { return false; }
bool QRXPrintClass::CanPrintFromTable(const QString&) { return false; }
bool QRXPrintClass::CanPrintFromPageWindow(const QString&) { return false; }
QString QRXPrintClass::DisplayName() { return mDisplayName.isEmpty() ? Utilitaires::kUntitled() : mDisplayName; }
void QRXPrintClass::DoPrint(const QString&) { Utilitaires::MustOverride(QString()); }

void QRXPrintClass::DoPageSetup() {
  if (!mPrinterSetup) mPrinterSetup = std::make_shared<QPrinter>(QPrinter::HighResolution);
  if (platform::printing().pageSetup(*mPrinterSetup, mParent))
    mPrinterSetupString = Utilitaires::pageSetupString(*mPrinterSetup);
}

bool QRXSearchExtension::CanSearchIntoTable(const QString&) { return false; }
std::optional<QStringList> QRXSearchExtension::GetPossibleTestForSearch() { return TestValuesForSearch(); }
std::optional<QStringList> QRXSearchExtension::GetPossibleValuesForSearch(const QString& text) {
  std::optional<QStringList> values = PossibleValuesForSearch(text);
  // Texts compare as the framework compares them: without regard to case.
  if (values) values->sort(Qt::CaseInsensitive);
  return values;
}
QString QRXSearchExtension::GetSearchSQLString(const QString& value) { return ComposeSQLString(value); }

QString QRXImportOption::GetDisplayName() { return DisplayName(); }
bool QRXImportOption::CheckIsOptionAvailableToTableField(const QString& tableFieldName,
                                                         const std::shared_ptr<QRXField>& field) {
  return IsOptionAvailableToTableField(tableFieldName, field);
}
QString QRXImportOption::GetTagOfOption() { return TagOfOption(); }
void QRXImportOption::SetDatabase(const QRXDatabasePtr& database) { mDatabase = database; }
bool QRXImportOption::CheckIsOptionAvailableToTableField(const QRXDatabasePtr& database, const QString& tableFieldName,
                                                         const std::shared_ptr<QRXField>& field) {
  if (database) SetDatabase(database);
  return IsOptionAvailableToTableField(tableFieldName, field);
}
QVariant QRXImportOption::GetValueToImport(const QString& source) { return ExecuteOption(source); }
