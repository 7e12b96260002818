// The builder of the designed record pages and the pages' own answers.
#include "demo/DesignedPageWindows.h"

#include "appbase/Exceptions.h"
#include "db/engine/RecordSet.h"
#include "fields/QRXTextField.h"
#include "fields/pickers/CCQRXDateControl.h"
#include "records/PageWindowFunctions.h"
#include "records/ValueFormats.h"

#include <QToolButton>

namespace musicstore {

// Turns entries of the design table into working record pages and adds the behaviour a table
// cannot hold. A page's constructor passes its class name to the shared base, which finds the
// design here, sizes the document and builds the controls; only then does the page's own body
// connect its buttons by name. Loading passes through PopulateFromRecordset, where the employee
// page corrects two fields after the base has filled them. A page holds its design by reference,
// so the table must outlive the windows.
const PageWindowDesign& pageWindowDesign(const QString& windowClass) {
  for (const PageWindowDesign& design : pageWindowDesigns())
    if (design.windowClass == windowClass) return design;
  throw OutOfBoundsException(QStringLiteral("OutOfBoundsException"),
                             QStringLiteral("no page window design named ") + windowClass);
}

}  // namespace musicstore

// ------------------------------------------------------------- the builder

DesignedPageWindow::DesignedPageWindow(const QString& windowClass, const QRXDatabasePtr& database, const QString& table,
                                       qint64 rowID)
    : QRXPageWindow(database, table, rowID, nullptr, false), mDesign(musicstore::pageWindowDesign(windowClass)) {
  setObjectName(windowClass);
  // Both calls read mDesign, which the initialiser list has already bound. They run here so that a
  // derived constructor finds its controls when it calls onAction.
  Layout();
  CreateControls();
}

DesignedPageWindow::~DesignedPageWindow() = default;

void DesignedPageWindow::Layout() { setDocumentDesign(mDesign.title, QSize(mDesign.width, mDesign.height)); }

void DesignedPageWindow::CreateControls() {
  const QSize design(mDesign.width, mDesign.height);
  QWidget* area = qrxwindows::scrolledContentArea(*this, design, QStringLiteral("PageArea"));
  // Controls of a class the framework does not offer are noted in mMissing instead of stopping the
  // build; asking for one through Control() later throws.
  mMissing = qrxwindows::buildControls(area, mDesign.controls, this);
  WksUITools::KeepLocks(area, QSize(mDesign.width, mDesign.height));
}

void DesignedPageWindow::onAction(const QString& buttonName, std::function<void()> action) {
  // The button is looked up now, so a wrong name fails while the page is being built, not at the
  // click. Passing this as context ends the connection with the window, and the inner lambda drops
  // the checked flag that clicked sends.
  connect(Control<QToolButton>(buttonName), &QToolButton::clicked, this, [action = std::move(action)] { action(); });
}

void DesignedPageWindow::throwMissing(const QString& name) {
  throw NilObjectException(QStringLiteral("NilObjectException"), QStringLiteral("no control named ") + name);
}

void DesignedPageWindow::editRemoteRecordOf(const QString& fieldName) {
  Control<QRXTextField>(fieldName)->EditRemoteRecord();
}

void DesignedPageWindow::PopulateFromRecordset(RecordSet* recordSet) {
  const bool newRecord = mRowID == 0;
  // The flag goes in before the base fills the controls, because it decides what an empty date
  // turns into. Row 0 gives true, row 42 gives false.
  for (CCQRXDateControl* date : findChildren<CCQRXDateControl*>()) date->setDateduJour(newRecord);
  QRXPageWindow::PopulateFromRecordset(recordSet);
}

// ------------------------------------------------------------- the pages

WindowPageArtist::WindowPageArtist(const QRXDatabasePtr& database, const QString& table, qint64 rowID)
    : DesignedPageWindow(QStringLiteral("WindowPageArtist"), database, table, rowID) {}

