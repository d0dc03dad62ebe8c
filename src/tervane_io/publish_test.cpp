/*
 * Runs publication in temporary folders and checks what is left on disk: the destination's
 * contents, the temporary's absence, and files that must stay untouched. The cases cover the
 * one-call write, a bare `publish` and a temporary the caller fills. Publishing answers a
 * std::expected, so true means success, unlike `write_all`, whose empty error code is false.
 */
#include "tervane_io/publish.hpp"

#include <fstream>
#include <iterator>
#include <string>

#include <gtest/gtest.h>

#include "tervane_testkit/temp_dir.hpp"

namespace tervane_io {
namespace {

namespace fs = std::filesystem;

std::string contents(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

TEST(Publish, write_and_publish_replaces_the_destination_whole_with_every_flush_choice) {
  tervane_testkit::TempDir dir;
  const auto target = dir.write("deep/doc.json", "old");
  // The three sets take `flush_folder` through None, BestEffort and Required.
  for (const auto& options :
       {PublishOptions{}, durable, PublishOptions{.flush_data = true, .flush_folder = FolderFlush::Required}}) {
    ASSERT_TRUE(write_and_publish(target, std::string_view("new"), dir.path() / "deep/doc.json.tmp", options));
    EXPECT_EQ(contents(target), "new");
    EXPECT_FALSE(fs::exists(dir.path() / "deep/doc.json.tmp"));
  }
}

// Something else may write the destination's folder: what it leaves at the temporary's name,
// a link to another file above all, is replaced and never written through.
TEST(Publish, write_and_publish_replaces_what_is_left_at_the_temporary_name) {
  tervane_testkit::TempDir dir;
  const auto outside = dir.write("outside/private", "private");
  const auto target = dir.write("game/servers.dat", "old");
  const fs::path temporary = dir.path() / "game/.servers.dat.tmp";
  fs::create_symlink(outside, temporary);
  ASSERT_TRUE(write_and_publish(target, std::string_view("new"), temporary, durable));
  // Had the write followed the link, this file would hold `new`.
  EXPECT_EQ(contents(outside), "private");
  EXPECT_EQ(contents(target), "new");
  // contents() follows links, so this separately rules out that the link itself was renamed onto
  // the target.
  EXPECT_FALSE(fs::is_symlink(target));
  EXPECT_FALSE(fs::exists(fs::symlink_status(temporary)));

  // Written over in place, this text would keep its tail after `newer`; a fresh file holds those
  // five bytes only.
  dir.write("game/.servers.dat.tmp", "a stale temporary, longer than the new text");
  ASSERT_TRUE(write_and_publish(target, std::string_view("newer"), temporary));
  EXPECT_EQ(contents(target), "newer");
}

TEST(Publish, a_failed_rename_names_the_destination_and_keeps_it) {
  tervane_testkit::TempDir dir;
  const auto target = dir.write("doc", "old");
  // With no flush asked for, the rename is the first step to meet the missing temporary, so the
  // error carries the destination's path. With `flush_data` it would carry the temporary's.
  auto failed = publish(dir.path() / "no-such-temporary", target, {});
  ASSERT_FALSE(failed);
  EXPECT_EQ(failed.error().path, target);
  EXPECT_EQ(contents(target), "old");
}

TEST(Publish, temporary_siblings_are_hidden_unique_and_beside_the_destination) {
  tervane_testkit::TempDir dir;
  const auto destination = dir.path() / "new/a.jar";
  auto first = create_temporary_sibling(destination);
  auto second = create_temporary_sibling(destination);
  ASSERT_TRUE(first && second);
  EXPECT_NE(first->path, second->path);
  EXPECT_EQ(first->path.parent_path(), destination.parent_path());
  EXPECT_TRUE(first->path.filename().string().starts_with(".a.jar.tervane."));
  EXPECT_TRUE(first->path.filename().string().ends_with(".part"));
  ASSERT_FALSE(first->file.write_all(std::string_view("x")));
  // `first->file` is still open here; publishing goes by path and does not need it closed.
  ASSERT_TRUE(publish(first->path, destination, {.flush_data = true}));
  EXPECT_EQ(contents(destination), "x");
  EXPECT_EQ(destination_file_name(dir.path() / "\xff"), "download");

  // A folder the player chose and removed since is not made again.
  auto gone = create_temporary_sibling(dir.path() / "gone" / "a.zip", MissingFolder::Fail);
  ASSERT_FALSE(gone);
  // The error comes from opening the temporary, since no folder creation is tried.
  EXPECT_EQ(gone.error().code, std::errc::no_such_file_or_directory);
  EXPECT_FALSE(std::filesystem::exists(dir.path() / "gone"));
}

}  // namespace
}  // namespace tervane_io
