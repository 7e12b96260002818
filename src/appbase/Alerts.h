// Alerts and questions: the one road by which the framework reports a
// message to the user or asks a simple question. Every function goes
// through platform::dialogs(), so tests answer them with a scripted double
// and the application answers them with the dialog windows of this folder
// once InstallDialogWindows() has run.
//
// Alerte can be silenced (globalSilentAlerte) or sent to the console window
// (globalAlerteEnBatchMode) so that a long unattended run never stops on a
// modal dialog.
#pragma once

#include "platform/Services.h"

#include <QString>
#include <QStringList>
#include <cstddef>
#include <memory>

class QWidget;

namespace Utilitaires {

// Raised by the Stop button of a progress window; long loops poll it.
extern bool gUserCanceled;
// While set, Alerte appends to the console window instead of showing a dialog.
extern bool globalAlerteEnBatchMode;
// While set, Alerte shows and writes nothing.
extern bool globalSilentAlerte;

// Standard captions and texts (context "Utilitaires").
QString kOK();
QString kCancel();
QString kYes();
QString kNo();
QString kVousDevezOverriderCetteFonction();
QString kFonctionNonEncoreImplementee();
QString kRepassezPlusTardOuDemandezAuDeveloppeur();

// The message dialog every report and decision is built on. iconName is
// "ask", "note", "stop" or "caution" (any case; anything else keeps the
// default icon). A caption of one character or less keeps the button's
// default caption; an empty cancel or alternate caption hides that button.
// Answers 1 action, 2 cancel, 3 alternate, 0 otherwise.
qint64 ShowMessageDialog(QWidget* window, const QString& iconName, const QString& actionCaption,
                         const QString& cancelCaption, const QString& alternateCaption, const QString& message,
                         const QString& explanation);

// A note with one button.
void ShowMsg(QWidget* window, const QString& message, const QString& explanation);

// Reports a message: nothing while silenced, a console line (and "-> "
// explanation line) in batch mode unless forceDialog, a note dialog otherwise.
void Alerte(const QString& message, const QString& explanation, bool forceDialog = false);
void Alerte(QWidget* window, const QString& message, const QString& explanation, bool forceDialog = false);
// Alerte(nullptr, …) would otherwise be ambiguous between the two forms.
template <class Message, class Explanation>
void Alerte(std::nullptr_t, const Message& message, const Explanation& explanation, bool forceDialog = false) {
  Alerte(static_cast<QWidget*>(nullptr), QString(message), QString(explanation), forceDialog);
}

// True for OK.
bool Confirmer(const QString& message, const QString& explanation);
// A caution whose default button keeps (keepCaption, "Cancel" when empty);
// true only for the confirming button (confirmCaption, "OK" when empty).
bool ConfirmerCaution(const QString& message, const QString& confirmCaption, const QString& keepCaption);
// 1 Yes, -1 No, 0 Cancel.
qint64 YesNoCancelInWindow(QWidget* window, const QString& message, const QString& explanation);

// One line of text; "" after Cancel. password masks the typing.
QString Demander(const QString& message, const QString& defaultText, bool password);

// A choice among items (Tab-separated items make columns). Answers the
// first-column text of the chosen row, or of the chosen (checked, with
// withCheckBoxes) rows in list order joined by "|"; "" when cancelled.
QString SelectFromList(const QString& message, const QString& defaultItem, const QStringList& items, bool multiple,
                       bool withCheckBoxes);

// One row of a list with headings and columns; answers the tag of the
// chosen row (a record's row id), or -1 when the user cancels.
qint64 SelectRowFromColumns(const QString& message, const QStringList& headings, const std::vector<QStringList>& rows,
                            const QList<qint64>& tags);

void NotYet(const QString& name);
void MustOverride(const QString& methodName);

// Installs the framework's own dialog windows (message dialog, AskDialog,
// ChoiceDialog, ChoiceDialogMultipleColumns) as the platform's message and
// question dialogs; file and colour dialogs stay with the service that was
// installed before. The application calls it once at start-up.
void InstallDialogWindows();

}  // namespace Utilitaires

// The dialog service behind InstallDialogWindows(): the framework's dialog
// windows for messages and questions, the previous service for the rest.
class DialogWindows final : public platform::Dialogs {
public:
  explicit DialogWindows(std::shared_ptr<platform::Dialogs> fallback);

  platform::MessageAnswer message(const platform::MessageRequest& request) override;
  std::optional<QString> askText(const platform::AskTextRequest& request) override;
  std::optional<QList<int>> chooseFromList(const platform::ChoiceRequest& request) override;
  QString openFile(const platform::FileRequest& request) override;
  QString saveFile(const platform::FileRequest& request) override;
  platform::SavedFile saveFileOfType(const platform::FileRequest& request) override;
  QString chooseFolder(const platform::FileRequest& request) override;
  std::optional<QColor> chooseColor(QWidget* parent, const QString& prompt, const QColor& initial) override;

private:
  std::shared_ptr<platform::Dialogs> fallback_;
};
