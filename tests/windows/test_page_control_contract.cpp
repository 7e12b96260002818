// The page-control contract, run over each implementer the record windows
// meet: the test field and labelled container (stand-ins for the field
// controls until they exist) and the record list. Each implementer states
// where the contract lets it differ (its value, what it writes, where its
// database comes from); the rest is the same for all.
#include "WindowsTestSupport.h"

#include <memory>

using namespace windowstest;
using recordstest::Engine;

namespace {

struct FieldKind {
  static constexpr bool keepsValue = true;  // GetValue answers what SetValue gave
  static constexpr bool databaseFromIndex = false;
  static QWidget* make(QWidget* parent) { return new TestField(parent, q("field"), q("customer"), q("FirstName")); }
};
struct ContainerKind {
  static constexpr bool keepsValue = true;
  static constexpr bool databaseFromIndex = true;
  static QWidget* make(QWidget* parent) { return new TestContainer(parent, q("box"), q("customer"), q("FirstName")); }
};
struct ListKind {
  static constexpr bool keepsValue = false;  // an included list has no value of its own
  static constexpr bool databaseFromIndex = true;
  static QWidget* make(QWidget* parent) {
    auto* list = new CCQRXList(parent);
    list->mTableName = q("invoice");
    list->mFatherFieldName = q("customer.CustomerId");
    return list;
  }
};

template <class Kind>
class PageControlContract : public testing::Test {
protected:
  void SetUp() override {
    recordstest::resetModule();
    calls().clear();
    QString error;
    ASSERT_TRUE(scratch.open(Engine::SQLite, pageSchema(Engine::SQLite), &error)) << error.toStdString();
    ASSERT_TRUE(scratch.exec(pageRows()));
    db = scratch.registerIn();
    ASSERT_TRUE(QRXDatabaseModule::QRXConnect());
    widget = Kind::make(&holder);
    control = dynamic_cast<QRXPageControlInterface*>(widget);
    ASSERT_NE(control, nullptr);
  }
  void TearDown() override { recordstest::resetModule(); }

  recordstest::ScratchDatabase scratch;
  QRXDatabasePtr db;
  QWidget holder;
  QWidget* widget = nullptr;
  QRXPageControlInterface* control = nullptr;
};

using Implementers = testing::Types<FieldKind, ContainerKind, ListKind>;
TYPED_TEST_SUITE(PageControlContract, Implementers);

TYPED_TEST(PageControlContract, TheBindingIsStoredAsGiven) {
  this->control->SetTableName(q("Employee"));
  this->control->SetFieldName(q("employee.LastName"));
  this->control->SetJoinClause(q("JOIN customer ON employee.EmployeeId=customer.SupportRepId"));
  EXPECT_EQ(this->control->GetTableName(), q("Employee"));
  EXPECT_EQ(this->control->GetFieldName(), q("employee.LastName"));
  EXPECT_EQ(this->control->GetJoinClause(), q("JOIN customer ON employee.EmployeeId=customer.SupportRepId"));
}

TYPED_TEST(PageControlContract, ValuesCrossAsText) {
  this->control->SetValue(q("O'Hara"));
  EXPECT_EQ(this->control->GetValue(), TypeParam::keepsValue ? q("O'Hara") : QString());
  DatabaseRecord record;
  this->control->SaveToDatabaseRecord(record);
  if (TypeParam::keepsValue) {
    EXPECT_EQ(record.Column(this->control->GetFieldName()), q("O'Hara"));
  } else {
    EXPECT_EQ(record.FieldCount(), 0);  // the list writes nothing
  }
}

TYPED_TEST(PageControlContract, NoOwnerUntilOneRegisters) {
  QObject owner;
  EXPECT_EQ(this->control->GetOwner(), nullptr);
  this->control->SetOwner(&owner);
  EXPECT_EQ(this->control->GetOwner(), &owner);
}

TYPED_TEST(PageControlContract, WhereTheDatabaseComesFrom) {
  if (TypeParam::databaseFromIndex) {
    EXPECT_EQ(this->control->GetDatabase(), this->db);  // the registry's, from the start
  } else {
    EXPECT_EQ(this->control->GetDatabase(), nullptr);  // none until given
    this->control->SetDatabase(this->db);
    EXPECT_EQ(this->control->GetDatabase(), this->db);
  }
}

TYPED_TEST(PageControlContract, FilledFromTheRowOfARecordSet) {
  this->control->SetDatabase(this->db);
  RecordSetPtr row = this->db->SQLSelect(q("select * from customer where CustomerId=2"));
  ASSERT_NE(row, nullptr);
  this->control->PopulateFromRecordSet(row.get());
  if (auto* list = qobject_cast<CCQRXList*>(this->widget))
    EXPECT_EQ(list->mFatherValue, q("2"));
  else
    EXPECT_EQ(this->control->GetValue(), q("Leonie"));
}

}  // namespace
