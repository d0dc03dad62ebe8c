/*
 * Checks how a Java runtime is picked for a game: which rules a game sets on a given host, which
 * of the found runtimes wins under them, and what is advised or installed when none fits. Two
 * small builders make runtimes and needs from a few values, and the larger tests run tables of
 * cases through the rules and the choice on an arm64 Mac and an x86_64 Linux host. The later tests
 * cover a path set for the game itself, the needs read from release JSON or from a launch plan,
 * and the parsing of version numbers that the comparisons rest on.
 */
#include "tervane_core/java/choice.hpp"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tervane_testkit/temp_dir.hpp"

namespace tervane_core::java {
namespace {

using instances::Loader;
using tervane_minecraft::HostProfile;
using tervane_minecraft::MachineArchitecture;
using tervane_minecraft::PlatformFamily;

// Both hosts are fixed here, so the results do not depend on the machine that runs the tests.
const HostProfile mac_arm{"", PlatformFamily::osx(), MachineArchitecture::arm64(), {}};
const HostProfile linux_x64{"", PlatformFamily::linux(), MachineArchitecture::x86_64(), {}};

// Builds a runtime without touching the disk. The major is derived from the version text and
// dereferenced unchecked, so the version must be one that parse_major accepts. Without a home, one
// is made from version and architecture: "17.0.9" with no architecture gives "/jvm/17.0.9-none",
// so runtimes that differ in either value also differ in home.
JavaRuntime runtime(std::string version, std::optional<std::string> architecture, std::string home = {}) {
  JavaRuntime java;
  java.version = std::move(version);
  java.major = *parse_major(java.version);
  java.architecture = std::move(architecture);
  java.home = home.empty() ? "/jvm/" + java.version + "-" + java.architecture.value_or("none") : home;
  java.java = java.home / "bin/java";
  return java;
}

// The default main class is not the launch wrapper, so a case gets the wrapper rule only by asking
// for it. Main class and libraries go through with_start, which settles the wrapper question,
// while the natives are set directly as the short names that the rules compare.
JavaNeeds needs(std::string game_version, Loader loader, std::optional<std::uint32_t> major,
                std::string main_class = "net.minecraft.client.main.Main", std::vector<std::string> libraries = {},
                std::vector<std::string> natives = {}) {
  auto result = JavaNeeds::create(std::move(game_version), loader, major).with_start(main_class, libraries);
  result.natives = std::move(natives);
  return result;
}

const std::string wrapper_main = "net.minecraft.launchwrapper.Launch";

// The vectors are compared in order, so these cases also fix the order of the rules: the required
// major first, then the wrapper, then Linux, and Forge last.
TEST(JavaChoice, RulesFollowTheGameOnEachHost) {
  struct Case {
    std::string name;
    JavaNeeds needs;
    std::vector<JavaRule> on_mac;
    std::vector<JavaRule> on_linux;
  };
  // The first two names stand for functions that take a major, so req(8) builds a rule; the other
  // two are finished rules without an argument.
  const auto req = JavaRule::required_major;
  const auto forge = JavaRule::forge_major;
  const auto lw = JavaRule::legacy_launchwrapper();
  const auto lx = JavaRule::legacy_linux();
  // The rows sit on both sides of each limit. Launchwrapper 1.12 brings the wrapper rule and 1.13
  // does not; the wrapper main class without the library still does, but the library under another
  // main class does not. A declared major above a rule's own drops that rule: Forge 1.20.1 asks
  // for 17, yet with 21 declared only req(21) remains. Names without a usable release number, such
  // as "23w13a" or "1", give no Forge rule.
  const std::vector<Case> cases = {
      {"vanilla 1.12.2", needs("1.12.2", Loader::Vanilla, 8), {req(8)}, {req(8), lx}},
      {"forge 1.12.2 wrapper",
       needs("1.12.2", Loader::Forge, 8, wrapper_main, {"net.minecraft:launchwrapper:1.12"}),
       {req(8), lw, forge(8)},
       {req(8), lw, lx, forge(8)}},
      {"wrapper 1.13",
       needs("1.12.2", Loader::Vanilla, 8, wrapper_main, {"net.minecraft:launchwrapper:1.13"}),
       {req(8)},
       {req(8), lx}},
      {"wrapper by path",
       needs("1.12.2", Loader::Vanilla, {}, wrapper_main, {"/libs/launchwrapper-1.12.jar"}),
       {lw},
       {lw, lx}},
      {"wrapper main without library", needs("1.12.2", Loader::Vanilla, {}, wrapper_main, {"a:b:1"}), {lw}, {lw, lx}},
      {"wrapper library, other main",
       needs("1.12.2", Loader::Vanilla, {}, "Main", {"net.minecraft:launchwrapper:1.12"}),
       {},
       {lx}},
      {"forge 1.20.1", needs("1.20.1", Loader::Forge, 17), {req(17), forge(17)}, {req(17), forge(17)}},
      {"neoforge 1.20.6", needs("1.20.6", Loader::NeoForge, 21), {req(21), forge(21)}, {req(21), forge(21)}},
      {"forge 1.7.10", needs("1.7.10", Loader::Forge, {}), {forge(8)}, {lx, forge(8)}},
      {"forge 1.6.4", needs("1.6.4", Loader::Forge, {}), {}, {lx}},
      {"forge 1.17.1", needs("1.17.1", Loader::Forge, 16), {req(16), forge(16)}, {req(16), forge(16)}},
      {"forge row below the declared major", needs("1.20.1", Loader::Forge, 21), {req(21)}, {req(21)}},
      {"legacy rules below the declared major",
       needs("1.12.2", Loader::Forge, 17, wrapper_main, {"net.minecraft:launchwrapper:1.12"}),
       {req(17)},
       {req(17)}},
      {"alpha", needs("a1.2.6", Loader::Forge, {}), {}, {lx}},
      {"snapshot", needs("23w13a", Loader::Forge, {}), {}, {}},
      {"pre-release with a space", needs("1.14.4 Pre-Release 1", Loader::Forge, {}), {forge(8)}, {forge(8)}},
      {"pre-release with a hyphen", needs("1.19-pre1", Loader::Forge, {}), {forge(17)}, {forge(17)}},
      {"one number", needs("1", Loader::Forge, {}), {}, {}},
      {"osx natives only",
       needs("1.12.2", Loader::Vanilla, 8, "Main", {}, {"osx"}),
       {req(8), JavaRule::intel_build(8)},
       {req(8), lx}},
      {"osx and arm natives",
       needs("1.19", Loader::Vanilla, 17, "Main", {}, {"osx", "macos-arm64"}),
       {req(17)},
       {req(17)}},
      {"linux natives only", needs("1.19", Loader::Vanilla, {}, "Main", {}, {"linux"}), {}, {}},
  };
  // Each case runs on both hosts, and the name in the message tells which row and host failed.
  for (const auto& c : cases) {
    EXPECT_EQ(rules(c.needs, mac_arm.family, mac_arm.architecture), c.on_mac) << c.name << " on macOS arm64";
    EXPECT_EQ(rules(c.needs, linux_x64.family, linux_x64.architecture), c.on_linux) << c.name << " on Linux x86_64";
  }
}

// Shows the order of preference: rules that must hold remove runtimes, then rules that may be
// broken, architecture, major and update decide among the rest.
TEST(JavaChoice, ChoosesTheNearestFittingRuntime) {
  struct Case {
    std::string name;
    JavaNeeds needs;
    std::vector<JavaRuntime> found;
    HostProfile host;
    std::optional<std::string> chosen;  // version of the chosen runtime
    // The rules that the winner is expected to break; empty when it meets them all.
    std::vector<JavaRule> broken;
  };
  const auto j8 = runtime("1.8.0_392", "aarch64");
  const auto j17 = runtime("17.0.9", "aarch64");
  const auto j21 = runtime("21.0.2", "aarch64");
  // The wrapper rule cannot be bent: with only 17 and 21 found, nothing is chosen. Compare the
  // Forge 1.20.1 row below, where 21 is taken and the broken rule is reported with it.
  const auto wrapper = needs("1.12.2", Loader::Forge, 8, wrapper_main, {"net.minecraft:launchwrapper:1.12"});
  // The a1.2.6 rows have no rule on the Mac, so only preference counts: 8 beats 21, and both beat
  // 7, but a native 7 still beats an Intel 17. Updates compare as numbers, since as text "17.0.10"
  // would sort before "17.0.9". An unknown architecture counts as native, except where an Intel
  // build is required: there it is refused.
  const std::vector<Case> cases = {
      {"vanilla 1.12.2", needs("1.12.2", Loader::Vanilla, 8), {j21, j17, j8}, mac_arm, "1.8.0_392", {}},
      {"forge wrapper keeps 17 and 21 out", wrapper, {j21, j17}, mac_arm, std::nullopt, {}},
      {"forge 1.20.1 prefers 17", needs("1.20.1", Loader::Forge, 17), {j21, j17}, mac_arm, "17.0.9", {}},
      {"forge 1.20.1 takes 21 against the rule",
       needs("1.20.1", Loader::Forge, 17),
       {j21},
       mac_arm,
       "21.0.2",
       {JavaRule::forge_major(17)}},
      {"alpha: java 7 after 8 and newer",
       needs("a1.2.6", Loader::Vanilla, {}),
       {runtime("1.7.0_80", "aarch64"), runtime("21.0.2", "aarch64"), runtime("1.8.0_1", "aarch64")},
       mac_arm,
       "1.8.0_1",
       {}},
      {"alpha: native java 7 before an intel 17",
       needs("a1.2.6", Loader::Vanilla, {}),
       {runtime("17.0.1", "x86_64"), runtime("1.7.0_80", "aarch64")},
       mac_arm,
       "1.7.0_80",
       {}},
      {"intel build: aarch64 and unknown refused",
       needs("1.12.2", Loader::Vanilla, 8, "Main", {}, {"osx"}),
       {runtime("1.8.0_1", "aarch64"), runtime("1.8.0_2", std::nullopt), runtime("1.8.0_3", "amd64")},
       mac_arm,
       "1.8.0_3",
       {}},
      {"newer update wins",
       needs("1.20.1", Loader::Vanilla, 17),
       {runtime("17.0.9", "aarch64"), runtime("17.0.10", "aarch64")},
       mac_arm,
       "17.0.10",
       {}},
      {"native architecture wins",
       needs("1.20.1", Loader::Vanilla, 17),
       {runtime("17.0.10", "x86_64"), runtime("17.0.9", "aarch64")},
       mac_arm,
       "17.0.9",
       {}},
      {"unknown architecture counts as native",
       needs("1.20.1", Loader::Vanilla, 17),
       {runtime("17.0.10", "x86_64"), runtime("17.0.9", std::nullopt)},
       mac_arm,
       "17.0.9",
       {}},
      {"linux: 1.12.2 needs 8",
       needs("1.12.2", Loader::Vanilla, {}),
       {runtime("21.0.2", "amd64"), runtime("17.0.9", "x86_64")},
       linux_x64,
       std::nullopt,
       {}},
      {"linux: native beats translated",
       needs("1.20.1", Loader::Vanilla, 17),
       {runtime("17.0.10", "aarch64"), runtime("17.0.9", "amd64")},
       linux_x64,
       "17.0.9",
       {}},
      {"nothing found", needs("1.20.1", Loader::Vanilla, 17), {}, mac_arm, std::nullopt, {}},
  };
  for (const auto& c : cases) {
    // No game path is given, so the choice rests on the list and the rules alone.
    auto choice = choose(c.found, c.needs, std::nullopt, c.host);
    // These rows expect no choice at all, so there is no runtime to look into.
    if (!c.chosen) {
      EXPECT_FALSE(choice) << c.name;
      continue;
    }
    // Must be an ASSERT, because the lines below dereference the choice.
    ASSERT_TRUE(choice) << c.name;
    EXPECT_EQ(choice->runtime.version, *c.chosen) << c.name;
    EXPECT_EQ(choice->broken, c.broken) << c.name;
    EXPECT_FALSE(choice->from_game_path) << c.name;
    // Holds for the row with a broken Forge rule too: that rule is reported but does not count as
    // required.
    EXPECT_FALSE(choice->breaks_required()) << c.name;
  }
}

TEST(JavaChoice, EqualRuntimesFallBackToHomeThenListOrder) {
  // The runtime with the later home is listed first, so only a comparison of homes can make
  // "/a/jdk" win.
  auto a = runtime("17.0.9", "aarch64", "/b/jdk");
  auto b = runtime("17.0.9", "aarch64", "/a/jdk");
  std::vector<JavaRuntime> found{a, b};
  EXPECT_EQ(choose(found, needs("1.20.1", Loader::Vanilla, 17), std::nullopt, mac_arm)->runtime.home, "/a/jdk");
  std::vector<JavaRuntime> twins{runtime("17.0.9", "aarch64", "/same"), runtime("17.0.9", "aarch64", "/same")};
  // Set on the second twin only. The winner has no implementor, which proves that the first in the
  // list is kept when everything compared is equal.
  twins[1].implementor = "second";
  EXPECT_FALSE(choose(twins, needs("1.20.1", Loader::Vanilla, 17), std::nullopt, mac_arm)->runtime.implementor);
}

TEST(JavaChoice, TheGamesOwnJavaIsTakenWhateverItBreaks) {
  auto j8 = runtime("1.8.0_392", "aarch64", "/jvm/eight");
  auto j17 = runtime("17.0.9", "aarch64", "/jvm/seventeen");
  std::vector<JavaRuntime> found{j17, j8};
  // Needs Java 17, which is in the list, so Java 8 can win below only because of the path.
  auto game = needs("1.20.1", Loader::Vanilla, 17);

  // The trailing slash is deliberate: the path must still match the home "/jvm/eight".
  auto by_home = choose(found, game, std::filesystem::path("/jvm/eight/"), mac_arm);
  ASSERT_TRUE(by_home);
  EXPECT_EQ(by_home->runtime, j8);
  EXPECT_TRUE(by_home->from_game_path);
  // A runtime taken by path still has its rules checked, so the caller can warn: Java 8 against a
  // required 17 is reported and 17 is advised.
  EXPECT_EQ(by_home->broken, std::vector<JavaRule>{JavaRule::required_major(17)});
  EXPECT_TRUE(by_home->breaks_required());
  EXPECT_EQ(by_home->advised_major(), 17u);
  // The path of the java program leads to the same runtime as the path of its home.
  EXPECT_EQ(choose(found, game, std::filesystem::path("/jvm/eight/bin/java"), mac_arm)->runtime, j8);

  // Not among those found: inspected where it lies.
  tervane_testkit::TempDir dir;
  // The program file is empty, so the version has to come from the release file. The home is then
  // the folder above bin.
  dir.write("own/release", "JAVA_VERSION=\"21.0.1\"\n");
  dir.write("own/bin/java", "");
  auto inspected = choose(found, game, dir.path() / "own/bin/java", mac_arm);
  ASSERT_TRUE(inspected);
  EXPECT_EQ(inspected->runtime.home, dir.path() / "own");
  EXPECT_TRUE(inspected->from_game_path);

  // A path that leads to no Java is ignored.
  auto ignored = choose(found, game, dir.path() / "nothing", mac_arm);
  // The choice goes on as if no path had been set: 17 fits and from_game_path stays false.
  ASSERT_TRUE(ignored);
  EXPECT_EQ(ignored->runtime, j17);
  EXPECT_FALSE(ignored->from_game_path);
}

// The advice and the question of a required rule are separate: a Forge rule alone advises 17 but
// does not count as required, and with nothing broken there is no advice.
TEST(JavaChoice, AdvisedMajorNamesTheLastHardRule) {
  auto j21 = runtime("21.0.2", "aarch64");
  JavaChoice choice{j21, {JavaRule::legacy_launchwrapper(), JavaRule::forge_major(8)}, true};
  EXPECT_EQ(choice.advised_major(), 8u);
  EXPECT_TRUE(choice.breaks_required());
  choice.broken = {JavaRule::forge_major(17)};
  EXPECT_EQ(choice.advised_major(), 17u);
  EXPECT_FALSE(choice.breaks_required());
  choice.broken.clear();
  EXPECT_EQ(choice.advised_major(), std::nullopt);
}

// A major to install comes from the declared one, else from the wrapper, Linux or Intel rule, each
// of which gives 8 here. A Forge rule alone gives none, as Forge 1.20.1 without a declared major
// shows.
TEST(JavaChoice, InstallMajorAndBuild) {
  EXPECT_EQ(install_major(needs("1.20.1", Loader::Vanilla, 17), mac_arm), 17u);
  EXPECT_EQ(install_major(needs("1.12.2", Loader::Vanilla, {}, wrapper_main), mac_arm), 8u);
  EXPECT_EQ(install_major(needs("1.12.2", Loader::Vanilla, {}), linux_x64), 8u);
  EXPECT_EQ(install_major(needs("1.12.2", Loader::Vanilla, {}), mac_arm), std::nullopt);
  EXPECT_EQ(install_major(needs("1.12.2", Loader::Vanilla, {}, "Main", {}, {"osx"}), mac_arm), 8u);
  EXPECT_EQ(install_major(needs("1.20.1", Loader::Forge, {}), mac_arm), std::nullopt);

  // An Intel build is asked for only when an arm64 host has natives for its system but none for
  // arm64. One "macos-arm64" entry is enough to end that, and on Linux the "osx" entry has no
  // effect.
  EXPECT_TRUE(install_build(needs("1.12.2", Loader::Vanilla, {}, "Main", {}, {"osx"}), mac_arm));
  EXPECT_FALSE(install_build(needs("1.12.2", Loader::Vanilla, {}, "Main", {}, {"osx", "macos-arm64"}), mac_arm));
  EXPECT_FALSE(install_build(needs("1.12.2", Loader::Vanilla, {}, "Main", {}, {"osx"}), linux_x64));
  const std::vector<std::string> windows{"windows"}, windows_arm{"windows", "windows-arm64"}, none{};
  const auto win_arm = MachineArchitecture::arm64();
  EXPECT_TRUE(intel_natives_only(windows, PlatformFamily::windows(), win_arm));
  EXPECT_FALSE(intel_natives_only(windows_arm, PlatformFamily::windows(), win_arm));
  // An empty list says nothing about Intel, so it must not force an Intel build.
  EXPECT_FALSE(intel_natives_only(none, PlatformFamily::osx(), win_arm));
  EXPECT_FALSE(intel_natives_only(windows, PlatformFamily::windows(), MachineArchitecture::x86_64()));
}

TEST(JavaChoice, NeedsFromTheReleaseAndFromThePlan) {
  // The natives cover three cases: a placeholder that must survive as written, a second
  // "natives-osx" that must not be listed twice, and a value without the "natives-" prefix that
  // must be left out.
  auto release = tervane_minecraft::release::ReleaseManifest::decode_json(R"({
    "id": "1.12.2-forge", "mainClass": "net.minecraft.launchwrapper.Launch",
    "javaVersion": {"component": "jre-legacy", "majorVersion": 8},
    "libraries": [
      {"name": "net.minecraft:launchwrapper:1.12"},
      {"name": "org.lwjgl.lwjgl:lwjgl-platform:2.9.4",
       "natives": {"linux": "natives-linux", "osx": "natives-osx", "windows": "natives-windows-${arch}"}},
      {"name": "com.mojang:text2speech:1.10.3", "natives": {"osx": "natives-osx", "x": "no-prefix"}}
    ]})");
  ASSERT_TRUE(release) << release.error().message();
  instances::InstanceRecord record;
  // Differs from the id "1.12.2-forge" in the JSON, so the check below shows that the version is
  // taken from the record.
  record.game_version = "1.12.2";
  record.loader = Loader::Forge;
  auto from_release = JavaNeeds::of_release(record, *release);
  EXPECT_EQ(from_release.game_version, "1.12.2");
  EXPECT_EQ(from_release.required_major, 8u);
  EXPECT_TRUE(from_release.forge_loader);
  EXPECT_TRUE(from_release.legacy_launchwrapper);
  EXPECT_EQ(from_release.natives, (std::vector<std::string>{"linux", "osx", "windows-${arch}"}));

