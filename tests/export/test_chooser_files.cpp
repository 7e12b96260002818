// The field chooser's .import-export model files: what a save writes and
// under which name; loading merges without duplicates and restores the
// expansions (a table linked to itself too) and the checks; a model of the
// table in another case is accepted; another table, an empty file, a wrong
// section word and bytes that are no text alert and change nothing; a
// field the database lacks is left out and named; LF, CR and CR LF read
// alike; a failed save alerts and keeps the earlier file.
#include "ChooserTestSupport.h"

#include "export/ChooserModelFiles.h"

#include <QDir>

namespace {

using choosertest::q;

class ChooserFiles : public choosertest::ChooserFixture {
protected:
  QString file(const char* name) const { return path(q(name)); }
  static void writeFile(const QString& where, const QByteArray& bytes) {
    QFile out(where);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_EQ(out.write(bytes), bytes.size());
  }
  void save(const QString& where) {
    dialogs().fileAnswers.push_back(where);
    d->SaveBtn_Action();
  }
  void load(const QString& where) {
    dialogs().fileAnswers.push_back(where);
    d->OpenBtn_Action();
  }
  void loadBytes(const QByteArray& bytes) {
    const QString where = file("model.import-export");
    writeFile(where, bytes);
    load(where);
  }
  // The dialog's state: its three lists and the rows shown, "*" marking a
  // checked row and "+" an open one.
  QStringList state() const {
    QStringList all{d->CheckedTablesFieldsList.join(u','), d->ExpandableRows.join(u','), d->ExpandedRows.join(u',')};
    for (const auto& row : d->tree().rows())
      all << QString(row.depth, u' ') + row.text + (row.check == Qt::Checked ? q("*") : QString()) +
                 (row.open ? q("+") : QString());
    return all;
  }
  QStringList messages() {
    QStringList all;
    for (const auto& m : dialogs().messages) all << m.message + u'|' + m.explanation;
    return all;
  }
};

TEST_P(ChooserFiles, SavingAFreshChooserWritesTheTableTheRowsAndThreeSections) {
  chooser(q("album"));
  save(file("fresh.import-export"));
  ASSERT_EQ(dialogs().fileRequests.size(), 1u);
  EXPECT_EQ(dialogs().fileRequests[0].suggestedName, q("[album]Import-Export2024-03-15 103000.import-export"));
  EXPECT_TRUE(dialogs().fileRequests[0].nameFilters.isEmpty());
  EXPECT_EQ(exporttest::fileBytes(file("fresh.import-export")),
            QByteArray("album\n11\nchecked\n0\nexpandable\n2\n[album]artistid\n[album]genreid\nexpanded\n0\n"));
  EXPECT_TRUE(messages().isEmpty());

  // A cancelled save dialog writes nothing.
  d->SaveBtn_Action();
  EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files), QStringList{q("fresh.import-export")});
}

TEST_P(ChooserFiles, LoadingRestoresExpansionsAndChecksAndMergesWithoutDuplicates) {
  chooser(q("album"));
  userOpens(q("genreid"));
  userChecks(q("[Music Genre]Name; Label"));
  userOpens(q("genreid"), false);
  userOpens(q("artistid"));
  userOpens(q("[artist]name"));
  userChecks(q("title"));
  userChecks(q("[artist]name"));
  const QStringList saved = state();
  save(file("albums.import-export"));
  EXPECT_EQ(exporttest::fileBytes(file("albums.import-export")),
            QByteArray("album\n12\nchecked\n3\n[Music Genre]Name; Label\n[album]title\n[artist]name\n"
                       "expandable\n3\n[album]artistid\n[album]genreid\n[artist]name\n"
                       "expanded\n2\n[album]artistid\n[artist]name\n"));

  chooser(q("album"));
  load(file("albums.import-export"));
  EXPECT_EQ(state(), saved);
  EXPECT_TRUE(d->OK()->isEnabled());
  load(file("albums.import-export"));
  EXPECT_EQ(state(), saved);
  EXPECT_TRUE(messages().isEmpty());
  d->show();
  QTimer::singleShot(0, d.get(), [this] { d->OK()->click(); });
  d->exec();
  EXPECT_EQ(d->result, q("title|[artist]name"));

  // A table linked to itself: the stored entry opens the rows it names,
  // not those its own opening adds. Its first level shares the entries of
  // the linked rows, so a stored check checks both.
  chooser(q("employee"));
  userOpens(q("reportsto"));
  userOpens(q("[employee]reportsto"));
  userChecks(q("[employee]lastname"));
  save(file("staff.import-export"));
  chooser(q("Employee"));
  load(file("staff.import-export"));
  EXPECT_EQ(state().mid(3), QStringList({q("employeeid"), q("lastname*"), q("reportsto+"), q(" [employee]lastname*"),
                                         q(" [employee]reportsto")}));
}

