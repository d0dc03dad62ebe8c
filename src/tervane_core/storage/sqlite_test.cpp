/*
 * Exercises the SQLite wrapper against real database files, each test in a temporary directory of
 * its own. Results carry either a value or an error and test false on failure, so ASSERT guards
 * what later lines dereference and EXPECT checks the rest. The directory is declared before the
 * connections because locals are destroyed in reverse order, which ends the connections first.
 */
#include "tervane_core/storage/sqlite.hpp"

#include <gtest/gtest.h>

#include "tervane_testkit/temp_dir.hpp"

namespace tervane_core::storage {
namespace {

TEST(Sqlite, BoundValuesRoundTripAndStayData) {
  tervane_testkit::TempDir dir;
  auto db = Database::open(dir.path() / "t.db");
  ASSERT_TRUE(db) << db.error().message();
  ASSERT_TRUE(db->execute("CREATE TABLE t (name TEXT, n INTEGER, note TEXT)"));

  // A hostile text is stored as it is, never read as SQL.
  const std::string hostile = "x'); DROP TABLE t; --";
  // Parameters count from 1 and columns from 0: the empty optional bound to ?3 is stored as NULL
  // and read back as nullopt from column 2.
  ASSERT_TRUE(db->run("INSERT INTO t VALUES (?1, ?2, ?3)", hostile, std::int64_t{-7}, std::optional<std::string>{}));
  EXPECT_EQ(db->changes(), 1);
  EXPECT_EQ(db->last_insert_rowid(), 1);

  auto select = db->prepare("SELECT name, n, note FROM t WHERE name = ?1");
  ASSERT_TRUE(select);
  ASSERT_TRUE(select->bind(1, hostile));
  // A step has two answers: the outer one says whether it ran, the inner one whether a row is
  // there. The second step below succeeds and holds false.
  auto row = select->step();
  ASSERT_TRUE(row && *row);
  EXPECT_EQ(select->column_text(0), hostile);
  EXPECT_EQ(select->column_int64(1), -7);
  EXPECT_EQ(select->column_optional_text(2), std::nullopt);
  auto done = select->step();
  ASSERT_TRUE(done);
  EXPECT_FALSE(*done);
}

TEST(Sqlite, ErrorsAreValues) {
  tervane_testkit::TempDir dir;
  auto db = Database::open(dir.path() / "t.db");
  ASSERT_TRUE(db);
  auto bad = db->prepare("SELEC nothing");
  ASSERT_FALSE(bad);
  EXPECT_NE(bad.error().message().find("syntax error"), std::string::npos);

  ASSERT_TRUE(db->execute("CREATE TABLE u (id TEXT PRIMARY KEY)"));
  ASSERT_TRUE(db->run("INSERT INTO u VALUES (?1)", "a"));
  auto duplicate = db->run("INSERT INTO u VALUES (?1)", "a");
  ASSERT_FALSE(duplicate);
  EXPECT_TRUE(duplicate.error().is_constraint());

  // The parent directory "none" does not exist, and opening must fail rather than create it.
  auto missing = Database::open(dir.path() / "none" / "t.db");
  EXPECT_FALSE(missing);
}

TEST(Sqlite, TransactionRollsBackUnlessCommitted) {
  tervane_testkit::TempDir dir;
  auto db = Database::open(dir.path() / "t.db");
  ASSERT_TRUE(db);
  ASSERT_TRUE(db->execute("CREATE TABLE t (n INTEGER)"));
  {
    // Leaving the scope without commit() undoes the insert of 1, so only the 2 of the next block
    // reaches group_concat.
    auto tx = db->begin();
    ASSERT_TRUE(tx);
    ASSERT_TRUE(db->run("INSERT INTO t VALUES (1)"));
  }
  {
    auto tx = db->begin();
    ASSERT_TRUE(db->run("INSERT INTO t VALUES (2)"));
    ASSERT_TRUE(tx->commit());
  }
  auto count = db->prepare("SELECT group_concat(n) FROM t");
  ASSERT_TRUE(count && *count->step());
  EXPECT_EQ(count->column_text(0), "2");
  EXPECT_FALSE(db->in_transaction());
}

TEST(Sqlite, BusyConnectionWaitsThenReportsBusy) {
  tervane_testkit::TempDir dir;
  auto first = Database::open(dir.path() / "t.db");
  ASSERT_TRUE(first);
  ASSERT_TRUE(first->execute("CREATE TABLE t (n INTEGER)"));
  // The short timeout keeps the wait for the lock held by `first` to about 20 ms.
  auto second = Database::open(dir.path() / "t.db", {.busy_timeout = std::chrono::milliseconds(20)});
  ASSERT_TRUE(second);

  auto held = first->begin();
  ASSERT_TRUE(held);
  // Neither transaction has run a statement yet, so this passes only if begin() itself takes the
  // write lock.
  auto blocked = second->begin();
  ASSERT_FALSE(blocked);
  EXPECT_TRUE(blocked.error().is_busy());
  ASSERT_TRUE(held->commit());
  EXPECT_TRUE(second->begin());
}

}  // namespace
}  // namespace tervane_core::storage
