// The automatic report's field tree on the music store (SQLite and
// PostgreSQL): folders open onto the linked tables' other fields, link
// after link in link order, passing over one-to-many and many-to-many
// links; a self-linked table opens level after level; the two bookkeeping
// lists through open, close and reopen; the double click; and the drag's
// items and picture, from the builders and through the widget.
#include "ReportTestSupport.h"

#include "grid/CommonListBox.h"
#include "platform/DragItems.h"
#include "print/FieldDrag.h"
#include "search/SearchComposition.h"

#include <QDrag>
#include <QImage>
#include <QMimeData>

using namespace reporttest;
using recordstest::Engine;

namespace {

class ReportTree : public ReportFixture {
protected:
  void SetUp() override {
    ReportFixture::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    const auto link = [this](const char* from, const char* to, QRXLinkTypes kind) {
      const auto source = db->GetField(q(from));
      const auto destination = db->GetField(q(to));
      ASSERT_TRUE(source && destination) << from << " " << to;
      db->DefineQRXLink(source, destination, kind, q(from));
    };
    link("album.ArtistId", "artist.ArtistId", NVersUn);
    link("customer.SupportRepId", "employee.EmployeeId", NVersUn);
    link("employee.ReportsTo", "employee.EmployeeId", NVersUn);
    // One field, four links: only the many-to-one and the one-to-one count,
    // in the order they were made.
    link("invoice.CustomerId", "customer.CustomerId", NVersUn);
    const auto customer = db->GetField(q("invoice.CustomerId"));
    customer->AddLink(std::make_shared<QRXLink>(customer, db->GetField(q("playlist.PlaylistId")), UnVersN, q("own")));
    link("invoice.CustomerId", "genre.Name", NVersN);
    link("invoice.CustomerId", "employee.EmployeeId", UnVersUn);
    // A link to a column that is not the key brings the key in as a row.
    link("invoice.BillingCity", "customer.City", NVersUn);
  }

