// The file-choosing button (see FileChooserButton.h). Its dialogs go
// through platform::dialogs().
#include "appbase/FileChooserButton.h"

#include "appbase/Alerts.h"
#include "platform/Services.h"

#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QRegularExpression>
#include <QUrl>

// Lets the user pick a file or folder by a click or a drop and shows the result on the button. The
// first show runs Event_Open(), which settles the extensions and turns drops on, so the owner and
// the options have to be set before it. Clicks go through Event_Action() and drops through
// droppedItem(); both store mFolderItem and then call UpdateCaption(), which informs the owner
// last. The owner is a plain pointer that the button does not delete.
ChooseFileButton::ChooseFileButton(QWidget* parent) : QPushButton(parent) {
  connect(this, &QPushButton::clicked, this, &ChooseFileButton::Event_Action);
}

ChooseFileButton::ChooseFileButton(const QString& caption, QWidget* parent) : ChooseFileButton(parent) {
  setText(caption);
}

// Reduces each entry to its bare extension: "*.txt; .csv sqlite" gives txt, csv and sqlite. An
// entry that is only "*." or "." is dropped.
QStringList ChooseFileButton::acceptedExtensions() const {
  QStringList extensions;
  static const QRegularExpression separators(QStringLiteral("[;,\\s]+"));
  for (QString part : mFileExtensions.split(separators, Qt::SkipEmptyParts)) {
    if (part.startsWith(QLatin1String("*.")))
      part.remove(0, 2);
    else if (part.startsWith(QLatin1Char('.')))
      part.remove(0, 1);
    if (!part.isEmpty()) extensions.append(part);
  }
  return extensions;
}

bool ChooseFileButton::accepts(const QFileInfo& item) const {
  if (item.filePath().isEmpty() || !item.exists()) return false;
  // Extensions win over folder mode, as in Event_Action(), so a folder is refused as soon as any
  // are set.
  if (item.isDir()) return mForFolder && mFileExtensions.isEmpty();
  // suffix() is the part after the last dot, so "a.tar.gz" is compared as "gz". With no extensions
  // configured, no file matches.
  const QString suffix = item.suffix();
  const QStringList extensions = acceptedExtensions();
  return std::any_of(extensions.begin(), extensions.end(),
                     [&](const QString& e) { return suffix.compare(e, Qt::CaseInsensitive) == 0; });
}

// The item is not tested with accepts(), so its path need not exist.
void ChooseFileButton::SetFolderItem(const QFileInfo& item) {
  mFolderItem = item;
  UpdateCaption();
}

void ChooseFileButton::UpdateCaption() {
  if (!hasFolderItem()) return;
  const QString path = QDir::toNativeSeparators(QDir::cleanPath(mFolderItem.absoluteFilePath()));
  // cleanPath() drops a trailing slash, without which fileName() would be empty for a folder:
  // "/data/logs/" shows as "logs".
  setText(mShortPath ? QFileInfo(QDir::cleanPath(mFolderItem.absoluteFilePath())).fileName() : path);
  setToolTip(path);
  if (owner_) owner_->JustAfterSetValue(this);
}

void ChooseFileButton::showEvent(QShowEvent* event) {
  QPushButton::showEvent(event);
  if (!opened_) {
    // Show events come each time the button reappears; the flag is set first so that Event_Open()
    // runs once, even if its alert leads to another show.
    opened_ = true;
    Event_Open();
  }
}

void ChooseFileButton::Event_Open() {
  if (mFileExtensions.isEmpty() && !mForFolder && owner_) mFileExtensions = owner_->GetFileTypes(this);
  // Decided here once: options changed after the first show do not alter whether drops are taken.
  setAcceptDrops(!mFileExtensions.isEmpty() || mForFolder);
  if (!mForFolder && mFileExtensions.isEmpty())
    Utilitaires::Alerte(QStringLiteral("<ChooseFileButton> must define mFileExtensions"), QString(), false);
}

void ChooseFileButton::Event_Action() {
  platform::FileRequest request;
  request.parent = window();
  // The dialog starts in the chosen folder itself, or in the folder holding the chosen file.
  if (hasFolderItem())
    request.directory = mFolderItem.isDir() ? mFolderItem.absoluteFilePath() : mFolderItem.absolutePath();
  QString chosen;
  if (!mFileExtensions.isEmpty()) {
    QStringList patterns;
    for (const QString& e : acceptedExtensions()) patterns.append(QStringLiteral("*.") + e);
    const QString joined = patterns.join(QLatin1Char(' '));
    // Extensions "sqlite;db" with the type name "SQLite database" give "SQLite database (*.sqlite
    // *.db)".
    request.nameFilters = {mFileTypeName.isEmpty() ? joined : mFileTypeName + QStringLiteral(" (") + joined + u')'};
    if (mForSave) {
      request.suggestedName = owner_ ? owner_->DefaultNameForSave(this) : QString();
      chosen = platform::dialogs().saveFile(request);
    } else {
      chosen = platform::dialogs().openFile(request);
    }
  } else if (mForFolder) {
    chosen = platform::dialogs().chooseFolder(request);
  } else {
    // A plain message box: shown even in batch mode, since the user just
    // pressed the button.
    Utilitaires::ShowMessageDialog(window(), QString(), QStringLiteral("*"), QString(), QString(),
                                   QStringLiteral("must define mFileTypes"), QString());
    return;
  }
  // A cancelled dialog yields no item: the item chosen before stays, and
  // neither the caption nor the owner hears of it.
  if (chosen.isEmpty()) return;
  // Not passed through accepts(), which would refuse a save target that does not exist yet.
  mFolderItem = QFileInfo(chosen);
  UpdateCaption();
}

// Returns the first local item that accepts() takes and ignores the rest. Drag enter, drag move
// and drop all use it, so they judge by the same rule.
QFileInfo ChooseFileButton::droppedItem(const QMimeData* mime) const {
  if (!mime || !mime->hasUrls()) return QFileInfo();
  for (const QUrl& url : mime->urls()) {
    if (!url.isLocalFile()) continue;
    QFileInfo item(url.toLocalFile());
    if (accepts(item)) return item;
  }
  return QFileInfo();
}

void ChooseFileButton::dragEnterEvent(QDragEnterEvent* event) {
  if (!droppedItem(event->mimeData()).filePath().isEmpty())
    event->acceptProposedAction();
  else
    event->ignore();
}

void ChooseFileButton::dragMoveEvent(QDragMoveEvent* event) {
  if (!droppedItem(event->mimeData()).filePath().isEmpty())
    event->acceptProposedAction();
  else
    event->ignore();
}

void ChooseFileButton::dropEvent(QDropEvent* event) {
  const QFileInfo item = droppedItem(event->mimeData());
  if (item.filePath().isEmpty()) {
    event->ignore();
    return;
  }
  event->acceptProposedAction();
  mFolderItem = item;
  UpdateCaption();
}
