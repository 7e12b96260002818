// The record list's operations as the record windows call them (see
// IncludedListCalls.h).
#include "windows/IncludedListCalls.h"

#include "list/CCQRXList.h"

namespace QRXIncludedLists {
namespace {

// Returned by reference so that setWatcher can assign to the one shared instance, which starts
// empty.
Watcher& watcher() {
  static Watcher instance;
  return instance;
}

// With no watcher set the call is dropped, since invoking an empty std::function would throw.
void notify(CCQRXList& list, const QString& call) {
  if (watcher()) watcher()(list, call);
}

// flags(true, false) gives "(true, false)", so the watcher reads "RedrawListbox(true, false)".
QString flags(bool a, bool b) {
  const auto text = [](bool v) { return v ? QStringLiteral("true") : QStringLiteral("false"); };
  return QLatin1Char('(') + text(a) + QStringLiteral(", ") + text(b) + QLatin1Char(')');
}

}  // namespace

// The list works first and is reported afterwards, so the watcher sees its state after the redraw;
// the other wrappers keep this order.
void RedrawListbox(CCQRXList& list, bool recount, bool announceRecords) {
  list.RedrawListbox(recount, announceRecords);
  notify(list, QStringLiteral("RedrawListbox") + flags(recount, announceRecords));
}

void RecalcTheRecords(CCQRXList& list) {
  list.RecalcTheRecords();
  notify(list, QStringLiteral("RecalcTheRecords"));
}

void CallWindowbeforeediting(CCQRXList& list) {
  list.CallWindowbeforeediting();
  notify(list, QStringLiteral("CallWindowbeforeediting"));
}

void CallAddRecordDefaultValue(CCQRXList& list, DatabaseRecord& record) {
  list.CallAddRecordDefaultValue(record);
  notify(list, QStringLiteral("CallAddRecordDefaultValue"));
}

void TreatmentOfUnsavedQRXPageWindow(CCQRXList& list, QRXPageWindowInterface* page, DatabaseRecord& record) {
  list.TreatmentOfUnsavedQRXPageWindow(page, record);
  notify(list, QStringLiteral("TreatmentOfUnsavedQRXPageWindow"));
}

// Replaces the previous watcher; an empty one ends the reporting. Whatever the watcher captures by
// reference must outlive its use here.
void setWatcher(Watcher w) { watcher() = std::move(w); }

}  // namespace QRXIncludedLists
