// The bases of the pluggable modules: import and export modules, print
// modules, search extensions and import options. The application object
// keeps one ordered registry of each kind (app/QRXApplication.h); the record
// lists and the page windows, which sit below the application, walk them
// through the views installed in pageWindowServices().
//
// The bases give every question the answer "no" (false, empty text, an
// empty value) and every action does nothing; a module answers and acts by
// overriding. className() names the most derived class, which is how a
// program removes the modules of one class from a registry.
#pragma once

#include "db/QRXDatabase.h"
#include "db/engine/RecordSet.h"

#include <QPointer>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QWidget>
#include <memory>
#include <optional>

class QPrinter;
class QRXSelection;

// The name of an object's most derived class, without namespaces.
QString QRXModuleClassName(const std::type_info& type);

class QRXModule {
public:
  virtual ~QRXModule() = default;
  // The most derived class's name, from the type information.
  virtual QString className() const;
};

class QRXImportClass : public QRXModule {
public:
  QString mDisplayName;  // the name in the choosers
  bool mCanImportToApplication = false;
  QPointer<QWidget> mCCQRXList;      // the record list that runs the import, if any
  bool mOpenFileAtImport = true;     // the import asks for a file first
  bool mOpenFolderAtImport = false;  // ... or for a folder

  virtual bool CanImportToTable(const QString& table);
  // The file-type filter of the open-file dialog; "" for none.
  virtual QString GetAllowedFileTypes();
  // Imports the file or folder (none: "") into the table ("" at application
  // level, for the module to choose).
  virtual void RunImport(const QString& path, const QString& table);
};

class QRXExportClass : public QRXModule {
public:
  QString mDisplayName;
  QString mFileToExport;  // for a module that writes to a preset file; the framework never reads it
  bool mCanExportFromApplication = false;
  QPointer<QWidget> mCCQRXList;  // the record list that runs the export, if any
  QPointer<QWidget> mParent;     // the caller's front window

  virtual bool CanExportFromTable(const QString& table);
  // Exports the table; "" exports at application level (every table). The
  // base tells the programmer that the module must override it.
  virtual void RunExport(const QString& table);
  // The database of mCCQRXList (the registry's database of the list's
  // index, which the list answers as a bound control) when a list is set,
  // else database 1; none when that index is not registered.
  virtual QRXDatabasePtr GetDatabase();
  // The list's database index when a list is set, else 1; -1 when the
  // list's database is not registered.
  virtual qint64 GetDatabaseIndex();
};

class QRXPrintClass : public QRXModule {
public:
  QString mDisplayName;
  // Set by the caller before DoPrint.
  QPointer<QWidget> mCCQRXList;  // the calling record list, if any
  QPointer<QWidget> mParent;
  QString mStartTable;
  qint64 mDBIndex = 0;
  std::shared_ptr<QPrinter> mPrinterSetup;
  QString mPrinterSetupString;
  std::shared_ptr<QRXSelection> mSelection;
  RecordSetPtr mRecordSet;
  qint64 mRowID = 0;
  QRXDatabasePtr mDatabase;

  virtual bool CanPrintFromApplication();
  virtual bool CanPrintFromTable(const QString& table);
  // The module prints the record of a page window (offered there, not in lists).
  virtual bool CanPrintFromPageWindow(const QString& table);
  virtual QString DisplayName();
  // Prints, starting from the table ("" from the application).
  virtual void DoPrint(const QString& startTable);
};

// A criterion an application adds to the find dialog beside the table
// fields: a name, tests and values of its own, and its own condition.
//
// Trust: the SQL that ComposeSQLString answers is the program's own code
// and goes into the list's query as it stands. The value it is handed is
// outside input (typed by the user, or read from a recent search or a
// .search file): an extension must never write it into its SQL as it is,
// but as a literal quoted for the engine
// (QRXDatabaseModule::SQLQuotedString, records/SQLText.h), or parse it
// strictly (a number read whole and printed again).
class QRXSearchExtension : public QRXModule {
public:
  QString mDisplayName;                    // the criterion's field text it answers to
  QPointer<QWidget> mCCQRXList;            // for the subclass's own use; the framework never sets it
  bool mCanSearchIntoApplication = false;  // likewise

  // The base applies nowhere: an extension is offered only for the tables
  // its subclass names.
  virtual bool CanSearchIntoTable(const QString& table);
  // The test captions of the criterion (TestValuesForSearch); none when
  // the subclass does not answer.
  virtual std::optional<QStringList> GetPossibleTestForSearch();
  // The values offered for the text, sorted ascending
  // (PossibleValuesForSearch); none when the subclass does not answer.
  virtual std::optional<QStringList> GetPossibleValuesForSearch(const QString& text);
  // The condition of a row for its value (ComposeSQLString); "" when the
  // subclass does not answer.
  virtual QString GetSearchSQLString(const QString& value);

protected:
  // The events raised to the subclass; unanswered by default.
  virtual std::optional<QStringList> TestValuesForSearch() { return std::nullopt; }
  virtual std::optional<QStringList> PossibleValuesForSearch(const QString&) { return std::nullopt; }
  virtual QString ComposeSQLString(const QString&) { return QString(); }
};

class QRXImportOption : public QRXModule {
public:
  // The tag a saved import mapping stores for the option.
  virtual QString GetTagOfOption();
  // The value to import for the source text.
  virtual QVariant GetValueToImport(const QString& source);
};

using QRXImportClassPtr = std::shared_ptr<QRXImportClass>;
using QRXExportClassPtr = std::shared_ptr<QRXExportClass>;
using QRXPrintClassPtr = std::shared_ptr<QRXPrintClass>;
using QRXSearchExtensionPtr = std::shared_ptr<QRXSearchExtension>;
using QRXImportOptionPtr = std::shared_ptr<QRXImportOption>;
