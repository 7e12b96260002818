// Streamed reads (Database::SQLSelectInBlocks) on SQLite, PostgreSQL and
// MariaDB, in autocommit and inside a transaction: the blocks carry every
// row in order exactly as SQLSelect reads them, a reader may keep a block
// or stop the read, a refused statement or an error at a given row ends the
// read cleanly, and the connection answers other statements between blocks
// and after the read.
#include "EngineTestConnection.h"

#include "db/engine/Database.h"

#include <gtest/gtest.h>

using enginetest::Engine;

namespace {

// The row count is tied to the block sizes below. Blocks of 700 give 700, 700, 700 and blocks of
// 1000 give 1000, 1000, 100, so any value from 2001 to 2100 keeps three blocks for both sizes. It
// must also be even for the case that reads exactly two blocks.
constexpr int kTracks = 2100;

// Each case calls makeTracks() first, runs one kind of read, and then checks that the connection
// is still usable, mostly through expectReadsAgain() or count(). The connection db, the engine's
// type names in mTest and exec() come from the base fixture.
class StreamedReads : public enginetest::EngineTest {
protected:
  // The names hold blanks, semicolons and a double quote, so SQL text must take them through these
  // helpers. A semicolon inside a quoted name must not count as the end of a statement, or plain
  // reads of these tables would be refused as two statements.
  QString q(const QString& name) const { return db->QuoteIdentifier(name); }
  QString tracks() const { return q(QStringLiteral("track \"list\"; 2")); }
  QString labels() const { return q(QStringLiteral("label; main")); }
  QString title() const { return q(QStringLiteral("title; name")); }

  // A catalogue of tracks with every common kind of value, NULLs scattered
  // through each column that takes them, non-ASCII texts and bytes that
  // hold NUL and 0xFF.
  void makeTracks() {
    // Created and filled before the tracks, whose label_id refers to these ids.
    exec(QStringLiteral("CREATE TABLE %1 (\n"
                        "  id INTEGER PRIMARY KEY,\n"
                        "  name VARCHAR(40)\n"
                        ")")
             .arg(labels()));
    exec(QStringLiteral("INSERT INTO %1 VALUES (1, 'Blue Note'), (2, 'ECM'), (3, 'Impulse!')").arg(labels()));
    exec(QStringLiteral("CREATE TABLE %1 (\n"
                        "  id INTEGER PRIMARY KEY,\n"
                        "  %2 VARCHAR(80),\n"
                        "  label_id INTEGER REFERENCES %3 (id),\n"
                        "  seconds BIGINT,\n"
                        "  price DECIMAL(8,2),\n"
                        "  rating DOUBLE PRECISION,\n"
                        "  cover %4,\n"
                        "  added %5,\n"
                        "  played BOOLEAN\n"
                        ")")
             .arg(tracks(), title(), labels(), mTest->type(QStringLiteral("blob")),
                  mTest->type(QStringLiteral("timestamp"))));
    // Takes the rows that cases write around or during a read, so that the tracks being read stay
    // unchanged.
    exec(QStringLiteral("CREATE TABLE plays (block_first INTEGER)"));
    // One transaction holds all the inserts; in autocommit each of the 2100 would commit by
    // itself. It is committed before the helper returns, so each case starts with no transaction
    // open.
    ASSERT_TRUE(db->BeginTransaction());
    for (int i = 1; i <= kTracks; ++i) {
      DatabaseRecord record;
      record.Int64Column(QStringLiteral("id"), i);
      // The NULLs follow different primes (7, 5, 11 and 13), so they fall on different rows and
      // sometimes together: row 7 lacks the title alone, row 35 both title and label.
      if (i % 7 == 0)
        record.NullColumn(QStringLiteral("title; name"));
      else
        record.Column(QStringLiteral("title; name"), QStringLiteral("Título ✓ 音 \"%1\"; '%1'").arg(i));
      if (i % 5 == 0)
        record.NullColumn(QStringLiteral("label_id"), FieldTypes::kInteger);
      else
        record.IntegerColumn(QStringLiteral("label_id"), i % 3 + 1);
      // The cast comes before the multiplication so that the product is computed in 64 bits.
      record.Int64Column(QStringLiteral("seconds"), qint64(i) * 1000003);
      // The price is handed over as decimal text, from 0.25 to 49.25, so it never passes through a
      // binary floating-point value.
      record.Column(QStringLiteral("price"), QStringLiteral("%1.25").arg(i % 50));
      if (i % 11 == 0)
        record.NullColumn(QStringLiteral("rating"), FieldTypes::kDouble);
      else
        record.DoubleColumn(QStringLiteral("rating"), i / 8.0);
      // The length 3 is given because the bytes begin with NUL, where a plain C string would end.
      // The tail varies from 0 to 39 bytes: row 40 stores just the three bytes, row 41 stores
      // four, the last with the value 41.
      if (i % 13 == 0)
        record.NullColumn(QStringLiteral("cover"), FieldTypes::kBinary);
      else
        record.BlobColumn(QStringLiteral("cover"), QByteArray("\x00\xff\x01", 3) + QByteArray(i % 40, char(i % 256)));
      // The remainders keep every part in range, and a day of at most 28 exists in each month. Row
      // 2100 gives 2024-01-01 12:00:07.
      record.DateColumn(QStringLiteral("added"), platform::DateTime(2024, 1 + i % 12, 1 + i % 28, i % 24, i % 60, 7));
      record.BooleanColumn(QStringLiteral("played"), i % 2 == 0);
      // The record calls take bare names, while the SQL texts take the quoted ones from tracks()
      // and title().
      ASSERT_TRUE(db->InsertRecord(QStringLiteral("track \"list\"; 2"), record)) << db->ErrorMessage().toStdString();
    }
    ASSERT_TRUE(db->Commit());
  }

