// The record list's own texts: each read under its key "CCQRXList.<name>",
// its English default exact to the blank at either end, "…" the single
// character U+2026.
#include "ListTestSupport.h"

#include <QCoreApplication>
#include <QTranslator>

namespace {

using listtest::q;

// Pairs an accessor with the key and the English text expected of it. The test walks the rows
// twice: without its translator it compares against `english`, with it against `name`. So `name`
// has to be the exact lookup key as well as the label shown in a failure.
struct Text {
  // A plain function pointer, so the text is looked up again at each call and the same row can
  // give its default first and its key later.
  QString (*read)();
  const char* name;
  const char* english;
};

// Every text of the list, in the order of its table of texts.
const Text kTexts[] = {
    {&CCQRXList::kRecord, "kRecord", " Record"},
    {&CCQRXList::kRecords, "kRecords", " Records"},
    {&CCQRXList::kDeleteRecordConfirmation, "kDeleteRecordConfirmation", "Delete the selected Record ?"},
    {&CCQRXList::kDeleteRecordsConfirmation, "kDeleteRecordsConfirmation", "Delete the "},
    {&CCQRXList::kMergeRecordsConfirmation, "kMergeRecordsConfirmation", "Merge these "},
    {&CCQRXList::kMergeRecordsConfirmationEndSentence, "kMergeRecordsConfirmationEndSentence",
     " Records into one record ?"},
    {&CCQRXList::kMergeRecordsChooseMessage, "kMergeRecordsChooseMessage", "Choose the master record for merging :"},
    {&CCQRXList::kChooseModelToExport, "kChooseModelToExport", "Choose Export Model\u2026"},
    {&CCQRXList::kChooseModelToImport, "kChooseModelToImport", "Choose Import Model\u2026"},
    {&CCQRXList::kNoRowIdForTable, "kNoRowIdForTable", "No rowid for table "},
    {&CCQRXList::kChooseModelToPrint, "kChooseModelToPrint", "Choose Print Model\u2026"},
    {&CCQRXList::kDeleteRecordsCancelBtn, "kDeleteRecordsCancelBtn", "Delete"},
    {&CCQRXList::kDeleteRecordsOKBtn, "kDeleteRecordsOKBtn", "Do Not Delete"},
    {&CCQRXList::kCopySqlSearchStringInClipboard, "kCopySqlSearchStringInClipboard",
     "Copy sql search string in Clipboard"},
    {&CCQRXList::kOpenSelectionInANewWindow, "kOpenSelectionInANewWindow", "Open selection in a new window"},
    {&CCQRXList::kCopyColumnWidths, "kCopyColumnWidths", "Copy column widths"},
    {&CCQRXList::kSetLineColor, "kSetLineColor", "Set line color\u2026"},
    {&CCQRXList::kDeleteLineColor, "kDeleteLineColor", "Delete line color"},
    {&CCQRXList::kDuplicaterecordNoLinkDefinedToTable, "kDuplicaterecordNoLinkDefinedToTable",
     "DuplicateRecord: no link defined to table "},
    {&CCQRXList::kDropPictureUnknownFormat, "kDropPictureUnknownFormat", "Drop Picture: unknown format !"},
    {&CCQRXList::kClearManualSort, "kClearManualSort", "Clear the manual sort"},
    {&CCQRXList::kLastSearchDuration, "kLastSearchDuration", "Last Search Duration = "},
    {&CCQRXList::kCascadeDeletes, "kCascadeDeletes", "Cascade deletes ?"},
    {&CCQRXList::kCascade, "kCascade", "Cascade"},
    {&CCQRXList::kDontCascade, "kDontCascade", ""},
    {&CCQRXList::kCopyActualRowIDs, "kCopyActualRowIDs", "Copy actual column rowIDs"},
    {&CCQRXList::kThisRecordIsInUseBy, "kThisRecordIsInUseBy", "This record is in use by "},
    {&CCQRXList::kAndCannotBeDeleted, "kAndCannotBeDeleted", " and cannot be deleted."},
    {&CCQRXList::kOpenListInANewWindow, "kOpenListInANewWindow", "Open the list in a new window"},
    {&CCQRXList::kEditionIsNotAllowedHere, "kEditionIsNotAllowedHere", "Edition is not allowed here."},
    {&CCQRXList::kNothingHasBeenStoredInTheCurrentSet, "kNothingHasBeenStoredInTheCurrentSet",
     "Nothing has been stored in the current Set !"},
    {&CCQRXList::kTableInconnue, "kTableInconnue", ": Unknown Table :"},
    {&CCQRXList::kSetValueToSelection, "kSetValueToSelection", "Set Value to Selection"},
    {&CCQRXList::kSetThe, "kSetThe", "Set the "},
    {&CCQRXList::kSelectedItemsTheValue, "kSelectedItemsTheValue", " selected item(s) the value "},
    {&CCQRXList::kForTheField, "kForTheField", " for the field "},
};

// A translation that answers every text of the list by its key, so that
// the key each constant is looked up under shows.
class KeyTranslator : public QTranslator {
public:
  // A QTranslator with no messages loaded reports itself empty, and Qt asks this while installing
  // one. This class loads nothing but does answer, so it has to say otherwise.
  bool isEmpty() const override { return false; }
  QString translate(const char* context, const char* sourceText, const char* disambiguation, int /*n*/) const override {
    // A null QString tells Qt that there is no translation here, so texts of other contexts fall
    // through to the next translator or to their source text.
    if (qstrcmp(context, "CCQRXList") != 0 || sourceText == nullptr) return QString();
    // The constant's name arrives as the disambiguation, not as the source text: kRecord comes
    // back as "CCQRXList.kRecord", whatever its English default is.
    return QString::fromLatin1(context) + u'.' + QString::fromLatin1(disambiguation);
  }
};

TEST(ListTexts, EachTextHasItsKeyAndItsExactEnglishDefault) {
  // Adding a row to the table or removing one means changing this count too.
  EXPECT_EQ(std::size(kTexts), 36u);
  for (const Text& text : kTexts) {
    // The expectations in the loop do not stop it, and they all report the same source line; the
    // trace tells which row failed.
    SCOPED_TRACE(text.name);
    EXPECT_EQ(text.read(), QString::fromUtf8(text.english));
  }
  // The blanks at either end are part of the texts; the ellipsis is one
  // character.
  EXPECT_EQ(CCQRXList::kDeleteRecordsConfirmation() + QString::number(3) + CCQRXList::kRecords() + q(" ?"),
            q("Delete the 3 Records ?"));
  EXPECT_EQ(CCQRXList::kThisRecordIsInUseBy() + q("Ann") + CCQRXList::kAndCannotBeDeleted(),
            q("This record is in use by Ann and cannot be deleted."));
  // right(1) takes one UTF-16 unit, so this holds only if the ellipsis was decoded to the single
  // U+2026; three periods would give "." here.
  EXPECT_EQ(CCQRXList::kSetLineColor().right(1), QString(QChar(0x2026)));
  EXPECT_FALSE(CCQRXList::kChooseModelToPrint().contains(q("...")));

  KeyTranslator keys;
  // Qt keeps only a pointer to this local object and asks the latest installed translator first,
  // so from here on its answers win over the defaults.
  QCoreApplication::installTranslator(&keys);
  for (const Text& text : kTexts) {
    SCOPED_TRACE(text.name);
    EXPECT_EQ(text.read(), q("CCQRXList.") + QString::fromLatin1(text.name));
  }
  // Reached even after a mismatch above, since EXPECT_EQ does not return; later tests in the same
  // process then read the normal texts again.
  QCoreApplication::removeTranslator(&keys);
  // The default is back at once, which shows that the accessor did not hold on to the translated
  // text it returned in the loop.
  EXPECT_EQ(CCQRXList::kRecord(), q(" Record"));
}

}  // namespace
