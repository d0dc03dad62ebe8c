/*
 * Runs prepare against a small real game folder and checks the digests, the link switch,
 * cancellation and a vanished file. The fixture writes the files and offers matching path lists
 * and a token, which each test passes on or replaces. The two jars are listed in a fixed order,
 * lithium before sodium, and the tests rely on it to know which file is hashed first.
 */
#include "tervane_core/instances/modpack/export_hashing.hpp"

#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tervane_testkit/temp_dir.hpp"

namespace tervane_core::instances::modpack::export_hashing {
namespace {

namespace fs = std::filesystem;

class ExportHashing : public ::testing::Test {
 protected:
  ExportHashing() {
    // "abc" and the empty string are standard SHA test inputs with published digests, so the
    // expected values do not depend on the hasher under test.
    dir.write("game/mods/sodium.jar", "abc");
    dir.write("game/mods/lithium.jar", "");
    dir.write("game/config/sodium.json", "{}");
  }
  // dir must stay declared before game, whose initializer calls dir.path().
  tervane_testkit::TempDir dir;
  fs::path game = dir.path() / "game";
  std::vector<std::string> files{"config/sodium.json", "mods/lithium.jar", "mods/sodium.jar"};
  std::vector<std::string> linkable{"mods/lithium.jar", "mods/sodium.jar"};
  tervane_transfer::CancellationToken token;
};

TEST_F(ExportHashing, LinkableFilesGetBothDigestsAndTheirSize) {
  auto step = prepare(game, files, linkable, true, token);
  ASSERT_TRUE(step) << step.error().message();
  EXPECT_EQ(step->files, files);
  ASSERT_EQ(step->candidates.size(), 2u);
  EXPECT_EQ(
      step->candidates[1],
      (LinkCandidate{"mods/sodium.jar", "a9993e364706816aba3e25717850c26c9cd0d89d",
                     "ddaf35a193617abacc417349ae20413112e6fa4e89a97ea20a9eeee64b55d39a2192992a274fc1a836ba3c23a3fe"
                     "ebbd454d4423643ce80e2a9ac94fa54ca49f",
                     3}));
  // This is the SHA-1 of empty input: a zero-byte file is still a candidate, with size 0.
  EXPECT_EQ(step->candidates[0].sha1, "da39a3ee5e6b4b0d3255bfef95601890afd80709");
  EXPECT_EQ(step->candidates[0].size, 0u);
}

TEST_F(ExportHashing, WithoutLinksNoFileIsRead) {
  // The path does not exist, so any attempt to read it would turn the result into an error.
  const std::vector<std::string> missing{"mods/gone.jar"};
  auto step = prepare(game, files, missing, false, token);
  ASSERT_TRUE(step);
  EXPECT_TRUE(step->candidates.empty());
  EXPECT_EQ(step->files, files);
}

TEST_F(ExportHashing, ACancelStopsBeforeTheNextFile) {
  std::vector<std::string> seen;
  // The callback runs after the check for its own file, so the cancel made during lithium.jar is
  // first seen at the top of sodium.jar's turn.
  auto step = prepare(game, files, linkable, true, token, [&](std::string_view path) {
    seen.emplace_back(path);
    token.cancel();  // while the first file is being hashed: it is finished, the next is not begun
  });
  ASSERT_FALSE(step);
  EXPECT_EQ(step.error().message(), "the export was cancelled");
  EXPECT_EQ(seen, std::vector<std::string>{"mods/lithium.jar"});
}

TEST_F(ExportHashing, AFileRemovedAfterListingStopsTheExport) {
  // lithium.jar, still present, is hashed first; the failure on the second file discards that
  // finished candidate too.
  fs::remove(game / "mods/sodium.jar");
  auto step = prepare(game, files, linkable, true, token);
  ASSERT_FALSE(step);
  EXPECT_EQ(step.error().kind(), ExportError::Kind::Io);
  EXPECT_TRUE(step.error().message().starts_with("modpack export failed: ")) << step.error().message();
  EXPECT_NE(step.error().message().find("No such file or directory"), std::string::npos);
}

}  // namespace
}  // namespace tervane_core::instances::modpack::export_hashing
