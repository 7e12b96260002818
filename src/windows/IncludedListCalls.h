// The record list's operations that the page window and the tab panel call
// on the included lists of a page: redraw the visible rows, recount the
// records, raise the list's before-editing and default-values events to the
// window that holds it.
//
// They go through these functions rather than straight to CCQRXList so that
// a watcher sees every call, in order, right after it: the windows' rules
// (which lists are redrawn, which only recounted) can then be checked
// without painting.
#pragma once

#include <QString>
#include <functional>

class CCQRXList;
class DatabaseRecord;
class QRXPageWindowInterface;

namespace QRXIncludedLists {

// The list queries and repaints its visible rows (recounting first when
// recount is set or a recount is pending) and announces its records when
// announceRecords is set or it is drawn for the first time.
void RedrawListbox(CCQRXList& list, bool recount, bool announceRecords);
// The list counts its records again, without drawing.
void RecalcTheRecords(CCQRXList& list);
// The list raises WindowBeforeEditing to the window that holds it.
void CallWindowbeforeediting(CCQRXList& list);
// The list raises AddRecordDefaultValues with the record to the window
// that holds it, which fills default values of a new record.
void CallAddRecordDefaultValue(CCQRXList& list, DatabaseRecord& record);
// The list raises DoTreatmentOfUnsavedQRXPageWindow with the page and its
// record to the window that holds it, which takes the record over.
void TreatmentOfUnsavedQRXPageWindow(CCQRXList& list, QRXPageWindowInterface* page, DatabaseRecord& record);

// Sees each call above once it is made: "RedrawListbox" followed by
// "(true, false)" and the like, "RecalcTheRecords", "CallWindowbeforeediting",
// "CallAddRecordDefaultValue".
using Watcher = std::function<void(CCQRXList& list, const QString& call)>;
void setWatcher(Watcher watcher);

}  // namespace QRXIncludedLists
