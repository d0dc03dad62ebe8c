/*
 * Checks addresses, digests and errors against literal expected text, with no network or files.
 * The shared hosts below decide which platform branch a call takes. Error cases compare whole
 * messages, so rewording them in JavaRuntimeError breaks these tests as well.
 */
#include "tervane_core/java/downloads/graalvm.hpp"

#include <string>

#include <gtest/gtest.h>

namespace tervane_core::java::graalvm {
namespace {

using tervane_minecraft::HostProfile;
using tervane_minecraft::MachineArchitecture;
using tervane_minecraft::PlatformFamily;

const HostProfile mac_arm{"", PlatformFamily::osx(), MachineArchitecture::arm64(), {}};
const HostProfile windows_x64{"", PlatformFamily::windows(), MachineArchitecture::x86_64(), {}};
const HostProfile windows_arm{"", PlatformFamily::windows(), MachineArchitecture::arm64(), {}};
const HostProfile linux_arm{"", PlatformFamily::linux(), MachineArchitecture::arm64(), {}};
const HostProfile linux_x86{"", PlatformFamily::linux(), MachineArchitecture::x86(), {}};

TEST(Graalvm, ArchivesPerHostAndMajor) {
  auto mac = archive(mac_arm, 21);
  ASSERT_TRUE(mac);
  EXPECT_EQ(mac->url, "https://download.oracle.com/graalvm/21/latest/graalvm-jdk-21_macos-aarch64_bin.tar.gz");
  EXPECT_EQ(mac->checksum_url, mac->url + ".sha256");
  EXPECT_FALSE(mac->zip);
  EXPECT_TRUE(is_trusted_source(mac->url));

  auto windows = archive(windows_x64, 25);
  ASSERT_TRUE(windows);
  EXPECT_TRUE(windows->url.ends_with("/graalvm/25/latest/graalvm-jdk-25_windows-x64_bin.zip"));
  EXPECT_TRUE(windows->zip);
  EXPECT_TRUE(archive(linux_arm, 25)->url.ends_with("_linux-aarch64_bin.tar.gz"));

  // A supported host with an unoffered major: the message names the major.
  EXPECT_EQ(archive(mac_arm, 17).error().message(), "no downloadable Java 17 for this system");
  EXPECT_EQ(archive(linux_x86, 21).error().message(), "no downloadable Java for this system");
  // Host and major are both unsupported here; the host is checked first, so the message carries no
  // major.
  EXPECT_EQ(archive(windows_arm, 17).error().message(), "no downloadable Java for this system");
  EXPECT_EQ(offered_majors(linux_arm), (std::vector<std::uint32_t>{21, 25}));
  EXPECT_TRUE(offered_majors(windows_arm).empty());
}

TEST(Graalvm, ReadsTheChecksumFile) {
  const std::string digest(64, 'A');
  // Leading whitespace is skipped, the file name after the digest is ignored, and upper case comes
  // back lower.
  EXPECT_EQ(*parse_checksum("\n  " + digest + "  graalvm-jdk-21_linux-x64_bin.tar.gz\n"), std::string(64, 'a'));
  // With no whitespace after it, the digest ends where the text does.
  EXPECT_EQ(*parse_checksum("0123456789abcdefABCDEF0123456789abcdef0123456789abcdef0123456789"),
            "0123456789abcdefabcdef0123456789abcdef0123456789abcdef0123456789");
  // One digit short, one too long, and the right length with a last character that is not hex.
  for (auto bad : {std::string(63, 'a'), std::string(65, 'a'), std::string(63, 'a') + "g"}) {
    auto parsed = parse_checksum(bad);
    ASSERT_FALSE(parsed) << bad;
    EXPECT_EQ(parsed.error().message(), "unusable Java runtime list: not a SHA-256 checksum: \"" + bad + "\"");
  }
  EXPECT_EQ(parse_checksum("").error().message(), "unusable Java runtime list: not a SHA-256 checksum: \"\"");
  // The message keeps 80 characters, so the last ten letters and the newline are dropped.
  auto long_text = std::string(90, 'z') + "\n";
  EXPECT_EQ(parse_checksum(long_text).error().message(),
            "unusable Java runtime list: not a SHA-256 checksum: \"" + std::string(80, 'z') + "\"");
  // The message quotes the text from its start, not just the first word, with tab and newline
  // written as escapes.
  EXPECT_EQ(parse_checksum("x\ty\n").error().message(),
            "unusable Java runtime list: not a SHA-256 checksum: \"x\\ty\\n\"");
}

TEST(Graalvm, TrustsOnlyOraclesHttpsDownloadHost) {
  // The right host fails on its scheme here; the next two have the right scheme but another host.
  EXPECT_FALSE(is_trusted_source("http://download.oracle.com/graalvm/21/latest/x.tar.gz"));
  EXPECT_FALSE(is_trusted_source("https://example.com/graalvm/21/latest/x.tar.gz"));
  EXPECT_FALSE(is_trusted_source("https://piston-data.mojang.com/x"));
}

}  // namespace
}  // namespace tervane_core::java::graalvm
