/*
 * Tests the path checks, the staged names, publication and the error texts against real temporary
 * folders. The publication tests check two things: the content now at the destination, and the
 * number of entries in its folder, where 1 means that no staged or backup name was left behind.
 * Two of them run `replace_path` under helpers that interfere with its rename calls, and skip
 * themselves where those helpers give no result.
 */
#include "tervane_core/minecraft/install/files.hpp"

#include <fstream>

#include <gtest/gtest.h>

#include "tervane_core/minecraft/install/kill_at_rename_test_support.hpp"
#include "tervane_testkit/file_contents.hpp"
#include "tervane_testkit/temp_dir.hpp"

namespace tervane_core::minecraft::install {
namespace {

namespace fs = std::filesystem;

TEST(ProtocolPath, accepts_plain_relative_paths_unchanged_and_names_what_is_wrong) {
  // Accepted texts come back as written, with the "." and the slashes kept instead of being
  // normalised away.
  EXPECT_EQ(validate_protocol_path("a/./b"), fs::path("a/./b"));
  EXPECT_EQ(validate_protocol_path("a//b/"), fs::path("a//b/"));
  EXPECT_EQ(validate_single_component("name/"), fs::path("name/"));
  // Some texts break several rules to pin the order of the checks: the second holds a NUL and a
  // backslash and must be reported for the NUL. Its explicit length of 4 keeps the characters
  // after the NUL, where a plain literal would end at "a".
  const std::pair<std::string, std::string> refused[] = {
      {"", "path is empty"},
      {std::string("a\0\\b", 4), "path contains a NUL byte"},
      {"a\\b:c", "backslash path aliases are not accepted"},
      {"C:x", "platform path prefixes are not accepted"},
      {"./a", "path must contain only normal relative components"},
      {"/a", "path must contain only normal relative components"},
      {"a/../b", "path must contain only normal relative components"},
      {"..", "path must contain only normal relative components"},
      {".", "path must contain only normal relative components"},
  };
  for (const auto& [text, message] : refused) EXPECT_EQ(validate_protocol_path(text).error(), message) << text;
  EXPECT_EQ(validate_single_component("a/b").error(), "must contain exactly one path component");
  // The component check fails before anything is counted, so its message wins over the one about
  // exactly one component.
  EXPECT_EQ(validate_single_component("..").error(), "path must contain only normal relative components");
}

TEST(UniqueSibling, names_differ_and_live_beside_the_path) {
  // Both calls pass the same arguments, so only the sequence number can make the names differ.
  const fs::path a = unique_sibling("meta/versions/1.20.1/1.20.1.json", "manifest");
  const fs::path b = unique_sibling("meta/versions/1.20.1/1.20.1.json", "manifest");
  EXPECT_NE(a, b);
  EXPECT_EQ(a.parent_path(), fs::path("meta/versions/1.20.1"));
  EXPECT_TRUE(a.filename().string().starts_with(".1.20.1.json.tervane."));
  EXPECT_TRUE(a.filename().string().ends_with(".manifest"));
  // A root has neither a last component nor a parent to use, so both fallbacks show: the name
  // "publication" and the current folder.
  const fs::path root = unique_sibling("/", "stage");
  EXPECT_EQ(root.parent_path(), fs::path("."));
  EXPECT_TRUE(root.filename().string().starts_with(".publication.tervane.")) << root;
}

TEST(ReplacePath, replaces_files_and_folders_and_puts_the_old_one_back_when_the_rename_fails) {
  tervane_testkit::TempDir dir;
  const fs::path staged = dir.path() / "staged";
  const fs::path destination = dir.path() / "dest";
  std::ofstream(staged) << "new";
  ASSERT_TRUE(replace_path(staged, destination).has_value());  // onto nothing
  EXPECT_EQ(tervane_testkit::file_contents(destination), "new");

  fs::remove(destination);
  // Turns the destination into a folder that is not empty, which neither a plain rename of a file
  // nor a plain remove could replace.
  fs::create_directories(destination / "inner");
  std::ofstream(staged) << "newer";
  ASSERT_TRUE(replace_path(staged, destination).has_value());  // onto a folder
  EXPECT_EQ(tervane_testkit::file_contents(destination), "newer");
  // The single entry is the destination: the old folder, which the exchange left under the staged
  // name, has been deleted.
  EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), {}), 1);

  // The staged file vanished: the previous destination stays.
  auto failed = replace_path(dir.path() / "missing", destination);
  ASSERT_FALSE(failed.has_value());
  EXPECT_EQ(failed.error().operation(), "publish staged destination");
  EXPECT_EQ(tervane_testkit::file_contents(destination), "newer");
  EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), {}), 1);
}