  // The order by id is what lets blocks be compared with the whole result by position. The
  // empty-result case puts its WHERE clause in front of the words ORDER BY, so they must stay in
  // this text exactly once.
  QString everyTrack() const {
    return QStringLiteral("SELECT id, %1, label_id, seconds, price, rating, cover, added, played FROM %2 ORDER BY id")
        .arg(title(), tracks());
  }

  // Each column of the block's rows is what the whole result holds from
  // row `first` on: types, names, NULLs and bytes.
  static void expectRowsOf(const RecordSetPtr& all, qint64 first, const RecordSetPtr& block) {
    // A different column count would make the indexes below meaningless, so it ends the comparison
    // at once. Such a fatal assertion requires the function to return void.
    ASSERT_EQ(block->FieldCount(), all->FieldCount());
    // Column names and types are indexed from 0, whereas IdxField() further down counts from 1.
    for (int c = 0; c < all->FieldCount(); ++c) {
      EXPECT_EQ(block->ColumnName(c), all->ColumnName(c));
      EXPECT_EQ(block->ColumnType(c), all->ColumnType(c)) << all->ColumnName(c).toStdString();
    }
    // The whole result is shared by all comparisons and has a single cursor, so it is rewound each
    // time. For the second block of 700, first is 700 and the cursor ends on id 701.
    all->MoveFirst();
    for (qint64 skip = 0; skip < first; ++skip) all->MoveNext();
    // Both cursors move together. A block with rows beyond the end of the result fails here, but
    // one with too few does not; the caller's check of the block sizes covers that.
    for (block->MoveFirst(); !block->IsEOF(); block->MoveNext(), all->MoveNext()) {
      ASSERT_FALSE(all->IsEOF());
      for (int c = 1; c <= all->FieldCount(); ++c) {
        SCOPED_TRACE(testing::Message() << "row " << first << " column " << c);
        EXPECT_EQ(block->IdxField(c).IsNull(), all->IdxField(c).IsNull());
        EXPECT_EQ(block->IdxField(c).NativeValue(), all->IdxField(c).NativeValue());
      }
    }
  }

