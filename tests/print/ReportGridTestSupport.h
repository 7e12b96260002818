// The report grid's tests share a shown report window over the music
// store's track table, its grid opened, with report columns [x]F1 … [x]Fn.
// The grid reads no database, so these tests run over SQLite only.
#pragma once

#include "ReportTestSupport.h"

#include "grid/CommonListBox.h"
#include "platform/DragItems.h"

namespace reporttest {

class ReportGridFixture : public ReportFixture {
protected:
  void SetUp() override {
    ReportFixture::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    w = window(q("track t"), nullptr);
    w->show();
    grid = w->ListReport();
    ASSERT_TRUE(grid->isOpen());
  }
  void TearDown() override {
    platform::installDragRunner({});
    w.reset();
    ReportFixture::TearDown();
  }

  void columns(int n) {
    for (int k = 1; k <= n; ++k) w->AppendColumn(q("[x]F") + QString::number(k));
  }

  std::unique_ptr<WindowParamAutomaticReport> w;
  CommonListBox* grid = nullptr;
};

}  // namespace reporttest
