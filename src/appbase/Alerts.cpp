// The alert and question functions of Utilitaires (see Alerts.h). They
// only build requests for platform::dialogs() and turn its answers into
// the results their callers expect; the dialog windows themselves live in
// their own files and are plugged in by InstallDialogWindows().
#include "appbase/Alerts.h"

#include "appbase/AskDialog.h"
#include "appbase/ChoiceDialog.h"
#include "appbase/ChoiceDialogMultipleColumns.h"
#include "appbase/ConsoleWindow.h"
#include "appbase/MessageDialog.h"
#include "platform/Localization.h"

#include <QApplication>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QTreeWidget>
#include <QWidget>

namespace Utilitaires {

// Carries a message or question from the caller to a dialog window and its answer back. The
// functions of the namespace fill a request, pass it to the installed service and reduce the
// answer to a number, a flag or a text. Once DialogWindows is installed, that service fills a
// window, runs it modally and reads the result, with an empty optional for a cancelled question or
// choice. Alerte consults the two flags below before any request is built, so their state decides
// whether a dialog appears at all.
bool gUserCanceled = false;
bool globalAlerteEnBatchMode = false;
bool globalSilentAlerte = false;

// The captions are functions, not constants: each call asks for the localized text again and
// nothing is kept here.
QString kOK() { return platform::localized("Utilitaires", "kOK", "OK"); }
QString kCancel() { return platform::localized("Utilitaires", "kCancel", "Cancel"); }
QString kYes() { return platform::localized("Utilitaires", "kYes", "Yes"); }
QString kNo() { return platform::localized("Utilitaires", "kNo", "No"); }
QString kVousDevezOverriderCetteFonction() {
  return platform::localized("Utilitaires", "kVousDevezOverriderCetteFonction", "You must override this function !");
}
QString kFonctionNonEncoreImplementee() {
  return platform::localized("Utilitaires", "kFonctionNonEncoreImplementee", "This function is not yet implemented.");
}
QString kRepassezPlusTardOuDemandezAuDeveloppeur() {
  return platform::localized("Utilitaires", "kRepassezPlusTardOuDemandezAuDeveloppeur",
                             "please come back later or ask the developper of the application !");
}

namespace {

platform::DialogIcon iconFromName(const QString& name) {
  // Tested in this order; anything else keeps the dialog's default icon.
  if (name.compare(QLatin1String("ask"), Qt::CaseInsensitive) == 0) return platform::DialogIcon::Ask;
  if (name.compare(QLatin1String("note"), Qt::CaseInsensitive) == 0) return platform::DialogIcon::Note;
  if (name.compare(QLatin1String("stop"), Qt::CaseInsensitive) == 0) return platform::DialogIcon::Stop;
  if (name.compare(QLatin1String("caution"), Qt::CaseInsensitive) == 0) return platform::DialogIcon::Caution;
  return platform::DialogIcon::Default;
}

}  // namespace

qint64 ShowMessageDialog(QWidget* window, const QString& iconName, const QString& actionCaption,
                         const QString& cancelCaption, const QString& alternateCaption, const QString& message,
                         const QString& explanation) {
  platform::MessageRequest request;
  request.parent = window;
  request.icon = iconFromName(iconName);
  request.message = message;
  request.explanation = explanation;
  // The request carries the captions as given: one character or less keeps
  // the default caption, empty hides the cancel and alternate buttons.
  request.actionCaption = actionCaption;
  request.cancelCaption = cancelCaption;
  request.alternateCaption = alternateCaption;
  const platform::MessageAnswer answer = platform::dialogs().message(request);
  // Anything outside 1 to 3 becomes 0, so callers can compare with fixed numbers: an answer of 4
  // or -1 reads as "no button".
  return (answer >= 1 && answer <= 3) ? answer : 0;
}

void ShowMsg(QWidget* window, const QString& message, const QString& explanation) {
  // "*" is a single character, so the button keeps its default caption; the two empty captions
  // hide the other buttons, and with one button left the answer is not needed.
  ShowMessageDialog(window, QStringLiteral("note"), QStringLiteral("*"), QString(), QString(), message, explanation);
}

void Alerte(QWidget* window, const QString& message, const QString& explanation, bool forceDialog) {
  // Tested first, so silence wins over batch mode and over forceDialog as well.
  if (globalSilentAlerte) return;
  // forceDialog lifts batch mode only. The console branch makes no use of the window argument.
  if (globalAlerteEnBatchMode && !forceDialog) {
    ConsoleWindow* console = ConsoleWindow::instance();
    console->show();
    console->raise();
    console->AppendTextWithNewLine(message);
    if (!explanation.isEmpty()) console->AppendTextWithNewLine(QStringLiteral("-> ") + explanation);
    return;
  }
  ShowMsg(window, message, explanation);
}

// Without a window the request has no parent, and DialogWindows::message then blocks the whole
// application instead of one window.
void Alerte(const QString& message, const QString& explanation, bool forceDialog) {
  Alerte(nullptr, message, explanation, forceDialog);
}

bool Confirmer(const QString& message, const QString& explanation) {
  // Only the action button confirms; 2 (cancel) and 0 (no button) both count as a refusal.
  return ShowMessageDialog(nullptr, QStringLiteral("note"), kOK(), kCancel(), QString(), message, explanation) == 1;
}

bool ConfirmerCaution(const QString& message, const QString& confirmCaption, const QString& keepCaption) {
  const QString confirm = confirmCaption.isEmpty() ? kOK() : confirmCaption;
  const QString keep = keepCaption.isEmpty() ? kCancel() : keepCaption;
  // Keeping is the default (action) button; confirming takes the cancel
  // button's place, so Return never confirms a destructive action.
  return ShowMessageDialog(nullptr, QStringLiteral("caution"), keep, confirm, QString(), message, QString()) == 2;
}

// Yes is the action button, No the alternate and Cancel the cancel button, so the answers 1, 3 and
// 2 become 1, -1 and 0. An answer of 0 also counts as Cancel.
qint64 YesNoCancelInWindow(QWidget* window, const QString& message, const QString& explanation) {
  switch (ShowMessageDialog(window, QStringLiteral("ask"), kYes(), kCancel(), kNo(), message, explanation)) {
    case 1: return 1;
    case 3: return -1;
    default: return 0;
  }
}

QString Demander(const QString& message, const QString& defaultText, bool password) {
  platform::AskTextRequest request;
  request.prompt = message;
  request.defaultText = defaultText;
  request.masked = password;
  request.okCaption = kOK();
  request.cancelCaption = kCancel();
  // Cancel and an empty line confirmed with OK both end as "" here, although the service itself
  // keeps them apart.
  return platform::dialogs().askText(request).value_or(QString());
}

QString SelectFromList(const QString& message, const QString& defaultItem, const QStringList& items, bool multiple,
                       bool withCheckBoxes) {
  platform::ChoiceRequest request;
  request.prompt = message;
  request.multiple = multiple;
  // Check boxes make sense only where several rows can be chosen, so they are dropped for a single
  // choice.
  request.checkBoxes = multiple && withCheckBoxes;
  request.okCaption = kOK();
  request.cancelCaption = kCancel();
  // The first item decides the column count; an empty first item gives one.
  const qsizetype columns = items.isEmpty() ? 1 : std::max<qsizetype>(1, items.first().split('\t').size());
  int preselected = -1;
  for (const QString& item : items) {
    // Skipped items leave no gap: "A", "", "B" become rows 0 and 1, so from here on positions
    // refer to request.rows and not to items.
    if (item.isEmpty()) continue;
    // With one column the item stays whole, even if it holds a Tab; otherwise "a\tb" gives the
    // cells "a" and "b".
    QStringList cells = columns == 1 ? QStringList{item} : item.split('\t');
    request.rows.push_back(std::move(cells));
    // The whole item is compared, Tabs included, not just its first column. The index comes from
    // the rows already added, which allows for skipped items; with duplicates the last match wins.
    if (item.compare(defaultItem, Qt::CaseInsensitive) == 0) preselected = int(request.rows.size()) - 1;
  }
  if (preselected >= 0) request.initiallySelected.append(preselected);

  const std::optional<QList<int>> chosen = platform::dialogs().chooseFromList(request);
  if (!chosen) return QString();
  QList<int> rows = *chosen;
  // The service may answer in any order; sorting puts the texts in list order, so rows 2 and 0 of
  // "A", "B", "C" give "A|C".
  std::sort(rows.begin(), rows.end());
  QStringList texts;
  for (int row : rows) {
    // The answer comes from whichever service is installed, a scripted one included, so each row
    // is checked before it is used as an index.
    if (row < 0 || row >= int(request.rows.size())) continue;
    texts.append(request.rows[size_t(row)].value(0));
    // A single choice takes the lowest valid row, even if the service answered several.
    if (!multiple) break;
  }
  return texts.join(QLatin1Char('|'));
}

qint64 SelectRowFromColumns(const QString& message, const QStringList& headings, const std::vector<QStringList>& rows,
                            const QList<qint64>& tags) {
  platform::ChoiceRequest request;
  request.prompt = message;
  // Non-empty headings together with a single choice are what lead DialogWindows to the
  // multiple-column window; without headings the plain list is used.
  request.headings = headings;
  request.rows = rows;
  request.multiple = false;
  request.okCaption = kOK();
  request.cancelCaption = kCancel();
  const std::optional<QList<int>> chosen = platform::dialogs().chooseFromList(request);
  // A confirmed dialog with no row chosen counts as a cancel too.
  if (!chosen || chosen->isEmpty()) return -1;
  const int row = chosen->first();
  if (row < 0 || row >= int(rows.size())) return -1;
  // A row beyond the end of tags answers 0, not -1: with three rows and two tags, choosing row 2
  // gives 0, which callers can still tell from a cancel.
  return row < tags.size() ? tags[row] : 0;
}

void NotYet(const QString& name) {
  QString message = kFonctionNonEncoreImplementee();
  // The name goes in front on its own line, as in "Export: " followed by the standard text. The
  // report passes through Alerte, so the silent and batch flags apply to it.
  if (!name.isEmpty()) message = name + QStringLiteral(": \n") + message;
  Alerte(message, kRepassezPlusTardOuDemandezAuDeveloppeur(), false);
}

void MustOverride(const QString& methodName) { Alerte(kVousDevezOverriderCetteFonction(), methodName, false); }

void InstallDialogWindows() {
  platform::dialogs();  // makes sure the platform's own service exists to fall back on
  // The installed service is obtained as a shared pointer by installing another one, since
  // installDialogs hands back the one it replaces. This probe exists only for that exchange; it
  // has no fallback and must not stay installed.
  auto probe = std::make_shared<DialogWindows>(nullptr);
  std::shared_ptr<platform::Dialogs> previous = platform::installDialogs(probe);
  // Without this test a second call would wrap one DialogWindows in another, and each further call
  // would lengthen the chain of fallbacks.
  if (dynamic_cast<DialogWindows*>(previous.get())) {
    platform::installDialogs(previous);  // already installed
    return;
  }
  // Replaces the probe with a service that holds the previous one, which stays alive through
  // fallback_ for as long as this service does.
  platform::installDialogs(std::make_shared<DialogWindows>(previous));
}

}  // namespace Utilitaires

