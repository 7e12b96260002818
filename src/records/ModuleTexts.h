// The texts of the database module: captions of the record commands of the
// Edit and File menus and of the Sets sub-menu, and the labels of the
// system columns in a page window's record information. Each is a named
// constant "QRXDatabaseModule.<name>" with its English default, looked up
// in the user's language. The two messages of the progress window that
// opens the databases (kOpeningDatabases, kOpening) are declared with the
// registry, in records/QRXDatabaseModule.h. (QRX_TEXT declares class
// members; at namespace scope these are inline functions of the same form.)
#pragma once

#include "platform/Localization.h"

#include <QString>

class RecordSet;

namespace QRXDatabaseModule {

// ---- Edit menu
inline QString kEditAdd() { return ::platform::localized("QRXDatabaseModule", "kEditAdd", "Add Record…"); }
inline QString kEditAddMultiple() { return ::platform::localized("QRXDatabaseModule", "kEditAddMultiple", "Add Multiple Records…"); }
inline QString kEditModify() { return ::platform::localized("QRXDatabaseModule", "kEditModify", "Modify Record…"); }
inline QString kEditDelete() { return ::platform::localized("QRXDatabaseModule", "kEditDelete", "Delete Record…"); }
inline QString kEditMerge() { return ::platform::localized("QRXDatabaseModule", "kEditMerge", "Merge Records…"); }
inline QString kEditDuplicateRecords() { return ::platform::localized("QRXDatabaseModule", "kEditDuplicateRecords", "Duplicate Records…"); }
inline QString kEditFindDuplicates() { return ::platform::localized("QRXDatabaseModule", "kEditFindDuplicates", "Find Duplicates…"); }
inline QString kEditSwitchTo() { return ::platform::localized("QRXDatabaseModule", "kEditSwitchTo", "Switch to Table"); }

// ---- Sets sub-menu: the set of the front list, then the saved sets
inline QString kEditSets() { return ::platform::localized("QRXDatabaseModule", "kEditSets", "Sets"); }
inline QString kEditLoadOneSet() { return ::platform::localized("QRXDatabaseModule", "kEditLoadOneSet", "Load"); }
inline QString kEditSaveOneSet() { return ::platform::localized("QRXDatabaseModule", "kEditSaveOneSet", "Save"); }
inline QString kEditViewOneSet() { return ::platform::localized("QRXDatabaseModule", "kEditViewOneSet", "View Current"); }
inline QString kEditUnionOneSet() { return ::platform::localized("QRXDatabaseModule", "kEditUnionOneSet", "Union"); }
inline QString kEditIntersectOneSet() { return ::platform::localized("QRXDatabaseModule", "kEditIntersectOneSet", "Intersect"); }
inline QString kEditDifferenceOneSet() { return ::platform::localized("QRXDatabaseModule", "kEditDifferenceOneSet", "Difference"); }
inline QString kEditLoadSet() { return ::platform::localized("QRXDatabaseModule", "kEditLoadSet", "Load Set…"); }
inline QString kEditSaveSet() { return ::platform::localized("QRXDatabaseModule", "kEditSaveSet", "Save Set As…"); }
inline QString kEditUnionSet() { return ::platform::localized("QRXDatabaseModule", "kEditUnionSet", "Union with Set…"); }
inline QString kEditIntersectSet() { return ::platform::localized("QRXDatabaseModule", "kEditIntersectSet", "Intersect with Set…"); }
inline QString kEditDifferenceSet() { return ::platform::localized("QRXDatabaseModule", "kEditDifferenceSet", "Difference with Set…"); }

// ---- File menu
inline QString kFichierImport() { return ::platform::localized("QRXDatabaseModule", "kFichierImport", "Import…"); }
inline QString kFichierExport() { return ::platform::localized("QRXDatabaseModule", "kFichierExport", "Export…"); }

// ---- record information of a page window, one line per system column
inline QString kCreationDateText() { return ::platform::localized("QRXDatabaseModule", "kCreationDateText", "Creation Date"); }
inline QString kModificationDateText() { return ::platform::localized("QRXDatabaseModule", "kModificationDateText", "Modification Date"); }
inline QString kLastUserIDText() { return ::platform::localized("QRXDatabaseModule", "kLastUserIDText", "Last User ID"); }
inline QString kUUIDText() { return ::platform::localized("QRXDatabaseModule", "kUUIDText", "UUID"); }

// The record information of a page window: for each of the system columns
// _creationdate, _modificationdate, __last_user_id and _uuid that the row
// has, in that order, its label, ": ", its value and a carriage return.
QString QRXRecordInformation(RecordSet& row);

}  // namespace QRXDatabaseModule
