// Fuzz target: names and type texts given to the structure operations
// (create and rename a table, add a column, set a default), which write
// them into DDL on SQLite, PostgreSQL and MariaDB. Names come from users
// and from other databases' catalogues.
//
// Invariants, for any input text used as a name, on every engine:
//  - a statement sent is one statement with balanced quotes, no comment and
//    no NUL, and the name in it stands for exactly the text: quoted with its
//    quotes doubled, or a plain identifier the engine reads back as written
//    (PostgreSQL folds plain names to lower case);
//  - SQL's reserved words are quoted;
//  - a name PostgreSQL would cut (over 63 bytes) is refused there;
//  - an empty name, a name with blanks around it or with a control
//    character (NUL included) is refused; a short plain lower-case name that
//    is no reserved word is accepted;
//  - a type text or default expression accepted as safe holds no statement
//    end, no comment and no open quote;
//  - a name as SQL writes it reads back as the name (unquoteIdentifier), and
//    in a table text it is one word, whatever blanks, points and quotes it
//    holds.
#include "support/FuzzSupport.h"
#include "support/RecordingDatabase.h"
#include "support/SqlText.h"

#include "db/structure/SchemaSupport.h"
#include "db/structure/StructureSupport.h"

#include <QRegularExpression>
#include <QSet>

