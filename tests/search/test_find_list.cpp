// The list's Find… command end to end through the real dialog, on SQLite
// and PostgreSQL: a simple search through the list's template, an advanced
// condition used as composed, a date the dialog refuses, searches within
// the records shown (their ids written out, and beyond 1,000 records the
// earlier filter as a sub-select), and the "Search for " lines of the
// user log.
#include "SearchTestSupport.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

using namespace searchtest;

namespace {

using W = QRXFindWindow;

class FindList : public SearchFixture {
protected:
  void SetUp() override {
    SearchFixture::SetUp();
    qrxsearch::registerSearchLayer();
  }

  // Runs Find… on the list; inside the dialog's loop, step works on the
  // dialog shown.
  void find(const std::function<void(QRXFindWindow&)>& step) {
    QRXFindWindow* seen = nullptr;
    QTimer::singleShot(0, [&] {
      seen = qobject_cast<QRXFindWindow*>(QApplication::activeModalWidget());
      if (seen == nullptr) return;
      step(*seen);
      // A step that leaves the dialog open ends with Cancel.
      if (seen->isVisible()) seen->CancelButton()->click();
    });
    ASSERT_TRUE(list->_EditionChercher_Action());
    ASSERT_NE(seen, nullptr) << "no find dialog was shown";
  }
  // A simple search of the text, within the records shown or not.
  void findText(const QString& text, bool inSelection = false) {
    find([&](QRXFindWindow& dialog) {
      dialog.FindField()->setText(text);
      dialog.cbSearchInSelectionBox()->setChecked(inSelection);
      dialog.OKButton()->click();
    });
  }
  static void addRow(QRXFindWindow& dialog, const SearchRow& row) {
    CommonListBox& grid = *dialog.ListboxAdvancedSearch();
    grid.AddRow({row.connector, row.field, row.test, row.value});
    grid.setRowTag(grid.LastIndex(),
                   row.tagExtension ? qrxsearch::rowTag(row.tagExtension) : qrxsearch::rowTag(row.tagField));
  }
  qint64 countOf(const QString& sql) {
    const RecordSetPtr rows = scratch.query(sql);
    return rows && rows->RecordCount() == 1 ? rows->IdxField(1).IntegerValue() : -1;
  }
};

TEST_P(FindList, ASimpleSearchFillsTheListsTemplate) {
  albums();
  // The dialog is modal for the list's window only.
  find([&](QRXFindWindow& dialog) {
    EXPECT_EQ(dialog.windowModality(), Qt::WindowModal);
    EXPECT_EQ(dialog.mParentCCQRXList.data(), list);
    EXPECT_EQ(dialog.windowTitle(), q("Find"));
    dialog.CancelButton()->click();
  });
  findText(q("rock'n"));
  EXPECT_EQ(list->mWhereParameters, q("rock''n"));
  EXPECT_FALSE(list->mWhereClauseIsComposed);
  EXPECT_EQ(list->mActualRecordCount, 1);
  EXPECT_TRUE(list->mWhereRowIDClause.isEmpty());
  EXPECT_EQ(owner.events.last(), q("changeRecords SELECTION"));
}

// A list without a template (as the default list window's) searches the
// typed text in the text columns it shows of its own table: in any letter
// case, "%" and "_" as themselves; also within the records shown.
TEST_P(FindList, AListWithoutATemplateSearchesItsTextColumns) {
  albums();
  list->mWhereClause.clear();
  list->mSavedWhereClause.clear();
  const struct {
    const char* text;
    qint64 count;
  } cases[] = {{"ROCK", 2}, {"100%", 1}, {"%", 1}, {"_", 1}, {"t_N", 1}, {"rock'n", 1}, {"zzz", 0}, {"4", 1}};
  for (const auto& c : cases) {
    findText(q(c.text));
    EXPECT_EQ(list->mActualRecordCount, c.count) << c.text;
    EXPECT_TRUE(list->mWhereClause.isEmpty());
  }
  findText(q("rock"));
  findText(q("road"), true);
  EXPECT_EQ(list->GetActualListOfRowID(), std::vector<qint64>{1});
  EXPECT_TRUE(alerts().isEmpty()) << alerts().join(q(" | ")).toStdString();
}

TEST_P(FindList, AnAdvancedConditionIsUsedAsComposed) {
  albums();
  find([&](QRXFindWindow& dialog) {
    dialog.FindField()->setText(q("ignored"));
    dialog.Expand();
    addRow(dialog, fieldRow(QString(), q("album.title"), W::kContient(), q("ro")));
    addRow(dialog, fieldRow(W::kOu(), q("album.tracks"), W::kEstSupérieurÀ(), q("20")));
    dialog.OKButton()->click();
  });
  // SQLite's LIKE matches ASCII letters of either case as they are.
  EXPECT_EQ(list->mWhereClause,
            (isPostgres() ? q("(UPPER(al.title)") : q("(al.title")) + q("  LIKE '%RO%') OR (al.tracks >= '20')"));
  EXPECT_TRUE(list->mWhereClauseIsComposed);
  EXPECT_EQ(list->mActualRecordCount, 3);

  // Rows left in the grid count only in advanced mode: back in simple mode
  // the typed text is searched.
  find([&](QRXFindWindow& dialog) {
    dialog.Expand();
    addRow(dialog, fieldRow(QString(), q("album.title"), W::kContient(), q("ro")));
    dialog.Shrink();
    dialog.FindField()->setText(q("blue"));
    dialog.OKButton()->click();
  });
  EXPECT_FALSE(list->mWhereClauseIsComposed);
  EXPECT_EQ(list->mWhereParameters, q("blue"));
  EXPECT_EQ(list->mActualRecordCount, 1);
}

TEST_P(FindList, ADateTheDialogCannotReadKeepsItOpenAndAppliesNothing) {
  albums();
  findText(q("o"));
  ASSERT_EQ(list->mActualRecordCount, 2);
  owner.events.clear();
  bool stayedOpen = false;
  find([&](QRXFindWindow& dialog) {
    dialog.Expand();
    addRow(dialog, fieldRow(QString(), q("album.title"), W::kContient(), q("ro")));
    addRow(dialog, fieldRow(W::kEt(), q("album.released"), W::kEstInférieurÀ(), q("31/31/31/31")));
    dialog.OKButton()->click();
    stayedOpen = dialog.isVisible();
  });
  EXPECT_TRUE(stayedOpen);
  ASSERT_EQ(alerts().size(), 1);
  EXPECT_TRUE(alerts()[0].contains(q("row 2"))) << alerts()[0].toStdString();
  EXPECT_TRUE(alerts()[0].contains(q("31/31/31/31"))) << alerts()[0].toStdString();
  EXPECT_EQ(list->mWhereParameters, q("o"));
  EXPECT_FALSE(list->mWhereClauseIsComposed);
  EXPECT_EQ(list->mActualRecordCount, 2);
  EXPECT_TRUE(owner.events.isEmpty());
}

// A template that takes the typed text as an amount reads it in the
// user's locale; a text it cannot read keeps the dialog open, said once
// with the field and the text, and nothing is searched.
TEST_P(FindList, ASimpleSearchOfAnAmountReadsItInTheUsersLocale) {
  albums();
  list->mWhereClause = list->mSavedWhereClause = q("al.price >= §d§");
  for (const char* locale : {"C", "de_DE"}) {
    SCOPED_TRACE(locale);
    const bool german = QString::fromLatin1(locale) == QLatin1String("de_DE");
    qrxtest::doubles().desktop->pinnedLocale = QLocale(QString::fromLatin1(locale));
    findText(german ? q("-1.000,00") : q("-1,000.00"));
    EXPECT_EQ(list->mActualRecordCount, 4);  // every album with a price
    findText(german ? q("9,99") : q("9.99"));
    EXPECT_EQ(list->mActualRecordCount, 2);  // 9.99 and 12.50
    EXPECT_TRUE(alerts().isEmpty()) << alerts().join(q(" | ")).toStdString();

    owner.events.clear();
    bool stayedOpen = false;
    find([&](QRXFindWindow& dialog) {
      dialog.FindField()->setText(german ? q("9.99.9") : q("9,99,9"));
      dialog.OKButton()->click();
      stayedOpen = dialog.isVisible();
    });
    EXPECT_TRUE(stayedOpen);
    ASSERT_EQ(alerts().size(), 1);
    EXPECT_TRUE(alerts()[0].contains(q("\"price\""))) << alerts()[0].toStdString();
    EXPECT_TRUE(alerts()[0].contains(german ? q("\"9.99.9\"") : q("\"9,99,9\""))) << alerts()[0].toStdString();
    EXPECT_EQ(list->mActualRecordCount, 2);
    EXPECT_TRUE(owner.events.isEmpty());
    qrxtest::doubles().dialogs->messages.clear();
  }
  qrxtest::doubles().desktop->pinnedLocale = QLocale(QLocale::English, QLocale::UnitedStates);
}

TEST_P(FindList, ASearchInTheRecordsShownWritesTheirIdsWhileTheyAreFew) {
  albums();
  findText(q("ro"));
  ASSERT_EQ(list->mActualRecordCount, 2);
  findText(q("road"), true);
  EXPECT_EQ(list->mWhereRowIDClause, q("al.albumid IN (1,2)"));
  EXPECT_EQ(list->mActualRecordCount, 1);
  findText(q(""), true);  // no text: every record of the narrowed filter
  EXPECT_EQ(list->mWhereRowIDClause, q("al.albumid IN (1)"));
  EXPECT_EQ(list->mActualRecordCount, 1);
  findText(q("o"));  // not ticked: the restriction goes
  EXPECT_TRUE(list->mWhereRowIDClause.isEmpty());
  EXPECT_EQ(list->mActualRecordCount, 2);
}

TEST_P(FindList, BeyondAThousandRecordsTheEarlierFilterBecomesASubSelect) {
  ASSERT_TRUE(scratch.exec(
      q("WITH RECURSIVE n(i) AS (SELECT 1000 UNION ALL SELECT i + 1 FROM n WHERE i < 2499) "
        "INSERT INTO album (albumid, title, tracks) SELECT i, 'Extra ' || CAST(i AS VARCHAR(10)), i - 1000 FROM n")));
  albums();
  findText(q("extra"));
  ASSERT_EQ(list->mActualRecordCount, 1500);
  find([&](QRXFindWindow& dialog) {
    dialog.Expand();
    addRow(dialog, fieldRow(QString(), q("album.tracks"), W::kEstInférieurÀ(), q("1200")));
    dialog.cbSearchInSelectionBox()->setChecked(true);
    dialog.OKButton()->click();
  });
  EXPECT_TRUE(list->mWhereRowIDClause.startsWith(q("al.albumid IN (select "))) << list->mWhereRowIDClause.toStdString();
  EXPECT_EQ(list->mActualRecordCount, 1201);  // tracks 0 … 1200 of the extras; albums 1-5 were not shown
  // Narrowed again: the earlier restriction is inside the new one.
  findText(q("24"), true);
  EXPECT_EQ(list->mActualRecordCount,
            countOf(q("select count(*) from album where title like '%24%' and albumid >= 1000 and tracks <= 1200")));
  findText(q("extra 1"), true);
  EXPECT_EQ(list->mActualRecordCount,
            countOf(q("select count(*) from album where title like '%24%' and title like 'Extra 1%' and "
                      "tracks <= 1200")));
}

TEST_P(FindList, EachSearchIsLoggedWithItsConditionOrItsText) {
  recordstest::logInTracingUser(*db);
  albums();
  findText(q("O'B"));
  find([](QRXFindWindow& dialog) { dialog.CancelButton()->click(); });  // cancelled: no line
  find([&](QRXFindWindow& dialog) {
    dialog.Expand();
    addRow(dialog, fieldRow(QString(), q("album.title"), W::kCommencePar(), q("b")));
    dialog.OKButton()->click();
  });
  EXPECT_EQ(recordstest::userLogLines(scratch),
            QStringList({q("album|-1|Search for O''B"), q("album|-1|Search for ") +
                                                            (isPostgres() ? q("(UPPER(al.title)") : q("(al.title")) +
                                                            q("  LIKE 'B%')")}));
}

INSTANTIATE_TEST_SUITE_P(Engines, FindList, testing::Values(Engine::SQLite, Engine::PostgreSQL), engineName);

}  // namespace