TEST_P(ChooserFiles, AModelMergesIntoWhatIsThereAndReadsAnyLineEnd) {
  const QByteArray lf = "ALBUM\n0\nChecked\n2\ntitle\n[artist]name\nEXPANDABLE\n1\n[album]artistid\nexpanded\n1\n"
                        "[album]artistid\n";
  QByteArray cr = lf;
  cr.replace('\n', '\r');
  QByteArray crlf = lf;
  crlf.replace("\n", "\r\n");
  std::vector<QStringList> states;
  for (const QByteArray& bytes : {lf, cr, crlf}) {
    chooser(q("album"));
    userChecks(q("cover"));
    loadBytes(bytes);
    EXPECT_TRUE(messages().isEmpty()) << messages().join(u'\n').toStdString();
    states.push_back(state());
  }
  EXPECT_EQ(states[0], states[1]);
  EXPECT_EQ(states[0], states[2]);
  // Byte-order marks before the table, one or several, are none of its name.
  for (const QByteArray& marks : {QByteArray("\xEF\xBB\xBF"), QByteArray("\xEF\xBB\xBF\xEF\xBB\xBF")}) {
    const std::optional<QString> text = qrxexport::chooserModelText(marks + lf);
    ASSERT_TRUE(text);
    EXPECT_EQ(qrxexport::readChooserModel(*text).model.table, q("ALBUM"));
  }
  // The bare entry is a field of the start table; the earlier check stays.
  EXPECT_EQ(d->CheckedTablesFieldsList, QStringList({q("[album]cover"), q("[album]title"), q("[artist]name")}));
  EXPECT_EQ(d->tree().CheckedResult(), q("title|[artist]name|cover"));
}

TEST_P(ChooserFiles, RefusedModelsAlertAndChangeNothing) {
  chooser(q("album"));
  userOpens(q("artistid"));
  userChecks(q("title"));
  const QStringList before = state();
  struct Case {
    QByteArray bytes;
    QString alert;
  };
  const QString made = q("The table does not exist|This export model has been made for the table ");
  const std::vector<Case> cases = {
      {"artist\n2\nchecked\n0\nexpandable\n0\nexpanded\n0\n", made + q("artist")},
      {"", made},
      {"album\n11\nchecked\n1\n[album]price\nexpandable\n0\nexpand\n0\n", q("This file is not an export model.|")},
      {"album\n11\nchecked\n5\n[album]price\n", q("This file is not an export model.|")},
      {"album\n11\ncheck\n0\n", q("This file is not an export model.|")},
      {"album\n\xff\xfe\n",
       q("The export model could not be read.|") + file("model.import-export") + q(": not UTF-8 text")},
  };
  for (const Case& c : cases) {
    dialogs().messages.clear();
    loadBytes(c.bytes);
    EXPECT_EQ(messages(), QStringList{c.alert}) << c.bytes.toStdString();
    EXPECT_EQ(state(), before) << c.bytes.toStdString();
  }
  dialogs().messages.clear();
  load(file("nosuch.import-export"));
  ASSERT_EQ(dialogs().messages.size(), 1u);
  EXPECT_TRUE(dialogs().messages[0].explanation.startsWith(file("nosuch.import-export") + q(": ")));
  EXPECT_EQ(state(), before);
}

TEST_P(ChooserFiles, FieldsTheDatabaseLacksAreLeftOutAndNamed) {
  chooser(q("album"));
  loadBytes("album\n3\nchecked\n4\n[album]oldtitle\ntitle\n[ghost]name\n[artist]name\nexpandable\n1\n"
            "[album]artistid\nexpanded\n2\n[album]artistid\n[album]oldtitle\n");
  EXPECT_EQ(messages(), QStringList{q("These fields of the export model no longer exist and were left "
                                      "out.|[album]oldtitle\n[ghost]name")});
  EXPECT_EQ(d->CheckedTablesFieldsList, QStringList({q("[album]title"), q("[artist]name")}));
  EXPECT_EQ(d->ExpandedRows, QStringList{q("[album]artistid")});
  EXPECT_EQ(d->tree().CheckedResult(), q("title|[artist]name"));
  // A name holding "]" still names its field.
  EXPECT_TRUE(qrxexport::entryNamesField(db, q("[Music Genre]Name; Label")));
  EXPECT_FALSE(qrxexport::entryNamesField(db, q("Music Genre]Name; Label")));
}

TEST_P(ChooserFiles, AFailedSaveAlertsAndKeepsTheEarlierFile) {
  chooser(q("album"));
  userChecks(q("title"));
  const QString kept = file("kept.import-export");
  writeFile(kept, "earlier");
  qrxtest::withTinyFiles([&] { save(kept); });
  EXPECT_EQ(exporttest::fileBytes(kept), QByteArray("earlier"));
  ASSERT_EQ(dialogs().messages.size(), 1u);
  EXPECT_EQ(dialogs().messages[0].message, q("The export model could not be saved."));
  EXPECT_TRUE(dialogs().messages[0].explanation.startsWith(kept + q(": ")));
  EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files), QStringList{q("kept.import-export")});

  // An empty start table: Save and Open do nothing.
  d->startTable.clear();
  d->SaveBtn_Action();
  d->OpenBtn_Action();
  EXPECT_EQ(dialogs().fileRequests.size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(Engines, ChooserFiles, testing::Values(exporttest::Engine::SQLite), exporttest::engineName);

}  // namespace
