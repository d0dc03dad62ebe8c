/*
 * Exercises the checked writes on real files in a temporary folder: conflicts, backup numbering
 * and pruning, folder names, a writer killed midway and writers racing for one version. Most tests
 * create the target with no expected version, read it with describe, then write again with that
 * version or a stale one. Results are judged by the files left on disk as well as by the returned
 * value, so a stray temporary or a wrongly touched target shows up.
 */
#include "tervane_core/plugins/write.hpp"

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <csignal>
#include <fstream>
#include <thread>

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>

#include "tervane_testkit/temp_dir.hpp"
#include "tervane_text/utf8.hpp"

namespace tervane_core::plugins::write {
namespace {

namespace fs = std::filesystem;

Bytes bytes(std::string_view text) { return Bytes(text.begin(), text.end()); }

// A file that cannot be opened reads as empty text, so tests that depend on presence check that
// separately.
std::string content(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

// Lists dot names too, so a leftover temporary makes a comparison fail. Sorted because a directory
// is read in no fixed order.
std::vector<std::string> names_in(const fs::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename().string());
  std::ranges::sort(names);
  return names;
}

class CheckedWrite : public ::testing::Test {
 protected:
  tervane_testkit::TempDir dir;
  // The folders game and cfg do not exist yet, so the first write of a test also has to create
  // them.
  fs::path target = dir.path() / "game/cfg/a.json";
  fs::path backups = dir.path() / "backups";
};

TEST_F(CheckedWrite, NewFilesNeedNoVersionAndExistingOnesTheirCurrentOne) {
  auto made = write_checked_keeping(target, "cfg/a.json", bytes("1"), std::nullopt, backups, 10);
  ASSERT_TRUE(made) << made.error().to_string();
  // The call succeeded but holds no path: nothing was replaced, so there was nothing to back up.
  EXPECT_FALSE(*made);
  EXPECT_EQ(content(target), "1");
  EXPECT_FALSE(fs::exists(backups));

  // The file exists now, so expecting none is a conflict.
  EXPECT_EQ(write_checked_keeping(target, "cfg/a.json", bytes("2"), std::nullopt, backups, 10).error().to_string(),
            "map-edit-conflict");
  auto seen = describe(target);
  auto replaced = write_checked_keeping(target, "cfg/a.json", bytes("2"), seen->info, backups, 10);
  ASSERT_TRUE(replaced && *replaced);
  EXPECT_EQ(content(**replaced), "1");
  EXPECT_EQ(replaced->value().parent_path(), backups / "cfg__a.json");
  EXPECT_EQ(content(target), "2");
  EXPECT_EQ(names_in(target.parent_path()), std::vector<std::string>{"a.json"});  // no temporary left

  // The version read first is stale now.
  EXPECT_EQ(write_checked_keeping(target, "cfg/a.json", bytes("3"), seen->info, backups, 10).error().to_string(),
            "map-edit-conflict");
  const auto missing = dir.path() / "game/none.json";
  // Expecting a version of a file that does not exist is a conflict too, not a reason to create
  // it.
  EXPECT_EQ(write_checked_keeping(missing, "none.json", bytes("x"), seen->info, backups, 10).error().to_string(),
            "map-edit-conflict");
}

TEST_F(CheckedWrite, TouchingTheFileIsAConflict) {
  ASSERT_TRUE(write_checked_keeping(target, "a", bytes("same"), std::nullopt, backups, 10));
  auto seen = describe(target);
  // Length and digest stay the same and only the time moves by five seconds, which is enough to
  // make it another version.
  fs::last_write_time(target, fs::last_write_time(target) + std::chrono::seconds(5));
  EXPECT_EQ(write_checked_keeping(target, "a", bytes("same"), seen->info, backups, 10).error().to_string(),
            "map-edit-conflict");
}

TEST_F(CheckedWrite, KeepsTenBackupsWithRisingNumbers) {
  ASSERT_TRUE(write_checked_keeping(target, "a", bytes("0"), std::nullopt, backups, 10));
  for (int i = 1; i <= 11; ++i) {
    // Read again in each round, because every write makes the version before it stale.
    auto seen = describe(target);
    ASSERT_TRUE(write_checked_keeping(target, "a", bytes(std::to_string(i)), seen->info, backups, 10));
  }
  auto kept = names_in(backups / "a");
  // Eleven replacements backed up "0" to "10"; with a limit of ten the first was deleted, which
  // leaves "1" as the oldest.
  ASSERT_EQ(kept.size(), 10u);
  std::vector<std::int64_t> numbers;
  for (const auto& name : kept) numbers.push_back(std::stoll(name));
  // Sorted as numbers, so the front is the oldest backup whatever the order of the names as text.
  std::ranges::sort(numbers);
  EXPECT_EQ(content(backups / "a" / std::to_string(numbers.front())), "1");  // "0" was pruned

  // A removal keeps every backup.
  auto removed = remove_checked_keeping(target, "a", describe(target)->info, backups);
  ASSERT_TRUE(removed);
  EXPECT_FALSE(fs::exists(target));
  // The ten kept before plus the removed content "11".
  EXPECT_EQ(names_in(backups / "a").size(), 11u);
}

TEST_F(CheckedWrite, ExhaustedBackupNumbersRefuseTheWrite) {
  ASSERT_TRUE(write_checked_keeping(target, "a", bytes("0"), std::nullopt, backups, 10));
  fs::create_directories(backups / "a");
  // The largest 64-bit number is taken, so no higher one is left for the next backup.
  std::ofstream(backups / "a" / "9223372036854775807") << "";
  EXPECT_EQ(write_checked_keeping(target, "a", bytes("1"), describe(target)->info, backups, 10).error().to_string(),
            "backup timestamp overflow");
  // The backup comes before the replacement, so its failure leaves the old content in place.
  EXPECT_EQ(content(target), "0");
}

// Something that exists but cannot be opened (here a socket) is not taken for a missing file.
TEST_F(CheckedWrite, AnEntryThatCannotBeOpenedIsNeverReplacedUnseen) {
  fs::create_directories(target.parent_path());
  const int sock = ::socket(AF_UNIX, SOCK_STREAM, 0);
  ASSERT_GE(sock, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  const auto path = target.string();
  // A socket address holds only a short path, so a long temporary folder stops the test here
  // instead of overrunning the field.
  ASSERT_LT(path.size(), sizeof(address.sun_path));
  std::copy(path.begin(), path.end(), address.sun_path);
  // Binding creates the socket's entry at the target path.
  ASSERT_EQ(::bind(sock, reinterpret_cast<sockaddr*>(&address), sizeof(address)), 0);
  auto written = write_checked_keeping(target, "a", bytes("x"), std::nullopt, backups, 10);
  ::close(sock);
  ASSERT_FALSE(written);
  // Opening it fails with something other than "not found", and since no version was expected that
  // is reported as a conflict.
  EXPECT_EQ(written.error().to_string(), "map-edit-conflict");
  EXPECT_TRUE(fs::is_socket(target));
}

// The writer is killed while it keeps the backup (a file-size limit ends it with SIGXFSZ after
// its first kilobyte): the file keeps its old bytes and no numbered backup holds a part of them.
TEST_F(CheckedWrite, AWriterKilledWhileBackingUpLeavesNoPartialBackup) {
  // At 64 KiB the backup is far above the child's limit of 1024 bytes, so the child is cut off
  // while writing it, before it reaches the target.
  const std::string old(64 * 1024, 'o');
  ASSERT_TRUE(write_checked_keeping(target, "a", bytes(old), std::nullopt, backups, 10));
  const auto seen = describe(target)->info;
  // The limits are set in a child process, so neither they nor the signal reach the test itself.
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    const rlimit no_core{0, 0};
    const rlimit small{1024, 1024};
    ::setrlimit(RLIMIT_CORE, &no_core);
    ::setrlimit(RLIMIT_FSIZE, &small);
    (void)write_checked_keeping(target, "a", bytes("new"), seen, backups, 10);
    ::_exit(0);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  // Proves that the signal ended the child; a writer that got through would exit normally and the
  // checks below would prove nothing.
  ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGXFSZ) << "the writer was not cut short";
  EXPECT_TRUE(content(target) == old);
  if (fs::exists(backups / "a")) {
    for (const auto& name : names_in(backups / "a")) {
      // The cut-off copy may remain under its dot name, which does not count as a backup.
      if (name.starts_with('.')) continue;
      EXPECT_EQ(content(backups / "a" / name).size(), old.size()) << "backup " << name << " is cut short";
    }
  }
}

TEST(BackupFolder, SeparatorsBecomeDoubleUnderscores) {
  EXPECT_EQ(backup_folder("b", "a/b/c.json"), fs::path("b/a__b__c.json"));
  EXPECT_EQ(backup_folder("b", "a\\b\\c.json"), fs::path("b/a__b__c.json"));
}

TEST(BackupFolder, LongNamesKeepAReadablePrefixWithinTheNameLimit) {
  // The three parts and two slashes make 302 bytes, or 304 once each slash is doubled, which is
  // over the limit of 255.
  const std::string deep = std::string(100, 'x') + "/" + std::string(100, 'y') + "/" + std::string(100, 'z');
  const auto folder = backup_folder("b", deep).filename().string();
  EXPECT_LE(folder.size(), 255u);
  EXPECT_TRUE(folder.starts_with(std::string(64, 'x'))) << folder;
  // The two names differ only in their last character, far behind the kept prefix, so only the
  // digest can tell them apart.
  EXPECT_NE(backup_folder("b", deep + "1"), backup_folder("b", deep + "2"));
  // A cut never splits a character.
  std::string wide;
  // Three bytes per character, 300 in all, enough to force shortening.
  for (int i = 0; i < 100; ++i) wide += "\xE4\xB8\xAD";
  // Each lead shifts where the characters start against byte 96: with 0 the cut falls between two
  // of them, with 1 it must go back to 94 and with 2 to 95.
  for (std::size_t lead = 0; lead < 3; ++lead) {
    const auto cut = backup_folder("b", std::string(lead, 'a') + wide).filename().string();
    EXPECT_LE(cut.size(), 255u);
    EXPECT_TRUE(tervane_text::is_valid_utf8(cut)) << lead;
  }
}

// Writers that read the same version: exactly one wins, the others see a conflict, and no
// writer ever takes another's temporary file.
TEST_F(CheckedWrite, ConcurrentWritersOfOneVersionLeaveOneWinner) {
  ASSERT_TRUE(write_checked_keeping(target, "a", bytes("base"), std::nullopt, backups, std::nullopt));
  // All writers share this one version, so the first to finish makes it stale for the rest.
  const auto seen = describe(target)->info;
  std::atomic<int> won = 0;
  std::vector<std::thread> writers;
  for (int i = 0; i < 8; ++i) {
    writers.emplace_back([&, i] {
      // Each thread writes text of its own, and no backup limit is set, so pruning plays no part
      // here.
      auto result =
          write_checked_keeping(target, "a", bytes("writer " + std::to_string(i)), seen, backups, std::nullopt);
      if (result)
        ++won;
      else
        EXPECT_EQ(result.error().to_string(), "map-edit-conflict");
    });
  }
  for (auto& writer : writers) writer.join();
  // The writers take turns on the target's mutex, so each later one reads the winner's content and
  // fails the comparison.
  EXPECT_EQ(won, 1);
  EXPECT_TRUE(content(target).starts_with("writer "));
  // Neither the winner nor the refused writers may leave a temporary beside the target.
  EXPECT_EQ(names_in(target.parent_path()), std::vector<std::string>{"a.json"});
}

}  // namespace
}  // namespace tervane_core::plugins::write