  tervane_minecraft::LaunchPlan plan;
  plan.main_class = "net.minecraft.launchwrapper.Launch";
  // A plan holds jar paths instead of library names, so the wrapper version must be found in the
  // path.
  plan.classpath = {"/libs/net/minecraft/launchwrapper/1.5/launchwrapper-1.5.jar"};
  plan.natives = {{"/libs/lwjgl-platform-2.9.4-natives-osx.jar", {}, {}},
                  {"/libs/lwjgl-3.3.1-natives-macos-arm64.jar", {}, {}}};
  record.loader = Loader::Vanilla;
  auto from_plan = JavaNeeds::of_plan(record, plan);
  EXPECT_TRUE(from_plan.legacy_launchwrapper);
  EXPECT_FALSE(from_plan.forge_loader);
  EXPECT_EQ(from_plan.required_major, std::nullopt);
  // The names are cut from the jar file names, between "natives-" and ".jar", and keep the order
  // of the plan; sorted, "macos-arm64" would come first.
  EXPECT_EQ(from_plan.natives, (std::vector<std::string>{"osx", "macos-arm64"}));
}

// release_number is strict and gives nothing if one part is bad, while version_parts keeps the
// numbers it can read and drops the rest.
TEST(JavaChoice, VersionNumbers) {
  EXPECT_EQ(release_number("1.20.5"), (std::vector<std::uint32_t>{1, 20, 5}));
  EXPECT_EQ(release_number("+1.+2"), (std::vector<std::uint32_t>{1, 2}));
  // 4294967296 is 2^32, one more than a 32-bit part can hold, so it is refused and not wrapped to
  // 0. Empty parts and a lone sign are refused as well.
  for (auto bad : {"", "1..2", "1.a", "1.2.", "4294967296.1", "+"}) EXPECT_FALSE(release_number(bad)) << bad;
  EXPECT_EQ(version_parts("17.0.9+9"), (std::vector<std::uint32_t>{17, 0, 9, 9}));
  EXPECT_EQ(version_parts("1.8.0_392"), (std::vector<std::uint32_t>{1, 8, 0, 392}));
  EXPECT_EQ(version_parts("21-ea"), (std::vector<std::uint32_t>{21}));
  // The middle part does not fit 32 bits and is skipped, so the 2 moves up one place.
  EXPECT_EQ(version_parts("1.99999999999.2"), (std::vector<std::uint32_t>{1, 2}));
  EXPECT_TRUE(version_parts("ea").empty());
}

}  // namespace
}  // namespace tervane_core::java
