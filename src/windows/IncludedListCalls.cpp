// The record list's operations as the record windows call them (see
// IncludedListCalls.h).
#include "windows/IncludedListCalls.h"

#include "list/CCQRXList.h"

namespace QRXIncludedLists {
namespace {

Watcher& watcher() {
  static Watcher instance;
  return instance;
}

void notify(CCQRXList& list, const QString& call) {
  if (watcher()) watcher()(list, call);
}

QString flags(bool a, bool b) {
  const auto text = [](bool v) { return v ? QStringLiteral("true") : QStringLiteral("false"); };
  return QLatin1Char('(') + text(a) + QStringLiteral(", ") + text(b) + QLatin1Char(')');
}

// The two events below call the list's own operation once the list has one.
template <class List>
void beforeEditing(List& list) {
  if constexpr (requires(List & l) { l.CallWindowbeforeediting(); }) {
    list.CallWindowbeforeediting();
  } else if (CCQRXListOwner* owner = list.listOwner()) {
    owner->WindowBeforeEditing(list);
  }
}

template <class List>
void defaultValues(List& list, DatabaseRecord& record) {
  if constexpr (requires(List & l, DatabaseRecord & r) { l.CallAddRecordDefaultValue(r); }) {
    list.CallAddRecordDefaultValue(record);
  } else if (CCQRXListOwner* owner = list.listOwner()) {
    owner->AddRecordDefaultValues(list, record);
  }
}

template <class List>
void treatment(List& list, QRXPageWindowInterface* page, DatabaseRecord& record) {
  if constexpr (requires(List & l, DatabaseRecord & r) { l.TreatmentOfUnsavedQRXPageWindow(page, r); }) {
    list.TreatmentOfUnsavedQRXPageWindow(page, record);
  } else if (CCQRXListOwner* owner = list.listOwner()) {
    owner->DoTreatmentOfUnsavedQRXPageWindow(list, page, record);
  }
}

}  // namespace

void RedrawListbox(CCQRXList& list, bool recount, bool announceRecords) {
  list.RedrawListbox(recount, announceRecords);
  notify(list, QStringLiteral("RedrawListbox") + flags(recount, announceRecords));
}

void RecalcTheRecords(CCQRXList& list) {
  list.RecalcTheRecords();
  notify(list, QStringLiteral("RecalcTheRecords"));
}

void CallWindowbeforeediting(CCQRXList& list) {
  beforeEditing(list);
  notify(list, QStringLiteral("CallWindowbeforeediting"));
}

void CallAddRecordDefaultValue(CCQRXList& list, DatabaseRecord& record) {
  defaultValues(list, record);
  notify(list, QStringLiteral("CallAddRecordDefaultValue"));
}

void TreatmentOfUnsavedQRXPageWindow(CCQRXList& list, QRXPageWindowInterface* page, DatabaseRecord& record) {
  treatment(list, page, record);
  notify(list, QStringLiteral("TreatmentOfUnsavedQRXPageWindow"));
}

void setWatcher(Watcher w) { watcher() = std::move(w); }

}  // namespace QRXIncludedLists
