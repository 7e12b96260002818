// The styled text area's binding: what it shows and stores for RTF and
// plain values, loads from real SQLite and PostgreSQL columns, the change
// test, the rules for dragged records and the contextual menu.
#include "fields/QRXTextArea.h"
#include "platform/DragItems.h"
#include "support/Doubles.h"
#include "util/Encodings.h"
#include "util/RTFReader.h"
#include "util/RTFWriter.h"
#include "windows/WindowsTestSupport.h"

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QDragEnterEvent>
#include <QMimeData>
#include <QTextCursor>
#include <memory>

using namespace windowstest;
using recordstest::Engine;
using TextFieldRules::DragItem;
using Utilitaires::RTFAlignment;
using Utilitaires::RTFCharacterStyle;
using Utilitaires::RTFDocument;

namespace {

// Two runs (a bold word in a serif font) and a centred second paragraph.
RTFDocument twoStyles() {
  RTFDocument doc;
  RTFCharacterStyle plain;
  RTFCharacterStyle bold = plain;
  bold.bold = true;
  bold.fontName = q("DejaVu Serif");
  doc.append(q("Caf\u00e9 "), plain);
  doc.append(q("Cr\u00e8me"), bold);
  // The braces and the backslash are RTF's own special characters, so a round trip also tests
  // their escaping. The line break starts the second paragraph, to which the second alignment
  // belongs.
  doc.append(q("\n{brace} back\\slash"), plain);
  doc.alignments = {RTFAlignment::Left, RTFAlignment::Center};
  return doc;
}

// The writer gives bytes, and Latin-1 maps each to one character, so toLatin1() restores them
// before reading.
QString rtfOf(const RTFDocument& doc) { return QString::fromLatin1(Utilitaires::RTFWriter::write(doc)); }

// The whole text has one style. By the run rule GetValue gives such a value as plain text, and the
// italic is lost.
QString oneStyleRTF() {
  RTFDocument doc;
  RTFCharacterStyle italic;
  italic.italic = true;
  doc.append(q("all alike"), italic);
  return rtfOf(doc);
}

// Records what the area raises to its holder.
class RecordingHolder : public QObject, public QRXTextAreaHolder {
public:
  // Events are kept in the order of the calls, so a test can compare the whole list or its last
  // entry.
  QStringList events;
  // The answer of DragEnter, where true refuses the drag.
  bool refuse = false;
  bool answerMenu = false;
  bool handleAction = false;
  void TextChange(QRXTextArea*) override { events << q("TextChange"); }
  bool DragEnter(QRXTextArea*, const QMimeData*, int) override {
    events << q("DragEnter");
    return refuse;
  }
  void DropForeignRowID(QRXTextArea*, qint64 rowID) override { events << q("DropForeignRowID %1").arg(rowID); }
  void DropObject(QRXTextArea*, const QMimeData*, int) override { events << q("DropObject"); }
  // The three captions take different ways through ContextualMenuAction: one begins with the copy
  // caption, one is a style name in lower case, and one is unknown to the area. They are added
  // whatever the answer, so a declined menu still leaves them in base.
  bool ConstructContextualMenu(QRXTextArea*, std::vector<platform::MenuItem>& base, int, int) override {
    platform::MenuItem item;
    item.text = q("Copy all");
    base.push_back(item);
    item.text = q("bold");
    base.push_back(item);
    item.text = q("Shout");
    base.push_back(item);
    return answerMenu;
  }
  bool ContextualMenuAction(QRXTextArea*, const platform::MenuItem& item) override {
    events << q("ContextualMenuAction ") + item.text;
    return handleAction;
  }
  void Open(QRXTextArea*) override { events << q("Open"); }
};

class TextArea : public testing::Test {
protected:
  void SetUp() override {
    recordstest::resetModule();
    QString error;
    // The table and column names hold spaces and a semicolon, so they work only when quoted and
    // when the script is not cut at every semicolon. SQLite accepts the reference to album before
    // that table exists.
    ASSERT_TRUE(scratch.open(Engine::SQLite, q(R"(CREATE TABLE "liner; notes" (
  noteid INTEGER PRIMARY KEY,
  albumid INTEGER REFERENCES album (albumid),
  "the text" TEXT,
  written DATE
);
CREATE TABLE album (
  albumid INTEGER PRIMARY KEY,
  title VARCHAR(160) NOT NULL
);)"),
                             &error))
        << error.toStdString();
    db = scratch.registerIn();
    ASSERT_TRUE(QRXDatabaseModule::QRXConnect());
    page.reset(new TestPage(db, q("liner; notes"), 1));
  }
  void TearDown() override {
    page.reset();
    recordstest::resetModule();
  }
  // Makes a new area at each call. By default it lies in the page, whose changed flag it can then
  // set; another parent leaves the page out. The parent owns it, though a test may delete it
  // earlier.
  QRXTextArea* area(QWidget* parent = nullptr) {
    auto* a = new QRXTextArea(parent ? parent : page->area);
    a->setObjectName(q("TANotes"));
    a->mTableName = q("liner; notes");
    a->mFieldName = q("the text");
    a->SetDatabase(db);
    return a;
  }

