// The application's reading of foreign-key texts, for tests (see
// ForeignKeyLinks.h). It follows the application's clause pattern; names
// lose their quoting characters before the look-up.
#include "support/ForeignKeyLinks.h"

#include "db/QRXDatabase.h"
#include "db/QRXLink.h"
#include "db/QRXTable.h"
#include "platform/Regex.h"

namespace qrxtest {
namespace {

// A text without the clause leaves words empty, and that falls through to NoAction just as a
// written NO ACTION does. The match ignores case, so "on delete set null" is upper-cased to SET
// NULL and gives SetNull.
QRXLinkActions actionOf(const platform::Regex& re, const QString& text) {
  const platform::RegexMatch m = re.match(text);
  const QString words = m.hasMatch() ? m.captured(1).toUpper() : QString();
  if (words == QLatin1String("CASCADE")) return Cascade;
  if (words == QLatin1String("RESTRICT")) return Restrict;
  if (words == QLatin1String("SET NULL")) return SetNull;
  if (words == QLatin1String("SET DEFAULT")) return SetDefault;
  return NoAction;
}

// Strips at most one pair of each kind, in the order double quotes, brackets, backticks. The order
// shows with nested quoting: "[a]" in double quotes comes out as a, while [a] with the double
// quotes inside the brackets keeps them.
QString clean(QString text) {
  text = text.trimmed();
  for (const char* pair : {"\"\"", "[]", "``"})
    if (text.size() >= 2 && text.startsWith(QLatin1Char(pair[0])) && text.endsWith(QLatin1Char(pair[1])))
      text = text.mid(1, text.size() - 2);
  return text;
}

}  // namespace

void defineLinksFromForeignKeys(QRXDatabase& db) {
  // For FOREIGN KEY (cust) REFERENCES customer(id) ON DELETE CASCADE the groups are cust,
  // customer, id and the rest of that line. With the m option the closing $ matches at the first
  // line end, so the actions are looked for only up to there.
  static const platform::Regex clause(QStringLiteral(
      R"re((?mi-Us)foreign key [\(|`]([\w\W]*?)[\)|`] references ([\w\W]*?)\(([\w\W]*?)\)([\w\W]*?)$)re"));
  static const platform::Regex onUpdate(
      QStringLiteral("(?mi-Us)on update (CASCADE|RESTRICT|SET NULL|SET DEFAULT|NO ACTION)"));
  static const platform::Regex onDelete(
      QStringLiteral("(?mi-Us)on delete (CASCADE|RESTRICT|SET NULL|SET DEFAULT|NO ACTION)"));
  for (const auto& table : db.GetListOfQRXTables()) {
    for (int i = 0; i < table->ForeignKeyDefinitionString.size(); ++i) {
      // The index i ties the clause to its constraint name, so both lists must keep the same
      // order. A text the pattern does not match is skipped without disturbing the positions of
      // the others.
      const platform::RegexMatch m = clause.match(table->ForeignKeyDefinitionString.at(i));
      if (!m.hasMatch()) continue;
      // The fourth group is searched twice, once per action. In the example above the update
      // action becomes NoAction and the delete action Cascade.
      db.DefineQRXLink(table->GetField(clean(m.captured(1))), db.GetField(clean(m.captured(2)), clean(m.captured(3))),
                       NVersUn, actionOf(onUpdate, m.captured(4)), actionOf(onDelete, m.captured(4)),
                       table->ForeignKeyNames.value(i));
    }
  }
}

QStringList linkLines(const QRXDatabase& db) {
  QStringList lines;
  for (const auto& l : db.Links)
    lines << QStringLiteral("%1->%2 kind=%3 upd=%4 del=%5")
                 .arg(l->mSourceTableField.toLower(), l->mDestinationTableField.toLower())
                 .arg(l->mLinkType)
                 .arg(l->GetUpdateActionAsString(), l->GetDeleteActionAsString());
  // Sorting makes the result independent of the order in which the links were defined, so two
  // databases can be compared list against list.
  lines.sort();
  return lines;
}

}  // namespace qrxtest
