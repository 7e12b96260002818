// Shared helpers of the record-list tests: readable texts in failure
// messages and a placing window that records the events a list raises.
#pragma once

#include "list/CCQRXList.h"
#include "support/Doubles.h"

#include <QApplication>
#include <QEvent>
#include <QStringList>
#include <functional>
#include <gtest/gtest.h>
#include <optional>
#include <ostream>

inline void PrintTo(const QString& text, std::ostream* os) { *os << '"' << text.toStdString() << '"'; }
inline void PrintTo(const QStringList& list, std::ostream* os) { *os << '[' << list.join(", ").toStdString() << ']'; }

namespace listtest {

inline QString q(const char* utf8) { return QString::fromUtf8(utf8); }

// Records the events it receives, in order, and answers what a test sets.
class RecordingListOwner : public CCQRXListOwner {
public:
  QStringList events;
  QRXDatabasePtr database;  // answered to HandleSpecificQRXDatabase
  bool plusAnswer = false;
  bool moinsAnswer = false;
  std::function<void(CCQRXList&)> onAdaptColumns;

  QRXDatabasePtr HandleSpecificQRXDatabase(CCQRXList&) override {
    events << q("HandleSpecificQRXDatabase");
    return database;
  }
  void AdaptColumns(CCQRXList& list) override {
    events << q("AdaptColumns");
    if (onAdaptColumns) onAdaptColumns(list);
  }
  void Open(CCQRXList&) override { events << q("Open"); }
  void Close(CCQRXList&) override { events << q("Close"); }
  void Resizing(CCQRXList&) override { events << q("Resizing"); }
  void Resized(CCQRXList&) override { events << q("Resized"); }
  bool ClicPlusButton(CCQRXList&) override {
    events << q("ClicPlusButton");
    return plusAnswer;
  }
  bool ClicMoinsButton(CCQRXList&) override {
    events << q("ClicMoinsButton");
    return moinsAnswer;
  }

  // Paging, formats, selection and sort.
  std::function<void(CCQRXList&)> onChangeRecords;
  std::function<QString(CCQRXList&, const QString&)> onReplacePermanent;
  std::optional<QString> rawAnswerPrefix;  // FormatRawCell answers prefix + code + ":" + value
  QStringList rawCalls;                    // "row,column,value,code"
  QStringList aggregates;                  // "index|expression|value"
  QString headerAnswer;
  QStringList headerCalls;  // "column|columns|field"
  int changes = 0;
  void changeRecords(CCQRXList& list, const QString& what) override {
    events << q("changeRecords ") + what;
    if (onChangeRecords) onChangeRecords(list);
  }
  QString ReplacePermanentWhereClause(CCQRXList& list, const QString& clause) override {
    events << q("ReplacePermanentWhereClause");
    return onReplacePermanent ? onReplacePermanent(list, clause) : QString();
  }
  std::optional<QString> FormatRawCell(CCQRXList&, RecordSet&, qint64 row, qint64 column, const QString& value,
                                       const QString& code) override {
    rawCalls << q("%1,%2,%3,%4").arg(row).arg(column).arg(value, code);
    if (!rawAnswerPrefix) return std::nullopt;
    return *rawAnswerPrefix + code + q(":") + value;
  }
  void DispatchAggregateColumns(CCQRXList&, qint64 index, const QString& expression,
                                const DatabaseField& value) override {
    aggregates << q("%1|%2|%3").arg(index).arg(expression, value.StringValue());
  }
  QString FieldForHeaderPressed(CCQRXList&, qint64 column, const QString& columns, const QString& field) override {
    headerCalls << q("%1|%2|%3").arg(column).arg(columns, field);
    return headerAnswer;
  }
  void Change(CCQRXList&) override { ++changes; }
};

}  // namespace listtest

namespace listtest {

// A record page window as the list sees it: records the controls that
// report a loss of focus.
class FakePageWindow : public QWidget, public QRXPageWindowInterface {
public:
  QStringList lostFocus;
  QStringList saves;  // "fatherField=fatherValue" of each SaveChanges
  bool saveAnswer = true;
  QString pageTableName() const override { return q("artist"); }
  qint64 pageRowID() const override { return 1; }
  void setReturnRowIDControl(QRXBoundControlInterface*) override {}
  void BeforeEditing() override {}
  void CallWindowbeforeediting() override {}
  void showPageWindow() override {}
  void setPageDatabase(const QRXDatabasePtr&) override {}
  void setFatherList(QWidget*) override {}
  void SetSelection(const std::shared_ptr<QRXSelection>&, qint64) override {}
  void PreSetQRXControl(const QString&, const QString&) override {}
  void StoreForcedRowID(const QString&, const QString&) override {}
  bool HasOpenedQRXPageWindows() override { return false; }
  QString GetFieldValue(const QString&) override { return QString(); }
  void QRXControlJustLostFocus(const QString& controlName) override { lostFocus << controlName; }
  bool SaveChanges(const QString& fatherField, const QString& fatherValue) override {
    saves << fatherField + QLatin1Char('=') + fatherValue;
    return saveAnswer;
  }
};

}  // namespace listtest

namespace listtest {

// What a real alert does to the window under it: when the alert closes,
// the window comes to the front again, and a window's activation redraws
// its lists. Counts the alerts shown once watching, and replays as many
// activations of the list's window.
class WindowReactivation {
public:
  void watch(qrxtest::ScriptedDialogs& dialogs) {
    dialogs.onMessage = [this](const platform::MessageRequest&) { ++mPending; };
  }
  // What Qt tells the list's window when it comes to the front or leaves
  // it (the list redraws either way).
  static void activate(CCQRXList& list) {
    QEvent activation(QEvent::ActivationChange);
    QApplication::sendEvent(list.window(), &activation);
  }
  // The activations the alerts caused, and those their own alerts cause,
  // up to a bound that only a list that never recovers reaches.
  void replay(CCQRXList& list) {
    for (int round = 0; mPending > 0 && round < 40; ++round) {
      --mPending;
      activate(list);
    }
  }

private:
  int mPending = 0;
};

}  // namespace listtest
