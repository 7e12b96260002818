// The bound combo box on the music-store database (SQLite and PostgreSQL):
// designed rows with codes, the stored values of a column, the foreign
// table's code and label pairs, typed text, the default row, the write
// rule, the focus notices and the opening of the foreign record.
#include "fields/ChoiceFixture.h"
#include "fields/QRXComboBox.h"

#include <QCoreApplication>
#include <QFocusEvent>

using namespace choicetest;
using windowstest::calls;

namespace {

// Writes every event it hears to calls(); answers the foreign query it is
// given.
struct Holder : QObject, QRXComboBoxHolder {
  // Left empty, as in ForeignRowsPairWithCodesByPosition, it leaves the box to fill itself from
  // its foreign table and field names.
  QString foreignQuery;
  QStringList rowsAtOpen;
  void Open(QRXComboBox* box) override {
    // The rows added here land ahead of the foreign rows, which shifts those against their codes.
    calls() << q("Open");
    for (const QString& row : rowsAtOpen) box->addItem(row);
  }
  void UserChangedComboboxValue(QRXComboBox*) override { calls() << q("UserChanged"); }
  void LostFocus(QRXComboBox*) override { calls() << q("LostFocus"); }
  void GotFocus(QRXComboBox*) override { calls() << q("GotFocus"); }
  QString ComposeSQLSelectForForeignTable(QRXComboBox*) override { return foreignQuery; }
};

class ComboBox : public ChoiceTest {
protected:
  QRXComboBox* make(const QString& table, const QString& field) {
    // The page's area owns the box. A test may still delete it earlier, since a QObject takes
    // itself off its parent.
    auto* box = new QRXComboBox(page->area);
    // The page's focus notice repeats this name, so FocusNoticesFollowTheValue depends on how it
    // is built.
    box->setObjectName(q("QRXCB") + table + q("_") + field);
    box->mTableName = table;
    box->mFieldName = field;
    box->SetDatabase(db);
    box->SetHolder(&holder, &holder);
    return box;
  }
  QRXComboBox* colours() {
    QRXComboBox* box = make(q("track"), q("Composer"));
    box->addItems({q("Red"), q("Green"), q("Blue")});
    // Codes pair with rows by position: R is Red at row 0, G is Green at row 1, B is Blue at row
    // 2. They are set before Event_Open so that the box opens with them.
    box->mCodesAEnregistrer = q("R\rG\rB");
    box->Event_Open();
    return box;
  }
  void focus(QWidget* box, QEvent::Type type, Qt::FocusReason reason = Qt::TabFocusReason) {
    QFocusEvent event(type, reason);
    // sendEvent delivers before it returns, so an event on the stack will do and calls() is
    // complete straight after.
    QCoreApplication::sendEvent(box, &event);
  }

  // The boxes of a test share this holder, so a foreignQuery set for one also answers the next box
  // that opens.
  Holder holder;
};

}  // namespace

