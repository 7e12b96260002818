// The exploration of the import file into the window's in-memory table
// "source": the guess of the encoding and of the separators, the labels,
// the separator presets, the cut into rows, the navigator and the source
// rows of the grid. The work itself is in SourceExploration; this file ties
// it to the window's controls.
#include "import/WindowImportTabuledText.h"

#include "appbase/Alerts.h"
#include "appbase/Thermo.h"
#include "appbase/WaitCursor.h"
#include "db/engine/SQLiteDatabase.h"
#include "grid/CommonListBox.h"
#include "grid/GridTypes.h"
#include "platform/Services.h"
#include "util/Numbers.h"

#include <QComboBox>
#include <QLabel>
#include <cmath>
#include <limits>
#include <numeric>

using namespace qrximport;

namespace {

// Command, Option and Control held together ask how many records to take.
bool askForRecordCount() {
  const platform::KeyState& keys = platform::keys();
  return keys.commandDown() && keys.optionDown() && keys.controlDown();
}

}  // namespace

void WindowImportTabuledText::SearchInputEncodings() {
  if (inputFile.isEmpty()) return;
  mSurvey = surveyFile(inputFile);
  // A file that cannot be read is reported once, by the exploration that
  // follows; the encoding then stays unknown.
  if (mSurvey.status.code != ReadStatus::CannotRead) {
    inputFileEncodings = mSurvey.encoding;
    GuessSeparators(mSurvey.counts);
    DisplaySeparators();
  }
  LabelEncodage()->setText(encodingLabel(inputFileEncodings, kUnkownEncoding()));
}

void WindowImportTabuledText::GuessSeparators(const SeparatorCounts& counts) {
  const Separators guess = guessSeparators(counts);
  mSeparateurChamp = guess.field;
  mSeparateurLigne = guess.record;
  mSeparateurLigneString = guess.recordText;
}

void WindowImportTabuledText::DisplaySeparators() {
  mDisplayingSeparators = true;
  PopupMenuSeparators()->setCurrentIndex(presetItemFor(separators()));
  mDisplayingSeparators = false;
}

void WindowImportTabuledText::PopupMenuSeparators_Change() {
  if (mDisplayingSeparators || mImportRunning) return;
  const int item = PopupMenuSeparators()->currentIndex();
  const std::optional<Separators> preset = presetSeparators(item);
  if (!preset) return;
  mSeparateurChamp = preset->field;
  mSeparateurLigne = preset->record;
  mSeparateurLigneString = preset->recordText;
  if (item == kManualPresetItem) {
    Utilitaires::NotYet(QString());
    return;
  }
  InputFileToSourceDB();
}