  static QTreeWidgetItem* child(QTreeWidgetItem* parent, const QString& text) {
    for (int i = 0; i < parent->childCount(); ++i)
      if (parent->child(i)->text(0).compare(text, Qt::CaseInsensitive) == 0) return parent->child(i);
    return nullptr;
  }
  static QTreeWidgetItem* top(QTreeWidget* tree, const QString& text) {
    for (int i = 0; i < tree->topLevelItemCount(); ++i)
      if (tree->topLevelItem(i)->text(0).compare(text, Qt::CaseInsensitive) == 0) return tree->topLevelItem(i);
    return nullptr;
  }
  static QStringList childTexts(QTreeWidgetItem* parent) {
    QStringList texts;
    for (int i = 0; i < parent->childCount(); ++i) texts << parent->child(i)->text(0).toLower();
    return texts;
  }
  // "[table]column" of every column of the table but one, in its order.
  static QStringList rowsOf(const char* table, const char* except) {
    QStringList texts;
    for (const QString& column : musicstore::musicStoreColumns(q(table)))
      if (column.compare(q(except), Qt::CaseInsensitive) != 0) texts << (q("[") + q(table) + q("]") + column).toLower();
    return texts;
  }
  static QStringList lower(const QStringList& texts) {
    QStringList out;
    for (const QString& t : texts) out << t.toLower();
    return out;
  }
};

TEST_P(ReportTree, AManyToOneFolderOpensOntoTheLinkedTablesOtherFields) {
  auto w = window(q("track t"), nullptr);
  QTreeWidget* tree = w->ListFields();
  QTreeWidgetItem* album = top(tree, q("AlbumId"));
  ASSERT_NE(album, nullptr);
  EXPECT_EQ(album->childCount(), 0);  // rows come with the opening
  album->setExpanded(true);
  EXPECT_EQ(childTexts(album), rowsOf("album", "AlbumId"));
  for (int i = 0; i < album->childCount(); ++i) {
    const auto field = album->child(i)->data(0, Qt::UserRole).value<std::shared_ptr<QRXField>>();
    ASSERT_TRUE(field);
    EXPECT_EQ(q("[album]") + field->ColumnName.toLower(), album->child(i)->text(0).toLower());
  }
  // A deeper field with a link is a folder; one without is a plain row.
  QTreeWidgetItem* artist = child(album, q("[album]ArtistId"));
  ASSERT_NE(artist, nullptr);
  EXPECT_EQ(artist->childIndicatorPolicy(), QTreeWidgetItem::ShowIndicator);
  EXPECT_NE(child(album, q("[album]Title"))->childIndicatorPolicy(), QTreeWidgetItem::ShowIndicator);
  artist->setExpanded(true);
  EXPECT_EQ(childTexts(artist), rowsOf("artist", "ArtistId"));
  EXPECT_EQ(lower(w->ExpandedRows), QStringList({q("[track]albumid"), q("[album]artistid")}));
  EXPECT_EQ(lower(w->ExpandableRows),
            QStringList({q("[track]albumid"), q("[track]mediatypeid"), q("[album]artistid")}));

  // The one-to-one folder of the first level.
  QTreeWidgetItem* media = top(tree, q("MediaTypeId"));
  media->setExpanded(true);
  EXPECT_EQ(childTexts(media), rowsOf("mediatype", "MediaTypeId"));
}

TEST_P(ReportTree, QualifyingLinksOpenInLinkOrderAndTheOthersArePassedOver) {
  auto w = window(q("invoice"), nullptr);
  QTreeWidgetItem* customer = top(w->ListFields(), q("CustomerId"));
  ASSERT_NE(customer, nullptr);
  customer->setExpanded(true);
  EXPECT_EQ(childTexts(customer), rowsOf("customer", "CustomerId") + rowsOf("employee", "EmployeeId"));

  // A deeper key is a folder (it has links); its links are the reverses of
  // many-to-one links, so it opens onto nothing, and still counts as open.
  QTreeWidgetItem* city = top(w->ListFields(), q("BillingCity"));
  city->setExpanded(true);
  QTreeWidgetItem* key = child(city, q("[customer]CustomerId"));
  ASSERT_NE(key, nullptr);
  EXPECT_EQ(key->childIndicatorPolicy(), QTreeWidgetItem::ShowIndicator);
  key->setExpanded(true);
  EXPECT_EQ(key->childCount(), 0);
  EXPECT_TRUE(w->isTableFieldExpanded(q("[customer]CustomerId")));
}

TEST_P(ReportTree, ASelfLinkedTableOpensLevelAfterLevel) {
  auto w = window(q("customer c"), nullptr);
  QTreeWidgetItem* row = top(w->ListFields(), q("SupportRepId"));
  ASSERT_NE(row, nullptr);
  for (int level = 1; level <= 4; ++level) {
    SCOPED_TRACE(level);
    row->setExpanded(true);
    EXPECT_EQ(childTexts(row), rowsOf("employee", "EmployeeId"));
    row = child(row, q("[employee]ReportsTo"));
    ASSERT_NE(row, nullptr);
  }
  // Every folder of one field shares one entry.
  EXPECT_EQ(lower(w->ExpandedRows), QStringList({q("[customer]supportrepid"), q("[employee]reportsto")}));
}

TEST_P(ReportTree, TheListsFollowOpenCloseAndReopen) {
  auto w = window(q("track t"), nullptr);
  QTreeWidgetItem* album = top(w->ListFields(), q("AlbumId"));
  album->setExpanded(true);
  child(album, q("[album]ArtistId"))->setExpanded(true);
  const QStringList expandable = w->ExpandableRows;

  album->setExpanded(false);
  EXPECT_EQ(album->childCount(), 0);  // the rows go with the closing
  // The folder below keeps its entry: only the closed row's goes.
  EXPECT_EQ(lower(w->ExpandedRows), QStringList({q("[album]artistid")}));
  EXPECT_FALSE(w->isTableFieldExpanded(q("[TRACK]AlbumId")));
  EXPECT_TRUE(w->isTableFieldExpandable(q("[TRACK]AlbumId")));
  EXPECT_EQ(w->ExpandableRows, expandable);

  album->setExpanded(true);
  EXPECT_EQ(childTexts(album), rowsOf("album", "AlbumId"));
  EXPECT_EQ(w->ExpandedRows.filter(q("[track]"), Qt::CaseInsensitive).size(), 1);
  EXPECT_TRUE(w->isTableFieldExpanded(q("[track]albumid")));
  EXPECT_EQ(w->ExpandableRows, expandable);
  // Neither query knows a plain row.
  EXPECT_FALSE(w->isTableFieldExpandable(q("[track]Name")));
  EXPECT_FALSE(w->isTableFieldExpanded(q("[track]Name")));

  // A row without a field is opened and closed without effect.
  auto* stray = new QTreeWidgetItem(w->ListFields(), QStringList{q("stray")});
  const QStringList expanded = w->ExpandedRows;
  w->ListFields_ExpandRow(stray);
  w->ListFields_CollapseRow(stray);
  EXPECT_EQ(w->ExpandedRows, expanded);
}

TEST_P(ReportTree, ADoubleClickPassesTheRowTextUnchanged) {
  auto w = window(q("track t"), nullptr);
  QTreeWidget* tree = w->ListFields();
  CommonListBox* grid = w->ListReport();
  // No row selected: nothing.
  emit tree->itemDoubleClicked(top(tree, q("Name")), 0);
  EXPECT_EQ(grid->ColumnCount(), 1);

  QTreeWidgetItem* album = top(tree, q("AlbumId"));
  album->setExpanded(true);
  for (QTreeWidgetItem* row : {top(tree, q("Name")), child(album, q("[album]Title")), album}) {
    tree->setCurrentItem(row);
    emit tree->itemDoubleClicked(row, 0);
  }
  ASSERT_EQ(grid->ColumnCount(), 4);
  EXPECT_EQ(grid->Heading(1).toLower(), q("[track]name"));  // completed by AppendColumn
  EXPECT_EQ(grid->Heading(2), child(album, q("[album]Title"))->text(0));
  EXPECT_EQ(grid->Heading(3).toLower(), q("[track]albumid"));
  EXPECT_TRUE(album->isExpanded());  // the double click opens nothing
}

TEST_P(ReportTree, TheWidgetRunsTheDragOfTheSelectedRows) {
  auto w = window(q("track t"), nullptr);
  w->show();
  QTreeWidget* tree = w->ListFields();
  std::optional<platform::DragItems> carried;
  QPixmap picture;
  int runs = 0;
  platform::installDragRunner([&](QDrag& drag, Qt::DropActions, Qt::DropAction) {
    ++runs;
    carried = platform::readDragItems(*drag.mimeData());
    picture = drag.pixmap();
    return Qt::IgnoreAction;
  });
  EXPECT_FALSE(w->ListFields_DragRow());  // nothing selected
  EXPECT_EQ(runs, 0);

  QTreeWidgetItem* album = top(tree, q("AlbumId"));
  album->setExpanded(true);
  child(album, q("[album]Title"))->setSelected(true);
  top(tree, q("Name"))->setSelected(true);
  EXPECT_TRUE(w->ListFields_DragRow());
  platform::installDragRunner({});
  ASSERT_EQ(runs, 1);
  ASSERT_TRUE(carried);
  ASSERT_EQ(carried->size(), 5u);
  EXPECT_EQ(carried->at(1).value("NBDR"), QByteArray("2"));
  EXPECT_EQ(carried->at(2).value("TABL"), QByteArray("track"));
  EXPECT_EQ(QString::fromUtf8(carried->at(3).value("FILD")), top(tree, q("Name"))->text(0));
  EXPECT_EQ(QString::fromUtf8(carried->at(4).value("FILD")), child(album, q("[album]Title"))->text(0));
  EXPECT_EQ(picture.width(), tree->width() + 5);
}

INSTANTIATE_TEST_SUITE_P(Engines, ReportTree, testing::Values(Engine::SQLite, Engine::PostgreSQL), engineName);

// ---------------------------------------------------------------- builders

struct DragCase {
  const char* name;
  const char* startTable;
  std::vector<qrxprint::DraggedFieldRow> rows;
  int pictureHeight;  // row height 18
};

class FieldDragBuilder : public testing::TestWithParam<DragCase> {};

TEST_P(FieldDragBuilder, ItemsAndPictureFollowTheSelection) {
  const DragCase& c = GetParam();
  const auto drag = qrxprint::makeFieldDrag(q(c.startTable), 250, 18, c.rows);
  ASSERT_TRUE(drag);
  std::vector<qrxprint::DraggedFieldRow> sorted = c.rows;
  std::sort(sorted.begin(), sorted.end(), [](const auto& a, const auto& b) { return a.index < b.index; });

  const platform::DragItems& items = drag->items;
  ASSERT_EQ(items.size(), 3 + sorted.size());
  EXPECT_TRUE(items[0].entries.empty());
  for (size_t i = 1; i < items.size(); ++i) EXPECT_EQ(items[i].entries.size(), 1u);
  EXPECT_EQ(items[1].value("NBDR"), QByteArray::number(qint64(sorted.size())));
  EXPECT_EQ(items[2].value("TABL"), ListNaming::word(q(c.startTable), 1).toUtf8());
  for (size_t i = 0; i < sorted.size(); ++i) EXPECT_EQ(QString::fromUtf8(items[3 + i].value("FILD")), sorted[i].text);

  const QImage picture = drag->picture.toImage();
  EXPECT_EQ(picture.size(), QSize(255, c.pictureHeight));
  // Each selected row's band is outlined in grey; the bands of rows not
  // selected between them stay empty.
  const int first = sorted.front().index;
  for (int r = first; r <= sorted.back().index; ++r) {
    const bool selected = std::any_of(sorted.begin(), sorted.end(), [r](const auto& row) { return row.index == r; });
    const QColor edge = picture.pixelColor(0, 18 * (r - first) + 9);
    EXPECT_EQ(edge.alpha() > 0 && edge.red() == 191, selected) << "row " << r;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Selections, FieldDragBuilder,
    testing::Values(DragCase{"TwoRowsWithAGap", "track", {{2, q("Name")}, {4, q("[album]Title")}}, 104},
                    DragCase{"OneRowOfAnAliasedTable", "track t", {{0, q("Composer")}}, 68},
                    DragCase{"RowsGivenBottomUp",
                             "\"Liner Notes; 2nd\" n",
                             {{7, q("[artist]Name")}, {5, q("note text")}, {6, q("[track]Name")}},
                             104},
                    DragCase{"ATextWithAccents", "album", {{3, q("[artist]Nom \u00e9crit")}}, 68}),
    [](const testing::TestParamInfo<DragCase>& info) { return info.param.name; });

TEST(FieldDragBuilderEdges, NoRowStartsNoDrag) {
  EXPECT_FALSE(qrxprint::makeFieldDrag(q("track"), 250, 18, {}));
  EXPECT_TRUE(qrxprint::fieldDragPicture(250, 18, {}).isNull());
}

}  // namespace
