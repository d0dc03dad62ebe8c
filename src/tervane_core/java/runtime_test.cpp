/*
 * Builds small Java homes in temporary folders and checks what an inspection accepts, refuses and
 * reads from them. Most cases vary one part, the release text or the first bytes of the
 * executable, and leave the rest valid, so a failure points at one rule. Two tests depend on the
 * machine: one needs a real x86_64 JDK 17 at a fixed path, the other needs Rosetta's library to be
 * absent.
 */
#include "tervane_core/java/runtime.hpp"

#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "tervane_testkit/fifo.hpp"
#include "tervane_testkit/temp_dir.hpp"

namespace tervane_core::java {
namespace {

namespace fs = std::filesystem;
using tervane_minecraft::HostProfile;
using tervane_minecraft::MachineArchitecture;
using tervane_minecraft::PlatformFamily;

const fs::path real_jdk = "/usr/lib/jvm/java-17-openjdk-amd64";

// Returns the home's full path inside the temporary folder. The default executable is a script,
// whose first bytes match none of the known headers, so the architecture stays unknown unless the
// release text names one.
fs::path make_release_home(const tervane_testkit::TempDir& dir, const fs::path& home, std::string_view release,
                           std::string_view executable = "#!/bin/sh\n") {
  dir.write(home / "release", release);
  dir.write(home / "bin" / "java", executable);
  return dir.path() / home;
}

// The rest of the string stays zero. Size must be at least the number of values, since the writes
// are not bounds-checked.
std::string bytes(std::initializer_list<int> values, std::size_t size) {
  std::string out(size, '\0');
  std::size_t i = 0;
  for (int v : values) out[i++] = static_cast<char>(v);
  return out;
}

TEST(JavaRuntime, ReadsTheReleaseFile) {
  tervane_testkit::TempDir dir;
  // Mixes what the parser has to skip (a comment, a blank line, a line without '=') with Windows
  // line ends, spaces around '=' and a last line that has no newline.
  auto home =
      make_release_home(dir, "jdk",
                        "# comment\r\n\r\nno equals here\r\n"
                        "JAVA_VERSION=\"1.8.0_392\"\r\nIMPLEMENTOR = \"Oracle Corporation\"\r\nOS_ARCH=\"aarch64\"");
  auto java = JavaRuntime::inspect(home);
  ASSERT_TRUE(java);
  EXPECT_EQ(java->home, home);
  EXPECT_EQ(java->java, home / "bin" / "java");
  EXPECT_EQ(java->version, "1.8.0_392");
  EXPECT_EQ(java->major, 8u);
  EXPECT_EQ(java->implementor, "Oracle");
  EXPECT_EQ(java->architecture, "aarch64");
}

TEST(JavaRuntime, ShortensTwoVendorsAndKeepsQuotesThatDoNotPair) {
  struct Case {
    std::string line;
    std::optional<std::string> implementor;
  };
  // The last three show the edges of the parser: an opening quote without its partner stays in the
  // value, a lone quote is not a pair, and the second of two equal keys wins.
  const std::vector<Case> cases = {
      {"IMPLEMENTOR=\"N/A\"", std::nullopt},
      {"IMPLEMENTOR=\"\"", std::nullopt},
      {"IMPLEMENTOR=", std::nullopt},
      {"IMPLEMENTOR=\"Azul Systems, Inc.\"", "Azul"},
      {"IMPLEMENTOR=\"Eclipse Adoptium\"", "Eclipse Adoptium"},
      {"IMPLEMENTOR=\"Open", "\"Open"},
      {"IMPLEMENTOR=\"", "\""},
      {"IMPLEMENTOR=First\nIMPLEMENTOR=Second", "Second"},
  };
  for (const auto& c : cases) {
    tervane_testkit::TempDir dir;
    // OS_ARCH is given so that the script standing in for the executable is not read for a header.
    auto home = make_release_home(dir, "jdk", "JAVA_VERSION=17.0.9\nOS_ARCH=x86_64\n" + c.line + "\n");
    auto java = JavaRuntime::inspect(home);
    ASSERT_TRUE(java) << c.line;
    EXPECT_EQ(java->implementor, c.implementor) << c.line;
  }
}

TEST(JavaRuntime, IsNoRuntimeWithoutVersionOrExecutable) {
  tervane_testkit::TempDir dir;
  // Each of these homes breaks one rule, and "missing" does not exist at all. The executables may
  // be empty, because being a regular file is enough.
  dir.write("no-version/release", "IMPLEMENTOR=x\n");
  dir.write("no-version/bin/java", "");
  dir.write("bad-version/release", "JAVA_VERSION=abc\n");
  dir.write("bad-version/bin/java", "");
  dir.write("not-utf8/release", "JAVA_VERSION=17\nIMPLEMENTOR=\xff\n");
  dir.write("not-utf8/bin/java", "");
  dir.write("no-java/release", "JAVA_VERSION=17\n");
  dir.write("folder-java/release", "JAVA_VERSION=17\n");
  fs::create_directories(dir.path() / "folder-java/bin/java");
  // A folder named "release" opens but cannot be read.
  fs::create_directories(dir.path() / "folder-release/release");
  dir.write("folder-release/bin/java", "");
  for (auto name : {"no-version", "bad-version", "not-utf8", "no-java", "folder-java", "folder-release", "missing"})
    EXPECT_FALSE(JavaRuntime::inspect(dir.path() / name)) << name;
  // Here all three candidates fail: the folder two levels up has an unreadable release, the given
  // path has none, and neither has its Contents/Home.
  EXPECT_FALSE(JavaRuntime::at(dir.path() / "folder-release/bin/java"));

  dir.write("windows/release", "JAVA_VERSION=21\n");
  dir.write("windows/bin/java.exe", "");
  auto windows = JavaRuntime::inspect(dir.path() / "windows");
  ASSERT_TRUE(windows);
  EXPECT_EQ(windows->java, dir.path() / "windows/bin/java.exe");
}

// Discovery inspects every Java on PATH: a FIFO named "release" beside a bin/java must not wait
// for a writer, and a "release" far larger than any real one is no Java's either.
TEST(JavaRuntime, IsNoRuntimeForAFifoOrAnOversizedRelease) {
  tervane_testkit::TempDir dir;
  dir.write("fifo/bin/java", "");
  const fs::path fifo = dir.path() / "fifo/release";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  // Sparse past 1 MiB: the zeros are one line without '=' that the parser skips, so only the size
  // refuses it.
  const fs::path large = make_release_home(dir, "large", "JAVA_VERSION=17\n") / "release";
  ASSERT_EQ(::truncate(large.c_str(), off_t{1024 * 1024 + 1}), 0);

  std::optional<JavaRuntime> from_fifo, from_link, from_large;
  // Both entry points reach the FIFO, since the lookup from bin/java inspects the folder two
  // levels up first.
  EXPECT_TRUE(tervane_testkit::returns_without_a_writer(fifo, [&] {
    from_fifo = JavaRuntime::inspect(dir.path() / "fifo");
    from_link = JavaRuntime::at(dir.path() / "fifo/bin/java");
  }));
  EXPECT_FALSE(from_fifo);
  EXPECT_FALSE(from_link);
  EXPECT_FALSE(JavaRuntime::inspect(dir.path() / "large"));

  // One byte less is still read, zeros and all.
  ASSERT_EQ(::truncate(large.c_str(), off_t{1024 * 1024}), 0);
  // The size limit is inclusive, and zero bytes pass as valid UTF-8, so the version on the first
  // line is still found.
  const auto at_limit = JavaRuntime::inspect(dir.path() / "large");
  ASSERT_TRUE(at_limit);
  EXPECT_EQ(at_limit->major, 17u);
}

TEST(JavaRuntime, TakesTheArchitectureFromTheExecutableHeaderWhenTheReleaseNamesNone) {
  std::string pe = bytes({'M', 'Z'}, 200);
  // The header offset is stored at byte 60. It points to 128, where the signature takes four bytes
  // and the machine field the next two.
  pe[60] = static_cast<char>(128);
  // The explicit length is needed because the text holds zero bytes, at which a plain C string
  // would end. The bytes 64 86 read as 0x8664 in little-endian order.
  pe.replace(128, 6, std::string("PE\0\0\x64\x86", 6));
  std::string pe_arm = pe;
  // The machine field starts at 128 + 4 = 132.
  pe_arm.replace(132, 2, std::string("\x64\xAA", 2));
  std::string pe_out_of_range = pe;
  pe_out_of_range[60] = static_cast<char>(198);  // offset + 6 lies past the bytes read
  struct Case {
    std::string name;
    std::string header;
    std::optional<std::string> architecture;
  };
  // Several sizes sit on a limit: 20 bytes are just enough for ELF and 19 are not, 8 are just
  // enough for Mach-O, and three are too few for any check. The "\x7F" stands apart from "EL"
  // because the E would otherwise be read as another hex digit. Two entries are used again by
  // index below, so their positions matter.
  const std::vector<Case> cases = {
      {"elf x86_64", bytes({0x7F, 'E', 'L', 'F', 2, 1, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 2, 0, 62, 0}, 64), "x86_64"},
      {"elf aarch64", bytes({0x7F, 'E', 'L', 'F', 2, 1, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 2, 0, 183, 0}, 64), "aarch64"},
      {"elf i386", bytes({0x7F, 'E', 'L', 'F', 1, 1, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 2, 0, 3, 0}, 20), "x86"},
      {"elf big-endian", bytes({0x7F, 'E', 'L', 'F', 2, 2, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 2, 0, 62}, 64), {}},
      {"elf too short", bytes({0x7F, 'E', 'L', 'F', 2, 1, 1}, 19), {}},
      {"pe x86_64", pe, "x86_64"},
      {"pe arm64", pe_arm, "aarch64"},
      {"pe offset outside", pe_out_of_range, {}},
      {"mach-o arm64", bytes({0xCF, 0xFA, 0xED, 0xFE, 0x0C, 0, 0, 1}, 32), "aarch64"},
      {"mach-o x86_64", bytes({0xCF, 0xFA, 0xED, 0xFE, 0x07, 0, 0, 1}, 8), "x86_64"},
      {"universal mach-o", bytes({0xCA, 0xFE, 0xBA, 0xBE, 0, 0, 0, 2}, 64), {}},
      {"script", "#!/bin/sh\nexec java\n", {}},
      {"three bytes",
       "\x7F"
       "EL",
       {}},
  };
  for (const auto& c : cases) {
    tervane_testkit::TempDir dir;
    auto java = JavaRuntime::inspect(make_release_home(dir, "jdk", "JAVA_VERSION=21\n", c.header));
    ASSERT_TRUE(java) << c.name;
    EXPECT_EQ(java->architecture, c.architecture) << c.name;
  }

  tervane_testkit::TempDir dir;
  // Index 10 is the universal Mach-O case, whose architecture stays unknown; such a runtime counts
  // as native on both hosts.
  auto universal = JavaRuntime::inspect(make_release_home(dir, "jdk", "JAVA_VERSION=21\n", cases[10].header));
  for (auto host : {HostProfile{}, HostProfile{"", PlatformFamily::osx(), MachineArchitecture::arm64(), {}}})
    EXPECT_TRUE(universal->is_native(host));
  // An empty OS_ARCH is kept as written and so decides.
  auto empty = JavaRuntime::inspect(make_release_home(dir, "empty", "JAVA_VERSION=21\nOS_ARCH=\n", cases[0].header));
  // The executable's header says x86_64, so this result shows that it was not consulted.
  EXPECT_EQ(empty->architecture, "");
}

TEST(JavaRuntime, ParseMajorReadsOldAndNewNumbering) {
  // Covers the limits as well: "1." has no digits left after the prefix, "1.0" gives 0, and
  // 4294967295 is the largest value that fits while the next one is refused.
  const std::vector<std::pair<std::string, std::optional<std::uint32_t>>> cases = {
      {"1.8.0_392", 8},
      {"1.8", 8},
      {"17.0.9", 17},
      {"21", 21},
      {"11.0.2+9", 11},
      {"10", 10},
      {"1", 1},
      {"1.0", 0},
      {"  25-ea \n", 25},
      {"", std::nullopt},
      {"ea", std::nullopt},
      {"1.", std::nullopt},
      {"4294967295", 4294967295u},
      {"4294967296", std::nullopt},
  };
  for (const auto& [text, major] : cases) EXPECT_EQ(parse_major(text), major) << text;
}

TEST(JavaRuntime, AtFindsTheHomeAroundAGivenPath) {
  tervane_testkit::TempDir dir;
  auto plain = make_release_home(dir, "plain", "JAVA_VERSION=17\n");
  auto bundle_home = make_release_home(dir, "Temurin.jdk/Contents/Home", "JAVA_VERSION=21\n");

  // These three lines reach the home through each candidate in turn: two levels up, the path
  // itself, then Contents/Home.
  EXPECT_EQ(JavaRuntime::at(plain / "bin" / "java")->home, plain);
  EXPECT_EQ(JavaRuntime::at(plain)->home, plain);
  EXPECT_EQ(JavaRuntime::at(dir.path() / "Temurin.jdk")->home, bundle_home);
  EXPECT_FALSE(JavaRuntime::at(dir.path() / "nothing" / "here"));
  // The root has no names, so the step two levels up is left out.
  EXPECT_FALSE(JavaRuntime::at("/"));
}

TEST(JavaRuntime, InstalledUnderComparesWholeComponents) {
  JavaRuntime java;
  // The home is the one field installed_under reads, so the rest can stay at its defaults.
  java.home = "/data/runtimes/java-runtime-gamma";
  EXPECT_TRUE(java.installed_under("/data/runtimes"));
  EXPECT_TRUE(java.installed_under("/data/runtimes/"));
  EXPECT_FALSE(java.installed_under("/data/runtime"));
  // "runtimes-old" begins with the text "runtimes" but is a different component, which a plain
  // prefix test would miss.
  java.home = "/data/runtimes-old/java";
  EXPECT_FALSE(java.installed_under("/data/runtimes"));
  EXPECT_TRUE(same_path("/a//b/./c/", "/a/b/c"));
  EXPECT_FALSE(same_path("/a/b", "/a/b/c"));
}

TEST(JavaRuntime, RosettaIsOnlyMissingOnAppleSilicon) {
  // With no Rosetta library on the machine, a false result can come only from the family and
  // architecture check.
  EXPECT_FALSE(rosetta_missing(HostProfile{}));
  EXPECT_FALSE(rosetta_missing(HostProfile{"", PlatformFamily::osx(), MachineArchitecture::x86_64(), {}}));
  EXPECT_FALSE(rosetta_missing(HostProfile{"", PlatformFamily::linux(), MachineArchitecture::arm64(), {}}));
  // This machine has no Rosetta library, so a macOS arm64 profile finds it missing.
  EXPECT_TRUE(rosetta_missing(HostProfile{"", PlatformFamily::osx(), MachineArchitecture::arm64(), {}}));
}

TEST(JavaRuntime, InspectsTheRealJdkOfThisMachine) {
  auto java = JavaRuntime::inspect(real_jdk);
  ASSERT_TRUE(java);
  EXPECT_EQ(java->major, 17u);
  // Only the start is fixed, so updates within Java 17 do not break the test.
  EXPECT_TRUE(java->version.starts_with("17.")) << java->version;
  EXPECT_EQ(java->architecture, "x86_64");
  EXPECT_TRUE(java->implementor.has_value());
  EXPECT_TRUE(java->is_native(HostProfile::current()));

  // Without OS_ARCH the real executable's ELF header tells the same.
  tervane_testkit::TempDir dir;
  dir.write("jdk/release", "JAVA_VERSION=\"17\"\n");
  fs::create_directories(dir.path() / "jdk/bin");
  // The executable is a link here, so the regular-file test and the header read both have to
  // follow links.
  fs::create_symlink(real_jdk / "bin/java", dir.path() / "jdk/bin/java");
  EXPECT_EQ(JavaRuntime::inspect(dir.path() / "jdk")->architecture, "x86_64");
}

}  // namespace
}  // namespace tervane_core::java
