// The field chooser's model files: the Save and Open buttons, their icons,
// and bringing a model back into the tree (see QRXChooseFieldDialog.h and
// ChooserModelFiles.h for the file).
//
// A model is read and checked whole before anything changes: a model of
// another table, a wrong section word or a file that cannot be read alert
// and change nothing. Entries naming a table or column the database no
// longer has are left out and named in one alert after the rest is loaded.
// A save writes the whole file aside and moves it in, so a failure keeps
// the earlier file.
#include "export/QRXChooseFieldDialog.h"

#include "appbase/Alerts.h"
#include "appbase/NamedPictures.h"
#include "db/structure/SchemaSupport.h"
#include "platform/Services.h"
#include "search/SearchFiles.h"
#include "search/SearchSheets.h"
#include "util/Strings.h"

#include <QFile>
#include <QToolButton>

using qrxschema::sameName;

namespace {

// More than any choice of fields needs; a larger file is no model.
constexpr qint64 kLargestModel = 16 * 1024 * 1024;

}  // namespace

void QRXChooseFieldDialog::SaveBtn_Open() { qrxsearch::setButtonPicture(SaveBtn(), NamedPictures::saveas()); }
void QRXChooseFieldDialog::OpenBtn_Open() { qrxsearch::setButtonPicture(OpenBtn(), NamedPictures::Open()); }
void QRXChooseFieldDialog::RecentBtn_Open() { qrxsearch::setButtonPicture(RecentBtn(), NamedPictures::recent()); }

void QRXChooseFieldDialog::SaveBtn_Action() {
  if (startTable.isEmpty()) return;
  platform::FileRequest request;
  request.parent = this;
  request.suggestedName = qrxexport::defaultChooserModelName(startTable, kImportExport());
  const QString path = platform::dialogs().saveFile(request);
  if (path.isEmpty()) return;
  qrxexport::ChooserModel model;
  model.table = startTable;
  model.shownRows = mTree.rowCount();
  model.checked = CheckedTablesFieldsList;
  model.expandable = ExpandableRows;
  model.expanded = ExpandedRows;
  const QString failure = qrxsearch::replaceFile(path, qrxexport::writeChooserModel(model));
  if (!failure.isEmpty())
    Utilitaires::Alerte(nullptr, kTheModelCouldNotBeSaved(), path + QStringLiteral(": ") + failure);
}

void QRXChooseFieldDialog::OpenBtn_Action() {
  if (startTable.isEmpty()) return;
  platform::FileRequest request;
  request.parent = this;
  const QString path = platform::dialogs().openFile(request);
  if (path.isEmpty()) return;
  const auto cannotRead = [&path](const QString& reason) {
    Utilitaires::Alerte(nullptr, kTheModelCouldNotBeRead(), path + QStringLiteral(": ") + reason);
  };
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return cannotRead(file.errorString());
  const QByteArray bytes = file.read(kLargestModel + 1);
  if (bytes.size() > kLargestModel) return cannotRead(kTooLarge());
  const std::optional<QString> text = qrxexport::chooserModelText(bytes);
  if (!text) return cannotRead(kNotUTF8Text());

  const qrxexport::ChooserModelReading reading = qrxexport::readChooserModel(*text);
  const QString table = reading.model.table;
  if (!sameName(table, startTable) && !sameName(table, mTree.startTable())) {
    Utilitaires::Alerte(nullptr, kTheTableDoesNotExist(), kThisExportHasBeenMadeForTheTable() + table);
    return;
  }
  if (!reading.wellFormed) {
    Utilitaires::Alerte(nullptr, kWrongFileFormat(), QString());
    return;
  }
  QStringList missing;
  applyModel(qrxexport::withoutMissingFields(reading.model, chooserDatabase(), mTree.startTable(), &missing));
  if (!missing.isEmpty()) Utilitaires::Alerte(nullptr, kFieldsLeftOut(), missing.join(u'\n'));
}

// The model's entries join the lists (a bare entry as a column of the
// start table); then the stored expansions are opened in their order, each
// making the rows of the next reachable, and the stored checks checked.
void QRXChooseFieldDialog::applyModel(const qrxexport::ChooserModel& model) {
  const auto merge = [this](QStringList& list, const QStringList& entries) {
    for (const QString& entry : entries) Utilitaires::AppendUnique(list, mTree.entryOf(entry));
  };
  merge(CheckedTablesFieldsList, model.checked);
  merge(ExpandableRows, model.expandable);
  merge(ExpandedRows, model.expanded);
  for (qsizetype i = 0; i < ExpandedRows.size(); ++i) ExpandTableField(QString(ExpandedRows[i]));
  for (qsizetype i = 0; i < CheckedTablesFieldsList.size(); ++i) CheckTableField(QString(CheckedTablesFieldsList[i]));
  EnableOKButton();
}

void QRXChooseFieldDialog::RecentBtn_Action() {}