TEST_P(ComboBox, DesignedRowsExchangeTheirCodes) {
  struct Case {
    const char* value;
    bool storeText;
    const char* shown;
    int row;
    const char* got;
  };
  // Without storeText the value is looked up among the codes ignoring case: "g" selects row 1 and
  // comes back as the designed "G", while "X" matches nothing and is kept as plain text. With
  // storeText the labels are searched instead, so "green" finds row 1 and "G" is only a text.
  const Case cases[] = {
      {"G", false, "Green", 1, "G"},      {"g", false, "Green", 1, "G"},        {"X", false, "X", -1, "X"},
      {"Green", false, "Green", -1, "G"}, {"green", true, "Green", 1, "Green"}, {"G", true, "G", -1, "G"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    QRXComboBox* box = colours();
    box->mStoreForeignValuesInsteadOfCode = c.storeText;
    box->SetValue(q(c.value));
    EXPECT_EQ(box->currentText(), q(c.shown));
    EXPECT_EQ(box->PreviousValue(), q(c.shown));
    EXPECT_EQ(box->ListIndex(), c.row);
    // "Green" is no code, yet GetValue finds the row of the shown text.
    EXPECT_EQ(box->GetValue(), q(c.got));
    DatabaseRecord record;
    box->SaveToDatabaseRecord(record);
    EXPECT_EQ(record.Column(q("Composer")), q(c.got));
    // Setting a value from code is no edit, unlike setEditText in the next test, so the page stays
    // unmarked.
    EXPECT_FALSE(page->ContentsChanged());
    delete box;
  }
}

TEST_P(ComboBox, TypedTextSelectsItsRowIgnoringCase) {
  for (const bool autoComplete : {true, false}) {
    QRXComboBox* box = colours();
    box->AutoComplete = autoComplete;
    box->SetValue(q("R"));
    // Cleared so that the mark checked below can come from the typed text alone.
    page->SetContentsChanged(false);
    box->setEditText(q("bLUE"));
    EXPECT_TRUE(page->ContentsChanged());
    EXPECT_EQ(box->ListIndex(), autoComplete ? 2 : -1);
    // AutoComplete affects the selected row, not the value: GetValue matches "bLUE" to the third
    // row in both runs, and the text then reads as the row spells it.
    EXPECT_EQ(box->GetValue(), q("B"));
    EXPECT_EQ(box->currentText(), q("Blue"));
    // A text that names no row leaves no row selected, though Qt's index stays.
    box->setEditText(q("Blu"));
    EXPECT_EQ(box->ListIndex(), -1);
    EXPECT_EQ(box->GetValue(), q("Blu"));
    EXPECT_EQ(box->count(), 3) << "typed text never adds a row";
    delete box;
  }
}

TEST_P(ComboBox, StoredValuesAreDistinctNonEmptyAndOrderedIgnoringCase) {
  QRXComboBox* names = make(q("label"), q("Name"));
  names->addItem(q("designed row"));
  names->mCodesAEnregistrer = q("X");
  names->mPopulateWithStoredValues = true;
  names->Event_Open();
  QStringList lower;
  // Distinct goes by exact spelling while the order ignores case, so two spellings of beta both
  // stay. Their order between themselves is open, hence the comparison in lower case.
  for (const QString& row : rowsOf(*names)) lower << row.toLower();
  EXPECT_EQ(lower, (QStringList{q("alpha"), q("beta"), q("beta"), q("delta"), q("gamma")}));
  EXPECT_TRUE(rowsOf(*names).contains(q("BETA")));
  // Stored values replace the designed row, and its code X goes with it, or it would pair with the
  // first stored value.
  EXPECT_TRUE(names->mListedesCodesAEnregistrer.isEmpty());
  EXPECT_EQ(calls().value(0), q("Open"));

  QRXComboBox* years = make(q("label"), q("Founded"));
  years->mPopulateWithStoredValues = true;
  years->Event_Open();
  EXPECT_EQ(rowsOf(*years), (QStringList{q("1999"), q("2001"), q("2005")}));
  EXPECT_FALSE(years->IsCodeMode());
  EXPECT_TRUE(alerts().isEmpty());

  QRXComboBox* missing = make(q("label"), q("NoSuchColumn"));
  missing->mPopulateWithStoredValues = true;
  missing->Event_Open();
  EXPECT_EQ(missing->count(), 0);
  EXPECT_TRUE(alerts().isEmpty()) << "a failed stored-values query is silent";
}

TEST_P(ComboBox, ForeignRowsPairWithCodesByPosition) {
  QRXComboBox* box = make(q("track"), q("MediaTypeId"));
  holder.rowsAtOpen = {q("(none)")};
  box->mForeignTableName = q("mediatype");
  box->mForeignCodeFieldName = q("MediaTypeId");
  box->mForeignValueFieldName = q("Name");
  box->Event_Open();
  // Foreign rows are not made distinct: two media types share a name, and each keeps its row
  // because codes are matched by position.
  EXPECT_EQ(rowsOf(*box), (QStringList{q("(none)"), q("Compressed audio file"), q("Lossless audio file"),
                                       q("Lossless audio file"), q("O'Neil; \"live\""), q("Protected audio file"),
                                       q("Purchased video file"), q("Streamed audio file")}));
  // The foreign codes start at row 0, the holder's row included.
  EXPECT_EQ(box->mListedesCodesAEnregistrer.value(0), q("1"));
  EXPECT_EQ(box->mListedesCodesAEnregistrer.size(), 7);
  // Eight rows share seven codes, so the last row has none. An empty optional tells that apart
  // from a row whose code is an empty text.
  EXPECT_EQ(box->CodeOfRow(7), std::nullopt);
  box->SetListIndex(7);
  EXPECT_EQ(box->GetValue(), q("Streamed audio file")) << "a row without a code answers its text";
}

TEST_P(ComboBox, ComposedForeignQueryAndFailedQuery) {
  QRXComboBox* box = make(q("track"), q("GenreId"));
  box->addItem(q("kept"));
  box->mCodesAEnregistrer = q("k");
  box->mForeignTableName = q("genre");
  box->mForeignCodeFieldName = q("GenreId");
  box->mForeignValueFieldName = q("Name");
  // The holder's query is used in place of one over the whole table, as only genres 2 and 26
  // arrive.
  holder.foreignQuery = q("select GenreId, Name from genre where GenreId in (2, 26) order by GenreId");
  box->Event_Open();
  // The designed row stays on top while its code k gives way to the foreign codes. Genre 26 has no
  // name to show, yet keeps its row so that positions still count.
  EXPECT_EQ(rowsOf(*box), (QStringList{q("kept"), q("Jazz"), QString()}));
  EXPECT_EQ(box->mListedesCodesAEnregistrer, (QStringList{q("2"), q("26")}));

  QRXComboBox* failing = make(q("track"), q("GenreId"));
  failing->addItem(q("kept"));
  failing->mCodesAEnregistrer = q("k");
  failing->mForeignTableName = q("genre");
  holder.foreignQuery = q("select nothing from nowhere");
  failing->Event_Open();
  // A failed foreign query leaves both the designed row and its code in place and alerts once,
  // whereas a failed stored-values query says nothing.
  EXPECT_EQ(rowsOf(*failing), QStringList{q("kept")});
  EXPECT_EQ(failing->mListedesCodesAEnregistrer, QStringList{q("k")});
  ASSERT_EQ(alerts().size(), 1);
  EXPECT_TRUE(alerts().first().startsWith(q("Database Error: "))) << alerts().first().toStdString();
}

TEST_P(ComboBox, LoadingMarksNothingButTheDefaultRow) {
  struct Case {
    qint64 track;
    qint64 defaultIndex;
    const char* shown;
    bool marked;
  };
  // Track 1 has no genre to show, so a default index that names a row fills in Rock and marks the
  // page, the record not holding it yet. Indexes -1 and 99 name no row and select nothing. Track 2
  // has its own genre, which wins over the default.
  const Case cases[] = {{1, 0, "Rock", true}, {1, -1, "", false}, {1, 99, "", false}, {2, 0, "Jazz", false}};
  for (const Case& c : cases) {
    // One number names both parts of the case: track 1 with default 99 reads 199, with -1 it reads
    // 99.
    SCOPED_TRACE(c.track * 100 + c.defaultIndex);
    page->SetContentsChanged(false);
    QRXComboBox* box = make(q("track"), q("GenreId"));
    box->mForeignTableName = q("genre");
    box->mForeignCodeFieldName = q("GenreId");
    box->mForeignValueFieldName = q("Name");
    box->mDefaultValueIndex = c.defaultIndex;
    holder.foreignQuery = q("select GenreId, Name from genre where GenreId < 3 order by GenreId");
    RecordSetPtr rows = track(c.track);
    // No Event_Open call comes first, so the foreign rows must be there by the time this returns
    // for a code to show as its name.
    box->PopulateFromRecordSet(rows.get());
    EXPECT_EQ(box->currentText(), q(c.shown));
    EXPECT_EQ(page->ContentsChanged(), c.marked);
    delete box;
  }
}

TEST_P(ComboBox, OnlyTheControlOfThePagesTableWrites) {
  QRXComboBox* own = colours();
  QRXComboBox* other = make(q("album"), q("Title"));
  other->setEditText(q("typed"));
  // Disabling a box stops it from marking the page, not from writing its value to the record.
  own->setEnabled(false);
  own->SetValue(q("B"));
  page->SetContentsChanged(false);
  DatabaseRecord record;
  own->SaveToDatabaseRecord(record);
  other->SaveToDatabaseRecord(record);
  EXPECT_EQ(record.Column(q("Composer")), q("B"));
  EXPECT_FALSE(record.Contains(q("Title")));
  // A disabled box marks nothing, even for a text of its own.
  own->setEditText(q("Red"));
  EXPECT_FALSE(page->ContentsChanged());
}

TEST_P(ComboBox, FocusNoticesFollowTheValue) {
  QRXComboBox* box = colours();
  box->SetValue(q("R"));
  calls().clear();
  focus(box, QEvent::FocusIn);
  box->setEditText(q("green"));
  focus(box, QEvent::FocusOut, Qt::PopupFocusReason);  // the list opening
  focus(box, QEvent::FocusOut);
  focus(box, QEvent::FocusIn);
  // The box already holds Green, so a change of case alone brings no second UserChanged when the
  // focus leaves.
  box->setEditText(q("GREEN"));
  focus(box, QEvent::FocusOut);
  // The popup's focus loss adds nothing to the list. On a real loss the holder hears of the change
  // first, then of the lost focus, and the page comes last.
  EXPECT_EQ(calls(), (QStringList{q("GotFocus"), q("UserChanged"), q("LostFocus"),
                                  q("page.ControlJustLostFocus QRXCBtrack_Composer"), q("GotFocus"), q("LostFocus"),
                                  q("page.ControlJustLostFocus QRXCBtrack_Composer")}));
}

TEST_P(ComboBox, EditRemoteRecordOpensThePageOfAPositiveCode) {
  std::vector<qint64> opened;
  windowstest::TestPage remote(db, q("label"), 1);
  // With no page window reported open, the box has to ask newPageWindow for one, which is where
  // the row id is recorded.
  QRXDatabaseModule::pageWindowServices().openPageWindows = [] { return std::vector<QRXPageWindowInterface*>{}; };
  QRXDatabaseModule::pageWindowServices().newPageWindow = [&](const QRXDatabasePtr&, const QString& table, qint64 rowID,
                                                              bool, const QString&) -> QRXPageWindowInterface* {
    EXPECT_EQ(table, q("label"));
    opened.push_back(rowID);
    return &remote;
  };
  QRXComboBox* box = make(q("track"), q("Composer"));
  box->mForeignTableName = q("label");
  box->mForeignCodeFieldName = q("Code");
  box->mForeignValueFieldName = q("Name");
  holder.foreignQuery = q("select Code, Name from label where LabelId < 5 order by LabelId");
  box->Event_Open();
  struct Case {
    const char* code;
    bool opens;
  };
  // Only a code that reads as a number above 0 names a record: "abc" has no leading digits and
  // counts as 0, and "-4" is below it.
  const Case cases[] = {{"12", true}, {"abc", false}, {"0", false}, {"-4", false}, {"none", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    box->SetValue(q(c.code));
    EXPECT_EQ(box->EditRemoteRecord() != nullptr, c.opens);
  }
  // The refused codes never got as far as asking for a window.
  EXPECT_EQ(opened, std::vector<qint64>{12});
  box->SetDatabase(nullptr);
  // The code that opened a page above opens none once the database is gone.
  box->SetValue(q("12"));
  EXPECT_EQ(box->EditRemoteRecord(), nullptr);
}

INSTANTIATE_TEST_SUITE_P(Engines, ComboBox, testing::Values(Engine::SQLite, Engine::PostgreSQL),
                         recordstest::engineName);
