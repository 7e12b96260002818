// The import window's mapping models: Save writes the grid and the two
// option check boxes as an ".import" file, Open reads one and applies it.
// The file's rules are in ImportModelFile; this file shows the dialogs,
// reads the grid into a model and writes a checked plan back into it.
#include "import/WindowImportTabuledText.h"

#include "app/QRXApplication.h"
#include "appbase/Alerts.h"
#include "db/QRXField.h"
#include "grid/CommonListBox.h"
#include "import/ImportMapping.h"
#include "import/ImportModelFile.h"
#include "platform/Services.h"
#include "search/SearchFiles.h"
#include "util/Dates.h"

#include <QCheckBox>
#include <QFile>
#include <QPushButton>

namespace {

// Moves the mapping between the grid and a model file. Saving gathers the grid into an
// ImportModel, which is turned into file content and written to the chosen path. Opening goes the
// other way in steps: the file is read, tested against the current table and number of source
// fields, made into a plan with the options looked up by tag, and only then written into the grid.
// Source rows and calculated rows are kept apart all along, since the first are matched by
// position and the second are added.
QRXImportOptionPtr optionByTag(const QString& tag) {
  QRXApplication* application = QRXApp();
  return application ? application->GetImportOptionByTag(tag) : nullptr;
}

}  // namespace

qrximport::ImportModel WindowImportTabuledText::CurrentMappingModel() const {
  const CommonListBox* grid = ListMappings();
  qrximport::ImportModel model;
  model.table = mDestinationTable;
  // The grid may hold fewer rows than mNumberOfSourceFields: with 5 fields and 3 rows, 3 source
  // rows are saved and the loop for calculated rows does not run.
  const qint64 sourceRows = std::min(mNumberOfSourceFields, grid->RowCount());
  for (qint64 row = 0; row < sourceRows; ++row) {
    // The option's tag is saved in preference to its shown text, which serves when the cell has no
    // tag.
    const QString tag = grid->CellTag(row, 2).toString();
    model.sourceRows.push_back({grid->Cell(row, 1), tag.isEmpty() ? grid->Cell(row, 2) : tag});
  }
  // A calculated row also saves its column 0, whereas a source row is known by its position and
  // saves no source text.
  for (qint64 row = sourceRows; row < grid->RowCount(); ++row)
    model.calculatedRows.push_back({grid->Cell(row, 0), grid->Cell(row, 1), grid->Cell(row, 2)});
  model.ignoreFirstLine = cbIgnoreFirstLine()->isChecked();
  model.groupInsert = cbGroupInsert()->isChecked();
  // Shown explicitly, whether or not the window itself is on screen yet.
  model.firstLineIsColumnName = BtnFirstLineIsColumnName()->isVisibleTo(this);
  return model;
}

void WindowImportTabuledText::SaveBtn_Action() {
  if (mDestinationTable.isEmpty()) return;
  platform::FileRequest request;
  request.parent = this;
  request.suggestedName = qrximport::defaultModelFileName(mDestinationTable, Utilitaires::DateTimeForFileName());
  const QString path = platform::dialogs().saveFile(request);
  if (path.isEmpty()) return;
  // The answer is the failure's text, and an empty one means that the file was written.
  const QString failure = qrxsearch::replaceFile(path, qrximport::writeImportModel(CurrentMappingModel()));
  if (!failure.isEmpty()) Utilitaires::Alerte(this, kCannotSaveModel() + path, failure);
}

void WindowImportTabuledText::OpenBtn_Action() {
  if (mDestinationTable.isEmpty()) return;
  platform::FileRequest request;
  request.parent = this;
  // LoadMappings returns at once on an empty path, so a dialog closed without a choice needs no
  // test here.
  LoadMappings(platform::dialogs().openFile(request));
}

void WindowImportTabuledText::LoadMappings(const QString& path) {
  if (path.isEmpty()) return;
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) {
    Utilitaires::Alerte(this, kCannotReadModel() + path, file.errorString());
    return;
  }
  const qrximport::ModelReading reading = qrximport::readImportModel(file.readAll());
  file.close();
  // Each refusal returns before ApplyMappingPlan, so a refused file leaves the grid and the check
  // boxes as they were.
  switch (qrximport::refusalFor(reading, mDestinationTable, mNumberOfSourceFields)) {
    case qrximport::ModelRefusal::OtherTable:
      Utilitaires::Alerte(nullptr, kTheTableDoesNotExist(), kThisImportHasBeenMadeForTheTable() + reading.table);
      return;
    case qrximport::ModelRefusal::NotEnoughLines:
      Utilitaires::Alerte(this, kWrongFileFormat(), kNotEnoughtLinesInTheListToUseThatMapping());
      return;
    case qrximport::ModelRefusal::WrongFormat: Utilitaires::Alerte(this, kWrongFileFormat(), QString()); return;
    case qrximport::ModelRefusal::None: break;
  }
  // reading.model is dereferenced here, which relies on refusalFor answering None only when a
  // model was read.
  const qrximport::ModelPlan plan = qrximport::planModel(*reading.model, mDatabase.get(), optionByTag);
  ApplyMappingPlan(plan);
  // Refused destinations do not stop the load: the rest of the plan is already in the grid when
  // they are listed, one to a line.
  if (!plan.refusedDestinations.isEmpty())
    Utilitaires::Alerte(this, kModelDestinationsNotFound(), plan.refusedDestinations.join(QLatin1Char('\n')));
}

// A part missing from the plan leaves its cell untouched. A destination writes its text, row tag
// and help tag together, and one without a field clears both tags, so that nothing of the former
// field remains beside the new text.
void WindowImportTabuledText::ApplyMappingRow(qint64 row, const qrximport::RowPlan& plan) {
  CommonListBox* grid = ListMappings();
  if (plan.source) grid->setCell(row, 0, *plan.source);
  if (plan.destination) {
    grid->setCell(row, 1, plan.destination->text);
    grid->setRowTag(row, plan.destination->field ? qrximport::fieldTag(plan.destination->field) : QVariant());
    grid->setCellHelpTag(row, 1, plan.destination->field ? plan.destination->field->FieldStringType(0) : QString());
  }
  if (plan.optionText) grid->setCell(row, 2, *plan.optionText);
  // The tag has to follow the text: CurrentMappingModel and mappingRows both read it, and a former
  // tag would win over the new text at the next save.
  if (plan.optionTag) grid->setCellTag(row, 2, *plan.optionTag);
}

void WindowImportTabuledText::ApplyMappingPlan(const qrximport::ModelPlan& plan) {
  // The source rows were checked against mNumberOfSourceFields: a mapping
  // line never lands on a calculated row.
  for (size_t k = 0; k < plan.sourceRows.size(); ++k) ApplyMappingRow(qint64(k), plan.sourceRows[k]);
  // Each calculated row gets a new grid row after those already there: 2 present and 3 in the plan
  // make 5.
  for (const qrximport::RowPlan& row : plan.calculatedRows) ApplyMappingRow(AddMappingRow(), row);
  cbIgnoreFirstLine()->setChecked(plan.ignoreFirstLine);
  cbGroupInsert()->setChecked(plan.groupInsert);
}
