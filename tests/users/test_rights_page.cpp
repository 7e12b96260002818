// The rights-of-group page on the administration fixture of an SQLite file
// and a PostgreSQL database, opened through the window factory on the
// users-and-groups database, and again with it as database 2: its design,
// the table combo box filled from the page database's model, the field
// combo box refilled when the selected table changes, the title, saving,
// and rows of NULL rights that saving never grants.
#include "PageTestSupport.h"

#include "db/QRXTable.h"
#include "fields/QRXCheckBox.h"
#include "fields/QRXComboBox.h"
#include "fields/QRXTextField.h"
#include "users/WindowPageRightsOfGroup.h"

#include <QLineEdit>
#include <QRegularExpression>

using namespace userstest;

namespace {

QStringList entries(const QComboBox& box) {
  QStringList items;
  for (int i = 0; i < box.count(); ++i) items << box.itemText(i);
  return items;
}

class RightsPage : public AdministrationPageTest {
protected:
  WindowPageRightsOfGroup* openRow(qint64 rowID) { return open<WindowPageRightsOfGroup>("__rights_of_groups", rowID); }
  qint64 rowOf(const char* group, const QString& table, const char* field) {
    RecordSetPtr rows = scratch.query(
        q("select id_rights_of_group from __rights_of_groups where id_group=%1 and table_name=%2 and field_name='%3'")
            .arg(groupOf(group))
            .arg(Database::QuoteString(table), QLatin1String(field)));
    return rows && !rows->IsEOF() ? rows->IdxField(1).IntegerValue() : -1;
  }
  // Moves the page onto another row, as the navigation toolbar does.
  static void moveTo(WindowPageRightsOfGroup& page, qint64 rowID) {
    page.ReleaseRecordLock();
    page.mRowID = rowID;
    page.BeforeEditing();
  }
  static QList<QRXCheckBox*> boxes(WindowPageRightsOfGroup& p) {
    return {p.QRXCB__rights_of_groups_allow_see_table(), p.QRXCB__rights_of_groups_allow_see_table1(),
            p.QRXCB__rights_of_groups_allow_read(),      p.QRXCB__rights_of_groups_allow_write(),
            p.QRXCB__rights_of_groups_allow_delete(),    p.QRXCB__rights_of_groups_admin_rights()};
  }
  static QString ticks(WindowPageRightsOfGroup& p) {
    QString out;
    for (QRXCheckBox* box : boxes(p)) out += box->isChecked() ? u'1' : u'0';
    return out;
  }
};

TEST_P(RightsPage, DesignAndTexts) {
  WindowPageRightsOfGroup* page = openRow(rowOf("Staff", q("artist"), "*"));
  ASSERT_NE(page, nullptr);
  // The designed size is the content's, below the menu bar and the toolbar.
  EXPECT_EQ(page->centralWidget()->size(), QSize(385, 348));
  EXPECT_EQ(page->Label1()->text(), q("ID"));
  EXPECT_EQ(page->Label2()->text(), q("Group Name"));
  EXPECT_FALSE(page->Label2()->isEnabled());
  EXPECT_EQ(page->Label3()->text(), q("Table Name"));
  EXPECT_EQ(page->Label4()->text(), q("Field Name"));
  QStringList captions;
  for (QRXCheckBox* box : boxes(*page)) captions << box->text();
  EXPECT_EQ(captions, QStringList({q("Allow See Table"), q("Allow See Table in Palette"), q("Allow Read"),
                                   q("Allow Write"), q("Allow Delete"), q("Admin Rights")}));
  EXPECT_FALSE(page->QRXTF__rights_of_groups_id_rights_of_group()->isEnabled());
  EXPECT_FALSE(page->QRXTF__groups_group_name()->isEnabled());
  EXPECT_TRUE(page->QRXComboBoxTableName()->AutoComplete);
  EXPECT_NE(page->QRXToolbarNavigation1(), nullptr);
  QStringList order;
  for (const QRXPageControlRef& ref : page->qrxcontrols)
    if (ref.widget()) order << ref.widget()->objectName();
  EXPECT_EQ(order.mid(0, 4),
            QStringList({q("QRXTF__rights_of_groups_id_rights_of_group"), q("QRXTF__groups_group_name"),
                         q("QRXComboBoxTableName"), q("QRXComboBoxFieldName")}));
  finish(page);
}

TEST_P(RightsPage, LoadingARowFillsBothComboBoxesAndTheTitle) {
  inBothRegistries([&] {
    const qint64 row = rowOf("Staff", q("artist"), "*");
    WindowPageRightsOfGroup* page = openRow(row);
    ASSERT_NE(page, nullptr);
    const QRXDatabasePtr users = QRXDatabaseModule::QRXGetUserAndGroupDatabase();
    // Every table of the page's database, administration tables included,
    // in the model's order.
    const QStringList tables = entries(*page->QRXComboBoxTableName());
    EXPECT_EQ(tables, users->GetListOfAdminTablesNames());
    EXPECT_TRUE(tables.contains(q("__users")));
    EXPECT_TRUE(tables.contains(q("__rights_of_groups")));
    EXPECT_EQ(page->QRXComboBoxTableName()->currentText(), q("artist"));
    EXPECT_EQ(entries(*page->QRXComboBoxFieldName()), users->GetTable(q("artist"))->GetListOfFieldsNames());
    // "*" is no entry: it shows as the text.
    EXPECT_EQ(page->QRXComboBoxFieldName()->currentText(), q("*"));
    EXPECT_EQ(page->QRXComboBoxFieldName()->ListIndex(), -1);
    EXPECT_EQ(page->QRXTF__groups_group_name()->text(), q("Staff"));
    EXPECT_EQ(page->windowTitle(), q("Edit Rights Of Group (%1) (Staff-artist-*)").arg(row));
    EXPECT_EQ(ticks(*page), q("111110"));
    EXPECT_FALSE(page->ContentsChanged());

    // Another row of the same table keeps the entries.
    moveTo(*page, rowOf("O'Brien's team", q("artist"), "name"));
    EXPECT_EQ(entries(*page->QRXComboBoxFieldName()), users->GetTable(q("artist"))->GetListOfFieldsNames());
    EXPECT_EQ(page->QRXComboBoxFieldName()->currentText(), q("name"));
    EXPECT_GE(page->QRXComboBoxFieldName()->ListIndex(), 0);
    EXPECT_EQ(ticks(*page), q("111111"));
    finish(page);
  });
}

TEST_P(RightsPage, AStoredTableTheModelLacksShowsAsTextWithoutFieldEntries) {
  WindowPageRightsOfGroup* page = openRow(rowOf("O'Brien's team", quotedTableName(), "*"));
  ASSERT_NE(page, nullptr);
  EXPECT_EQ(page->QRXComboBoxTableName()->currentText(), quotedTableName());
  EXPECT_EQ(page->QRXComboBoxTableName()->ListIndex(), -1);
  EXPECT_EQ(page->QRXComboBoxFieldName()->count(), 0);
  EXPECT_EQ(page->QRXComboBoxFieldName()->currentText(), q("*"));
  finish(page);
}

TEST_P(RightsPage, ChoosingOrTypingATableReplacesTheFieldEntries) {
  WindowPageRightsOfGroup* page = openRow(rowOf("Staff", q("album"), "title"));
  ASSERT_NE(page, nullptr);
  QRXComboBox* table = page->QRXComboBoxTableName();
  QRXComboBox* field = page->QRXComboBoxFieldName();
  EXPECT_EQ(entries(*field), db->GetTable(q("album"))->GetListOfFieldsNames());
  // A pick from the list.
  const int plain = table->findText(q("plain"));
  ASSERT_GE(plain, 0);
  table->setCurrentIndex(plain);
  emit table->activated(plain);
  EXPECT_EQ(entries(*field), db->GetTable(q("plain"))->GetListOfFieldsNames());
  EXPECT_FALSE(entries(*field).contains(q("*")));
  EXPECT_EQ(field->currentText(), q("title"));  // the text stays
  // A typed name completed to an entry.
  table->lineEdit()->clear();
  QTest::keyClicks(table->lineEdit(), q("ARTIST"));
  EXPECT_EQ(entries(*field), db->GetTable(q("artist"))->GetListOfFieldsNames());
  // A typed name that is no entry keeps them.
  table->lineEdit()->clear();
  QTest::keyClicks(table->lineEdit(), q("nowhere"));
  EXPECT_EQ(entries(*field), db->GetTable(q("artist"))->GetListOfFieldsNames());
  EXPECT_TRUE(page->ContentsChanged());
  finish(page);
}

TEST_P(RightsPage, SavingWritesBothComboBoxesAndTheSixBoxes) {
  inBothRegistries([&] {
    const qint64 row = rowOf("Staff", q("album"), "title");
    WindowPageRightsOfGroup* page = openRow(row);
    ASSERT_NE(page, nullptr);
    page->QRXComboBoxTableName()->setEditText(q("plain"));
    page->QRXComboBoxFieldName()->setEditText(q("*"));
    const QList<QRXCheckBox*> all = boxes(*page);
    for (int i = 0; i < all.size(); ++i) all[i]->setChecked(i % 2 == 0);
    ASSERT_TRUE(page->SaveChanges(QString(), QString())) << alerts().join(u'|').toStdString();
    EXPECT_EQ(scratch.count(q("__rights_of_groups"),
                            q("id_rights_of_group=%1 and table_name='plain' and field_name='*'").arg(row)),
              1);
    EXPECT_TRUE(storedRights(groupOf("Staff")).contains(q("plain|*|1|0|1|0|1|0")));
    EXPECT_EQ(page->windowTitle(), q("Edit Rights Of Group (%1) (Staff-album-title)").arg(row));
    ASSERT_TRUE(scratch.exec(q("update __rights_of_groups set table_name='album', field_name='title', "
                               "allow_see_table=%2, allow_see_table_in_palette=%2, allow_read=%2, allow_write=%3, "
                               "allow_delete=%3, admin_rights=%3 where id_rights_of_group=%1")
                                 .arg(row)
                                 .arg(isPostgres() ? q("true") : q("1"), isPostgres() ? q("false") : q("0"))));
    finish(page);
  });
}

TEST_P(RightsPage, ARowOfNullRightsShowsUncheckedAndSavingGrantsNothing) {
  inBothRegistries([&] {
    const qint64 staff = groupOf("Staff");
    const qint64 nullRow = insertNullRights(staff, "plain");
    ASSERT_GT(nullRow, 0);
    WindowPageRightsOfGroup* page = openRow(rowOf("Staff", q("artist"), "*"));
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(ticks(*page), q("111110"));
    moveTo(*page, nullRow);
    EXPECT_EQ(ticks(*page), q("001000"));
    EXPECT_FALSE(page->ContentsChanged());
    EXPECT_TRUE(page->SaveChanges(QString(), QString())) << alerts().join(u'|').toStdString();
    // Stored as NULL or false: no right but the one it had.
    QStringList plain = storedRights(staff).filter(QRegularExpression(q("^plain\\|")));
    ASSERT_EQ(plain.size(), 1);
    EXPECT_EQ(plain[0].replace(u'N', u'0'), q("plain|*|0|0|1|0|0|0"));
    finish(page);
    ASSERT_TRUE(scratch.exec(q("delete from __rights_of_groups where id_rights_of_group=%1").arg(nullRow)));
  });
}

TEST_P(RightsPage, ANewRowHasAnEmptySuffix) {
  WindowPageRightsOfGroup* page = openRow(0);
  ASSERT_NE(page, nullptr);
  EXPECT_EQ(page->windowTitle(), q("Edit Rights Of Group (0) (--)"));
  EXPECT_EQ(page->QRXComboBoxFieldName()->count(), 0);
  finish(page);
}

// A new row of a group's rights, as the group page's list opens it with
// its group preset: the group's name shows, though no control of the page
// shows the group's key, and the row is stored for that group.
TEST_P(RightsPage, ANewRowOfAGroupShowsTheGroupsName) {
  WindowPageRightsOfGroup* page = openRow(0);
  ASSERT_NE(page, nullptr);
  const qint64 group = groupOf("O'Brien's team");
  page->PreSetQRXControl(q("__rights_of_groups.id_group"), QString::number(group));
  EXPECT_EQ(page->QRXTF__groups_group_name()->text(), q("O'Brien's team"));
  page->QRXComboBoxTableName()->setEditText(q("plain"));
  ASSERT_TRUE(page->SaveChanges(QString(), QString()));
  EXPECT_EQ(scratch.count(q("__rights_of_groups"), q("id_group=%1 and table_name='plain'").arg(group)), 1);
  finish(page);
}

INSTANTIATE_TEST_SUITE_P(Engines, RightsPage,
                         testing::Values(recordstest::Engine::SQLite, recordstest::Engine::PostgreSQL),
                         recordstest::engineName);

}  // namespace