bool WindowImportTabuledText::InputFileToSourceDB() {
  // A file that turned out not to be text (changed since it was explored)
  // leaves nothing that Import could write in part; one that cannot be
  // read leaves the window as it was.
  const auto cannotRead = [this](const ReadStatus& status) {
    const bool notText = status.code == ReadStatus::NotText;
    if (notText && mSourceDB) {
      DCSource()->SetSelection(nullptr);
      mSourceDB->Close();
      mSourceDB.reset();
      ListMappings()->DeleteAllRows();
    }
    Utilitaires::Alerte((notText ? kInputFileIsNotText() : kCannotReadInputFile()) + inputFile, status.reason);
    return false;
  };
  const WaitCursor wait;
  // The encoding was guessed when the window opened; a window explored
  // without that step guesses it here.
  if (inputFileEncodings.isNull()) {
    mSurvey = surveyFile(inputFile);
    if (mSurvey.status.code == ReadStatus::CannotRead) return cannotRead(mSurvey.status);
    inputFileEncodings = mSurvey.encoding;
  }
  // Refused before anything is explored: a file without a byte has nothing
  // to import, and one holding a NUL would lose the values after it.
  if (mSurvey.path == inputFile) {
    if (mSurvey.status.code == ReadStatus::NotText) return cannotRead(mSurvey.status);
    if (mSurvey.size == 0) {
      Utilitaires::Alerte(kInputFileIsEmpty() + inputFile, QString());
      return false;
    }
  }
  const Separators cut = separators();
  // The survey's counts tell how many records the file has; a file changed
  // since, or a record text they cannot tell, is counted by reading it.
  // Quotes that may hide line ends need that reading only for the question
  // of how many records to explore: otherwise the records the counts give
  // at most measure the progress bar, and the exploration counts them.
  const bool ask = askForRecordCount();
  std::optional<qint64> records;
  bool exact = true;
  if (mSurvey.describes(inputFile, inputFileEncodings)) {
    records = recordCount(mSurvey.counts, cut);
    if (!records && !ask) {
      records = recordCountAtMost(mSurvey.counts, cut);
      exact = false;
    }
  }
  if (!records) {
    const RecordTally tally = tallyRecords(inputFile, inputFileEncodings, cut);
    if (!tally.status.ok()) return cannotRead(tally.status);
    records = tally.records;
  }
  // No record at all: the labels, the table and the grid stay as they were.
  if (*records == 0) return true;

  qint64 toExplore = *records;
  bool asked = false;
  if (ask) {
    const QString answer = Utilitaires::Demander(kHowmanyrecordsdoyouwanttoimport(), QString::number(toExplore), false);
    if (!answer.isEmpty()) {
      // Never past the last record, never fewer than none.
      const double typed = std::trunc(Utilitaires::readNumber(answer));
      toExplore = typed <= 0 ? 0 : typed >= double(*records) ? *records : qint64(typed);
      asked = true;
    }
  }
  LabelNbRecords()->setText(countLabel(toExplore, kRecords()));

  if (mSourceDB) {
    DCSource()->SetSelection(nullptr);
    mSourceDB->Close();
    mSourceDB.reset();
    ListMappings()->DeleteAllRows();
  }
  std::shared_ptr<SQLiteDatabase> source = SQLiteDatabase::create(QStringLiteral(":memory:"));
  if (!source->Connect()) return true;
  mSourceDB = source;

  Exploration exploration;
  {
    Thermo thermo(QString(), double(toExplore), false);
    thermo.SetMessage(kExploring());
    // The bar moves in a few hundred steps: telling it every record would
    // cost more than the record.
    const qint64 shownEvery = std::max<qint64>(toExplore / 1000, 1);
    qint64 nextShown = 0;
    // Unless a number was asked for, every record the file holds now.
    exploration = exploreIntoSource(inputFile, inputFileEncodings, cut,
                                    asked ? toExplore : std::numeric_limits<qint64>::max(), *source,
                                    [&thermo, &nextShown, shownEvery](qint64 record) {
                                      if (record >= nextShown) {
                                        thermo.SetValue(double(record));
                                        nextShown = record + shownEvery;
                                      }
                                      return !Utilitaires::gUserCanceled;
                                    });
  }
  // The rows inserted before a read failure stay, as after a Stop; a text
  // with a NUL keeps none.
  if (exploration.status.code == ReadStatus::NotText) return cannotRead(exploration.status);
  if (exploration.status.code == ReadStatus::CannotRead || exploration.status.code == ReadStatus::CannotDecode)
    cannotRead(exploration.status);
  else if (exploration.status.ok() && !asked && exploration.records != toExplore)
    // The file changed meanwhile, or the count was a bound.
    LabelNbRecords()->setText(countLabel(exploration.records, kRecords()));
  else if (!exact && exploration.status.code == ReadStatus::Stopped) {
    // Stopped before the end: the file's records, counted by reading it.
    const RecordTally tally = tallyRecords(inputFile, inputFileEncodings, cut);
    if (tally.status.ok()) LabelNbRecords()->setText(countLabel(tally.records, kRecords()));
  }
  LabelNbFields()->setText(countLabel(std::max<qint64>(exploration.fields, 1), kFields()));

  // The navigator walks the ids only; each move reads its one row.
  QRXSelectionPtr selection;
  // Ids that run without a gap (as an exploration numbers its rows) are
  // known from their count and bounds: SQLite counts them without reading
  // each. Any gap, and they are read a block at a time.
  const RecordSetPtr span = source->SQLSelect(QStringLiteral(
      "select (select count(*) from source), (select min(id) from source), (select max(id) from source)"));
  if (span && !span->IsEOF()) {
    const qint64 count = span->IdxField(1).IntegerValue();
    const qint64 first = span->IdxField(2).IntegerValue();
    const qint64 last = span->IdxField(3).IntegerValue();
    const RecordSetPtr none = source->SQLSelect(QStringLiteral("select id from source where 0"));
    if (count > 0 && last - first + 1 == count && none) {
      selection = std::make_shared<QRXSelection>(source, none.get(), QStringLiteral("source"), QStringLiteral("id"), 1);
      std::vector<qint64>& ids = selection->ToListOfIntegers();
      ids.resize(size_t(count));
      std::iota(ids.begin(), ids.end(), first);
      selection->ListChanged();
    }
  }
  if (!selection)
    source->SQLSelectInBlocks(QStringLiteral("select id from source order by id"), [&](const RecordSetPtr& block) {
      if (!selection) {
        selection = std::make_shared<QRXSelection>(source, block.get(), QStringLiteral("source"), QStringLiteral("id"),
                                                   1);
        selection->ToListOfIntegers().reserve(size_t(exploration.inserted));
        return true;
      }
      std::vector<qint64>& ids = selection->ToListOfIntegers();
      for (const DatabaseField id = block->IdxField(1); !block->IsEOF(); block->MoveNext())
        ids.push_back(id.IntegerValue());
      selection->ListChanged();
      return true;
    });
  if (selection) DCSource()->SetSelection(selection);
  return true;
}

void WindowImportTabuledText::DCSource_RedrawRecordSet(CCQRXDataControl&, const RecordSetPtr& rs) {
  if (!rs) return;
  mNumberOfSourceFields = std::max(rs->FieldCount() - 1, 0);
  CommonListBox* grid = ListMappings();
  // Rows for the source fields the grid lacks, with the dotted borders of
  // the rows the Plus button adds.
  while (grid->RowCount() < mNumberOfSourceFields) {
    grid->AddRow(QStringList{QString()});
    const qint64 row = grid->RowCount() - 1;
    for (qint64 column = 0; column < 3; ++column) {
      grid->setCellBorderBottom(row, column, GridCodes::BorderThinDotted);
      grid->setCellBorderRight(row, column, GridCodes::BorderThinDotted);
    }
  }
  const bool onRow = !rs->IsEOF();
  for (qint64 k = 1; k <= mNumberOfSourceFields; ++k)
    grid->setCell(k - 1, 0, onRow ? rs->Field(QStringLiteral("field") + QString::number(k)).StringValue() : QString());
}
