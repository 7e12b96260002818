// CCPREFNumberingSystem: the administrator's "Numbering System" preference
// panel. For the tables of database 1 its grid shows where the table's
// numbering stands ("Next Number") and, on PostgreSQL, the highest value
// present in the column that numbering fills ("Max Read Number"); a row is
// red when that highest value reaches the next number the sequence gives,
// so that the next insert would meet an existing key.
//
// It only displays: every reading rebuilds the grid from the database, and
// saving the preferences writes nothing anywhere; what the user types into
// column 1 or deletes from the grid lasts until the next reading.
//
// SQLite: one query of sqlite_sequence, its rows in name order (a file
// without an automatically numbered table shows no row and no message);
// "Next Number" is its seq, the last number given.
// PostgreSQL: one catalogue query finds every sequence a table column owns
// (serial and identity columns) with its schema, table, column and step;
// one statement reads every sequence's last_value and is_called, one more
// every owning column's highest value. "Next Number" is the number nextval gives next: last_value
// while is_called is false (a sequence never called, or one set with
// setval(..., false), as a database copy leaves it), else one step past
// it. Only when one of those statements fails is each sequence or column
// read on its own, so that a failing one shows 0 with its database error.
// Names go into SQL schema-qualified and quoted where needed; the grid
// shows each table's name without its schema. A sequence is compared with
// the column that owns it; a descending one is never marked. Other engines:
// headings only.
//
// The database is taken when the panel opens (its first reading, once the
// preferences window embedded it and the databases are connected).
#pragma once

#include "db/QRXDatabase.h"
#include "prefs/CCPREFControl.h"

class CommonListBox;

class CCPREFNumberingSystem : public CCPREFControl {
  Q_OBJECT
public:
  QRX_TEXT(CCPREFNumberingSystem, kNumberingSystemPrefName, "Numbering System");
  QRX_TEXT(CCPREFNumberingSystem, kTable, "Table");
  QRX_TEXT(CCPREFNumberingSystem, kNextNumber, "Next Number");
  QRX_TEXT(CCPREFNumberingSystem, kMaxReadNumber, "Max Read Number");

  static constexpr int kWidth = 460;
  static constexpr int kHeight = 355;
  // The background of a row whose numbering lags behind its keys.
  static constexpr quint32 kLaggingColour = 0xFF0000;

  explicit CCPREFNumberingSystem(QWidget* parent = nullptr);

  QString mPreferenceNameDisplay() override { return kNumberingSystemPrefName(); }
  bool mIsAdminPreference() override { return true; }
  // Nothing to save, ever.
  bool HasChangesToSave() override { return false; }

  CommonListBox* ListboxTables() const;

  // Takes database 1 and sets the grid's columns for its engine; once.
  void Event_Open();

  QRXDatabasePtr mDatabase;

  static std::vector<qrxwindows::ControlRecord> numberingDesign();

protected:
  void Hook_ReadThePreferences() override;

private:
  void readSQLite();
  void readPostgreSQL();
  bool mOpened = false;
};