namespace {

// Words every one of the three engines reserves.
bool isReservedEverywhere(const QString& name) {
  static const QSet<QString> kWords = {QStringLiteral("select"), QStringLiteral("from"),  QStringLiteral("where"),
                                       QStringLiteral("table"),  QStringLiteral("order"), QStringLiteral("group"),
                                       QStringLiteral("create"), QStringLiteral("and"),   QStringLiteral("or"),
                                       QStringLiteral("not"),    QStringLiteral("null"),  QStringLiteral("union")};
  return kWords.contains(name.toLower());
}

bool mustBeRefused(const QString& name) {
  if (name.isEmpty() || name.front().isSpace() || name.back().isSpace()) return true;
  for (QChar c : name)
    if (c.unicode() < 0x20 || c.unicode() == 0x7F) return true;
  return false;
}

bool mustBeAccepted(const QString& name) {
  static const QRegularExpression plain(QRegularExpression::anchoredPattern(QStringLiteral("[a-z_][a-z0-9_]{0,30}")));
  return plain.match(name).hasMatch() && !isReservedEverywhere(name);
}

struct Engine {
  int code;
  fuzz::RecordingDatabase db;
};

std::vector<Engine>& engines() {
  static std::vector<Engine> list = [] {
    std::vector<Engine> made;
    for (int code : {QRXDatabaseModule::dbMySQL, QRXDatabaseModule::dbSQLite, QRXDatabaseModule::dbPostgreSQL})
      made.push_back({code, fuzz::recordingDatabase(code, {})});
    return made;
  }();
  return list;
}

// The statement an operation sent for a name, and the text that stands
// where the same statement made for the plain name "fuzzref" has it.
template <typename Operation>
std::optional<QString> writtenName(Engine& engine, const QString& name, Operation operation, QString* sql) {
  fuzz::RecordingConnection& connection = *engine.db.connection;
  connection.forget();
  operation(*engine.db.database, QStringLiteral("fuzzref"));
  const QString reference = connection.executed.value(0);
  const qsizetype at = reference.indexOf(QLatin1String("fuzzref"));
  connection.forget();
  operation(*engine.db.database, name);
  if (connection.executed.isEmpty()) return std::nullopt;
  FUZZ_CHECK(connection.executed.size() == 1 && at >= 0, fuzz::shown(connection.executed.join(u'|')));
  *sql = connection.executed.front();
  const QString head = reference.left(at);
  const QString tail = reference.mid(at + 7);
  FUZZ_CHECK(sql->startsWith(head) && sql->endsWith(tail) && sql->size() >= head.size() + tail.size(),
             QStringLiteral("%1 beside %2").arg(fuzz::shown(*sql), reference));
  return sql->mid(head.size(), sql->size() - head.size() - tail.size());
}

template <typename Operation>
void checkName(Engine& engine, const QString& name, const char* operationName, Operation operation) {
  QString sql;
  const std::optional<QString> written = writtenName(engine, name, operation, &sql);
  const QString what = QStringLiteral("%1 on engine %2 with %3")
                           .arg(QLatin1String(operationName))
                           .arg(engine.code)
                           .arg(fuzz::shown(name));
  if (!written) {
    FUZZ_CHECK(!mustBeAccepted(name), what + QStringLiteral(": refused"));
    return;
  }
  FUZZ_CHECK(!mustBeRefused(name), what + QStringLiteral(": sent ") + fuzz::shown(sql));
  const fuzz::SqlShape shape = fuzz::shapeOf(sql);
  FUZZ_CHECK(!shape.nul && shape.balanced && !shape.comments && shape.semicolons <= 1 &&
                 (shape.semicolons == 0 || sql.endsWith(u';')),
             what + QStringLiteral(": sent ") + fuzz::shown(sql));
  // MariaDB's rename writes the name between the backquotes it puts there.
  const bool inBackquotes = engine.code == QRXDatabaseModule::dbMySQL && sql.startsWith(QLatin1String("ALTER"));
  const std::optional<QString> meant = inBackquotes ? fuzz::unquoted(u'`' + *written + u'`', u'`')
                                                    : fuzz::identifierName(engine.code, *written);
  FUZZ_CHECK(meant == name, what + QStringLiteral(": written ") + fuzz::shown(*written));
  FUZZ_CHECK(!isReservedEverywhere(name) || inBackquotes || written->front() == u'"' || written->front() == u'`',
             what + QStringLiteral(": written ") + fuzz::shown(*written));
  FUZZ_CHECK(engine.code != QRXDatabaseModule::dbPostgreSQL || name.toUtf8().size() <= 63,
             what + QStringLiteral(": PostgreSQL keeps 63 bytes of a name"));
}

void checkNameReadsBack(const QString& name) {
  for (int engine : {QRXDatabaseModule::dbMySQL, QRXDatabaseModule::dbSQLite, QRXDatabaseModule::dbPostgreSQL}) {
    const QString written = qrxschema::quoteIdentifier(engine, name);
    const QString what =
        QStringLiteral("%1 on engine %2 as %3").arg(fuzz::shown(name)).arg(engine).arg(fuzz::shown(written));
    FUZZ_CHECK(qrxschema::unquoteIdentifier(written) == name, what);
    if (name.isEmpty()) continue;
    FUZZ_CHECK(qrxschema::splitOutsideQuotedNames(written + QStringLiteral(" t"), u' ') ==
                   QStringList({written, QStringLiteral("t")}),
               what);
  }
}

void checkTexts(const QString& text) {
  for (const Engine& engine : engines()) {
    if (!qrxstructure::isAllowedType(engine.code, text)) continue;
    const fuzz::SqlShape shape = fuzz::shapeOf(text);
    FUZZ_CHECK(!shape.nul && shape.balanced && !shape.comments && shape.semicolons == 0,
               QStringLiteral("type %1 on engine %2").arg(fuzz::shown(text)).arg(engine.code));
  }
  if (qrxstructure::isSafeDefaultExpression(text)) {
    const fuzz::SqlShape shape = fuzz::shapeOf(text);
    FUZZ_CHECK(!shape.nul && shape.balanced && !shape.comments && shape.semicolons == 0,
               QStringLiteral("default %1").arg(fuzz::shown(text)));
  }
  FUZZ_CHECK(fuzz::unquoted(qrxstructure::StatementNames::literal(text)) == text, fuzz::shown(text));
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::start(fuzz::Application::Core);
  engines();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const QString name = fuzz::text(data, size);
  for (Engine& engine : engines()) {
    checkName(engine, name, "StructureCreateTable",
              [](QRXDatabase& db, const QString& n) { db.StructureCreateTable(n, false, QStringLiteral("id")); });
    checkName(engine, name, "StructureRenameTable",
              [](QRXDatabase& db, const QString& n) { db.StructureRenameTable(QStringLiteral("fuzzed"), n); });
  }
  checkNameReadsBack(name);
  checkTexts(name);
  return 0;
}
