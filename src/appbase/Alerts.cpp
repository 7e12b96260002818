// The alert and question functions of Utilitaires (see Alerts.h). They
// only build requests for platform::dialogs() and turn its answers into
// the results their callers expect; the dialog windows themselves live in
// their own files and are plugged in by InstallDialogWindows().
#include "appbase/Alerts.h"

#include "appbase/ConsoleWindow.h"
#include "platform/Localization.h"

#include <QWidget>

namespace Utilitaires {

bool gUserCanceled = false;
bool globalAlerteEnBatchMode = false;
bool globalSilentAlerte = false;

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
  return (answer >= 1 && answer <= 3) ? answer : 0;
}

void ShowMsg(QWidget* window, const QString& message, const QString& explanation) {
  ShowMessageDialog(window, QStringLiteral("note"), QStringLiteral("*"), QString(), QString(), message, explanation);
}

void Alerte(QWidget* window, const QString& message, const QString& explanation, bool forceDialog) {
  if (globalSilentAlerte) return;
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

void Alerte(const QString& message, const QString& explanation, bool forceDialog) {
  Alerte(nullptr, message, explanation, forceDialog);
}

bool Confirmer(const QString& message, const QString& explanation) {
  return ShowMessageDialog(nullptr, QStringLiteral("note"), kOK(), kCancel(), QString(), message, explanation) == 1;
}

bool ConfirmerCaution(const QString& message, const QString& confirmCaption, const QString& keepCaption) {
  const QString confirm = confirmCaption.isEmpty() ? kOK() : confirmCaption;
  const QString keep = keepCaption.isEmpty() ? kCancel() : keepCaption;
  // Keeping is the default (action) button; confirming takes the cancel
  // button's place, so Return never confirms a destructive action.
  return ShowMessageDialog(nullptr, QStringLiteral("caution"), keep, confirm, QString(), message, QString()) == 2;
}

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
  return platform::dialogs().askText(request).value_or(QString());
}

QString SelectFromList(const QString& message, const QString& defaultItem, const QStringList& items, bool multiple,
                       bool withCheckBoxes) {
  platform::ChoiceRequest request;
  request.prompt = message;
  request.multiple = multiple;
  request.checkBoxes = multiple && withCheckBoxes;
  request.okCaption = kOK();
  request.cancelCaption = kCancel();
  // The first item decides the column count; an empty first item gives one.
  const qsizetype columns = items.isEmpty() ? 1 : std::max<qsizetype>(1, items.first().split('\t').size());
  int preselected = -1;
  for (const QString& item : items) {
    if (item.isEmpty()) continue;
    QStringList cells = columns == 1 ? QStringList{item} : item.split('\t');
    request.rows.push_back(std::move(cells));
    if (item.compare(defaultItem, Qt::CaseInsensitive) == 0) preselected = int(request.rows.size()) - 1;
  }
  if (preselected >= 0) request.initiallySelected.append(preselected);

  const std::optional<QList<int>> chosen = platform::dialogs().chooseFromList(request);
  if (!chosen) return QString();
  QList<int> rows = *chosen;
  std::sort(rows.begin(), rows.end());
  QStringList texts;
  for (int row : rows) {
    if (row < 0 || row >= int(request.rows.size())) continue;
    texts.append(request.rows[size_t(row)].value(0));
    if (!multiple) break;
  }
  return texts.join(QLatin1Char('|'));
}

qint64 SelectRowFromColumns(const QString& message, const QStringList& headings,
                            const std::vector<QStringList>& rows, const QList<qint64>& tags) {
  platform::ChoiceRequest request;
  request.prompt = message;
  request.headings = headings;
  request.rows = rows;
  request.multiple = false;
  request.okCaption = kOK();
  request.cancelCaption = kCancel();
  const std::optional<QList<int>> chosen = platform::dialogs().chooseFromList(request);
  if (!chosen || chosen->isEmpty()) return -1;
  const int row = chosen->first();
  if (row < 0 || row >= int(rows.size())) return -1;
  return row < tags.size() ? tags[row] : 0;
}

void NotYet(const QString& name) {
  QString message = kFonctionNonEncoreImplementee();
  if (!name.isEmpty()) message = name + QStringLiteral(": \n") + message;
  Alerte(message, kRepassezPlusTardOuDemandezAuDeveloppeur(), false);
}

void MustOverride(const QString& methodName) { Alerte(kVousDevezOverriderCetteFonction(), methodName, false); }

}  // namespace Utilitaires
