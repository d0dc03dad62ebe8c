/*
 * Runs the log against real files in a temporary folder made for each test. Records go in through
 * append, or as raw text where a damaged file is needed, and come back through read and recent;
 * compact is checked on the rewritten file. Since the log caches nothing, a test may change the
 * file between two calls and the next call sees it.
 */
#include "tervane_core/activity/activity_log.hpp"

#include <fstream>
#include <string>

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "tervane_testkit/file_contents.hpp"
#include "tervane_testkit/temp_dir.hpp"

namespace tervane_core::activity {
namespace {

FinishedTask task(std::string subject, std::uint64_t finished, TaskCategory category = TaskCategory::Install) {
  FinishedTask t;
  t.category = category;
  t.label = TaskLabel::typed(TaskAction::InstallGame, std::move(subject));
  // The start lies five seconds before the finish but stops at 0, because the times are unsigned
  // and would wrap: 20 gives 15, while 1 gives 0.
  t.started = finished > 5 ? finished - 5 : 0;
  t.finished = finished;
  t.outcome = TaskOutcome::succeeded();
  return t;
}

// Works only for labels built with TaskLabel::typed; on a plain text label std::get throws
// std::bad_variant_access.
std::string subject(const FinishedTask& t) { return std::get<TaskLabel::Typed>(t.label.value).subject; }

TEST(ActivityLog, a_missing_file_reads_empty_and_the_first_append_creates_folder_and_file) {
  tervane_testkit::TempDir dir;
  // The "data" folder does not exist yet, so the first append has to create it; read and recent
  // before that must already succeed with nothing.
  auto log = ActivityLog::open(dir.path() / "data");
  EXPECT_EQ(log.path(), dir.path() / "data" / "activity.jsonl");

  auto empty = log.read();
  ASSERT_TRUE(empty.has_value());
  EXPECT_TRUE(empty->tasks.empty());
  EXPECT_EQ(empty->unreadable, 0u);
  EXPECT_TRUE(log.recent(std::nullopt, 30)->empty());

  FinishedTask failed;
  failed.category = TaskCategory::Repair;
  failed.label = TaskLabel::text("Repairing \"Survival\"");
  failed.started = 10;
  failed.finished = 12;
  failed.outcome = TaskOutcome::failed("disk full");
  ASSERT_TRUE(log.append(failed).has_value());

  FinishedTask retried = task("Survival", 20);
  retried.instance_id = "survival";
  retried.outcome = TaskOutcome::cancelled();
  retried.retry = RetryAction{RetryAction::InstallInstance{"survival"}};
  ASSERT_TRUE(log.append(retried).has_value());

  // Pins the exact bytes on disk, key order included. The first record shows that an absent
  // instance_id is written as null while an absent retry leaves no key; the second has both. Its
  // start of 15 comes from task("Survival", 20).
  EXPECT_EQ(tervane_testkit::file_contents(log.path()),
            "{\"category\":\"repair\",\"label\":\"Repairing \\\"Survival\\\"\",\"instance_id\":null,\"started\":10,"
            "\"finished\":12,\"outcome\":{\"result\":\"failed\",\"message\":\"disk full\"}}\n"
            "{\"category\":\"install\",\"label\":{\"action\":\"install_game\",\"subject\":\"Survival\"},"
            "\"instance_id\":\"survival\",\"started\":15,\"finished\":20,\"outcome\":{\"result\":\"cancelled\"},"
            "\"retry\":{\"action\":\"install_instance\",\"instance\":\"survival\"}}\n");

  auto back = log.read();
  ASSERT_TRUE(back.has_value());
  ASSERT_EQ(back->tasks.size(), 2u);
  EXPECT_EQ(back->tasks[0], failed);
  EXPECT_EQ(back->tasks[1], retried);
  EXPECT_EQ(back->unreadable, 0u);
}

TEST(ActivityLog, counts_unreadable_lines_and_keeps_reading) {
  tervane_testkit::TempDir dir;
  const std::string good =
      R"({"category":"download","label":"Mods","started":1,"finished":2,"outcome":{"result":"succeeded"}})";
  // Each entry fails for its own reason, such as missing keys, an unknown value, a failure without
  // its message, a repeated key or text after the object. A new bad line needs no other change, as
  // the expected count is the array size.
  const std::string lines[] = {
      "{}",
      R"({"category":"downloads","label":"x","started":1,"finished":2,"outcome":{"result":"succeeded"}})",
      R"({"category":"install","label":"x","started":1,"finished":2,"outcome":{"result":"done"}})",
      R"({"category":"install","label":"x","started":1,"finished":2,"outcome":{"result":"failed"}})",
      R"({"category":"install","label":{"action":"fly","subject":"x"},"started":1,"finished":2,"outcome":{"result":"succeeded"}})",
      R"({"category":"install","label":7,"started":1,"finished":2,"outcome":{"result":"succeeded"}})",
      R"({"category":"install","label":"x","started":1,"finished":2,"outcome":{"result":"succeeded"},"retry":{"action":"reinstall"}})",
      R"({"category":"install","label":"x","started":1,"started":1,"finished":2,"outcome":{"result":"succeeded"}})",
      R"({"category":"install","label":"x","finished":2,"outcome":{"result":"succeeded"}})",
      R"({"category":"install","label":"x","started":1,"finished":2,"outcome":{"result":"succeeded"}} x)",
      "not json",
  };
  // The good record ends in CR LF and is followed by an empty line and one of blanks only. None of
  // these may add to the unreadable count.
  std::string text = good + "\r\n\n   \t\n";
  for (const auto& line : lines) text += line + "\n";
  // The last line has no final line feed and still counts.
  text +=
      R"({"label":"Last","outcome":{"result":"succeeded"},"finished":9,"started":8,"category":"update","retry":null,"extra":[1]})";
  dir.write("activity.jsonl", text);

  auto log = ActivityLog::open(dir.path());
  auto contents = log.read();
  ASSERT_TRUE(contents.has_value());
  EXPECT_EQ(contents->unreadable, std::size(lines));
  ASSERT_EQ(contents->tasks.size(), 2u);
  EXPECT_EQ(contents->tasks[0].label, TaskLabel::text("Mods"));
  EXPECT_FALSE(contents->tasks[0].instance_id.has_value());
  EXPECT_FALSE(contents->tasks[0].retry.has_value());
  // The last record has its keys in another order, a null retry and an unknown "extra" key, and is
  // still accepted.
  EXPECT_EQ(contents->tasks[1].category, TaskCategory::Update);
}

TEST(ActivityLog, a_line_that_is_not_utf8_is_skipped_and_clearing_always_works) {
  tervane_testkit::TempDir dir;
  const std::string good =
      R"({"category":"install","label":"Kept","started":1,"finished":2,"outcome":{"result":"succeeded"}})";
  // The byte 0xFF never occurs in UTF-8, and 0xC3 opens a two-byte sequence that the line feed
  // cuts off, so read counts two unreadable lines around the good one.
  dir.write("activity.jsonl", "{\"label\":\"\xff\"}\n" + good + "\n\xc3\n");
  auto log = ActivityLog::open(dir.path());
  auto contents = log.read();
  ASSERT_TRUE(contents.has_value()) << contents.error().message();
  EXPECT_EQ(contents->unreadable, 2u);
  ASSERT_EQ(contents->tasks.size(), 1u);
  EXPECT_EQ(contents->tasks[0].label, TaskLabel::text("Kept"));
  EXPECT_EQ(log.recent(std::nullopt, 5)->size(), 1u);

  ASSERT_TRUE(log.compact(0).has_value());
  EXPECT_EQ(tervane_testkit::file_contents(log.path()), "");

  // Clearing does not depend on reading the old file at all.
  dir.write("activity.jsonl", good + "\n");
  // Without permissions on the file an ordinary user cannot read it, yet clearing renames a new
  // file over it, which needs rights on the folder only.
  std::filesystem::permissions(log.path(), std::filesystem::perms::none);
  EXPECT_TRUE(log.compact(0).has_value());
  EXPECT_EQ(tervane_testkit::file_contents(log.path()), "");
}

TEST(ActivityLog, an_append_after_a_cut_short_line_starts_a_line_of_its_own) {
  tervane_testkit::TempDir dir;
  auto log = ActivityLog::open(dir.path());
  ASSERT_TRUE(log.append(task("first", 10)).has_value());
  {
    // The inner block closes the stream, so the partial line is on disk before the next append.
    // That append must write the missing line feed first, which leaves three lines with the middle
    // one unreadable.
    std::ofstream cut(log.path(), std::ios::binary | std::ios::app);
    cut << R"({"category":"install","label":)";
  }
  ASSERT_TRUE(log.append(task("second", 20)).has_value());

  auto contents = log.read();
  ASSERT_TRUE(contents.has_value());
  EXPECT_EQ(contents->unreadable, 1u);
  ASSERT_EQ(contents->tasks.size(), 2u);
  EXPECT_EQ(subject(contents->tasks[1]), "second");
}

TEST(ActivityLog, an_unwritable_file_fails_the_append) {
  tervane_testkit::TempDir dir;
  // A folder where the file should be cannot be opened for appending, whoever runs the test.
  std::filesystem::create_directories(dir.path() / "activity.jsonl");
  auto log = ActivityLog::open(dir.path());
  auto appended = log.append(task("x", 1));
  ASSERT_FALSE(appended.has_value());
  EXPECT_EQ(appended.error().kind(), ServiceError::Kind::Io);
}

TEST(ActivityLog, recent_gives_the_newest_first_with_limit_and_category) {
  tervane_testkit::TempDir dir;
  auto log = ActivityLog::open(dir.path());
  ASSERT_TRUE(log.append(task("a", 1, TaskCategory::Install)).has_value());
  ASSERT_TRUE(log.append(task("b", 2, TaskCategory::Download)).has_value());
  ASSERT_TRUE(log.append(task("c", 3, TaskCategory::Install)).has_value());
  ASSERT_TRUE(log.append(task("d", 4, TaskCategory::Download)).has_value());

  // Four records and a limit of 3 give d, c, b; the walk from the end stops before a.
  auto all = log.recent(std::nullopt, 3);
  ASSERT_TRUE(all.has_value());
  ASSERT_EQ(all->size(), 3u);
  EXPECT_EQ(subject((*all)[0]), "d");
  EXPECT_EQ(subject((*all)[2]), "b");

  // Records of another category are skipped without using up the limit.
  auto installs = log.recent(TaskCategory::Install, 10);
  ASSERT_EQ(installs->size(), 2u);
  EXPECT_EQ(subject((*installs)[0]), "c");
  EXPECT_EQ(subject((*installs)[1]), "a");

  EXPECT_TRUE(log.recent(std::nullopt, 0)->empty());
}

TEST(ActivityLog, compact_keeps_the_last_readable_records_in_file_order) {
  tervane_testkit::TempDir dir;
  auto log = ActivityLog::open(dir.path());
  for (int i = 1; i <= 5; ++i) {
    ASSERT_TRUE(log.append(task(std::to_string(i), static_cast<std::uint64_t>(i))).has_value());
    if (i == 4) {
      std::ofstream junk(log.path(), std::ios::binary | std::ios::app);
      junk << "junk\n";
    }
  }
  // The file holds 1, 2, 3, 4, junk, 5. Five records are readable, so the kept ones start at index
  // 5 - 2 = 3, and the junk between 4 and 5 is dropped.
  ASSERT_TRUE(log.compact(2).has_value());
  auto contents = log.read();
  ASSERT_EQ(contents->tasks.size(), 2u);
  EXPECT_EQ(contents->unreadable, 0u);
  EXPECT_EQ(subject(contents->tasks[0]), "4");
  EXPECT_EQ(subject(contents->tasks[1]), "5");
  EXPECT_FALSE(std::filesystem::exists(dir.path() / "activity.jsonl.tmp"));

  ASSERT_TRUE(log.compact(0).has_value());
  EXPECT_EQ(std::filesystem::file_size(log.path()), 0u);

  // Clearing where no log existed leaves an empty one.
  tervane_testkit::TempDir fresh;
  auto never_written = ActivityLog::open(fresh.path());
  ASSERT_TRUE(never_written.compact(0).has_value());
  EXPECT_EQ(std::filesystem::file_size(never_written.path()), 0u);
}

}  // namespace
}  // namespace tervane_core::activity