// ------------------------------------------------------------ DialogWindows

DialogWindows::DialogWindows(std::shared_ptr<platform::Dialogs> fallback) : fallback_(std::move(fallback)) {}

// The dialog lives on the stack: each message gets a fresh window, destroyed on return. The
// modality is set before showModal, because it has to be in place when the window appears.
platform::MessageAnswer DialogWindows::message(const platform::MessageRequest& request) {
  MessageDialog dialog(request.parent);
  dialog.apply(request);
  if (request.parent) {
    // The dialog belongs to that window: bring the window forward first.
    QWidget* window = request.parent->window();
    // request.parent may be a control inside a window, hence window() above, which gives the
    // top-level window to show and raise.
    window->show();
    window->raise();
    dialog.setWindowModality(Qt::WindowModal);
  } else {
    dialog.setWindowModality(Qt::ApplicationModal);
  }
  return dialog.showModal();
}

// The window is shared between questions, so each property is set again here; one left out would
// keep its value from the last question.
std::optional<QString> DialogWindows::askText(const platform::AskTextRequest& request) {
  AskDialog* dialog = AskDialog::shared();
  dialog->setWindowTitle(request.title);
  dialog->Message()->setText(request.prompt);
  dialog->Reponse()->setText(request.defaultText);
  dialog->setMasked(request.masked);
  // Empty captions are replaced rather than skipped, since the shared button may still carry the
  // caption of an earlier question.
  dialog->OK()->setText(request.okCaption.isEmpty() ? Utilitaires::kOK() : request.okCaption);
  dialog->Cancel()->setText(request.cancelCaption.isEmpty() ? Utilitaires::kCancel() : request.cancelCaption);
  const QIcon appIcon = QApplication::windowIcon();
  if (!appIcon.isNull()) dialog->setPicture(appIcon.pixmap(dialog->myIcon()->size()));
  dialog->showModal();
  const bool answered = dialog->answeredOK();
  // The copy is taken before the clearing below, which would otherwise wipe the answer to be
  // returned.
  const QString answer = dialog->result();
  if (request.masked) {
    // A password must not stay in the shared window until the next question.
    dialog->Reponse()->clear();
    dialog->clearResult();
  }
  // Nothing typed but confirmed returns an empty string; only a question not answered with OK
  // returns no value.
  if (!answered) return std::nullopt;
  return answer;
}

