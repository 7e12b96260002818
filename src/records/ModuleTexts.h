// The texts of the database module: captions of the record commands of the
// Edit and File menus and of the Sets sub-menu, and the labels of the
// system columns in a page window's record information. Each is a named
// constant "QRXDatabaseModule.<name>" with its English default, looked up
// in the user's language. The two messages of the progress window that
// opens the databases (kOpeningDatabases, kOpening) are declared with the
// registry, in records/QRXDatabaseModule.h. (QRX_MODULE_TEXT is
// QRX_TEXT's form for a namespace.)
#pragma once

#include "platform/Localization.h"

#include <QString>

class RecordSet;

namespace QRXDatabaseModule {

// ---- Edit menu
QRX_MODULE_TEXT(QRXDatabaseModule, kEditAdd, "Add Record…");
QRX_MODULE_TEXT(QRXDatabaseModule, kEditAddMultiple, "Add Multiple Records…");
QRX_MODULE_TEXT(QRXDatabaseModule, kEditModify, "Modify Record…");
QRX_MODULE_TEXT(QRXDatabaseModule, kEditDelete, "Delete Record…");
QRX_MODULE_TEXT(QRXDatabaseModule, kEditMerge, "Merge Records…");
QRX_MODULE_TEXT(QRXDatabaseModule, kEditDuplicateRecords, "Duplicate Records…");
QRX_MODULE_TEXT(QRXDatabaseModule, kEditFindDuplicates, "Find Duplicates…");
QRX_MODULE_TEXT(QRXDatabaseModule, kEditSwitchTo, "Switch to Table");

// ---- Sets sub-menu: the set of the front list, then the saved sets
QRX_MODULE_TEXT(QRXDatabaseModule, kEditSets, "Sets");
QRX_MODULE_TEXT(QRXDatabaseModule, kEditLoadOneSet, "Load");
QRX_MODULE_TEXT(QRXDatabaseModule, kEditSaveOneSet, "Save");
QRX_MODULE_TEXT(QRXDatabaseModule, kEditViewOneSet, "View Current");
QRX_MODULE_TEXT(QRXDatabaseModule, kEditUnionOneSet, "Union");
QRX_MODULE_TEXT(QRXDatabaseModule, kEditIntersectOneSet, "Intersect");
QRX_MODULE_TEXT(QRXDatabaseModule, kEditDifferenceOneSet, "Difference");
QRX_MODULE_TEXT(QRXDatabaseModule, kEditLoadSet, "Load Set…");
QRX_MODULE_TEXT(QRXDatabaseModule, kEditSaveSet, "Save Set As…");
// Greyed, with why, for a table whose sets no file can hold.
QRX_MODULE_TEXT(QRXDatabaseModule, kEditSaveSetByKeys, "Save Set As… (not for records named by their key's values)");
QRX_MODULE_TEXT(QRXDatabaseModule, kEditUnionSet, "Union with Set…");
QRX_MODULE_TEXT(QRXDatabaseModule, kEditIntersectSet, "Intersect with Set…");
QRX_MODULE_TEXT(QRXDatabaseModule, kEditDifferenceSet, "Difference with Set…");

// ---- File menu
QRX_MODULE_TEXT(QRXDatabaseModule, kFichierImport, "Import…");
QRX_MODULE_TEXT(QRXDatabaseModule, kFichierExport, "Export…");

// ---- record information of a page window, one line per system column
QRX_MODULE_TEXT(QRXDatabaseModule, kCreationDateText, "Creation Date");
QRX_MODULE_TEXT(QRXDatabaseModule, kModificationDateText, "Modification Date");
QRX_MODULE_TEXT(QRXDatabaseModule, kLastUserIDText, "Last User ID");
QRX_MODULE_TEXT(QRXDatabaseModule, kUUIDText, "UUID");

// The record information of a page window: for each of the system columns
// _creationdate, _modificationdate, __last_user_id and _uuid that the row
// has, in that order, its label, ": ", its value and a carriage return.
QString QRXRecordInformation(RecordSet& row);

}  // namespace QRXDatabaseModule
