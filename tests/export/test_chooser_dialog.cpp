// The field chooser dialog offscreen: its controls as laid out and after a
// resize, the list mirroring the tree as the user opens, closes and checks
// rows (code's checks never reach the lists), OK and the select-all box,
// Escape, Cancel, the close box and a double click, typed keys, a dragged
// row, unknown tables and databases, and the service the exports call.
#include "ChooserTestSupport.h"

#include "export/ExportLayerRegistration.h"
#include "records/LinkedFieldMenus.h"
#include "users/UsersControlClasses.h"

namespace {

using choosertest::q;

// Adds a modal run to the shared fixture. Tests hold the dialog through the reference that
// chooser() returns, while runModal works on d, so after a second chooser() call it drives the
// second dialog.
class ChooserDialog : public choosertest::ChooserFixture {
protected:
  // Runs the dialog modally; the step runs once it is shown.
  int runModal(const std::function<void()>& step) {
    // The zero timer is queued before exec() blocks and fires inside its event loop. The step has
    // to close the dialog, or exec() does not return and the test hangs. With d as context, the
    // step is dropped if the dialog is destroyed first.
    QTimer::singleShot(0, d.get(), step);
    return d->exec();
  }
};

TEST_P(ChooserDialog, ControlsAsLaidOutKeepTheirAnchorsAndStates) {
  QRXChooseFieldDialog& c = chooser(q("album"));
  c.show();
  struct Place {
    QWidget* control;
    QRect geometry;
  };
  const std::vector<Place> places = {
      {c.ListReponses(), {72, 55, 304, 213}}, {c.OK(), {316, 286, 60, 20}},
      {c.Cancel(), {237, 286, 70, 20}},       {c.myIcon(), {13, 13, 32, 32}},
      {c.Message(), {72, 13, 242, 40}},       {c.cbSelectAllCheckBox(), {75, 272, 150, 20}},
      {c.SaveBtn(), {23, 82, 22, 22}},        {c.OpenBtn(), {23, 57, 22, 22}},
      {c.RecentBtn(), {23, 107, 22, 22}},
  };
  EXPECT_EQ(c.size(), QSize(394, 324));
  EXPECT_EQ(c.minimumSize(), QSize(332, 204));
  for (const Place& place : places)
    EXPECT_EQ(place.control->geometry(), place.geometry) << place.control->objectName().toStdString();
  // The dialog grows by 100 in both directions, which tells the anchors apart. The list gains 100
  // in width and height, OK and Cancel move by 100 both ways (316 to 416, 286 to 386), the
  // select-all box moves down only, and the button column and the message stay put.
  c.resize(494, 424);
  EXPECT_EQ(c.ListReponses()->geometry(), QRect(72, 55, 404, 313));
  EXPECT_EQ(c.OK()->geometry(), QRect(416, 386, 60, 20));
  EXPECT_EQ(c.Cancel()->geometry(), QRect(337, 386, 70, 20));
  EXPECT_EQ(c.cbSelectAllCheckBox()->geometry(), QRect(75, 372, 150, 20));
  EXPECT_EQ(c.SaveBtn()->geometry(), QRect(23, 82, 22, 22));
  EXPECT_EQ(c.Message()->geometry(), QRect(72, 13, 242, 40));

  EXPECT_TRUE(c.windowTitle().isEmpty());
  EXPECT_EQ(c.Message()->text(), q("message"));
  EXPECT_EQ(c.Message()->font().pointSize(), 12);
  EXPECT_TRUE(c.OK()->isDefault());
  EXPECT_FALSE(c.OK()->isEnabled());
  EXPECT_EQ(c.OK()->text(), q("OK"));
  EXPECT_FALSE(c.RecentBtn()->isVisible());
  EXPECT_FALSE(c.RecentBtn()->isEnabled());
  // isVisible() is true only while the window itself is shown, so this check relies on the show()
  // at the top of the test.
  EXPECT_TRUE(c.cbSelectAllCheckBox()->isVisible());
  EXPECT_EQ(c.cbSelectAllCheckBox()->text(), q("Check All"));
  EXPECT_TRUE(c.isSelectedWithCheckBoxes());
  for (QToolButton* button : {c.SaveBtn(), c.OpenBtn(), c.RecentBtn()}) {
    EXPECT_FALSE(button->icon().isNull()) << button->objectName().toStdString();
    EXPECT_EQ(button->focusPolicy(), Qt::NoFocus);
  }
  EXPECT_EQ(c.OpenBtn()->toolTip(), QString::fromUtf8(QRXChooseFieldDialog::kOpenHelp));
  EXPECT_EQ(shownRows(), choosertest::albumColumns());
  // The row has no child items until it is opened, so the indicator policy is what makes Qt draw
  // its opening arrow.
  EXPECT_EQ(item(q("artistid"))->childIndicatorPolicy(), QTreeWidgetItem::ShowIndicator);
  EXPECT_EQ(item(q("title"))->checkState(0), Qt::Unchecked);
  EXPECT_EQ(c.ListReponses()->dragDropMode(), QAbstractItemView::NoDragDrop);
}

TEST_P(ChooserDialog, TheListFollowsTheUsersOpeningsAndChecks) {
  QRXChooseFieldDialog& c = chooser(q("album"));
  userOpens(q("artistid"));
  EXPECT_EQ(item(q("artistid"))->childCount(), 1);
  // albumid and title come first, so artistid is row 2 and the added field lands right beneath it
  // as row 3, ahead of genreid.
  EXPECT_EQ(shownRows().mid(2, 3), QStringList({q("artistid"), q("[artist]name"), q("genreid")}));
  // A first-level row shows the bare field name, but the lists store it with its table in
  // brackets.
  EXPECT_EQ(c.ExpandedRows, QStringList{q("[album]artistid")});

  userChecks(q("[artist]name"));
  EXPECT_EQ(c.CheckedTablesFieldsList, QStringList{q("[artist]name")});
  EXPECT_TRUE(c.OK()->isEnabled());
  userChecks(q("title"));
  EXPECT_EQ(c.numberOfSelectedCheckBoxes(), 2);

  // Closing removes the rows; the checked field beneath stays listed but
  // leaves the result.
  userOpens(q("artistid"), false);
  EXPECT_EQ(shownRows(), choosertest::albumColumns());
  EXPECT_TRUE(c.ExpandedRows.isEmpty());
  // OK goes by the list of checked fields, which still holds two entries here, and not by the rows
  // on view.
  EXPECT_TRUE(c.OK()->isEnabled());
  userOpens(q("artistid"));
  // The row was removed on closing and made anew on opening; its check comes back from the list of
  // checked fields.
  EXPECT_EQ(item(q("[artist]name"))->checkState(0), Qt::Checked);

  // A check made by code leaves the lists alone.
  c.CheckTableField(q("cover"));
  EXPECT_EQ(item(q("cover"))->checkState(0), Qt::Checked);
  EXPECT_FALSE(c.isTableFieldChecked(q("[album]cover")));
  EXPECT_EQ(c.CheckedTablesFieldsList, QStringList({q("[artist]name"), q("[album]title")}));

  int code = 0;
  c.show();
  code = runModal([&] { c.OK()->click(); });
  EXPECT_EQ(code, QDialog::Accepted);
  // The result is read from the shown rows in row order. So title precedes [artist]name although
  // it was checked later, and cover is included although the list of checked fields lacks it.
  EXPECT_EQ(c.result, q("title|[artist]name|cover"));
}

TEST_P(ChooserDialog, OkGivesNothingWhenNoShownRowIsChecked) {
  QRXChooseFieldDialog& c = chooser(q("album"));
  userOpens(q("artistid"));
  userChecks(q("[artist]name"));
  userOpens(q("artistid"), false);
  EXPECT_TRUE(c.OK()->isEnabled());
  // The one listed field lies beneath the closed folder. That keeps OK clickable, but no shown row
  // is checked, so the dialog is accepted with an empty result.
  runModal([&] { c.OK()->click(); });
  EXPECT_EQ(c.result, QString());

  // Without check boxes, the selected rows.
  QRXChooseFieldDialog& plain = chooser(q("album"));
  plain.setSelectedWithCheckBoxes(false);
  EXPECT_FALSE(plain.cbSelectAllCheckBox()->isVisibleTo(&plain));
  // An empty value for the check state makes Qt draw no box; Qt::Unchecked would still draw an
  // empty one.
  EXPECT_EQ(item(q("title"))->data(0, Qt::CheckStateRole), QVariant());
  item(q("title"))->setSelected(true);
  item(q("price"))->setSelected(true);
  EXPECT_EQ(plain.numberOfSelectedCheckBoxes(), 0);
  // The handler is called directly, so this step does not depend on OK being enabled: click() on a
  // disabled button does nothing.
  runModal([&] { plain.OK_Action(); });
  EXPECT_EQ(plain.result, q("title|price"));
}

TEST_P(ChooserDialog, SelectAllAndItsBoxState) {
  QRXChooseFieldDialog& c = chooser(q("album"));
  QCheckBox* all = c.cbSelectAllCheckBox();
  c.show();
  all->click();  // unchecked -> mixed: taken as checked
  EXPECT_EQ(all->checkState(), Qt::Checked);
  EXPECT_EQ(c.numberOfSelectedCheckBoxes(), 11);
  EXPECT_EQ(c.CheckedTablesFieldsList.size(), 11);
  EXPECT_TRUE(c.OK()->isEnabled());
  all->click();  // checked -> unchecked
  EXPECT_EQ(c.numberOfSelectedCheckBoxes(), 0);
  EXPECT_TRUE(c.CheckedTablesFieldsList.isEmpty());
  EXPECT_FALSE(c.OK()->isEnabled());

  // n checked of 11 shown: 0 unchecked, fewer than 10 mixed, else checked.
  const std::vector<std::pair<int, Qt::CheckState>> cases = {
      {0, Qt::Unchecked}, {1, Qt::PartiallyChecked}, {9, Qt::PartiallyChecked}, {10, Qt::Checked}, {11, Qt::Checked}};
  // The cases share one dialog, so each pass sets the state of the 11 rows afresh. Ten checked
  // rows already count as checked, though one row is still unchecked.
  for (const auto& [checked, state] : cases) {
    for (int row = 0; row < 11; ++row)
      c.ListReponses()->itemOfRow(row)->setCheckState(0, row < checked ? Qt::Checked : Qt::Unchecked);
    c.EnableSelectAllCheckBox();
    EXPECT_EQ(all->checkState(), state) << checked;
  }
  // An empty list of checked fields disables OK, whatever is selected.
  c.CheckedTablesFieldsList.clear();
  // Clearing the string list signals nothing by itself. Selecting a row makes the dialog look at
  // the list again, and the rows still showing a check do not count.
  c.ListReponses()->itemOfRow(0)->setSelected(true);
  EXPECT_FALSE(c.OK()->isEnabled());
}

TEST_P(ChooserDialog, EscapeCancelAndTheCloseBoxGiveNothingADoubleClickOneRow) {
  QRXChooseFieldDialog& c = chooser(q("album"));
  userChecks(q("title"));
  // The key goes to the list, not to the dialog, and must still reject it. The checked title is
  // dropped from the result.
  EXPECT_EQ(runModal([&] { QTest::keyClick(c.ListReponses(), Qt::Key_Escape); }), QDialog::Rejected);
  EXPECT_EQ(c.result, QString());
  EXPECT_FALSE(c.isVisible());

  // A leftover value is planted so that the empty result below proves that Cancel clears it.
  c.result = q("before");
  EXPECT_EQ(runModal([&] { c.Cancel()->click(); }), QDialog::Rejected);
  EXPECT_EQ(c.result, QString());

  EXPECT_EQ(runModal([&] { c.close(); }), QDialog::Rejected);
  EXPECT_EQ(c.result, QString());

  // A double click without a selected row does nothing.
  runModal([&] {
    c.ListReponses_DoubleClick();
    EXPECT_TRUE(c.isVisible());
    c.ListReponses()->setCurrentItem(item(q("price")));
    emit c.ListReponses()->itemDoubleClicked(item(q("price")), 0);
  });
  // The double-clicked row is the whole answer, although title was checked at the start.
  EXPECT_EQ(c.result, q("price"));
}

TEST_P(ChooserDialog, TypedKeysSelectARowOrPassOn) {
  QRXChooseFieldDialog& c = chooser(q("album"));
  c.show();
  QTreeWidget* list = c.ListReponses();
  list->setFocus();
  // The search takes the first row, in shown order, whose text does not sort before the key. For
  // "b", albumid sorts before it and title does not, so title wins over genreid further down.
  QTest::keyClick(list, 'b');
  EXPECT_EQ(list->currentItem(), item(q("title")));
  EXPECT_EQ(list->selectedItems(), QList<QTreeWidgetItem*>{item(q("title"))});
  QTest::keyClick(list, 'z');  // no row: nothing moves
  EXPECT_EQ(list->currentItem(), item(q("title")));
  // The search starts at the top and not at the current row: from title, "0" leads back up to
  // albumid.
  QTest::keyClick(list, '0');
  EXPECT_EQ(list->currentItem(), item(q("albumid")));
  // Not the dialog's: the list's own handling goes on.
  EXPECT_FALSE(c.Event_KeyDown(q("{")));
  EXPECT_FALSE(c.Event_KeyDown(q(" ")));
  EXPECT_TRUE(c.Event_KeyDown(q("c")));
  EXPECT_EQ(list->currentItem(), item(q("title")));
}

TEST_P(ChooserDialog, ADraggedRowMovesAloneAndArrivesClosed) {
  QRXChooseFieldDialog& c = chooser(q("album"), true);
  EXPECT_EQ(c.ListReponses()->dragDropMode(), QAbstractItemView::InternalMove);
  c.show();
  userOpens(q("artistid"));
  userChecks(q("artistid"));
  c.ListReponses()->setCurrentItem(item(q("artistid")));
  // Moves the current row to position 0. Its opened child stays behind, now following title, and
  // the moved row loses its open state but keeps its check.
  c.ListReponses_DragReorderRows(0);
  EXPECT_EQ(shownRows().mid(0, 5),
            QStringList({q("artistid"), q("albumid"), q("title"), q("[artist]name"), q("genreid")}));
  EXPECT_FALSE(item(q("artistid"))->isExpanded());
  EXPECT_EQ(item(q("artistid"))->checkState(0), Qt::Checked);
  EXPECT_EQ(c.ListReponses()->currentItem(), item(q("artistid")));

  // A drop on the list: above the middle of a row goes before it, below
  // the middle of the last row or under the rows puts the row last.
  qrxexport::ChooseFieldList* list = c.ListReponses();
  // There are 12 rows here, the table's 11 and [artist]name, so cover has index 11. A drop in its
  // upper half gives 11, before it, and one in its lower half gives 12, after it.
  const QRect last = list->visualItemRect(item(q("cover")));
  EXPECT_EQ(list->dropPosition(QPoint(last.center().x(), last.top() + 1)), 11);
  EXPECT_EQ(list->dropPosition(QPoint(last.center().x(), last.bottom())), 12);
  EXPECT_EQ(list->dropPosition(QPoint(last.center().x(), last.bottom() + 40)), 12);
  list->setCurrentItem(item(q("title")));
  // The position counts the dragged row as still in place: title leaves row 2 for position 12 and
  // ends at index 11, with the row count unchanged.
  c.ListReponses_DragReorderRows(list->dropPosition(QPoint(last.center().x(), last.bottom())));
  EXPECT_EQ(shownRows().last(), q("title"));
  EXPECT_EQ(shownRows().size(), 12);
}

TEST_P(ChooserDialog, AnUnknownTableOrDatabaseOpensEmpty) {
  QRXChooseFieldDialog& c = chooser(q("nosuchtable"));
  EXPECT_EQ(c.ListReponses()->topLevelItemCount(), 0);
  EXPECT_FALSE(c.OK()->isEnabled());
  EXPECT_EQ(runModal([&] { QTest::keyClick(&c, Qt::Key_Escape); }), QDialog::Rejected);
  EXPECT_EQ(c.result, QString());
  // Replacing d destroys the dialog it owned, so the reference c must not be used from here on.
  d = std::make_unique<QRXChooseFieldDialog>();
  d->Constructor(9, q("album"), false);
  EXPECT_EQ(d->ListReponses()->topLevelItemCount(), 0);
  EXPECT_TRUE(alerts().isEmpty());
  // With a database given, that one is read.
  d = std::make_unique<QRXChooseFieldDialog>();
  // The same 9 that gave an empty list above is passed again, so these rows can only come from db.
  d->Constructor(db, 9, q("employee"), false);
  EXPECT_EQ(shownRows(), QStringList({q("employeeid"), q("lastname"), q("reportsto")}));
}

TEST_P(ChooserDialog, TheExportsServiceShowsTheChooserAndAnswersItsResult) {
  qrxexport::registerExportLayer();
  QString shownPrompt;
  int promptHeight = 0;
  int labelHeight = 0;
  // The service call further down blocks while its dialog is open, so the step is queued
  // beforehand. It finds the dialog as the active modal widget, since the test holds no pointer to
  // it, and copies out what is checked after the call.
  QTimer::singleShot(0, [&] {
    auto* shown = qobject_cast<QRXChooseFieldDialog*>(QApplication::activeModalWidget());
    ASSERT_NE(shown, nullptr);
    shownPrompt = shown->Message()->text();
    promptHeight = shown->Message()->heightForWidth(shown->Message()->width());
    labelHeight = shown->Message()->height();
    EXPECT_LE(shown->Message()->geometry().bottom(), shown->ListReponses()->geometry().top());
    // Row 1 is title. Setting the item's state here counts like a user's check and enables OK;
    // without that the click would do nothing and the call would not return.
    shown->ListReponses()->itemOfRow(1)->setCheckState(0, Qt::Checked);
    shown->OK()->click();
  });
  EXPECT_EQ(QRXDatabaseModule::QRXChooseLinkedFields(1, q("Choose column(s) to be exported:"), q("album"), false),
            q("title"));
  EXPECT_EQ(shownPrompt, q("Choose column(s) to be exported:"));
  // The prompt wraps onto a second line, which the label shows whole.
  EXPECT_GT(promptHeight, 0);
  EXPECT_LE(promptHeight, labelHeight);
  // The service hook outlives this test, so it is cleared to keep later tests from inheriting the
  // chooser.
  QRXDatabaseModule::linkedFieldServices().chooseFields = nullptr;
}

INSTANTIATE_TEST_SUITE_P(Engines, ChooserDialog,
                         testing::Values(exporttest::Engine::SQLite, exporttest::Engine::PostgreSQL),
                         exporttest::engineName);

}  // namespace