  recordstest::ScratchDatabase scratch;
  QRXDatabasePtr db;
  std::unique_ptr<TestPage> page;
};

}  // namespace

TEST_F(TextArea, ValuesAreShownAndStoredByTheRunRule) {
  const QString several = rtfOf(twoStyles());
  struct Case {
    const char* what;
    bool styled;
    QString value;
    QString shown;   // plain text
    QString stored;  // GetValue; "RTF" checks a read-back equal to the value
  };
  // The rows follow the run rule: several styles stay RTF, one style becomes its text, and an
  // unstyled area gives text whatever it was handed. A value beginning with "{\RTF1" in capitals
  // is not taken for RTF and is shown with its braces.
  const Case cases[] = {
      {"several runs", true, several, q("Caf\u00e9 Cr\u00e8me\n{brace} back\\slash"), q("RTF")},
      {"one style", true, oneStyleRTF(), q("all alike"), q("all alike")},
      {"unstyled area", false, several, q("Caf\u00e9 Cr\u00e8me\n{brace} back\\slash"),
       q("Caf\u00e9 Cr\u00e8me\n{brace} back\\slash")},
      {"other letter case", true, q("{\\RTF1 not rtf}"), q("{\\RTF1 not rtf}"), q("{\\RTF1 not rtf}")},
      {"plain", true, q("line one\nline two"), q("line one\nline two"), q("line one\nline two")},
      {"empty", true, QString(), QString(), QString()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    QRXTextArea* a = area();
    a->SetStyled(c.styled);
    a->SetValue(c.value);
    EXPECT_EQ(a->toPlainText(), c.shown);
    // The previous value is the raw value as handed over, RTF codes included, not the text shown.
    EXPECT_EQ(a->GetPreviousValue(), c.value);
    const QString stored = a->GetValue();
    if (c.stored == q("RTF")) {
      ASSERT_TRUE(stored.startsWith(q("{\\rtf1")));
      // The RTF is compared as a parsed document, since the same styles can be written with
      // different codes.
      EXPECT_EQ(Utilitaires::RTFReader::read(stored.toLatin1()), twoStyles());
    } else {
      EXPECT_EQ(stored, c.stored);
    }
  }
  // None of the six loads above may have marked the page.
  EXPECT_FALSE(page->ContentsChanged());
}

TEST_F(TextArea, AStyledEmptyTextStoresNothingEvenWithStylesSet) {
  QRXTextArea* a = area();
  a->SetValue(rtfOf(twoStyles()));
  a->selectAll();
  // Removing the characters does not remove the paragraph formats from the document, yet the
  // stored value must be empty and not RTF without text.
  a->textCursor().removeSelectedText();
  EXPECT_EQ(a->GetValue(), QString());
}

TEST_F(TextArea, OnlyTheUsersChangesMarkThePage) {
  QRXTextArea* a = area();
  a->SetValue(rtfOf(twoStyles()));
  EXPECT_FALSE(page->ContentsChanged());
  a->moveCursor(QTextCursor::End);
  a->insertPlainText(q(" ENCORE"));
  EXPECT_TRUE(page->ContentsChanged());

  // The flag is cleared by hand, so that the checks below start from an unmarked page.
  page->SetContentsChanged(false);
  a->SetValue(a->toPlainText().toUpper());      // a reload marks nothing
  a->setPlainText(a->toPlainText().toLower());  // nor does letter case alone
  EXPECT_FALSE(page->ContentsChanged());
  // The area compares its text with the value last loaded, ignoring case. The upper and lower case
  // texts count as equal there, and the exclamation mark is the first real difference.
  a->insertPlainText(q("!"));
  EXPECT_TRUE(page->ContentsChanged());

  // In a window that is neither a page nor the editor, nothing is marked
  // and nothing fails.
  QWidget other;
  QRXTextArea* loose = area(&other);
  loose->insertPlainText(q("typed"));
  EXPECT_EQ(loose->toPlainText(), q("typed"));
}

TEST_F(TextArea, TextChangeIsRaisedOnlyWhileEditable) {
  QRXTextArea* a = area();
  RecordingHolder holder;
  a->SetHolder(&holder, &holder);
  a->insertPlainText(q("a"));
  a->setReadOnly(true);
  a->setPlainText(q("b"));
  // Editing is allowed again before the area is disabled, so the third change tests the disabled
  // state by itself. Of the three changes the first alone is raised.
  a->setReadOnly(false);
  a->setEnabled(false);
  a->setPlainText(q("c"));
  EXPECT_EQ(holder.events, QStringList{q("TextChange")});
}

TEST_F(TextArea, LoadsFromTheRecordAndSavesWhenEnabled) {
  ASSERT_TRUE(scratch.exec(q(R"(INSERT INTO album VALUES (3, 'Kind of Blue');
INSERT INTO "liner; notes" VALUES (1, 3, 'Recorded in 1959', '1959-03-02');
INSERT INTO "liner; notes" VALUES (2, 3, NULL, NULL);)")));
  QRXTextArea* a = area();
  // A null record set is accepted and leaves the foreign row ID at 0.
  a->PopulateFromRecordSet(nullptr);
  EXPECT_EQ(a->mForeignRowID, 0);
  // The record set is a temporary that lives to the end of this statement, so the pointer from
  // get() is valid during the call and not after it.
  a->PopulateFromRecordSet(db->SQLSelect(q(R"(SELECT * FROM "liner; notes" WHERE noteid = 1)")).get());
  EXPECT_EQ(a->toPlainText(), q("Recorded in 1959"));
  // The ID is the key of the area's own table, noteid 1, and not the albumid 3 of the same row.
  EXPECT_EQ(a->mForeignRowID, 1);
  a->PopulateFromRecordSet(db->SQLSelect(q(R"(SELECT noteid, "the text" FROM "liner; notes" WHERE noteid = 2)")).get());
  // A NULL column empties the text left by the first note, while the ID still moves on to 2.
  EXPECT_EQ(a->toPlainText(), QString());
  EXPECT_EQ(a->mForeignRowID, 2);
  a->SetValue(q("kept"));
  a->PopulateFromRecordSet(db->SQLSelect(q("SELECT title FROM album")).get());  // neither column nor key
  EXPECT_EQ(a->toPlainText(), q("kept"));
  EXPECT_EQ(a->mForeignRowID, 2);
  EXPECT_FALSE(page->ContentsChanged());

  DatabaseRecord record;
  a->setEnabled(false);
  // A disabled area leaves its column out of the record altogether, so saving the record does not
  // overwrite the column with an empty value.
  a->SaveToDatabaseRecord(record);
  EXPECT_FALSE(record.Contains(q("the text")));
  a->setEnabled(true);
  a->SaveToDatabaseRecord(record);
  EXPECT_EQ(record.Column(q("the text")), q("kept"));
}

TEST_F(TextArea, DraggedRecordsFollowTheAreasRules) {
  // The three values are the table, the count of dragged records and the row ID, all as text. The
  // capitals test that table names are compared without case.
  const DragItem album1{q("ALBUM"), q("1"), q("4")};
  const DragItem album2{q("album"), q("2"), q("4")};
  const DragItem artist1{q("artist"), q("1"), q("9")};
  struct Case {
    const char* what;
    QString join;
    bool noDataDrop;
    bool readOnly;
    std::vector<DragItem> items;
    bool refused;
    bool raised;  // the holder was asked
  };
  // With a join clause, drops allowed and an editable area, the area decides alone: some item must
  // name its table and some item must have a count other than 2 or more. Otherwise the holder is
  // asked.
  const Case cases[] = {
      {"one record of the table, other case", q("JOIN album USING (albumid)"), false, false, {album1}, false, false},
      {"two records", q("JOIN album USING (albumid)"), false, false, {album2}, true, false},
      {"another table", q("JOIN album USING (albumid)"), false, false, {artist1}, true, false},
      {"no item", q("JOIN album USING (albumid)"), false, false, {}, true, false},
      {"a count read as a number",
       q("JOIN album USING (albumid)"),
       false,
       false,
       {{q("album"), q(" 1.0"), {}}},
       false,
       false},
      {"single and table on different items",
       q("JOIN album USING (albumid)"),
       false,
       false,
       {{q("album"), q("3"), {}}, {q("artist"), q("1"), {}}},
       false,
       false},
      {"no join clause", {}, false, false, {album2}, true, true},
      {"drops turned off", q("JOIN album USING (albumid)"), true, false, {album1}, true, true},
      {"read-only", q("JOIN album USING (albumid)"), false, true, {album1}, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    QRXTextArea* a = area();
    a->mTableName = q("album");
    RecordingHolder holder;
    // The holder would refuse, so an accepted drag shows that the area decided by itself, and a
    // refusal with the event recorded is the holder's answer passed on.
    holder.refuse = true;
    a->SetHolder(&holder, &holder);
    a->mJoinClause = c.join;
    a->mNoDataDrop = c.noDataDrop;
    a->setReadOnly(c.readOnly);
    // DragEnter returns true when the drag is refused.
    EXPECT_EQ(a->DragEnter(c.items, nullptr, 1), c.refused);
    EXPECT_EQ(holder.events.contains(q("DragEnter")), c.raised);
    delete a;
  }
  // Without a holder an area that does not decide takes the drag.
  EXPECT_FALSE(area()->DragEnter({album2}, nullptr, 1));
}

TEST_F(TextArea, ADropHandsTheLastRowIDOrTheDrag) {
  struct Case {
    std::vector<DragItem> items;
    const char* raised;
  };
  // The last item decides: of "7" and "8.9" the second counts and is cut to 8. Text that is no
  // number gives 0, while a negative or missing row ID hands the whole drag to DropObject instead.
  const Case cases[] = {
      {{{q("album"), q("1"), q("12")}}, "DropForeignRowID 12"},
      {{{q("album"), q("1"), q("")}}, "DropForeignRowID 0"},
      {{{q("album"), q("1"), q("not a number")}}, "DropForeignRowID 0"},
      {{{q("album"), q("1"), q("-5")}}, "DropObject"},
      {{{q("album"), q("2"), q("7")}, {q("album"), q("2"), q("8.9")}}, "DropForeignRowID 8"},
      {{{q("album"), q("1"), {}}}, "DropObject"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.raised);
    QRXTextArea* a = area();
    a->SetValue(q("unchanged"));
    RecordingHolder holder;
    a->SetHolder(&holder, &holder);
    a->DropObject(c.items, nullptr, 1);
    EXPECT_EQ(holder.events, QStringList{q(c.raised)});
    // The drop is reported to the holder and writes nothing into the text itself.
    EXPECT_EQ(a->toPlainText(), q("unchanged"));
    delete a;
  }
}

TEST_F(TextArea, RecordDragsReachTheRulesThroughTheViewport) {
  page->show();
  QRXTextArea* a = area();
  a->mTableName = q("album");
  a->mJoinClause = q("JOIN album USING (albumid)");
  RecordingHolder holder;
  a->SetHolder(&holder, &holder);
  a->resize(200, 100);
  a->show();
  EXPECT_TRUE(a->AcceptsRecordDrags());
  // Showing the area raises Open once, before any drag has begun.
  EXPECT_EQ(holder.events, QStringList{q("Open")});

  // Records as the list drags them, in the program's own item lists.
  const auto record = [](const char* count, const char* rowID) {
    platform::DragItem item;
    item.set("TABL", "album");
    item.set("NBDR", count);
    item.set("ROID", rowID);
    return item;
  };
  QMimeData one, two, text, forged;
  platform::writeDragItems(one, {record("1", "31")});
  platform::writeDragItems(two, {record("2", "31"), record("2", "32")});
  text.setText(q("plain words"));
  // The same record as in the accepted drag, but encoded under another sender's mark. The format
  // and the content alone are not enough for it to be taken.
  forged.setData(platform::dragItemsMimeType(), platform::encodeDragItems({record("1", "31")}, "another process"));
  // The holder's refuse stays false here, so the refusals cannot be its answer. A count of 2 fails
  // the single record rule, and plain text holds no record.
  for (const auto& [data, accepted] : {std::pair{&one, true}, {&two, false}, {&text, false}, {&forged, false}}) {
    // A scroll area gets its drag events through the viewport, so they are sent there and not to
    // the area.
    QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(a->viewport(), &enter);
    EXPECT_EQ(enter.isAccepted(), accepted);
  }
  QDropEvent drop(QPointF(10, 10), Qt::CopyAction, &one, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(a->viewport(), &drop);
  // Row ID 31 has come from the encoded item through the event to the holder.
  EXPECT_EQ(holder.events.last(), q("DropForeignRowID 31"));
  EXPECT_EQ(a->toPlainText(), QString());
}

TEST_F(TextArea, AReadOnlyOrDisabledAreaOffersCopy) {
  struct Case {
    const char* what;
    QString text;
    bool readOnly;
    QString caption;
    bool enabled;
  };
  const Case cases[] = {
      {"read-only", q("Hello"), true, q("Copy \"Hello\""), true},
      {"disabled", q("Hello"), false, q("Copy \"Hello\""), true},
      {"empty", QString(), true, q("Copy"), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    QRXTextArea* a = area();
    a->SetValue(c.text);
    a->setReadOnly(c.readOnly);
    // Enabled exactly when read-only, so each row has one reason for the short menu: the second is
    // disabled but not read-only, the others are read-only but enabled.
    a->setEnabled(c.readOnly);
    std::vector<platform::MenuItem> base;
    EXPECT_TRUE(a->ConstructContextualMenu(base, 5, 5));
    // Copy is the single entry. Its caption quotes the text, and with an empty text it stays in
    // the menu but cannot be chosen.
    ASSERT_EQ(base.size(), 1u);
    EXPECT_EQ(base[0].text, c.caption);
    EXPECT_EQ(base[0].enabled, c.enabled);
    delete a;
  }
}

TEST_F(TextArea, TheContextualClickOfADisabledAreaCopiesItsText) {
  page->show();
  QRXTextArea* a = area();
  a->SetValue(q("Hello"));
  a->setEnabled(false);
  a->show();
  // A different text goes on the clipboard first, so that finding "Hello" there proves the copy.
  QGuiApplication::clipboard()->setText(q("before"));
  qrxtest::doubles().popupMenus->choices = {q("EditCopy")};
  QContextMenuEvent click(QContextMenuEvent::Mouse, QPoint(4, 4), a->viewport()->mapToGlobal(QPoint(4, 4)));
  // QWidget ignores context menu events while it is disabled, so the area has to handle the click
  // on its viewport before that rule applies.
  QApplication::sendEvent(a->viewport(), &click);
  ASSERT_EQ(qrxtest::doubles().popupMenus->shown.size(), 1u);
  EXPECT_EQ(QGuiApplication::clipboard()->text(), q("Hello"));
  EXPECT_FALSE(page->ContentsChanged());
}

TEST_F(TextArea, ContextualActionsByCaption) {
  QRXTextArea* a = area();
  RecordingHolder holder;
  a->SetHolder(&holder, &holder);
  a->SetValue(q("Every word"));

  std::vector<platform::MenuItem> base;
  EXPECT_FALSE(a->ConstructContextualMenu(base, 1, 1));  // the holder does not show it
  holder.answerMenu = true;
  // The declined call has already added the holder's three items, and without clearing them the
  // second call would leave more than three.
  base.clear();
  EXPECT_TRUE(a->ConstructContextualMenu(base, 1, 1));
  ASSERT_EQ(base.size(), 3u);

  // "Copy all" begins with the copy caption: copied, the holder not asked.
  EXPECT_TRUE(a->ContextualMenuAction(base[0]));
  EXPECT_EQ(QGuiApplication::clipboard()->text(), q("Every word"));
  EXPECT_TRUE(holder.events.filter(q("ContextualMenuAction")).isEmpty());
  EXPECT_FALSE(page->ContentsChanged());

  // The style command works on the selection, so the text is selected first. The lower case "bold"
  // shows that style captions are matched without case.
  a->selectAll();
  EXPECT_TRUE(a->ContextualMenuAction(base[1]));  // "bold", lower case
  EXPECT_TRUE(a->textCursor().charFormat().fontWeight() >= QFont::Bold);
  EXPECT_TRUE(page->ContentsChanged());
  EXPECT_GE(a->StyleRunCount(), 1);

  page->SetContentsChanged(false);
  // The area does not know "Shout" and asks the holder. The page is marked when the holder reports
  // the action as done, not when it declines.
  EXPECT_FALSE(a->ContextualMenuAction(base[2]));  // the holder declines
  EXPECT_FALSE(page->ContentsChanged());
  holder.handleAction = true;
  EXPECT_TRUE(a->ContextualMenuAction(base[2]));
  EXPECT_TRUE(page->ContentsChanged());
  // Both calls are those for "Shout"; copying and bold were settled without the holder.
  EXPECT_EQ(holder.events.filter(q("ContextualMenuAction")).size(), 2);
}

// ------------------------------------------------- both engines, real columns

namespace {

class TextAreaStorage : public recordstest::BothEngines {};

QString storageSchema(Engine engine) {
  // Both forms let the database number the rows, so the insert below gives no id.
  const char* id = engine == Engine::SQLite ? "INTEGER PRIMARY KEY" : "SERIAL PRIMARY KEY";
  return q(R"(CREATE TABLE "album notes" (
  id %1,
  "the; notes" TEXT,
  summary VARCHAR(2000)
);)")
      .arg(q(id));
}

}  // namespace

TEST_P(TextAreaStorage, StoredFormsLoadAndSaveBack) {
  ASSERT_TRUE(scratch.exec(storageSchema(GetParam())));
  // The table was created after the database was opened, so its structure is read again before the
  // record is inserted.
  db->Refresh(true);
  const QString several = rtfOf(twoStyles());
  // Several styles, one style, plain text with a quote and characters outside Latin-1, and an
  // empty value.
  const QString values[] = {several, oneStyleRTF(), q("plain: it's \u00fcber \u65e5\u672c"), QString()};
  for (const QString& value : values) {
    SCOPED_TRACE(value.left(30).toStdString());
    // Removes the row of the value before, so that the SELECT below finds the new one alone.
    ASSERT_TRUE(scratch.exec(q(R"(DELETE FROM "album notes")")));
    DatabaseRecord insert;
    insert.Column(q("the; notes"), value);
    ASSERT_GT(db->InsertRecord(q("album notes"), insert), 0);
    RecordSetPtr rows = db->SQLSelect(q(R"(SELECT * FROM "album notes")"));
    ASSERT_TRUE(rows && !rows->IsEOF());

    auto window = std::make_unique<QWidget>();
    auto* a = new QRXTextArea(window.get());
    a->mTableName = q("album notes");
    a->mFieldName = q("the; notes");
    a->SetDatabase(db);
    a->PopulateFromRecordSet(rows.get());
    EXPECT_GT(a->mForeignRowID, 0);
    // Untouched, the column is written back as it was stored.
    DatabaseRecord untouched;
    // Saving an untouched area differs from GetValue: the one-style value goes back as its full
    // RTF here, although GetValue would give "all alike".
    a->SaveToDatabaseRecord(untouched);
    EXPECT_EQ(untouched.Column(q("the; notes")), rows->Field(q("the; notes")).StringValue());
    // Edited, the run rule: several runs stay RTF that reads back the same
    // (with the edit); one style is stored as its text.
    a->moveCursor(QTextCursor::End);
    a->insertPlainText(q("!"));
    DatabaseRecord saved;
    a->SaveToDatabaseRecord(saved);
    if (value == several) {
      Utilitaires::RTFDocument expected = twoStyles();
      // Text inserted at the end takes the style found there, so the last run grows and no new run
      // appears.
      expected.runs.back().text += q("!");
      EXPECT_EQ(Utilitaires::RTFReader::read(saved.Column(q("the; notes")).toLatin1()), expected);
    } else {
      // The one-style value is saved as "all alike!" and the empty one as "!".
      EXPECT_EQ(saved.Column(q("the; notes")), Utilitaires::RTFtoText(value) + q("!"));
    }
  }
}

TEST_F(TextArea, AnUntouchedAreaKeepsWhatTheReaderSkips) {
  // A picture group and a table cell mark: shown as text only, yet stored
  // again byte for byte until the user edits.
  const QString stored = q("{\\rtf1\\ansi{\\fonttbl{\\f0 Helvetica;}}\\f0 Cover {\\b bold}"
                           "{\\pict\\pngblip 89504e47}\\cell end}");
  QRXTextArea* a = area();
  a->SetValue(stored);
  DatabaseRecord record;
  a->SaveToDatabaseRecord(record);
  EXPECT_EQ(record.Column(q("the text")), stored);

  QTextCursor cursor(a->document());
  cursor.select(QTextCursor::Document);
  QTextCharFormat italic;
  italic.setFontItalic(true);
  // The characters stay the same, so a comparison of the text alone would miss this edit. The word
  // in bold still differs from the rest, which leaves several runs and therefore RTF.
  cursor.mergeCharFormat(italic);  // a format change alone is an edit
  // The same record is filled again, and the new value replaces the stored one.
  a->SaveToDatabaseRecord(record);
  EXPECT_NE(record.Column(q("the text")), stored);
  EXPECT_TRUE(record.Column(q("the text")).startsWith(q("{\\rtf1")));
}

INSTANTIATE_TEST_SUITE_P(Engines, TextAreaStorage, testing::Values(Engine::SQLite, Engine::PostgreSQL),
                         recordstest::engineName);

TEST_F(TextArea, PastedRichTextKeepsItsStylesOnlyInAStyledArea) {
  for (const bool styled : {true, false}) {
    SCOPED_TRACE(styled ? "styled" : "unstyled");
    QRXTextArea* a = area();
    a->SetStyled(styled);
    a->SetValue(QString());
    // Offers both forms of the same words, so the area can choose. The clipboard takes ownership
    // of the object, which is why nothing here deletes it.
    QMimeData* copy = new QMimeData;
    copy->setHtml(q("<b>Bold</b> and <i>italic</i>"));
    copy->setText(q("Bold and italic"));
    QGuiApplication::clipboard()->setMimeData(copy);
    a->paste();
    EXPECT_EQ(a->toPlainText(), q("Bold and italic"));
    // Bold, plain and italic make three runs in the styled area, while the unstyled one keeps the
    // words in a single style.
    EXPECT_EQ(a->StyleRunCount() > 1, styled);
    EXPECT_EQ(a->GetValue().startsWith(q("{\\rtf1")), styled);
    EXPECT_TRUE(page->ContentsChanged());
    // Cleared so that the second pass has to mark the page by its own paste.
    page->SetContentsChanged(false);
    delete a;
  }
}
