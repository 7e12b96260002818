// The texts of the database module: captions of the record commands of the
// Edit and File menus and of the Sets sub-menu, and the labels of the
// system columns in a page window's record information. Each is a named
// constant "QRXDatabaseModule.<name>" with its English default, looked up
// in the user's language. The two messages of the progress window that
// opens the databases (kOpeningDatabases, kOpening) are declared with the
// registry, in records/QRXDatabaseModule.h.
#pragma once

#include "platform/Localization.h"

#include <QString>

namespace QRXDatabaseModule {

// ---- Edit menu
QRX_TEXT(QRXDatabaseModule, kEditAdd, "Add Record…");
QRX_TEXT(QRXDatabaseModule, kEditAddMultiple, "Add Multiple Records…");
QRX_TEXT(QRXDatabaseModule, kEditModify, "Modify Record…");
QRX_TEXT(QRXDatabaseModule, kEditDelete, "Delete Record…");
QRX_TEXT(QRXDatabaseModule, kEditMerge, "Merge Records…");
QRX_TEXT(QRXDatabaseModule, kEditDuplicateRecords, "Duplicate Records…");
QRX_TEXT(QRXDatabaseModule, kEditFindDuplicates, "Find Duplicates…");
QRX_TEXT(QRXDatabaseModule, kEditSwitchTo, "Switch to Table");

// ---- Sets sub-menu: the set of the front list, then the saved sets
QRX_TEXT(QRXDatabaseModule, kEditSets, "Sets");
QRX_TEXT(QRXDatabaseModule, kEditLoadOneSet, "Load");
QRX_TEXT(QRXDatabaseModule, kEditSaveOneSet, "Save");
QRX_TEXT(QRXDatabaseModule, kEditViewOneSet, "View Current");
QRX_TEXT(QRXDatabaseModule, kEditUnionOneSet, "Union");
QRX_TEXT(QRXDatabaseModule, kEditIntersectOneSet, "Intersect");
QRX_TEXT(QRXDatabaseModule, kEditDifferenceOneSet, "Difference");
QRX_TEXT(QRXDatabaseModule, kEditLoadSet, "Load Set…");
QRX_TEXT(QRXDatabaseModule, kEditSaveSet, "Save Set As…");
QRX_TEXT(QRXDatabaseModule, kEditUnionSet, "Union with Set…");
QRX_TEXT(QRXDatabaseModule, kEditIntersectSet, "Intersect with Set…");
QRX_TEXT(QRXDatabaseModule, kEditDifferenceSet, "Difference with Set…");

// ---- File menu
QRX_TEXT(QRXDatabaseModule, kFichierImport, "Import…");
QRX_TEXT(QRXDatabaseModule, kFichierExport, "Export…");

// ---- record information of a page window, one line per system column
QRX_TEXT(QRXDatabaseModule, kCreationDateText, "Creation Date");
QRX_TEXT(QRXDatabaseModule, kModificationDateText, "Modification Date");
QRX_TEXT(QRXDatabaseModule, kLastUserIDText, "Last User ID");
QRX_TEXT(QRXDatabaseModule, kUUIDText, "UUID");

}  // namespace QRXDatabaseModule
