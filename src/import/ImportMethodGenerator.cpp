// The import method generator. See ImportMethodGenerator.h.
#include "import/ImportMethodGenerator.h"

#include "db/QRXField.h"
#include "import/WindowImportTabuledText.h"

namespace qrximport {
namespace {

// Writes the C++ text of an import method from a snapshot of the mapping grid.
// generateImportMethod joins four pieces in a fixed order: the declarations of header, the opening
// of the read loop by reading, one statement per resolved destination field, and ending. The
// blocks reading leaves open are closed by ending, so the nesting of one cannot change without the
// other. Texts of the snapshot enter the result as comments through commentText or as string
// literals through cppTextLiteral. The database serves only to resolve destination names.
QString indent(int level) { return QString(level * 2, QLatin1Char(' ')); }

// A comment's text on one line: a line end would end the comment and let
// the rest of a grid text become code.
QString commentText(QString text) {
  text.remove(QLatin1Char('\r'));
  text.remove(QLatin1Char('\n'));
  return text;
}

// The platform's name of the encodings the historical generator knew; the
// byte-ordered forms of UTF-16 and UTF-32 keep their order, since a file
// without a byte-order mark reads back only with it.
QString encodingExpression(const Utilitaires::TextEncoding& encoding) {
  using E = Utilitaires::TextEncoding;
  static const std::pair<E, const char*> known[] = {{E::utf8(), "utf8"},
                                                    {E::utf16(), "utf16"},
                                                    {E::utf16BE(), "utf16BE"},
                                                    {E::utf16LE(), "utf16LE"},
                                                    {E::utf32(), "utf32"},
                                                    {E::utf32BE(), "utf32BE"},
                                                    {E::utf32LE(), "utf32LE"},
                                                    {E::macRoman(), "macRoman"},
                                                    {E::windowsANSI(), "windowsANSI"},
                                                    {E::dosLatinUS(), "dosLatinUS"},
                                                    {E::ascii(), "ascii"}};
  // The first equal candidate gives the name. A null encoding is kept from matching any of them
  // and falls through to the empty TextEncoding below.
  for (const auto& [candidate, name] : known)
    if (!encoding.isNull() && encoding == candidate)
      return QStringLiteral("Utilitaires::TextEncoding::") + QLatin1String(name) + QStringLiteral("()");
  // No encoding: ReadLines guesses it from the content.
  QString unknown = WindowImportTabuledText::kUnkownEncoding();
  unknown.replace(QStringLiteral("*/"), QStringLiteral("* /"));
  return QStringLiteral("Utilitaires::TextEncoding() /* ") + commentText(unknown) + QStringLiteral(" */");
}

// A pair of exactly two characters is written out character by character and code is then unused;
// any other length, the empty one included, falls back to code. With code 9 and no pair, the field
// separator's line reads const QChar kSeparatorField(QChar(9)); after its indent.
QString separatorConstant(const char* type, const char* name, qint64 code, const QString& pair) {
  QString value = QStringLiteral("QChar(%1)").arg(code);
  if (pair.size() == 2)
    value = QStringLiteral("QString{QChar(%1), QChar(%2)}").arg(pair.at(0).unicode()).arg(pair.at(1).unicode());
  return indent(1) + QStringLiteral("const %1 %2(%3);  \n").arg(QLatin1String(type), QLatin1String(name), value);
}

// The line one destination field gives, ended by CR: the field's text read
// into the record as the import window's run reads it (readIntoNewRecord),
// the line's first refusal kept in ch3.
QString fieldStatements(const QRXField& field, qsizetype position, const QString& options) {
  // Positions count from 1 and QString::section from 0, hence the subtraction: the grid's first
  // row has position 1 and reads section 0. The same number stands as start and end, so exactly
  // one source field is taken. The ch3 test in front skips the remaining fields of a line once one
  // was refused.
  return QStringLiteral("if (ch3.isEmpty()) ch3 = qrximport::readIntoNewRecord(*dbr, mDBIndex, %1, "
                        "ch.section(kSeparatorField, %2, %2), %3);\r")
      .arg(cppTextLiteral(field.TableFieldName()))
      .arg(position - 1)
      .arg(cppTextLiteral(options));
}

// The row's index in the snapshot is the source column, so the rows must come in grid order with
// none left out. A row with several destinations gives one statement for each, all reading the
// same source column: "a.x,b.y" in the third row gives two statements on section 2 when both names
// resolve.
QString allFieldStatements(const GeneratorSnapshot& snapshot, QRXDatabase* database) {
  QString text;
  for (size_t row = 0; row < snapshot.rows.size(); ++row) {
    const auto& cells = snapshot.rows[row];
    for (const QString& destination : cells[1].split(QLatin1Char(','))) {
      // An item without a "." or unknown to the schema gives no statement, so the generated code
      // names resolved fields only.
      const std::shared_ptr<QRXField> field = database && destination.contains(QLatin1Char('.'))
                                                  ? database->GetField(destination)
                                                  : nullptr;
      if (field) text += fieldStatements(*field, qsizetype(row) + 1, cells[2]);
    }
  }
  return text;
}

QString header(const GeneratorSnapshot& snapshot, const QString& dateTime) {
  QStringList sources;
  for (const auto& cells : snapshot.rows) sources << cells[0];
  const QString empty = indent(1) + QLatin1Char('\n');
  QString text = QStringLiteral("// import fichier ") + commentText(snapshot.table) +
                 QStringLiteral(" depuis export 4d\n");
  text += indent(1) + QStringLiteral("// ") + commentText(dateTime) + QStringLiteral("  \n") + empty;
  text += indent(1) + QStringLiteral("// colonnes à importer :\n");
  text += indent(1) + QStringLiteral("// ") + commentText(sources.join(QLatin1Char(','))) + QStringLiteral("  \n") +
          empty;
  // The other pieces write code that uses these names (tis, ch, ch3, chs, dbr, th, thval,
  // nbimport, i, mDBIndex) as plain text. Renaming one here still compiles in this program and
  // breaks only the generated method.
  for (const char* declaration :
       {"QFile tis;", "[[maybe_unused]] QString ch, ch2, ch3; QStringList chs;", "std::unique_ptr<DatabaseRecord> dbr;",
        "[[maybe_unused]] RecordSetPtr rs;", "std::unique_ptr<Thermo> th;",
        "[[maybe_unused]] qint64 thval = 0, nbimport = 0;", "[[maybe_unused]] qint64 i = 0, j = 0, k = 0;",
        "[[maybe_unused]] std::optional<platform::DateTime> d;", "const qint64 mDBIndex = 1;"})
    text += indent(1) + QLatin1String(declaration) + QLatin1Char('\n');
  text += empty;
  // The field separator passes no pair, so it is written from its code as one QChar. The record
  // separator is a QString because it can be two characters, such as CR LF.
  text += separatorConstant("QChar", "kSeparatorField", snapshot.fieldSeparator, QString());
  text += separatorConstant("QString", "kSeparatorRecord", snapshot.recordSeparator, snapshot.recordSeparatorText);
  return text + empty;
}

// Opens six nested blocks, from the test of inputFile to the test of dbr, and leaves them open for
// the field statements. inputFile is declared by none of the pieces, so the place that takes the
// generated text must supply it.
QString reading(const GeneratorSnapshot& snapshot) {
  QStringList lines;
  // nbimport is the index the loop starts from: 1 leaves out chs[0], the header line, and 0 reads
  // every line. ch3 is cleared inside the loop, so a refusal in one line does not carry over to
  // the next.
  lines << indent(1) + QStringLiteral("if (!inputFile.isEmpty()) {")
        << indent(2) + QStringLiteral("tis.setFileName(inputFile);")
        << indent(2) + QStringLiteral("if (tis.open(QIODevice::ReadOnly)) {")
        << indent(3) +
               QStringLiteral("chs = Utilitaires::ReadLines(&tis, %1, kSeparatorRecord);  // lecture des lignes "
                              "dans un tableau")
                   .arg(encodingExpression(snapshot.encoding))
        << indent(3) + QStringLiteral("th = std::make_unique<Thermo>(QString(), double(tis.size()), true);")
        << indent(3) + QStringLiteral("thval = 0;") << indent(3) + QStringLiteral("th->SetMaximum(double(chs.size()));")
        << indent(3) +
               QStringLiteral("th->SetMessage(%1);")
                   .arg(cppTextLiteral(QStringLiteral("Import ") + snapshot.table + QStringLiteral(" en cours…")))
        << indent(3) + QStringLiteral("th->show();") << indent(3)
        << indent(3) +
               QStringLiteral("nbimport = %1;  // ne lit pas la ligne d'entete").arg(snapshot.ignoreFirstLine ? 1 : 0)
        << indent(3) << indent(3) + QStringLiteral("QRXDatabaseModule::QRXInsertRecordStartGrouping(mDBIndex);")
        << indent(3) + QStringLiteral("for (i = nbimport; i <= chs.size() - 1; ++i) {")
        << indent(4) + QStringLiteral("ch = chs.at(i);") << indent(4) + QStringLiteral("if (!ch.isEmpty()) {")
        << indent(5) + QStringLiteral("th->SetValue(double(i));")
        << indent(5) + QStringLiteral("if (!Utilitaires::gUserCanceled) {") << indent(6)
        << indent(6) + QStringLiteral("dbr = std::make_unique<DatabaseRecord>();")
        << indent(6) + QStringLiteral("ch3.clear();  // why the line is refused, once a value is")
        << indent(6) + QStringLiteral("if (dbr) {");
  // The text stops after an indent without a line end, so the first field statement, or the first
  // line of ending when there is none, continues on it.
  return lines.join(QLatin1Char('\n')) + QLatin1Char('\n') + indent(7);
}

// The fixed end, from the line of spaces after the field statements; "[1]"
// stands for the destination table.
QString ending(const QString& table) {
  // A line is inserted only while ch3 is empty; otherwise its refusal is shown and the loop goes
  // on. The commit comes after the grouping is stopped and only when the database's error code is
  // 0.
  QStringList lines;
  lines << indent(7) << indent(7) + QStringLiteral("if (ch3.isEmpty()) {")
        << indent(8) + QStringLiteral("QRXDatabaseModule::QRXInsertRecordinDatabase(mDBIndex, [1], *dbr);")
        << indent(8) + QStringLiteral("QRXDatabaseModule::QRXShowLastError(mDBIndex);")
        << indent(7) + QStringLiteral("} else {")
        << indent(8) + QStringLiteral("Utilitaires::Alerte(ch3, QString(), false);") << indent(7) + QLatin1Char('}')
        << indent(6) + QLatin1Char('}') << indent(5) + QLatin1Char('}') << indent(5) << indent(4) + QLatin1Char('}')
        << indent(3) + QLatin1Char('}') << indent(3)
        << indent(3) + QStringLiteral("QRXDatabaseModule::QRXInsertRecordStopGrouping(mDBIndex);") << indent(3)
        << indent(3) + QStringLiteral("if (QRXDatabaseModule::QRXGetDatabaseErrorCode(mDBIndex) == 0) {")
        << indent(4) + QStringLiteral("QRXDatabaseModule::QRXCommitDB(mDBIndex);")
        << indent(3) + QStringLiteral("} else {")
        << indent(4) + QStringLiteral("QRXDatabaseModule::QRXShowLastError(mDBIndex);") << indent(3) + QLatin1Char('}')
        << indent(3) << indent(3) + QStringLiteral("th->close();") << indent(3) + QStringLiteral("tis.close();")
        << indent(3) << indent(2) + QStringLiteral("} else {")
        << indent(3) + QStringLiteral("Utilitaires::ShowMsg(nullptr, %1, QString());")
                           .arg(cppTextLiteral(QStringLiteral("I/O Error")))
        << indent(2) + QLatin1Char('}') << indent(1) + QLatin1Char('}') << indent(1);
  // Replaced once over the joined text. QString::replace does not search again in what it has put
  // in, so a table name that itself holds "[1]" stays whole.
  return lines.join(QLatin1Char('\n')).replace(QStringLiteral("[1]"), cppTextLiteral(table));
}

}  // namespace

// Gives a whole expression, not just a quoted text. Quotes and backslashes get a backslash, as a
// quote would end the literal and a backslash start an escape. Control characters become octal: a
// tab followed by "1" is written \0111, read back as \011 and then 1. Characters beyond ASCII stay
// as they are, so the generated source must be kept and compiled as UTF-8.
QString cppTextLiteral(const QString& text) {
  QString out = QStringLiteral("QString::fromUtf8(\"");
  for (const QChar c : text) {
    if (c == QLatin1Char('"') || c == QLatin1Char('\\'))
      out += QLatin1Char('\\') + QString(c);
    else if (c.unicode() < 0x20 || c.unicode() == 0x7F)
      // Three octal digits end the escape whatever follows it.
      out += QStringLiteral("\\%1").arg(c.unicode(), 3, 8, QLatin1Char('0'));
    else
      out += c;
  }
  return out + QStringLiteral("\")");
}

// A null database is accepted: the method is then written whole, without any field statement.
QString generateImportMethod(const GeneratorSnapshot& snapshot, QRXDatabase* database, const QString& dateTime) {
  return header(snapshot, dateTime) + reading(snapshot) + allFieldStatements(snapshot, database) +
         ending(snapshot.table);
}

}  // namespace qrximport
