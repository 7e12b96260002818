// ChooseFileButton: a button with which the user chooses a file to open, a
// place to save a file, or a folder. It shows the chosen item as its
// caption (its name, or its full native path) and the full path as its
// help tag, takes a file or folder dropped on it, and tells its owner each
// time a new item is shown. The preference panels configure it and read
// the item back with GetFolderItem when they save.
//
// Configuration (set before the button is first shown, when it "opens"):
// mFileExtensions lists the extensions the dialogs filter on and drops must
// have ("sqlite", or several separated by ";", "," or spaces); mForSave
// asks for a save dialog; mForFolder, without extensions, chooses a folder;
// mShortPath shows only the item's name.
#pragma once

#include <QFileInfo>
#include <QPushButton>
#include <QStringList>

class ChooseFileButton;

// What the button asks of the window holding it; each answer is optional.
class ChooseFileButtonOwner {
public:
  virtual ~ChooseFileButtonOwner() = default;
  // The file name the save dialog proposes.
  virtual QString DefaultNameForSave(ChooseFileButton*) { return QString(); }
  // The extensions to use when the layout gave none (and no folder mode).
  virtual QString GetFileTypes(ChooseFileButton*) { return QString(); }
  // After the caption and help tag were updated for a new item.
  virtual void JustAfterSetValue(ChooseFileButton*) {}
};

class ChooseFileButton : public QPushButton {
  Q_OBJECT
public:
  explicit ChooseFileButton(QWidget* parent = nullptr);
  ChooseFileButton(const QString& caption, QWidget* parent);

  QString mFileExtensions;
  // What the dialogs' filter calls those files ("SQLite database"); without
  // one the filter shows the patterns alone.
  QString mFileTypeName;
  bool mForSave = false;
  bool mShortPath = false;
  bool mForFolder = false;

  void setOwner(ChooseFileButtonOwner* owner) { owner_ = owner; }

  // Stores the item (an empty QFileInfo for none) and updates the caption.
  void SetFolderItem(const QFileInfo& item);
  // The chosen item; an empty QFileInfo when nothing was chosen.
  QFileInfo GetFolderItem() const { return mFolderItem; }
  bool hasFolderItem() const { return !mFolderItem.filePath().isEmpty(); }
  void UpdateCaption();

  // The extensions, without dots, that the dialogs and drops accept.
  QStringList acceptedExtensions() const;
  // Whether a dropped path is of the configured kind.
  bool accepts(const QFileInfo& item) const;

protected:
  void showEvent(QShowEvent* event) override;
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dragMoveEvent(QDragMoveEvent* event) override;
  void dropEvent(QDropEvent* event) override;

private slots:
  void Event_Action();

private:
  void Event_Open();
  QFileInfo droppedItem(const class QMimeData* mime) const;

  QFileInfo mFolderItem;
  ChooseFileButtonOwner* owner_ = nullptr;
  bool opened_ = false;
};
