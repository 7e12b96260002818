// The store of the import tests grown for the mapping grid: tracks that
// point twice to the albums and to a media type whose names need quotes,
// employees that point to themselves (a chain of links as deep as the
// link level lets it go), a users table with its password column, and an
// application whose link level the test chooses. Foreign keys become
// many-to-one links, as the demonstration program makes them.
#pragma once

#include "ImportTestSupport.h"

#include "db/QRXField.h"
#include "import/ImportMapping.h"

namespace importtest {

inline QStringList mappingSchema(Engine engine) {
  const QString bigint = engine == Engine::SQLite ? q("INTEGER") : q("BIGINT");
  return {q(R"(
CREATE TABLE "Media Type" (
  mediatypeid INTEGER PRIMARY KEY,
  name VARCHAR(120)
))"),
          q(R"(
CREATE TABLE employee (
  employeeid INTEGER PRIMARY KEY,
  lastname VARCHAR(20) NOT NULL,
  reportsto INTEGER REFERENCES employee (employeeid)
))"),
          q(R"(
CREATE TABLE track (
  trackid INTEGER PRIMARY KEY,
  name VARCHAR(200) NOT NULL,
  albumid INTEGER REFERENCES album (albumid),
  bonusalbumid INTEGER REFERENCES album (albumid),
  "media; type" INTEGER REFERENCES "Media Type" (mediatypeid),
  milliseconds %1,
  unitprice NUMERIC(10,2),
  recorded TIMESTAMP
))")
              .arg(bigint),
          q(R"(
CREATE TABLE __users (
  id___user INTEGER PRIMARY KEY,
  user_name VARCHAR(50),
  user_password VARCHAR(200)
))"),
          q("ALTER TABLE album ADD COLUMN cafe VARCHAR(20)")};
}

// The application answers the link level the test sets (0: none given).
class LinkLevelApp : public apptest::ScriptedApp {
public:
  qint64 linkLevel = 0;
  qint64 GetFindWindowMaxLinkLevel() override { return linkLevel; }
};

class MappingFixture : public ImportFixture {
protected:
  void SetUp() override {
    ImportFixture::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    for (const QString& sql : mappingSchema(GetParam())) ASSERT_TRUE(scratch.exec(sql)) << sql.toStdString();
    app.reset();
    auto program = std::make_unique<LinkLevelApp>();
    levels = program.get();
    app = std::move(program);
    app->linksHook = [this](QRXDatabase& database) { app->DefineLinksFromForeignKeys(database); };
    qrximport::registerImportLayer();
    db->Refresh(true);
  }

  std::shared_ptr<QRXField> field(const char* reference) const { return db->GetField(q(reference)); }
  QString typed(const char* reference) const {
    return q(reference) + q(" (") + field(reference)->FieldStringType(0) + q(")");
  }

  LinkLevelApp* levels = nullptr;
};

// The texts of a menu's entries, a sub-menu as its title.
inline QStringList texts(const std::vector<platform::MenuItem>& items) {
  QStringList out;
  for (const platform::MenuItem& item : items) out << item.text;
  return out;
}

// How many levels of sub-menus the menu holds.
inline int depth(const std::vector<platform::MenuItem>& items) {
  int deepest = 0;
  for (const platform::MenuItem& item : items)
    if (!item.children.empty()) deepest = std::max(deepest, 1 + depth(item.children));
  return deepest;
}

// A registered option that is offered for the fields of one table only,
// and that notes each question and the database it was asked with.
class TableOption : public QRXImportOption {
public:
  TableOption(QString table, QString name, QString tag)
      : mTable(std::move(table)), mName(std::move(name)), mTag(std::move(tag)) {}
  int questions = 0;
  QRXDatabasePtr askedWith;

protected:
  bool IsOptionAvailableToTableField(const QString& tableFieldName, const std::shared_ptr<QRXField>&) override {
    ++questions;
    askedWith = mDatabase;
    return tableFieldName.section(QLatin1Char('.'), 0, 0).compare(mTable, Qt::CaseInsensitive) == 0;
  }
  QString DisplayName() override { return mName; }
  QString TagOfOption() override { return mTag; }

private:
  QString mTable, mName, mTag;
};

// An option that only has a name: it answers none of the questions.
class NamedOnlyOption : public QRXImportOption {
protected:
  QString DisplayName() override { return QStringLiteral("Silent"); }
};

}  // namespace importtest