// A kill at any rename of a publication leaves a destination in place, old or new: a game
// whose manifest or asset went missing does not start.
TEST(ReplacePath, a_kill_at_any_step_leaves_the_old_destination_or_the_new_one) {
  enum class Old { File, Folder };
  for (const Old old : {Old::File, Old::Folder}) {
    // Each round aims the kill one rename later, until a run ends without being killed and breaks
    // the loop.
    for (int nth = 1;; ++nth) {
      // `replace_path` makes at most three such calls when it succeeds: the attempted exchange,
      // then the two renames of the fallback. A fourth round should therefore run to its end.
      ASSERT_LE(nth, 4) << "more renames than a publication makes";
      // A fresh folder for each round, since a killed run can leave staged entries that would
      // disturb the next one.
      tervane_testkit::TempDir dir;
      const fs::path staged = dir.path() / "staged";
      const fs::path destination = dir.path() / "dest";
      std::ofstream(staged) << "new";
      if (old == Old::File) {
        std::ofstream(destination) << "old";
      } else {
        fs::create_directories(destination);
        std::ofstream(destination / "inner") << "old";
      }
      auto status = testing::run_killed_at_rename(destination, nth,
                                                  [&] { return replace_path(staged, destination).has_value(); });
      if (!status) GTEST_SKIP() << "no seccomp filters here";
      // For a folder the file inside it is read. "nothing" stands for a missing destination and
      // fails the check below with a readable text.
      const std::string held = fs::is_directory(destination) ? tervane_testkit::file_contents(destination / "inner")
                               : fs::exists(destination)     ? tervane_testkit::file_contents(destination)
                                                             : "nothing";
      EXPECT_TRUE(held == "old" || held == "new")
          << (old == Old::File ? "a file" : "a folder") << ", killed at rename " << nth << ": " << held;
      // Only a run that was not killed must show the new content and a folder with one entry; a
      // killed one may stop before its clean-up.
      if (!WIFSIGNALED(*status)) {
        EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0);
        EXPECT_EQ(held, "new");
        EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), {}), 1);
        break;
      }
    }
  }
}

// Covers the path with two renames and a backup, which a file system that supports the exchange
// would otherwise never take.
TEST(ReplacePath, replaces_files_and_folders_where_names_cannot_be_exchanged) {
  for (const bool folder : {false, true}) {
    tervane_testkit::TempDir dir;
    const fs::path staged = dir.path() / "staged";
    const fs::path destination = dir.path() / "dest";
    std::ofstream(staged) << "new";
    if (folder) {
      fs::create_directories(destination / "inner");
    } else {
      std::ofstream(destination) << "old";
    }
    auto published = testing::run_without_exchanges([&] {
      // First proves that the exchange is really unavailable: it must report false.
      // `value_or(true)` makes an error count as an exchange, so that case fails the test too
      // instead of passing unnoticed.
      return !exchange_paths(staged, destination).value_or(true) && replace_path(staged, destination).has_value();
    });
    if (!published) GTEST_SKIP() << "no seccomp filters here";
    EXPECT_TRUE(*published) << (folder ? "onto a folder" : "onto a file");
    EXPECT_EQ(tervane_testkit::file_contents(destination), "new");
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), {}), 1);
  }
}

TEST(FileView, publishes_a_view_of_a_store_file_and_says_what_failed) {
  tervane_testkit::TempDir dir;
  const fs::path source = dir.path() / "objects" / "ab" / "abc";
  fs::create_directories(source.parent_path());
  std::ofstream(source) << "sound";
  const fs::path view = dir.path() / "virtual" / "legacy" / "sounds" / "a.ogg";
  ASSERT_TRUE(publish_file_view(source, view).has_value());
  // The view now exists, so this run links the source under a new staged name and replaces the
  // first view.
  ASSERT_TRUE(publish_file_view(source, view).has_value());  // again, over itself
  EXPECT_EQ(tervane_testkit::file_contents(view), "sound");

  // With no source both the link and the copy fail, before `replace_path` is reached, so the
  // earlier view stays the only entry in its folder.
  auto failed = publish_file_view(dir.path() / "objects" / "none", view);
  ASSERT_FALSE(failed.has_value());
  EXPECT_EQ(failed.error().operation(), "copy asset view");
  EXPECT_TRUE(failed.error().message().starts_with("failed to copy asset view ")) << failed.error().message();
  EXPECT_EQ(std::distance(fs::directory_iterator(view.parent_path()), {}), 1);
}

TEST(InstallErrors, texts_of_the_failures) {
  using tervane_transfer::TransferError;
  std::map<std::string, TransferError> failures;
  // Five failures, yet the expected text names only the first three in key order while its first
  // line still gives the full count.
  for (int i = 0; i < 5; ++i) failures.emplace("asset:" + std::to_string(i), TransferError::cancelled());
  auto error = InstallError::transfers_failed(InstallStage::AssetTransfers, failures);
  EXPECT_EQ(error.message(),
            "5 downloads of the game's assets failed\nasset:0: transfer was cancelled\nasset:1: transfer was "
            "cancelled\nasset:2: transfer was cancelled");
  // Drops the first four entries and leaves "asset:4", which checks the singular wording.
  failures.erase(failures.begin(), std::next(failures.begin(), 4));
  EXPECT_EQ(InstallError::transfers_failed(InstallStage::InitialTransfers, failures).message(),
            "1 download of the game's files failed\nasset:4: transfer was cancelled");
  EXPECT_EQ(
      install_fs_error("copy asset view", "/x", std::make_error_code(std::errc::no_such_file_or_directory)).message(),
      "failed to copy asset view /x: " + std::make_error_code(std::errc::no_such_file_or_directory).message());
  tervane_transfer::CancellationToken token;
  // A paused token must not count as cancelled.
  token.pause();
  EXPECT_TRUE(ensure_not_cancelled(token).has_value());
  token.cancel();
  EXPECT_EQ(ensure_not_cancelled(token).error().message(), "installation was cancelled");
}

}  // namespace
}  // namespace tervane_core::minecraft::install