std::optional<QList<int>> DialogWindows::chooseFromList(const platform::ChoiceRequest& request) {
  const QPixmap note = QApplication::style()->standardIcon(QStyle::SP_MessageBoxInformation).pixmap(QSize(32, 32));
  // Headings alone are not enough: a multiple choice with headings goes to ChoiceDialog further
  // down, which can show them as well.
  if (!request.headings.isEmpty() && !request.multiple) {
    ChoiceDialogMultipleColumns dialog(request.parent);
    dialog.setWindowTitle(request.title);
    dialog.Message()->setText(request.prompt);
    dialog.setPicture(note);
    dialog.ListReponsesMultColumns()->clear();
    dialog.setHeadings(request.headings);
    // Each row is added with its index in request.rows, the same numbering that initiallySelected
    // uses.
    for (size_t i = 0; i < request.rows.size(); ++i) dialog.AddRow(request.rows[i], qint64(i));
    if (!request.okCaption.isEmpty()) dialog.OK()->setText(request.okCaption);
    if (!request.cancelCaption.isEmpty()) dialog.Cancel()->setText(request.cancelCaption);
    // The range test matters because topLevelItem answers null for a row that does not exist. The
    // loop must follow the adding of the rows.
    for (int row : request.initiallySelected)
      if (row >= 0 && row < int(request.rows.size()))
        dialog.ListReponsesMultColumns()->topLevelItem(row)->setSelected(true);
    if (!dialog.showModal()) return std::nullopt;
    return QList<int>{dialog.chosenRow()};
  }

  ChoiceDialog dialog(request.parent);
  dialog.setWindowTitle(request.title);
  dialog.Message()->setText(request.prompt);
  dialog.setPicture(note);
  dialog.ListReponses()->clear();
  dialog.setMultipleSelection(request.multiple);
  dialog.setIsSelectedWithCheckBoxes(request.multiple && request.checkBoxes);
  if (!request.okCaption.isEmpty()) dialog.OK()->setText(request.okCaption);
  if (!request.cancelCaption.isEmpty()) dialog.Cancel()->setText(request.cancelCaption);
  if (!request.rows.empty() || !request.headings.isEmpty()) {
    // The first row decides the columns: the first one takes what the others
    // leave, each further one 15% of the width.
    const int columns = std::max<int>(
        1, int(request.headings.isEmpty() ? (request.rows.empty() ? 1 : request.rows.front().size())
                                          : request.headings.size()));
    // The columns are set up before the rows are added. Headings, when given, decide the count in
    // place of the first row.
    QTreeWidget* list = dialog.ListReponses();
    list->setColumnCount(columns);
    if (!request.headings.isEmpty()) {
      list->setHeaderLabels(request.headings);
      list->setHeaderHidden(false);
    }
    if (columns > 1) {
      // Three columns give 100 - 15 * 2 = 70, thus "70%,15%,15%".
      QStringList widths{QString::number(100 - 15 * (columns - 1)) + QLatin1Char('%')};
      for (int c = 1; c < columns; ++c) widths.append(QStringLiteral("15%"));
      SetListColumnWidths(list, widths.join(QLatin1Char(',')));
    }
  }
  for (const QStringList& row : request.rows) dialog.AddRow(row);
  for (int row : request.initiallySelected)
    if (row >= 0 && row < int(request.rows.size())) dialog.ListReponses()->topLevelItem(row)->setSelected(true);
  if (!dialog.showModal()) return std::nullopt;
  // An empty list means the user confirmed without a row, unlike the empty optional above, which
  // means cancelled.
  return dialog.chosenRows();
}

QString DialogWindows::openFile(const platform::FileRequest& request) {
  // Without a fallback the answer is an empty path; the same test guards the other forwarded
  // dialogs, each with its own empty answer.
  return fallback_ ? fallback_->openFile(request) : QString();
}

QString DialogWindows::saveFile(const platform::FileRequest& request) {
  return fallback_ ? fallback_->saveFile(request) : QString();
}

platform::SavedFile DialogWindows::saveFileOfType(const platform::FileRequest& request) {
  return fallback_ ? fallback_->saveFileOfType(request) : platform::SavedFile{};
}

QString DialogWindows::chooseFolder(const platform::FileRequest& request) {
  return fallback_ ? fallback_->chooseFolder(request) : QString();
}

std::optional<QColor> DialogWindows::chooseColor(QWidget* parent, const QString& prompt, const QColor& initial) {
  return fallback_ ? fallback_->chooseColor(parent, prompt, initial) : std::nullopt;
}
