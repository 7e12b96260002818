// The import window's "Create Import Method…": the C++ body of a method
// that imports files of the current layout without the window, put on the
// clipboard. ImportMethodGenerator writes it from a snapshot of the window;
// the button stays hidden, as the window's layout has it.
#include "import/WindowImportTabuledText.h"

#include "grid/CommonListBox.h"
#include "import/ImportMethodGenerator.h"

#include <QCheckBox>
#include <QClipboard>
#include <QGuiApplication>

qrximport::GeneratorSnapshot WindowImportTabuledText::CurrentGeneratorSnapshot() const {
  qrximport::GeneratorSnapshot snapshot;
  snapshot.table = mDestinationTable;
  snapshot.fieldSeparator = mSeparateurChamp;
  snapshot.recordSeparator = mSeparateurLigne;
  if (mSeparateurLigneString.size() == 2) snapshot.recordSeparatorText = mSeparateurLigneString;
  snapshot.encoding = inputFileEncodings;
  snapshot.ignoreFirstLine = cbIgnoreFirstLine()->isChecked();
  const CommonListBox* grid = ListMappings();
  for (qint64 row = 0; row < grid->RowCount(); ++row)
    snapshot.rows.push_back({grid->Cell(row, 0), grid->Cell(row, 1), grid->Cell(row, 2)});
  return snapshot;
}

void WindowImportTabuledText::BtnCreateImportMethod_Action() {
  const QString text = qrximport::generateImportMethod(CurrentGeneratorSnapshot(), mDatabase.get(),
                                                       platform::DateTime::now().sqlDateTime());
  QGuiApplication::clipboard()->setText(text);
}
