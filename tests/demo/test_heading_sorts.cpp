// Every heading of every list of the sample sorts: the designed lists and
// the default list of each table, both directions, in the database's order.
// The PostgreSQL twin of this test is in test_postgres.cpp.
#include "DemoTestSupport.h"
#include "HeadingSorts.h"

namespace {

using demotest::DemoTest;

TEST_F(DemoTest, EveryHeadingOfEveryListSortsTheSample) {
  startApp();
  demotest::expectEveryStoreListSorts();
}

}  // namespace
