/*
 * Runs the inspection against real files in a temporary folder. The first test feeds single
 * artifacts to the inspector and pins the order of its checks; the second scans a whole plan
 * twice, changing the files and the plan in between, to show how duplicate ids, a damaged
 * catalogue and native archives shape the result.
 */
#include "tervane_core/minecraft/repair.hpp"

#include <fstream>

#include <gtest/gtest.h>

#include "tervane_io/digest.hpp"
#include "tervane_testkit/temp_dir.hpp"

namespace tervane_core::minecraft::repair {
namespace {

namespace fs = std::filesystem;
using install::ArtifactKind;
using install::PlannedArtifact;

// This text is 14 bytes long; the size expectations below derive from it.
const std::string content = "native library";
const std::string sha = tervane_io::digest_hex(tervane_io::DigestKind::Sha1, content);

// Builds a planned artifact with optional expectations. The results of create and expect_sha1 are
// dereferenced unchecked, so the arguments must be valid. The size is assigned last because
// expect_sha1 consumes the request and hands back a new one.
PlannedArtifact artifact(std::string id, fs::path destination, std::optional<std::uint64_t> size,
                         std::optional<std::string> sha1, ArtifactKind kind = ArtifactKind::Library) {
  auto request = tervane_transfer::TransferRequest::create(std::move(id), {"https://h/x"}, std::move(destination));
  if (sha1) request = std::move(*request).expect_sha1(*sha1);
  request->expected_size = size;
  return {*request, kind};
}

TEST(Inspection, checks_presence_kind_size_then_digest) {
  tervane_testkit::TempDir dir;
  const fs::path file = dir.path() / "lib.jar";
  std::ofstream(file) << content;
  fs::create_directories(dir.path() / "folder");
  // An upper-case copy of the right digest, used in case "a" to show that letter case does not
  // matter.
  std::string upper = sha;
  for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  const std::string other(40, '0');
  struct Case {
    PlannedArtifact planned;
    std::optional<IntegrityIssue> issue;
  };
  // Carries a SHA-256 digest in place of a SHA-1 one; the inspector returns before hashing, so
  // this case passes whatever the file holds.
  auto sha256 =
      *tervane_transfer::TransferRequest::create("s", {"https://h/x"}, file)->expect_sha256(std::string(64, '0'));
  // Several cases break more than one expectation, so the reported issue shows which check runs
  // first. The folder "d" also has a digest that could not match, yet it is NotAFile; "e" expects
  // 99 bytes, finds 14 and stops at the size; "f" has the right size and therefore reaches the
  // digest.
  const Case cases[] = {
      {artifact("a", file, content.size(), upper), std::nullopt},
      {artifact("b", file, std::nullopt, std::nullopt), std::nullopt},
      {{sha256, ArtifactKind::Library}, std::nullopt},
      {artifact("c", dir.path() / "none", 1, sha), IntegrityIssue{IntegrityIssue::Missing{}}},
      {artifact("d", dir.path() / "folder", 1, sha), IntegrityIssue{IntegrityIssue::NotAFile{}}},
      {artifact("e", file, 99, sha), IntegrityIssue{IntegrityIssue::SizeMismatch{99, content.size()}}},
      {artifact("f", file, content.size(), other), IntegrityIssue{IntegrityIssue::DigestMismatch{other, sha}}},
  };
  for (const auto& c : cases) {
    auto inspected = inspect_artifact(c.planned);
    ASSERT_TRUE(inspected.has_value()) << c.planned.request.id;
    EXPECT_EQ(*inspected, c.issue) << c.planned.request.id;
  }
}

TEST(Inspection, scan_records_one_finding_per_file_and_republishes_natives_when_an_archive_is_damaged) {
  tervane_testkit::TempDir dir;
  auto chain = tervane_transfer::SourceChain::create({std::make_shared<tervane_transfer::OfficialSource>()});
  tervane_minecraft::LaunchDirectories dirs{dir.path() / "l", dir.path() / "v", dir.path() / "a", dir.path() / "n",
                                            dir.path() / "g"};
  fs::create_directories(dirs.libraries);
  fs::create_directories(dirs.assets / "indexes");
  std::ofstream(dirs.libraries / "lib.jar") << content;
  // Seven bytes where 14 are expected. The plan lists this archive twice under one id, the second
  // time without a size, so that entry fails by digest instead.
  std::ofstream(dirs.libraries / "native.jar") << "damaged";
  std::ofstream(dirs.assets / "indexes" / "1.json") << "{broken";
  install::InstallationPlan plan{
      .release_id = "1",
      .manifest_json = "{}",
      .manifest_path = dirs.versions / "1" / "1.json",
      .directories = dirs,
      .artifacts = {artifact("library:0", dirs.libraries / "lib.jar", content.size(), sha),
                    artifact("native:1", dirs.libraries / "native.jar", content.size(), sha, ArtifactKind::Native),
                    artifact("native:1", dirs.libraries / "native.jar", std::nullopt, sha, ArtifactKind::Native),
                    artifact("catalog:1", dirs.assets / "indexes" / "1.json", std::nullopt, std::nullopt,
                             ArtifactKind::AssetCatalog)},
      .native_bundles = {{dirs.libraries / "native.jar", {"META-INF/"}}},
      .sources = *chain,
      .asset_index_id = "1",
      .cache_root = std::nullopt};
  auto repair = InstallationVerifier::scan(plan);
  ASSERT_TRUE(repair.has_value()) << repair.error().message();
  // Three of the four planned entries fail, but the two for "native:1" collapse into one finding.
  ASSERT_EQ(repair->findings.size(), 2u);
  EXPECT_EQ(repair->findings[0].transfer_id, "native:1");
  // The size mismatch, 14 against 7, comes from the first of the two entries; the later digest
  // mismatch was dropped.
  EXPECT_EQ(repair->findings[0].issue, (IntegrityIssue{IntegrityIssue::SizeMismatch{content.size(), 7}}));
  EXPECT_EQ(repair->findings[1].transfer_id, "catalog:1");
  auto* invalid = std::get_if<IntegrityIssue::InvalidContent>(&repair->findings[1].issue.value);
  ASSERT_NE(invalid, nullptr);
  // The catalogue entry has neither size nor digest, so "{broken" passes inspection and is caught
  // only when it is decoded.
  EXPECT_TRUE(invalid->reason.starts_with("invalid asset catalog JSON: ")) << invalid->reason;
  EXPECT_EQ(repair->artifacts.size(), 2u);
  EXPECT_EQ(repair->native_bundles, plan.native_bundles);
  EXPECT_EQ(repair->natives_folder, dirs.natives);

  // A damaged library alone leaves the natives out; a missing catalogue is a finding, its
  // objects are not looked at.
  plan.artifacts.erase(plan.artifacts.begin() + 1, plan.artifacts.begin() + 3);
  // Opening the stream truncates the file, leaving one byte instead of 14. With both native
  // entries erased, the library and the catalogue are the remaining artifacts.
  std::ofstream(dirs.libraries / "lib.jar") << "x";
  fs::remove(dirs.assets / "indexes" / "1.json");
  repair = InstallationVerifier::scan(plan);
  ASSERT_TRUE(repair.has_value());
  ASSERT_EQ(repair->findings.size(), 2u);
  // Index 0 is the damaged library, so the missing catalogue comes second, in plan order.
  EXPECT_EQ(repair->findings[1].issue, IntegrityIssue{IntegrityIssue::Missing{}});
  EXPECT_TRUE(repair->native_bundles.empty());
  EXPECT_FALSE(repair->natives_folder.has_value());
}

}  // namespace
}  // namespace tervane_core::minecraft::repair
