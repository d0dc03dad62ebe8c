/*
 * Checks the history log against real files in a temporary folder, both through its own appends
 * and with hand-written text that holds damaged lines. The exact stored bytes are pinned, so a
 * change to the JSON form shows up here. The last two tests cover how a session's outcome is
 * chosen and how finishing a session updates the log and the store together.
 */
#include "tervane_core/instances/history.hpp"

#include <gtest/gtest.h>

#include "tervane_core/instances/instance_store.hpp"
#include "tervane_testkit/file_contents.hpp"
#include "tervane_testkit/temp_dir.hpp"

namespace tervane_core::instances {
namespace {

namespace fs = std::filesystem;

class HistoryTest : public ::testing::Test {
 protected:
  // This only builds a path and creates nothing, so tests that start with an append also cover the
  // making of missing folders.
  fs::path root() const { return dir_.path() / "data"; }
  // Each call builds a new HistoryLog, so what one call writes reaches the next only through the
  // file.
  HistoryLog log() const { return HistoryLog::for_instance(root(), "g"); }

  tervane_testkit::TempDir dir_;
};

TEST_F(HistoryTest, MissingFileIsAnEmptyHistory) {
  auto read = log().read();
  ASSERT_TRUE(read);
  EXPECT_TRUE(read->events.empty());
  EXPECT_EQ(read->skipped, 0u);
}

TEST_F(HistoryTest, AppendsExactLines) {
  ASSERT_TRUE(log().append(SessionEvent{12, 30, 0, SessionOutcome::Clean}));
  ASSERT_TRUE(log().append(ChangeEvent{45, ChangeKind::Repaired, "game files"}));
  // The empty exit code must appear as null in the text below, not be left out.
  ASSERT_TRUE(log().append(SessionEvent{50, 1, std::nullopt, SessionOutcome::FailedToStart}));
  const std::string text = tervane_testkit::file_contents(root() / "profiles/g/history.jsonl");
  EXPECT_EQ(
      text,
      "{\"event\":\"session\",\"started\":12,\"seconds\":30,\"exit_code\":0,\"outcome\":\"clean\"}\n"
      "{\"event\":\"change\",\"at\":45,\"kind\":\"repaired\",\"subject\":\"game files\"}\n"
      "{\"event\":\"session\",\"started\":50,\"seconds\":1,\"exit_code\":null,\"outcome\":\"failed_to_start\"}\n");
}

TEST_F(HistoryTest, ReadsWhatItCanAndCountsTheRest) {
  // Two blank lines count as nothing. The world_copied line is read despite its key order, extra
  // key and carriage return, and so is the session without exit_code. The other six are skipped:
  // unknown kind, repeated key, missing subject, trailing text, unknown event and a last line cut
  // short.
  dir_.write("data/profiles/g/history.jsonl",
             "\n"
             "   \n"
             "{\"event\":\"change\",\"at\":1,\"kind\":\"exploded\",\"subject\":\"\"}\n"
             "{\"kind\":\"world_copied\",\"subject\":\"w\",\"at\":2,\"event\":\"change\",\"extra\":1}\r\n"
             "{\"event\":\"session\",\"started\":3,\"seconds\":4,\"outcome\":\"crashed\"}\n"
             "{\"event\":\"session\",\"started\":3,\"started\":3,\"seconds\":4,\"outcome\":\"crashed\"}\n"
             "{\"event\":\"change\",\"at\":1,\"kind\":\"repaired\"}\n"
             "{\"event\":\"change\",\"at\":1,\"kind\":\"repaired\",\"subject\":\"x\"} trailing\n"
             "{\"event\":\"reboot\"}\n"
             "{\"event\":\"session\",\"started\":9,\"seconds\":1,\"exit_code\":1,\"outcome\":\"stop");
  auto read = log().read();
  ASSERT_TRUE(read);
  ASSERT_EQ(read->events.size(), 2u);
  EXPECT_EQ(std::get<ChangeEvent>(read->events[0]), (ChangeEvent{2, ChangeKind::WorldCopied, "w"}));
  EXPECT_EQ(std::get<SessionEvent>(read->events[1]), (SessionEvent{3, 4, std::nullopt, SessionOutcome::Crashed}));
  EXPECT_EQ(read->skipped, 6u);
}

// A write cut short by a crash or a full disk leaves a line without its line feed; the next
// append must start a line of its own rather than join it.
TEST_F(HistoryTest, AppendAfterALineWithoutLineFeedStartsANewLine) {
  const std::string whole = "{\"event\":\"change\",\"at\":1,\"kind\":\"repaired\",\"subject\":\"x\"}";
  // The three starts are a whole event without its line feed, a whole event followed by a torn
  // one, and blanks only. They read as 1, 1 and 0 events with 0, 1 and 0 skipped.
  for (const std::string& before : {whole, whole + "\n{\"event\":\"session\",\"star", std::string("  ")}) {
    SCOPED_TRACE(before);
    dir_.write("data/profiles/g/history.jsonl", before);
    // Reading before the append gives the baseline: afterwards there must be exactly one more
    // event and the same number skipped, so a torn line stays torn and harms no neighbour.
    auto first = log().read();
    ASSERT_TRUE(first);
    ASSERT_TRUE(log().append(SessionEvent{5, 6, 0, SessionOutcome::Clean}));
    // The earlier bytes must survive as they were, even the torn ones.
    EXPECT_TRUE(tervane_testkit::file_contents(log().path()).starts_with(before));
    auto read = log().read();
    ASSERT_TRUE(read);
    ASSERT_EQ(read->events.size(), first->events.size() + 1);
    EXPECT_EQ(std::get<SessionEvent>(read->events.back()), (SessionEvent{5, 6, 0, SessionOutcome::Clean}));
    EXPECT_EQ(read->skipped, first->skipped);
  }
}

TEST_F(HistoryTest, TextThatIsNotUtf8FailsTheRead) {
  // The byte 0xff never occurs in UTF-8. The whole read fails here, rather than one line being
  // skipped, and sessions passes that error on.
  dir_.write("data/profiles/g/history.jsonl", "\xff\xfe\n");
  EXPECT_FALSE(log().read());
  EXPECT_FALSE(log().sessions());
}

TEST_F(HistoryTest, SessionsNewestFirst) {
  ASSERT_TRUE(log().append(SessionEvent{1, 1, 0, SessionOutcome::Clean}));
  // The change between the two sessions must be filtered out without disturbing their order.
  ASSERT_TRUE(log().append(ChangeEvent{2, ChangeKind::SnapshotCreated, "s"}));
  ASSERT_TRUE(log().append(SessionEvent{3, 1, 0, SessionOutcome::Clean}));
  auto sessions = log().sessions();
  ASSERT_TRUE(sessions);
  ASSERT_EQ(sessions->size(), 2u);
  EXPECT_EQ((*sessions)[0].started, 3u);
  EXPECT_EQ((*sessions)[1].started, 1u);
}

TEST_F(HistoryTest, RecordChangeStampsNow) {
  history::record_change(root(), "g", ChangeKind::ContentAdded, "Sodium");
  auto read = log().read();
  ASSERT_EQ(read->events.size(), 1u);
  const auto& change = std::get<ChangeEvent>(read->events[0]);
  // The exact time cannot be known here, so a lower bound in Unix seconds shows that the stamp
  // comes from a clock and not from the default 0.
  EXPECT_GT(change.at, 1'700'000'000u);
  EXPECT_EQ(change.subject, "Sodium");
}

TEST(SessionOutcome, FromTheWayTheGameEnded) {
  struct Case {
    SessionEnd end;
    SessionOutcome outcome;
  };
  // The last two cases pin the order of the checks: exit code 0 after a stop by the user is
  // Stopped, not Clean, and a stop before the start was reported is Stopped, not FailedToStart.
  // Members left out keep their defaults, so stopped_by_user is false in the first four.
  for (const Case& c : {
           Case{{.exit_code = 0, .reported_start = true}, SessionOutcome::Clean},
           Case{{.exit_code = 1, .reported_start = true}, SessionOutcome::Crashed},
           Case{{.exit_code = std::nullopt, .reported_start = true}, SessionOutcome::Crashed},
           Case{{.exit_code = 0, .reported_start = false}, SessionOutcome::FailedToStart},
           Case{{.exit_code = 0, .stopped_by_user = true, .reported_start = true}, SessionOutcome::Stopped},
           Case{{.exit_code = 3, .stopped_by_user = true}, SessionOutcome::Stopped},
       }) {
    EXPECT_EQ(history::outcome_of(c.end), c.outcome);
  }
}

TEST_F(HistoryTest, FinishSessionKeepsPlayTimeAndHistoryInStep) {
  auto store = InstanceStore::open(root());
  ASSERT_TRUE(store);
  ASSERT_TRUE(store->create_as("g", {.name = "G", .game_version = "1"}, {}, true, 1));
  ASSERT_TRUE(history::finish_session(*store, "g", 100, {.exit_code = 0, .seconds = 60, .reported_start = true}));
  EXPECT_EQ(store->get("g")->play_seconds, 60u);
  // last_played is the time the session started, 100, not its end at 160.
  EXPECT_EQ(store->get("g")->last_played, 100u);
  EXPECT_EQ(log().sessions()->front(), (SessionEvent{100, 60, 0, SessionOutcome::Clean}));

  // A folder where the log file should be makes the append fail.
  ASSERT_TRUE(store->create_as("h", {.name = "H", .game_version = "1"}, {}, true, 1));
  // The parent folder can still be created, so the failure comes from writing the line itself.
  fs::create_directories(root() / "profiles/h/history.jsonl");
  auto failed = history::finish_session(*store, "h", 100, {.exit_code = 0, .seconds = 60, .reported_start = true});
  ASSERT_FALSE(failed);
  EXPECT_TRUE(failed.error().message().starts_with("library storage failed: ")) << failed.error().message();
  // The failed append returned before the store was updated, so neither play time nor last played
  // has changed.
  EXPECT_EQ(store->get("h")->play_seconds, 0u);
  EXPECT_FALSE(store->get("h")->last_played);
}

}  // namespace
}  // namespace tervane_core::instances