  // Gives -1 when the query fails, which no expected count equals. The text is appended as it
  // stands, so names that need quoting must arrive quoted.
  qint64 count(const QString& from) {
    RecordSetPtr rows = db->SQLSelect(QStringLiteral("SELECT COUNT(*) FROM ") + from);
    return rows && rows->RecordCount() == 1 ? rows->IdxField(1).IntegerValue() : -1;
  }

  // A full read after the case under test: the connection reads again.
  void expectReadsAgain() {
    // Passes no block size and so reads with the default one. It also works inside an open
    // transaction, where it shows that the transaction still accepts statements.
    qint64 rows = 0;
    EXPECT_TRUE(db->SQLSelectInBlocks(everyTrack(), [&](const RecordSetPtr& block) {
      rows += block->RecordCount();
      return true;
    })) << db->ErrorMessage().toStdString();
    EXPECT_EQ(rows, kTracks);
    EXPECT_FALSE(db->Error());
  }
};

TEST_P(StreamedReads, BlocksCarryEveryRowInOrderAsSQLSelectReadsThem) {
  makeTracks();
  // The reference for every comparison, read in one piece before any streamed read begins.
  const RecordSetPtr all = db->SQLSelect(everyTrack());
  ASSERT_TRUE(all) << db->ErrorMessage().toStdString();
  ASSERT_EQ(all->RecordCount(), kTracks);
  // The two bound values exclude nothing, so this must return the same 2100 rows. The IS NULL
  // branch is needed because NULL <> ? is not true: without it the 300 rows with a NULL title
  // would drop out and 1800 would remain.
  const QString bound = QStringLiteral("SELECT id, %1, label_id, seconds, price, rating, cover, added, played FROM %2 "
                                       "WHERE id > ? AND (%1 IS NULL OR %1 <> ?) ORDER BY id")
                            .arg(title(), tracks());
  // Four of the sixteen combinations, chosen so that each flag is on in two cases and off in two.
  struct Case {
    bool inTransaction;
    int blockRows;
    bool readerKeepsBlocks;
    bool boundValues;
  } cases[] = {
      {false, 700, false, false}, {false, 1000, true, true}, {true, 700, true, false}, {true, 1000, false, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "transaction " << c.inTransaction << ", block " << c.blockRows << ", kept "
                                    << c.readerKeepsBlocks << ", bound " << c.boundValues);
    if (c.inTransaction) {
      ASSERT_TRUE(db->BeginTransaction());
    }
    std::vector<RecordSetPtr> kept;
    std::vector<qint64> sizes;
    qint64 read = 0;
    const bool done = db->SQLSelectInBlocks(
        c.boundValues ? bound : everyTrack(),
        [&](const RecordSetPtr& block) {
          sizes.push_back(block->RecordCount());
          // Kept blocks are compared after the read has ended, which shows that later blocks do
          // not overwrite earlier ones. The others are compared at once, while read still holds
          // the position of the block's first row.
          if (c.readerKeepsBlocks)
            kept.push_back(block);
          else
            expectRowsOf(all, read, block);
          read += block->RecordCount();
          return true;
        },
        c.boundValues ? QVariantList{0, QStringLiteral("none of them")} : QVariantList{}, c.blockRows);
    EXPECT_TRUE(done) << db->ErrorMessage().toStdString();
    EXPECT_FALSE(db->Error());
    const qint64 full = c.blockRows;
    // The last block is the remainder: 2100 - 1400 = 700 or 2100 - 2000 = 100.
    EXPECT_EQ(sizes, (std::vector<qint64>{full, full, kTracks - 2 * full}));
    qint64 first = 0;
    for (const RecordSetPtr& block : kept) {
      expectRowsOf(all, first, block);
      first += block->RecordCount();
    }
    // The transaction opened by the case must outlast the read, or this commit fails.
    if (c.inTransaction) {
      ASSERT_TRUE(db->Commit());
    }
  }
}

TEST_P(StreamedReads, AResultWithoutRowsIsOneEmptyBlockWithItsColumns) {
  makeTracks();
  int calls = 0;
  // The reader is called once even without rows, so it can still learn the columns.
  EXPECT_TRUE(
      db->SQLSelectInBlocks(everyTrack().replace(QStringLiteral("ORDER BY"), QStringLiteral("WHERE id < 0 ORDER BY")),
                            [&](const RecordSetPtr& block) {
                              ++calls;
                              EXPECT_EQ(block->RecordCount(), 0);
                              EXPECT_TRUE(block->IsEOF());
                              EXPECT_EQ(block->FieldCount(), 9);
                              EXPECT_EQ(block->ColumnName(1), QStringLiteral("title; name"));
                              return true;
                            }));
  EXPECT_EQ(calls, 1);
  // A result of exactly two blocks ends without a third, empty one.
  calls = 0;
  // With blocks of 1050, a third and empty block would make the reader return false. That would
  // stop the read, and the call would then fail as well as the count.
  EXPECT_TRUE(db->SQLSelectInBlocks(
      everyTrack(),
      [&](const RecordSetPtr& block) {
        ++calls;
        return block->RecordCount() > 0;
      },
      {}, kTracks / 2));
  EXPECT_EQ(calls, 2);
}

TEST_P(StreamedReads, AReaderThatStopsEndsTheStatementAndSaysSo) {
  makeTracks();
  for (const bool inTransaction : {false, true}) {
    SCOPED_TRACE(inTransaction ? "in a transaction" : "in autocommit");
    if (inTransaction) {
      ASSERT_TRUE(db->BeginTransaction());
    }
    int calls = 0;
    // A reader's stop is reported as a failed call with a code of its own, so a caller can tell it
    // from an error of the engine.
    EXPECT_FALSE(db->SQLSelectInBlocks(
        everyTrack(),
        [&](const RecordSetPtr&) {
          ++calls;
          return false;
        },
        {}, 500));
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(db->ErrorCode(), Database::kReadStopped);
    // In autocommit nothing may stay open that the read needed for itself; in a transaction the
    // caller's own must remain.
    EXPECT_EQ(db->InTransaction(), inTransaction);
    EXPECT_EQ(count(tracks()), kTracks);
    expectReadsAgain();
    if (inTransaction) {
      EXPECT_TRUE(db->Commit()) << db->ErrorMessage().toStdString();
    }
  }
}

TEST_P(StreamedReads, AStatementTheServerRefusesEndsCleanly) {
  makeTracks();
  const QString twoStatements = QStringLiteral("SELECT id FROM %1; DELETE FROM %1").arg(tracks());
  // The first two are errors in the statement itself; the last two are valid statements refused
  // for being two in one text.
  const QString refused[] = {QStringLiteral("SELECT id FROM no_such_table"),
                             QStringLiteral("SELEC id FROM ") + tracks(), twoStatements,
                             QStringLiteral("SELECT 1 AS a;\nSELECT 2 AS b")};
  for (const QString& sql : refused) {
    SCOPED_TRACE(sql.toStdString());
    int calls = 0;
    EXPECT_FALSE(db->SQLSelectInBlocks(sql, [&](const RecordSetPtr&) {
      ++calls;
      return true;
    }));
    EXPECT_EQ(calls, 0);
    // Saved now, because the SQLSelect() below sets the connection's error anew.
    const qint64 code = db->ErrorCode();
    EXPECT_NE(code, 0);
    EXPECT_NE(code, Database::kReadStopped);
    EXPECT_FALSE(db->ErrorMessage().isEmpty());
    // Two statements are refused as SQLSelect refuses them.
    EXPECT_FALSE(db->SQLSelect(sql));
    if (sql != refused[0] && sql != refused[1]) {
      EXPECT_EQ(code, db->ErrorCode());
    }
  }
  // The DELETE in twoStatements would have emptied the table, so a full count proves it never ran.
  EXPECT_EQ(count(tracks()), kTracks) << "the second statement ran";
  // Trailing semicolons, blanks and comments are no second statement.
  EXPECT_TRUE(db->SQLSelectInBlocks(QStringLiteral("SELECT id FROM %1 ;; -- the end\n").arg(tracks()),
                                    [](const RecordSetPtr&) { return true; }))
      << db->ErrorMessage().toStdString();
  expectReadsAgain();
}

TEST_P(StreamedReads, AnErrorAtARowEndsTheReadAfterTheBlocksBeforeIt) {
  makeTracks();
  // Each engine fails at row 1500, once the first block was handed over.
  QString failing;
  switch (GetParam()) {
    case Engine::SQLite:
      // The ELSE branch takes abs() of the smallest 64-bit integer, whose positive value does not
      // fit, so SQLite reports an integer overflow.
      failing = QStringLiteral("SELECT CASE WHEN id < 1500 THEN id ELSE abs(-9223372036854775807 - 1) END FROM %1 "
                               "ORDER BY id")
                    .arg(tracks());
      break;
    case Engine::PostgreSQL:
      // The cast stands outside the CASE and so depends on the row. Written as 'x'::int inside the
      // ELSE, it would be a constant that PostgreSQL may evaluate while planning, failing before
      // any row.
      failing = QStringLiteral("SELECT CASE WHEN i < 1500 THEN i::text ELSE 'x' END::int FROM generate_series(1, %1) "
                               "AS i")
                    .arg(kTracks);
      break;
    case Engine::MariaDB:
      // A subquery used as a value may give one row at most; this one gives two, an error raised
      // when it is evaluated.
      failing = QStringLiteral("SELECT IF(id < 1500, id, (SELECT 1 UNION SELECT 2)) FROM %1 ORDER BY id").arg(tracks());
      break;
  }
  // The rows past those a reader took are never its concern: one that
  // stops after the first block hears nothing of the failing row, and a
  // transaction around the read keeps what it wrote.
  for (const bool inTransaction : {false, true}) {
    // MariaDB's cursor in a transaction holds the whole result before its
    // first row: the failing row fails the opening there.
    if (inTransaction && GetParam() == Engine::MariaDB) continue;
    for (const bool readerStops : {false, true}) {
      SCOPED_TRACE(testing::Message() << "transaction " << inTransaction << ", reader stops " << readerStops);
      // Clears what an earlier round committed, so that the count of 1 below can come from this
      // round alone.
      exec(QStringLiteral("DELETE FROM plays"));
      if (inTransaction) {
        ASSERT_TRUE(db->BeginTransaction());
        exec(QStringLiteral("INSERT INTO plays VALUES (1)"));
      }
      std::vector<qint64> sizes;
      qint64 last = 0;
      EXPECT_FALSE(db->SQLSelectInBlocks(failing, [&](const RecordSetPtr& block) {
        sizes.push_back(block->RecordCount());
        block->MoveLast();
        last = block->IdxField(1).IntegerValue();
        return !readerStops;
      }));
      // Row 1500 lies in the second default block, rows 1001 to 2000. The good rows 1001 to 1499
      // are not handed over as a shorter block.
      EXPECT_EQ(sizes, std::vector<qint64>{1000});
      EXPECT_EQ(last, 1000);
      if (readerStops) {
        EXPECT_EQ(db->ErrorCode(), Database::kReadStopped);
      } else {
        EXPECT_NE(db->ErrorCode(), 0);
        EXPECT_NE(db->ErrorCode(), Database::kReadStopped);
      }
      EXPECT_EQ(db->InTransaction(), inTransaction);
      // A stopped read leaves the transaction fit to commit. After a real error it is rolled back
      // first, since PostgreSQL refuses further statements in a failed transaction and the read
      // below would fail.
      if (inTransaction && readerStops) {
        EXPECT_TRUE(db->Commit()) << db->ErrorMessage().toStdString();
        EXPECT_EQ(count(QStringLiteral("plays")), 1);
      } else if (inTransaction) {
        ASSERT_TRUE(db->Rollback());
      }
      expectReadsAgain();
    }
  }
}

TEST_P(StreamedReads, TheConnectionAnswersOtherStatementsBetweenBlocks) {
  makeTracks();
  for (const bool inTransaction : {false, true}) {
    SCOPED_TRACE(inTransaction ? "in a transaction" : "in autocommit");
    // The autocommit round leaves its three rows in plays for good; without this the second round
    // would count six.
    exec(QStringLiteral("DELETE FROM plays"));
    if (inTransaction) {
      // Rows the transaction wrote and nobody else sees yet are read too.
      ASSERT_TRUE(db->BeginTransaction());
      // These ids sort after 2100, so they lengthen the last block from 100 to 102 rows and the
      // number of blocks stays three.
      exec(QStringLiteral("INSERT INTO %1 (id, label_id) VALUES (9001, 1), (9002, 2)").arg(tracks()));
    }
    const qint64 expected = kTracks + (inTransaction ? 2 : 0);
    qint64 read = 0;
    EXPECT_TRUE(db->SQLSelectInBlocks(
        everyTrack(),
        [&](const RecordSetPtr& block) {
          RecordSetPtr largest = db->SQLSelect(QStringLiteral("SELECT MAX(id) FROM ") + tracks());
          EXPECT_TRUE(largest && largest->IdxField(1).IntegerValue() == (inTransaction ? 9002 : kTracks))
              << db->ErrorMessage().toStdString();
          DatabaseRecord play;
          play.IntegerColumn(QStringLiteral("block_first"), block->IdxField(1).IntegerValue());
          EXPECT_TRUE(db->InsertRecord(QStringLiteral("plays"), play)) << db->ErrorMessage().toStdString();
          // A read of its own inside the reader, a row per block.
          QStringList names;
          // With a block size of 1 the inner read also spans several blocks, so two streamed reads
          // are open on the connection at once.
          EXPECT_TRUE(db->SQLSelectInBlocks(
              QStringLiteral("SELECT name FROM %1 ORDER BY id").arg(labels()),
              [&](const RecordSetPtr& inner) {
                names << inner->IdxField(1).StringValue();
                return true;
              },
              {}, 1))
              << db->ErrorMessage().toStdString();
          EXPECT_EQ(names,
                    (QStringList{QStringLiteral("Blue Note"), QStringLiteral("ECM"), QStringLiteral("Impulse!")}));
          // The outer block is used again after the inner statements, which must not have
          // disturbed it.
          read += block->RecordCount();
          return true;
        },
        {}, 1000))
        << db->ErrorMessage().toStdString();
    EXPECT_EQ(read, expected);
    // One row for each outer block: 1000, 1000 and the rest.
    EXPECT_EQ(count(QStringLiteral("plays")), 3);
    if (inTransaction) {
      ASSERT_TRUE(db->Rollback());
      EXPECT_EQ(count(tracks()), kTracks);
    }
  }
}

TEST_P(StreamedReads, ClosingTheConnectionDuringTheReadEndsIt) {
  makeTracks();
  ASSERT_TRUE(db->BeginTransaction());
  int calls = 0;
  // The reader returns true, so it is the closed connection that ends the read, and the code is
  // kNotConnected and not kReadStopped.
  EXPECT_FALSE(db->SQLSelectInBlocks(
      everyTrack(),
      [&](const RecordSetPtr&) {
        ++calls;
        db->Close();
        return true;
      },
      {}, 500));
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(db->ErrorCode(), Database::kNotConnected);
  // The tracks were committed by makeTracks(), so closing inside the later transaction loses none
  // of them.
  ASSERT_TRUE(db->Connect()) << db->ErrorMessage().toStdString();
  expectReadsAgain();
}

INSTANTIATE_TEST_SUITE_P(AllEngines, StreamedReads,
                         ::testing::Values(Engine::SQLite, Engine::PostgreSQL, Engine::MariaDB),
                         [](const ::testing::TestParamInfo<Engine>& info) {
                           // GoogleTest appends this to the test names, so each engine's name must
                           // be unique and made of letters, digits or underscores.
                           return enginetest::engineName(info.param).toStdString();
                         });

}  // namespace
