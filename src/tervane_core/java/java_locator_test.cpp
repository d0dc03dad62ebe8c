/*
 * Checks where the locator looks on each family and what it finds there. The first three tests
 * build locators from handmade environments and compare the path lists, so those folders need not
 * exist. The next three lay out small fake installations in a temporary folder, fill the locator's
 * lists directly and run `discover`. The last one searches the real machine and needs an OpenJDK
 * 17 at a fixed path. The search path values are split at ':', so the suite expects a build with
 * that separator.
 */
#include "tervane_core/java/java_locator.hpp"

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tervane_testkit/temp_dir.hpp"

namespace tervane_core::java {
namespace {

namespace fs = std::filesystem;
using tervane_minecraft::HostProfile;
using tervane_minecraft::MachineArchitecture;
using tervane_minecraft::PlatformFamily;

// A default host takes the default branch of `standard`, which gives the Linux folders.
const HostProfile linux_host{};
const HostProfile mac_host{"", PlatformFamily::osx(), MachineArchitecture::arm64(), {}};
const HostProfile windows_host{"", PlatformFamily::windows(), MachineArchitecture::x86_64(), {}};

std::vector<fs::path> paths(std::initializer_list<const char*> texts) { return {texts.begin(), texts.end()}; }

// Writes a release file and an empty "bin/java". That is enough for inspection to succeed, since
// the executable is never run.
void make_home(const tervane_testkit::TempDir& dir, const fs::path& home, std::string_view version) {
  dir.write(home / "release", "JAVA_VERSION=\"" + std::string(version) + "\"\n");
  dir.write(home / "bin/java", "");
}

TEST(JavaLocator, StandardPlacesOnLinux) {
  // APPDATA is set to show that a Linux host ignores it, and the double colon produces the
  // relative "java" expected below.
  platform::Environment env{{"JAVA_HOME", "/opt/jdk"}, {"PATH", "/usr/bin::/opt/bin"}, {"APPDATA", "/ignored"}};
  auto locator = JavaLocator::standard(linux_host, fs::path("/home/u"), "/data", env);
  EXPECT_EQ(locator.roots, paths({"/data/runtimes", "/opt/jdk", "/usr/lib/jvm", "/usr/lib32/jvm", "/usr/lib64/jvm",
                                  "/usr/java", "/home/u/.sdkman/candidates/java", "/home/u/.jdks"}));
  EXPECT_EQ(locator.runtime_roots, paths({"/home/u/.minecraft/runtime"}));
  EXPECT_EQ(locator.executables, paths({"/usr/bin/java", "java", "/opt/bin/java"}));

  // With no home folder and no variables, only the data folder and the fixed system folders
  // remain.
  auto bare = JavaLocator::standard(linux_host, std::nullopt, "/data", {});
  EXPECT_EQ(bare.roots, paths({"/data/runtimes", "/usr/lib/jvm", "/usr/lib32/jvm", "/usr/lib64/jvm", "/usr/java"}));
  EXPECT_TRUE(bare.runtime_roots.empty());
  EXPECT_TRUE(bare.executables.empty());
}

TEST(JavaLocator, StandardPlacesOnMacOs) {
  auto locator = JavaLocator::standard(mac_host, fs::path("/Users/u"), "/data", {{"JAVA_HOME", ""}});
  // A variable that is set counts even when empty.
  EXPECT_EQ(locator.roots,
            paths({"/data/runtimes", "", "/Library/Java/JavaVirtualMachines", "/opt/homebrew/opt", "/usr/local/opt",
                   "/Users/u/Library/Java/JavaVirtualMachines", "/Users/u/.sdkman/candidates/java"}));
  EXPECT_EQ(locator.runtime_roots, paths({"/Users/u/Library/Application Support/minecraft/runtime"}));

  // The only runtime root on this family lies under the home folder, so it disappears along with
  // the two home-based roots.
  auto homeless = JavaLocator::standard(mac_host, std::nullopt, "/data", {});
  EXPECT_EQ(homeless.roots,
            paths({"/data/runtimes", "/Library/Java/JavaVirtualMachines", "/opt/homebrew/opt", "/usr/local/opt"}));
  EXPECT_TRUE(homeless.runtime_roots.empty());
}

TEST(JavaLocator, StandardPlacesOnWindows) {
  platform::Environment env{{"ProgramFiles", "/pf"}, {"LOCALAPPDATA", "/local"}, {"APPDATA", "/roaming"}};
  auto locator = JavaLocator::standard(windows_host, fs::path("/home/u"), "/data", env);
  // One data folder plus 11 vendors for each of the two set variables that count makes 23 roots.
  // Indexes 1 to 11 lie under "/pf" and 12 to 22 under "/local".
  ASSERT_EQ(locator.roots.size(), 1u + 2 * 11);
  EXPECT_EQ(locator.roots[1], "/pf/Java");
  EXPECT_EQ(locator.roots[11], "/pf/Programs");
  EXPECT_EQ(locator.roots[12], "/local/Java");
  EXPECT_EQ(locator.roots[21], "/local/GraalVM");
  EXPECT_EQ(locator.runtime_roots,
            paths({"/local/Packages/Microsoft.4297127D64EC6_8wekyb3d8bbwe/LocalCache/Local/runtime",
                   "/roaming/.minecraft/runtime"}));

  // The first two entries differ in case and in what follows the Oracle folder, yet both are
  // dropped. Only the third is left, with the Windows file name.
  auto with_path = JavaLocator{}.with_path_variable(
      "/c/Program Files/Common Files\\Oracle\\Java/javapath:/c/PROGRAM FILES/COMMON FILES\\ORACLE\\JAVA:/c/jdk/bin",
      windows_host);
  EXPECT_EQ(with_path.executables, paths({"/c/jdk/bin/java.exe"}));
}

TEST(JavaLocator, DiscoversEachRuntimeOnceNewestFirst) {
  tervane_testkit::TempDir dir;
  const auto& root = dir.path();
  // Majors 17 and 21 each occur twice, so the path decides within each pair: "data" sorts before
  // "vendor" although 17.0.8 is the older release, and "mc" sorts before "vendor" too.
  make_home(dir, "data/runtimes/java-runtime-gamma", "17.0.8");
  make_home(dir, "vendor/jdk-21", "21.0.1");
  make_home(dir, "vendor/b-jdk-17", "17.0.10");
  make_home(dir, "vendor/Zulu.jdk/Contents/Home", "11.0.2");
  make_home(dir, "brew/openjdk@8/libexec/openjdk.jdk/Contents/Home", "1.8.0_392");
  make_home(dir, "mc/java-runtime-delta/linux/java-runtime-delta/jre.bundle/Contents/Home", "21.0.3");
  dir.write("vendor/not-java/readme", "");
  // The release file makes this folder a candidate, but it names no Java version and there is no
  // "bin/java", so inspection yields nothing.
  dir.write("vendor/broken/release", "IMPLEMENTOR=x\n");
  // A link into the data folder's runtime, and JAVA_HOME naming it: both reach the same folder.
  fs::create_directory_symlink(root / "data/runtimes/java-runtime-gamma", root / "vendor/a-link");
  // The search path's java resolves through links into the vendor's JDK 21.
  fs::create_directories(root / "usr/bin");
  fs::create_symlink(root / "vendor/jdk-21/bin/java", root / "usr/bin/java");
  // A java that is no link: the folder two levels up has no release file.
  dir.write("other/bin/java", "");

  JavaLocator locator;
  // The data folder is searched before the link, so the shared runtime is listed under
  // "data/runtimes". The link then turns up twice more, as a root and as a child of "vendor", and
  // is dropped both times.
  locator.roots = {root / "data/runtimes", root / "vendor/a-link", root / "vendor", root / "brew"};
  locator.runtime_roots = {root / "mc"};
  // The first executable leads to a JDK already listed from "vendor", the second to a folder that
  // is no runtime, and the third cannot be resolved.
  locator.executables = {root / "usr/bin/java", root / "other/bin/java", root / "missing/bin/java"};
  auto found = locator.discover();

  // Comparing ordered pairs checks the homes, their majors and the sorting in one step.
  std::vector<std::pair<fs::path, std::uint32_t>> homes;
  for (const auto& java : found) homes.emplace_back(java.home, java.major);
  const std::vector<std::pair<fs::path, std::uint32_t>> expected = {
      {root / "mc/java-runtime-delta/linux/java-runtime-delta/jre.bundle/Contents/Home", 21},
      {root / "vendor/jdk-21", 21},
      {root / "data/runtimes/java-runtime-gamma", 17},
      {root / "vendor/b-jdk-17", 17},
      {root / "vendor/Zulu.jdk/Contents/Home", 11},
      {root / "brew/openjdk@8/libexec/openjdk.jdk/Contents/Home", 8},
  };
  EXPECT_EQ(homes, expected);
}

TEST(JavaLocator, AFailedInspectionDoesNotHideALaterPathToTheSameFolder) {
  tervane_testkit::TempDir dir;
  dir.write("jdk/release", "JAVA_VERSION=17\n");  // no bin/java yet: not a runtime
  // The same locator serves both calls. `discover` starts with a fresh Discovery each time, so
  // nothing from the failed attempt carries over.
  JavaLocator locator;
  locator.roots = {dir.path() / "jdk"};
  EXPECT_TRUE(locator.discover().empty());
  dir.write("jdk/bin/java", "");
  EXPECT_EQ(locator.discover().size(), 1u);
  EXPECT_TRUE(sorted_children(dir.path() / "missing").empty());
}

// A search path entry is inspected without the release file check of the roots: an odd folder
// there must not end the whole discovery.
TEST(JavaLocator, ASearchPathJavaBesideAReleaseFolderHidesNoOtherRuntime) {
  tervane_testkit::TempDir dir;
  make_home(dir, "jvm/jdk-17", "17.0.9");
  // Here "release" is a folder, not a file. The executable below leads to "tools" as a home, which
  // goes to inspection without passing through `push_installation`.
  fs::create_directories(dir.path() / "tools/release");
  dir.write("tools/bin/java", "#!/bin/sh\n");
  JavaLocator locator;
  locator.roots = {dir.path() / "jvm"};
  locator.executables = {dir.path() / "tools/bin/java"};
  auto found = locator.discover();
  ASSERT_EQ(found.size(), 1u);
  EXPECT_EQ(found.front().home, dir.path() / "jvm/jdk-17");
}

TEST(JavaLocator, FindsTheRealOpenJdkOfThisMachineOnce) {
  // JAVA_HOME is unset and the data folder is not expected to exist, so on Linux the runtimes come
  // from the system folders and these three search path entries.
  auto locator = JavaLocator::standard(HostProfile::current(), std::nullopt, "/nonexistent-data",
                                       {{"PATH", "/usr/local/bin:/usr/bin:/bin"}});
  auto found = locator.discover();
  // This form of `canonical` throws when the folder is missing, so the test fails on a machine
  // without that package.
  const auto jdk = fs::canonical("/usr/lib/jvm/java-17-openjdk-amd64");
  // A home may be listed under a link, so it is resolved before comparing. A count of 1 shows that
  // links and the search path added no second entry.
  auto same = std::count_if(found.begin(), found.end(),
                            [&](const JavaRuntime& java) { return fs::canonical(java.home) == jdk; });
  EXPECT_EQ(same, 1);
  auto java17 = std::find_if(found.begin(), found.end(), [](const JavaRuntime& java) { return java.major == 17; });
  ASSERT_NE(java17, found.end());
  EXPECT_EQ(java17->architecture, "x86_64");
  EXPECT_TRUE(java17->version.starts_with("17."));
  // The comparison is strict, so neighbours with equal majors still count as sorted.
  EXPECT_TRUE(std::is_sorted(found.begin(), found.end(),
                             [](const JavaRuntime& a, const JavaRuntime& b) { return a.major > b.major; }));
}

}  // namespace
}  // namespace tervane_core::java
