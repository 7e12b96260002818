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
  const FileSurvey survey = surveyFile(inputFile);
  // A file that cannot be read is reported once, by the exploration that
  // follows; the encoding then stays unknown.
  if (survey.status.code != ReadStatus::CannotRead) {
    inputFileEncodings = survey.encoding;
    GuessSeparators(survey.counts);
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
  const auto cannotRead = [this](const ReadStatus& status) {
    Utilitaires::Alerte(kCannotReadInputFile() + inputFile, status.reason);
    return false;
  };
  const WaitCursor wait;
  // The encoding was guessed when the window opened; a window explored
  // without that step guesses it here.
  if (inputFileEncodings.isNull()) {
    const FileSurvey survey = surveyFile(inputFile);
    if (survey.status.code == ReadStatus::CannotRead) return cannotRead(survey.status);
    inputFileEncodings = survey.encoding;
  }
  const Separators cut = separators();
  const RecordTally tally = tallyRecords(inputFile, inputFileEncodings, cut);
  if (!tally.status.ok()) return cannotRead(tally.status);
  // No record at all: the labels, the table and the grid stay as they were.
  if (tally.records == 0) return true;

  LabelNbFields()->setText(countLabel(tally.fields, kFields()));
  qint64 toExplore = tally.records;
  if (askForRecordCount()) {
    const QString answer = Utilitaires::Demander(kHowmanyrecordsdoyouwanttoimport(), QString::number(toExplore), false);
    if (!answer.isEmpty()) {
      // Never past the last record, never fewer than none.
      const double typed = std::trunc(Utilitaires::readNumber(answer));
      toExplore = typed <= 0 ? 0 : typed >= double(tally.records) ? tally.records : qint64(typed);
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
    exploration = exploreIntoSource(inputFile, inputFileEncodings, cut, tally.fields, toExplore, *source,
                                    [&thermo](qint64 record) {
                                      thermo.SetValue(double(record));
                                      return !Utilitaires::gUserCanceled;
                                    });
  }
  // The rows inserted before a read failure stay, as after a Stop.
  if (exploration.status.code == ReadStatus::CannotRead || exploration.status.code == ReadStatus::CannotDecode)
    cannotRead(exploration.status);

  // The navigator walks the ids only; each move reads its one row.
  const RecordSetPtr ids = source->SQLSelect(QStringLiteral("select id from source order by id"));
  if (ids)
    DCSource()->SetSelection(
        std::make_shared<QRXSelection>(source, ids.get(), QStringLiteral("source"), QStringLiteral("id"), 1));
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