WindowPageAlbum::WindowPageAlbum(const QRXDatabasePtr& database, const QString& table, qint64 rowID)
    : DesignedPageWindow(QStringLiteral("WindowPageAlbum"), database, table, rowID) {
  // The lambda calls the virtual method at click time, so a subclass's override is the one that
  // runs.
  onAction(QStringLiteral("BtnEditArtist"), [this] { BtnEditArtist_Action(); });
}

void WindowPageAlbum::BtnEditArtist_Action() { editRemoteRecordOf(QStringLiteral("QRXTFArtist_Name")); }

WindowPagePlaylist::WindowPagePlaylist(const QRXDatabasePtr& database, const QString& table, qint64 rowID)
    : DesignedPageWindow(QStringLiteral("WindowPagePlaylist"), database, table, rowID) {}

WindowPageTrack::WindowPageTrack(const QRXDatabasePtr& database, const QString& table, qint64 rowID)
    : DesignedPageWindow(QStringLiteral("WindowPageTrack"), database, table, rowID) {}

WindowPageCustomer::WindowPageCustomer(const QRXDatabasePtr& database, const QString& table, qint64 rowID)
    : DesignedPageWindow(QStringLiteral("WindowPageCustomer"), database, table, rowID) {
  onAction(QStringLiteral("BtnEditSalesRep"), [this] { BtnEditSalesRep_Action(); });
}

QString WindowPageCustomer::CCQRXList1_FormatRawCell(CCQRXList&, RecordSet&, qint64, qint64, const QString& value,
                                                     const QString& code) {
  // Any other code gives a null QString, which FormatRawCell passes on as a present value, not as
  // nullopt.
  if (code != QLatin1String("1")) return QString();
  return QRXDatabaseModule::QRXFormatDate(value, QStringLiteral("SQLDATE"));
}

void WindowPageCustomer::BtnEditSalesRep_Action() { editRemoteRecordOf(QStringLiteral("QRXTFEmployee_LastName")); }

WindowPageEmployee::WindowPageEmployee(const QRXDatabasePtr& database, const QString& table, qint64 rowID)
    : DesignedPageWindow(QStringLiteral("WindowPageEmployee"), database, table, rowID) {
  onAction(QStringLiteral("BtnEditSuperior"), [this] { BtnEditSuperior_Action(); });
}

void WindowPageEmployee::BtnEditSuperior_Action() { editRemoteRecordOf(QStringLiteral("QRXTFEmployee_FirstName1")); }

void WindowPageEmployee::PopulateFromRecordset(RecordSet* recordSet) {
  DesignedPageWindow::PopulateFromRecordset(recordSet);
  const QString reportsTo = QStringLiteral("ReportsTo");
  qint64 superior = 0;
  // No record set, no current row, no ReportsTo column or a null value each leave superior at 0,
  // and the loop then only clears the fields.
  if (recordSet && !recordSet->IsEOF() && recordSet->HasColumn(reportsTo)) {
    const DatabaseField value = recordSet->Field(reportsTo);
    if (!value.IsNull()) superior = value.IntegerValue();
  }
  for (const char* name : {"QRXTFEmployee_LastName1", "QRXTFEmployee_FirstName1"}) {
    auto* field = Control<QRXTextField>(QLatin1String(name));
    field->SetValue(QString());
    field->mForeignRowID = 0;
    // A bound select of the superior's row by its key; no row leaves the field empty.
    if (superior > 0) field->SetForeignRowID(superior);
    // With ReportsTo 2 and a matching row, the field keeps the name found and id 2. If the select
    // finds nothing, the value is still the empty string set above, so the id returns to 0 and
    // does not point at an absent row.
    if (field->GetValue().isEmpty()) field->mForeignRowID = 0;
  }
}

WindowPageInvoice::WindowPageInvoice(const QRXDatabasePtr& database, const QString& table, qint64 rowID)
    : DesignedPageWindow(QStringLiteral("WindowPageInvoice"), database, table, rowID) {
  onAction(QStringLiteral("BtnEditCustomer"), [this] { BtnEditCustomer_Action(); });
}

void WindowPageInvoice::BtnEditCustomer_Action() { editRemoteRecordOf(QStringLiteral("QRXTFCustomer_LastName")); }
