// CCPREFAdministration: the administrator's "Administrate" preference
// panel. Its buttons run the maintenance commands on database 1 (vacuum,
// reindex, analyse, the SQLite clean-up, the lower-casing of a PostgreSQL
// schema: DatabaseMaintenance.h), copy database 1 to the stored PostgreSQL
// server (DatabaseCopy.h) and list the PostgreSQL server's users;
// its two check boxes are Boolean keys of the local preference store:
//   "DoDatabaseCommit"   (CheckBoxCommitWork)  read nowhere else;
//   "SQLiteForeignKeys"  (CheckBoxSQLiteFK)    read by every SQLite database
//       at its next connection or schema refresh (foreign keys on unless the
//       key holds another text than "1").
// A missing key reads as a ticked box; any stored text other than "1" as an
// unticked one.
//
// Nothing is enabled or disabled by engine: an action that needs a
// particular engine tests it when it is clicked. Every action first asks
// whether the current user is an administrator and does nothing otherwise
// (the window lists the panel only to administrators, but the check stands
// where the action runs). Analyse and the users list do nothing without a
// database 1. "Edit Structure" stays disabled.
#pragma once

#include "prefs/CCPREFControl.h"

class QCheckBox;
class QPushButton;

class CCPREFAdministration : public CCPREFControl {
  Q_OBJECT
public:
  QRX_TEXT(CCPREFAdministration, kAdminPrefTitle, "Administrate");
  QRX_TEXT(CCPREFAdministration, kEditStructure, "Edit Structure");
  QRX_TEXT(CCPREFAdministration, kCopyDatabase, "Copy Database…");
  QRX_TEXT(CCPREFAdministration, kVacuumDatabase, "Vacuum Database…");
  QRX_TEXT(CCPREFAdministration, kReindexDatabase, "Reindex Database…");
  QRX_TEXT(CCPREFAdministration, kAnalyzeDatabase, "Analyze Database…");
  QRX_TEXT(CCPREFAdministration, kCleanupSqlite, "Cleanup SQLite…");
  QRX_TEXT(CCPREFAdministration, kLowercasePostgresqlSchema, "Lowercase Postgresql Schema…");
  QRX_TEXT(CCPREFAdministration, kDoDatabaseCommit, "Do Database Commit (debug mode only)");
  QRX_TEXT(CCPREFAdministration, kUseSQLiteForeignKeys, "Use SQLIte ForeignKeys");
  QRX_TEXT(CCPREFAdministration, kPostgresqlUsersList, "Postgresql Users List…");
  QRX_TEXT(CCPREFAdministration, kListOfUsers, "List of users");
  QRX_TEXT(CCPREFAdministration, kUsersListOnlyPostgres, "Users list can only be done on an postgresql database.");

  static constexpr int kWidth = 438;
  static constexpr int kHeight = 377;
  static constexpr const char* kCommitKey = "DoDatabaseCommit";
  static constexpr const char* kForeignKeysKey = "SQLiteForeignKeys";

  explicit CCPREFAdministration(QWidget* parent = nullptr);

  QString mPreferenceNameDisplay() override { return kAdminPrefTitle(); }
  bool mIsAdminPreference() override { return true; }

  // ---- actions, each bound to its button's click
  void BtnCopyDatabase_Action();
  void BtnVacuum_Action();
  void BtnReindex_Action();
  void BtnAnalyze_Action();
  void BtnCleanupSqlite_Action();
  void BtnCleanupPostgresql_Action();
  void BtnPostgresqlUserList_Action();

  // ---- controls
  QPushButton* BtnEditStructure() const;
  QPushButton* BtnCopyDatabase() const;
  QPushButton* BtnVacuum() const;
  QPushButton* BtnReindex() const;
  QCheckBox* CheckBoxCommitWork() const;
  QPushButton* BtnCleanupSqlite() const;
  QPushButton* BtnCleanupPostgresql() const;
  QPushButton* BtnAnalyze() const;
  QCheckBox* CheckBoxSQLiteFK() const;
  QPushButton* BtnPostgresqlUserList() const;

  static std::vector<qrxwindows::ControlRecord> administrationDesign();

protected:
  void Hook_ReadThePreferences() override;
  void Hook_SaveThePreferences() override;
};
