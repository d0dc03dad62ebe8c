#include "tervane_updater/manifest.hpp"

#include <gtest/gtest.h>

#include <string>

namespace manifest_test {
namespace {

using tervane_updater::AssetTarget;
using tervane_updater::find_asset;

const std::string digest_a(64, 'a');
const std::string digest_upper = std::string(32, 'A') + std::string(32, '7');

struct Case {
  const char* name;
  std::string list;
  std::string asset;    // expected on success
  std::string version;  // expected on success
  std::string error;    // expected message otherwise
};

TEST(FindAsset, ChoosesTheOnePackageOfTheTarget) {
  const Case cases[] = {
      {"other platforms beside, a bad digest on theirs",
       "zz  Tervanex-0.3.0-windows-x64.exe\n" + digest_a + "  Tervanex-0.3.0-linux-x64.tar.gz\n" + digest_a +
           "  Tervanex-0.3.0-macos-arm64.dmg\n",
       "Tervanex-0.3.0-macos-arm64.dmg", "0.3.0", ""},
      {"CRLF lines and no final line feed", "# list\r\n\r\n" + digest_a + "  Tervanex-0.3.1-macos-arm64.dmg\r\n",
       "Tervanex-0.3.1-macos-arm64.dmg", "0.3.1", ""},
      {"tabs and Unicode spaces split fields", digest_a + "\t\u3000Tervanex-0.4.0-macos-arm64.dmg  ",
       "Tervanex-0.4.0-macos-arm64.dmg", "0.4.0", ""},
      {"pre-release", digest_a + "  Tervanex-0.3.0-beta.1-macos-arm64.dmg", "Tervanex-0.3.0-beta.1-macos-arm64.dmg",
       "0.3.0-beta.1", ""},
      {"two candidates, even the same file",
       digest_a + "  Tervanex-0.3.0-macos-arm64.dmg\n" + digest_a + "  Tervanex-0.3.0-macos-arm64.dmg\n", "", "",
       "release manifest: found 2 matching platform packages"},
      {"prefix and suffix overlap", digest_a + "  Tervanex-macos-arm64.dmg", "", "",
       "release manifest: unexpected asset name Tervanex-macos-arm64.dmg"},
      {"empty version", digest_a + "  Tervanex--macos-arm64.dmg", "", "",
       "release manifest: invalid version in Tervanex--macos-arm64.dmg: empty version"},
      {"not a version", digest_a + "  Tervanex-0.3-macos-arm64.dmg", "", "",
       "release manifest: invalid version in Tervanex-0.3-macos-arm64.dmg: patch version is missing"},
      {"short digest stops the scan",
       "abc  Tervanex-0.3.0-macos-arm64.dmg\n" + digest_a + "  Tervanex-0.3.1-macos-arm64.dmg\n", "", "",
       "release manifest: invalid checksum for Tervanex-0.3.0-macos-arm64.dmg"},
      {"three fields and the star marker are skipped",
       digest_a + "  Tervanex-0.3.0-macos-arm64.dmg extra\n" + digest_a + " *Tervanex-0.3.0-macos-arm64.dmg\n", "", "",
       "release manifest: no macos arm64 package in SHA256SUMS.txt"},
      {"empty list", "", "", "", "release manifest: no macos arm64 package in SHA256SUMS.txt"},
  };
  for (const Case& c : cases) {
    auto release = find_asset(c.list, AssetTarget::macos_arm64());
    if (c.error.empty()) {
      ASSERT_TRUE(release) << c.name << ": " << release.error().message();
      EXPECT_EQ(release->asset, c.asset) << c.name;
      EXPECT_EQ(release->version.text(), c.version) << c.name;
      EXPECT_EQ(release->sha256, digest_a) << c.name;
    } else {
      ASSERT_FALSE(release) << c.name;
      EXPECT_EQ(release.error().message(), c.error) << c.name;
    }
  }
}

TEST(FindAsset, ReturnsAnUpperCaseDigestInLowerCase) {
  auto release = find_asset(digest_upper + "  Tervanex-1.0.0-macos-arm64.dmg\n", AssetTarget::macos_arm64());
  ASSERT_TRUE(release);
  EXPECT_EQ(release->sha256, std::string(32, 'a') + std::string(32, '7'));
}

TEST(AssetTarget, ThisBuildHasNoPackageOffMacOs) {
#if defined(__APPLE__) && defined(__aarch64__)
  EXPECT_EQ(AssetTarget::current(), AssetTarget::macos_arm64());
#else
  EXPECT_FALSE(AssetTarget::current());
#endif
}

TEST(SemanticVersion, OrdersAndPrintsAsTheUpdaterComparesThem) {
  using tervane_core::SemanticVersion;
  const char* ascending[] = {"0.2.4-rc.1", "0.2.4", "0.2.4+build.1", "0.2.5", "0.3.0-beta.1", "0.3.0", "0.10.0"};
  for (std::size_t i = 0; i + 1 < std::size(ascending); ++i) {
    auto lower = SemanticVersion::parse(ascending[i]);
    auto upper = SemanticVersion::parse(ascending[i + 1]);
    ASSERT_TRUE(lower && upper) << ascending[i];
    EXPECT_LT(*lower, *upper) << ascending[i];
    EXPECT_EQ(lower->text(), ascending[i]);
  }
  EXPECT_EQ(SemanticVersion::parse("01.2.3").error(), "major version has a leading zero");
  EXPECT_EQ(SemanticVersion::parse("1.2.3-").error(), "empty pre-release identifier");
}

}  // namespace
}  // namespace manifest_test
