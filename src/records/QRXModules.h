// The bases of the pluggable modules: import and export modules, print
// modules, search extensions and import options. The application object
// keeps one ordered registry of each kind (app/QRXApplication.h); the record
// lists and the page windows, which sit below the application, walk them
// through the views installed in pageWindowServices().
//
// The bases give every question the answer "no" (false, empty text, an
// empty value) and every action does nothing, but the actions a module must
// provide (a print module's DoPrint, an import module's RunImport, an export
// module's RunExport) alert that they must be overridden; a module answers
// and acts by overriding. className() names the most derived class, which is
// how a program removes the modules of one class from a registry.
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

class QPainter;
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
  // A preset file for a module that imports one; the framework itself
  // never reads or sets it.
  QString mFileToImport;
  bool mCanImportToApplication = false;
  QPointer<QWidget> mCCQRXList;      // the record list that runs the import, if any
  bool mOpenFileAtImport = true;     // the import asks for a file first
  bool mOpenFolderAtImport = false;  // ... or for a folder

  virtual bool CanImportToTable(const QString& table);
  // The file-type filter of the application-level open-file dialog
  // (AllowedFileTypes); "" for none.
  virtual QString GetAllowedFileTypes();
  // Imports the file or folder (none: "") into the table ("" at application
  // level, for the module to choose). A module that does not override it
  // says so (the "must override" note) and imports nothing.
  virtual void RunImport(const QString& path, const QString& table);

protected:
  // The event raised to the subclass; unanswered by default.
  virtual QString AllowedFileTypes() { return QString(); }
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

// A print module: the application's, a record list's and a page window's
// Print offer it by its answers, fill the properties their command gives
// (PrintDispatch.h: the one walk of the registry every Print command runs)
// and call DoPrint. One object serves every run, so a property a command
// does not fill keeps what an earlier run left in it.
class QRXPrintClass : public QRXModule {
public:
  QString mDisplayName;          // DisplayName's answer; "Untitled" when empty
  QPointer<QWidget> mCCQRXList;  // the record list the print starts from (a list's Print)
  QPointer<QWidget> mParent;     // the front window of the command
  QString mStartTable;           // as the caller names it, alias included
  qint64 mDBIndex = 1;
  std::shared_ptr<QPrinter> mPrinterSetup;
  QString mPrinterSetupString;
  std::shared_ptr<QRXSelection> mSelection;
  RecordSetPtr mRecordSet;
  qint64 mRowID = 0;
  // At the module's own disposal: no Print command fills it, and the
  // module does not own the painter.
  QPainter* mPrinterGraphics = nullptr;
  QRXDatabasePtr mDatabase;

  virtual bool CanPrintFromApplication();
  virtual QString DisplayName();
  virtual bool CanPrintFromTable(const QString& table);
  // Prints, starting from the table ("" from the application). The base
  // alerts that a module must override it and prints nothing.
  virtual void DoPrint(const QString& startTable);
  // The module prints the record of a page window (offered there, not in lists).
  virtual bool CanPrintFromPageWindow(const QString& table);
  // The page-setup dialog on the module's own setup (made when it has
  // none), parent mParent; a confirmed dialog keeps its text in
  // mPrinterSetupString, a cancelled one changes nothing.
  virtual void DoPageSetup();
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

// A named transformation the user attaches to one destination field of an
// import mapping: it says for which fields it is offered, under which name
// and tag, and turns each source value into the value to import. The
// public operations raise the protected events a subclass answers; an
// option that answers none is never offered and gives no value.
class QRXImportOption : public QRXModule {
public:
  // The destination's database, kept by SetDatabase before the option is
  // asked whether it applies, and still there when it executes.
  QRXDatabasePtr mDatabase;

  // The name the mapping grid shows (DisplayName).
  virtual QString GetDisplayName();
  // Whether the option may be attached to the field (IsOptionAvailableToTableField).
  virtual bool CheckIsOptionAvailableToTableField(const QString& tableFieldName,
                                                  const std::shared_ptr<QRXField>& field);
  // The tag a saved import mapping stores for the option (TagOfOption).
  virtual QString GetTagOfOption();
  virtual void SetDatabase(const QRXDatabasePtr& database);
  // The same question about a field of that database: a database given is
  // kept first, so that the answer can read it.
  virtual bool CheckIsOptionAvailableToTableField(const QRXDatabasePtr& database, const QString& tableFieldName,
                                                  const std::shared_ptr<QRXField>& field);
  // The value to import for the source text (ExecuteOption).
  virtual QVariant GetValueToImport(const QString& source);

protected:
  // The events raised to the subclass; unanswered by default (false, "",
  // no value).
  virtual bool IsOptionAvailableToTableField(const QString& /*tableFieldName*/,
                                             const std::shared_ptr<QRXField>& /*field*/) {
    return false;
  }
  virtual QString DisplayName() { return QString(); }
  virtual QString TagOfOption() { return QString(); }
  virtual QVariant ExecuteOption(const QString& /*source*/) { return QVariant(); }
};

using QRXImportClassPtr = std::shared_ptr<QRXImportClass>;
using QRXExportClassPtr = std::shared_ptr<QRXExportClass>;
using QRXPrintClassPtr = std::shared_ptr<QRXPrintClass>;
using QRXSearchExtensionPtr = std::shared_ptr<QRXSearchExtension>;
using QRXImportOptionPtr = std::shared_ptr<QRXImportOption>;
