/*
 * Checks the launch plan that a release document yields for a given host: class path, downloads,
 * natives and the two argument lists. Two routes lead there. plan_for loads complete release
 * documents from disk into a ReleaseSet, resolves an id through its parents and builds the plan,
 * while plan_of decodes a short inline JSON text and builds from it directly, so unresolved or odd
 * releases reach the builder as written. Both take their values from context_for, which is why the
 * expected strings share one set of directories and account values. Plans are only computed and
 * compared here; no game is started.
 */
#include "tervane_minecraft/launch_plan.hpp"

#include <cstdlib>
#include <fstream>
#include <sstream>

#include <gtest/gtest.h>

#include "tervane_minecraft/release/release_set.hpp"

namespace tervane_minecraft {
namespace {

using release::ReleaseManifest;
using release::ReleaseSet;
using Strings = std::vector<std::string>;
using Paths = std::vector<std::filesystem::path>;

// Expected paths further down repeat these roots as literals, so a changed root must be changed
// there too. The order is libraries, versions, assets, natives, game directory.
const LaunchDirectories kDirectories{"/data/libraries", "/data/versions", "/data/assets", "/data/natives/run",
                                     "/games/survival"};
// Handed in as auth_uuid and expected back unchanged behind --uuid, without hyphens being added.
constexpr const char* kUuid = "069a79f444e94726a5befca90e38aaf5";

// The environment variable wins over the path compiled in, so a test binary can run away from its
// source tree. Either one must name the parent of the testdata folder, because that folder name is
// appended below.
std::filesystem::path testdata(std::string_view name) {
  const char* root = std::getenv("TERVANE_TESTDATA");
  // Only an unset variable falls back. One that is set but blank still wins and gives a path
  // relative to the working directory.
  const std::filesystem::path base =
      root ? std::filesystem::path(root) : std::filesystem::path(TERVANE_MINECRAFT_TESTDATA);
  return base / "testdata" / name;
}

// Uses EXPECT rather than ASSERT because a fatal gtest assertion can only stand in a function
// returning void.
ReleaseManifest load(std::string_view name) {
  std::ifstream file(testdata(name));
  EXPECT_TRUE(file) << "cannot open " << testdata(name);
  std::stringstream text;
  text << file.rdbuf();
  auto manifest = ReleaseManifest::decode_json(text.str());
  // The streamed message is evaluated only when the check fails, so error() is not called on a
  // manifest that decoded.
  EXPECT_TRUE(manifest) << name << ": " << manifest.error().message();
  // After a failure the caller gets a blank manifest, and the failure recorded above still fails
  // the test.
  return manifest.value_or(ReleaseManifest{});
}

// Holds two loader profiles together with the vanilla releases they inherit from; resolving a
// profile needs its parent in the same set. Ids come from the documents, not from the file names:
// forge-1.12.2-14.23.5.2860.json is asked for as 1.12.2-forge-14.23.5.2860.
ReleaseSet known_releases() {
  ReleaseSet set;
  for (const char* name : {"vanilla-1.20.1.json", "fabric-loader-0.14.21-1.20.1.json", "vanilla-1.12.2.json",
                           "forge-1.12.2-14.23.5.2860.json"}) {
    set.insert(load(name));
  }
  return set;
}

// Fields other than family and architecture keep their defaults, so no feature is switched on
// unless a test does so through the context.
HostProfile host(PlatformFamily family, MachineArchitecture architecture) {
  HostProfile profile;
  profile.family = std::move(family);
  profile.architecture = std::move(architecture);
  return profile;
}

HostProfile linux_x86_64_host() { return host(PlatformFamily::linux(), MachineArchitecture::x86_64()); }
HostProfile mac_arm64_host() { return host(PlatformFamily::osx(), MachineArchitecture::arm64()); }
HostProfile windows_x86_64() { return host(PlatformFamily::windows(), MachineArchitecture::x86_64()); }

// Adds the account values to those LaunchContext presets itself. Names such as resolution_width
// and quickPlayPath are left out on purpose of the tests that expect a missing variable; adding
// them here would make those tests fail.
LaunchContext context_for(HostProfile profile) {
  return LaunchContext(std::move(profile), kDirectories)
      .with_value("auth_player_name", "Steve")
      .with_value("auth_uuid", kUuid)
      .with_value("auth_access_token", "token")
      .with_value("user_type", "msa")
      .with_value("version_type", "release");
}

// Takes the whole route from id to plan: resolve merges the release with its parents, then
// build_launch_plan applies the host and the variables. Tests that expect a refusal use plan_of
// instead, since this one reports any error as a failure.
LaunchPlan plan_for(std::string_view id, HostProfile profile) {
  auto resolved = known_releases().resolve(id);
  EXPECT_TRUE(resolved) << resolved.error().message();
  auto plan = resolved->build_launch_plan(context_for(std::move(profile)));
  EXPECT_TRUE(plan) << plan.error().message();
  return plan.value_or(LaunchPlan{});
}

// The argument must be relative: with std::filesystem an absolute right-hand side would replace
// the library root instead of extending it.
std::filesystem::path lib(std::string_view relative) { return std::filesystem::path("/data/libraries") / relative; }

// Builds the expected class path argument. The separator goes in front of a path only once there
// is text, so a.jar and b.jar with ":" give "a.jar:b.jar" with none at either end. It is a
// parameter because Windows plans use ";".
std::string joined(const Paths& paths, std::string_view separator) {
  std::string text;
  for (const auto& path : paths) text += (text.empty() ? "" : std::string(separator)) + path.string();
  return text;
}

// Keeps the plan's order, which the tests compare as well. The path taken here is the full
// destination on disk; the nested download.path is the one relative to the library root.
Paths download_paths(const LaunchPlan& plan) {
  Paths paths;
  for (const auto& download : plan.required_downloads) paths.push_back(download.path);
  return paths;
}

// Only the version differs between callers, because ${version_name} is the id of the release being
// launched. Asset index 5 belongs to 1.20.1 and stays the same for a profile that inherits from
// it.
Strings modern_game_arguments(std::string_view version) {
  return {"--username",    "Steve",
          "--version",     std::string(version),
          "--gameDir",     "/games/survival",
          "--assetsDir",   "/data/assets",
          "--assetIndex",  "5",
          "--uuid",        kUuid,
          "--accessToken", "token",
          "--userType",    "msa",
          "--versionType", "release"};
}

TEST(LaunchPlan, vanilla_modern_release_on_linux) {
  const LaunchPlan plan = plan_for("1.20.1", linux_x86_64_host());
  // Libraries come first and the client jar last. The LWJGL natives jar is an ordinary library in
  // this release, so it sits on the class path, and for that reason plan.natives is expected to be
  // empty further down.
  const Paths classpath = {lib("com/mojang/logging/1.1.1/logging-1.1.1.jar"), lib("org/ow2/asm/asm/9.3/asm-9.3.jar"),
                           lib("org/lwjgl/lwjgl/3.3.1/lwjgl-3.3.1.jar"),
                           lib("org/lwjgl/lwjgl/3.3.1/lwjgl-3.3.1-natives-linux.jar"),
                           "/data/versions/1.20.1/1.20.1.jar"};
  EXPECT_EQ(plan.id, "1.20.1");
  EXPECT_EQ(plan.main_class, "net.minecraft.client.main.Main");
  EXPECT_EQ(plan.classpath, classpath);
  EXPECT_EQ(download_paths(plan), classpath);
  // The client jar closes the download list just as it closes the class path, so back() is the
  // entry to look at.
  EXPECT_EQ(plan.required_downloads.back().download.url,
            "https://piston-data.mojang.com/v1/objects/0c3ec587af28e5a785c0b4a7b8a30f9a8f78f838/client.jar");
  EXPECT_TRUE(plan.natives.empty());
  // The natives directory fills two options here. The value after -cp is a single argument that
  // holds the whole class path.
  EXPECT_EQ(plan.jvm_arguments, (Strings{"-Djava.library.path=/data/natives/run", "-Djna.tmpdir=/data/natives/run",
                                         "-Dminecraft.launcher.brand=Tervanex", "-Dminecraft.launcher.version=0.2.4",
                                         "-cp", joined(classpath, ":")}));
  EXPECT_EQ(plan.game_arguments, modern_game_arguments("1.20.1"));
  EXPECT_EQ(plan.java_version->major_version, 17u);
  EXPECT_EQ(plan.asset_index->id, "5");
  EXPECT_EQ(plan.logging->at("client").file.id, "client-1.12.xml");
}

// Builds the same release for other hosts to show that rules select both libraries and JVM
// arguments.
TEST(LaunchPlan, vanilla_modern_release_on_other_hosts) {
  const LaunchPlan mac = plan_for("1.20.1", mac_arm64_host());
  const Paths mac_classpath = {lib("com/mojang/logging/1.1.1/logging-1.1.1.jar"),
                               lib("org/ow2/asm/asm/9.3/asm-9.3.jar"), lib("org/lwjgl/lwjgl/3.3.1/lwjgl-3.3.1.jar"),
                               lib("org/lwjgl/lwjgl/3.3.1/lwjgl-3.3.1-natives-macos-arm64.jar"),
                               "/data/versions/1.20.1/1.20.1.jar"};
  EXPECT_EQ(mac.classpath, mac_classpath);
  // Arguments guarded by a host rule come before the common ones, so the host's own option is
  // found at the front while the class path stays at the back.
  EXPECT_EQ(mac.jvm_arguments.front(), "-XstartOnFirstThread");
  EXPECT_EQ(mac.jvm_arguments.back(), joined(mac_classpath, ":"));

  const LaunchPlan windows = plan_for("1.20.1", windows_x86_64());
  EXPECT_EQ(windows.jvm_arguments.front(),
            "-XX:HeapDumpPath=MojangTricksIntelDriversForPerformance_javaw.exe_minecraft.exe.heapdump");
  // Index 3 is the place the Linux natives jar has in the previous test: the rules swap the jar
  // and leave its position alone.
  EXPECT_EQ(windows.classpath.at(3), lib("org/lwjgl/lwjgl/3.3.1/lwjgl-3.3.1-natives-windows.jar"));
  // Compares the argument with the plan's own class path, so what is tested here is the ";"
  // between the entries.
  EXPECT_EQ(windows.jvm_arguments.back(), joined(windows.classpath, ";"));

  // The family is still Linux, so the extra option can only come from the x86 architecture.
  const LaunchPlan x86 = plan_for("1.20.1", host(PlatformFamily::linux(), MachineArchitecture::x86()));
  EXPECT_EQ(x86.jvm_arguments.front(), "-Xss1M");
}

TEST(LaunchPlan, features_switch_guarded_game_arguments_on) {
  auto resolved = known_releases().resolve("1.20.1");
  // Both features and the values they call for are supplied. A feature lets a guarded argument
  // through, and the variables then fill its placeholders.
  const auto context = context_for(linux_x86_64_host())
                           .with_feature("has_custom_resolution", true)
                           .with_feature("is_demo_user", true)
                           .with_value("resolution_width", "1280")
                           .with_value("resolution_height", "720");
  auto plan = resolved->build_launch_plan(context);
  ASSERT_TRUE(plan) << plan.error().message();
  Strings expected = modern_game_arguments("1.20.1");
  // Guarded arguments follow the ordinary ones, in template order: --demo first, then the size,
  // whatever the order in which the features were set.
  for (const char* extra : {"--demo", "--width", "1280", "--height", "720"}) expected.push_back(extra);
  EXPECT_EQ(plan->game_arguments, expected);

  // The feature is on but no size is given. The guarded argument is now rendered, so its
  // placeholder must be filled; with the feature off, the rules drop it before expansion and the
  // same missing value does no harm.
  auto unsized =
      resolved->build_launch_plan(context_for(linux_x86_64_host()).with_feature("has_custom_resolution", true));
  EXPECT_EQ(unsized.error().message(), "launch variable resolution_width is missing");
}

TEST(LaunchPlan, fabric_profile_inheriting_a_modern_release) {
  const LaunchPlan plan = plan_for("fabric-loader-0.14.21-1.20.1", linux_x86_64_host());
  // The profile's own libraries precede those of its parent. asm 9.5 displaces the parent's 9.3,
  // since group and artifact match, and the 9.3 jar is neither listed nor downloaded. The client
  // jar takes the folder and file name of the profile, not of 1.20.1.
  const Paths classpath = {
      lib("net/fabricmc/tiny-mappings-parser/0.3.0+build.17/tiny-mappings-parser-0.3.0+build.17.jar"),
      lib("net/fabricmc/sponge-mixin/0.12.5+mixin.0.8.5/sponge-mixin-0.12.5+mixin.0.8.5.jar"),
      lib("org/ow2/asm/asm/9.5/asm-9.5.jar"),
      lib("net/fabricmc/intermediary/1.20.1/intermediary-1.20.1.jar"),
      lib("net/fabricmc/fabric-loader/0.14.21/fabric-loader-0.14.21.jar"),
      lib("com/mojang/logging/1.1.1/logging-1.1.1.jar"),
      lib("org/lwjgl/lwjgl/3.3.1/lwjgl-3.3.1.jar"),
      lib("org/lwjgl/lwjgl/3.3.1/lwjgl-3.3.1-natives-linux.jar"),
      "/data/versions/fabric-loader-0.14.21-1.20.1/fabric-loader-0.14.21-1.20.1.jar"};
  EXPECT_EQ(plan.main_class, "net.fabricmc.loader.impl.launch.knot.KnotClient");
  EXPECT_EQ(plan.classpath, classpath);
  EXPECT_EQ(download_paths(plan), classpath);
  EXPECT_EQ(plan.required_downloads.at(2).download.url, "https://maven.fabricmc.net/org/ow2/asm/asm/9.5/asm-9.5.jar");
  // This path is relative to the library root, whereas download_paths above compares full
  // destinations.
  EXPECT_EQ(plan.required_downloads.at(2).download.path, "org/ow2/asm/asm/9.5/asm-9.5.jar");
  // The parent's JVM arguments come first and the profile's own is added after the class path. The
  // spaces inside the last entry must survive: it is one argument and is not split or trimmed.
  EXPECT_EQ(plan.jvm_arguments,
            (Strings{"-Djava.library.path=/data/natives/run", "-Djna.tmpdir=/data/natives/run",
                     "-Dminecraft.launcher.brand=Tervanex", "-Dminecraft.launcher.version=0.2.4", "-cp",
                     joined(classpath, ":"), "-DFabricMcEmu= net.minecraft.client.main.Main "}));
  // ${version_name} sits in arguments taken from the parent but is filled with the profile's id,
  // so expansion has to happen after the merge.
  EXPECT_EQ(plan.game_arguments, modern_game_arguments("fabric-loader-0.14.21-1.20.1"));
  EXPECT_EQ(plan.java_version->component, "java-runtime-gamma");
}

TEST(LaunchPlan, vanilla_legacy_release_on_linux_and_mac) {
  const LaunchPlan linux = plan_for("1.12.2", linux_x86_64_host());
  // Unlike in 1.20.1, the platform jar stays off the class path; it is listed under natives
  // instead.
  const Paths classpath = {lib("net/sf/jopt-simple/jopt-simple/5.0.3/jopt-simple-5.0.3.jar"),
                           lib("org/lwjgl/lwjgl/lwjgl/2.9.4-nightly-20150209/lwjgl-2.9.4-nightly-20150209.jar"),
                           "/data/versions/1.12.2/1.12.2.jar"};
  const auto natives_linux = lib(
      "org/lwjgl/lwjgl/lwjgl-platform/2.9.4-nightly-20150209/lwjgl-platform-2.9.4-nightly-20150209-natives-linux.jar");
  EXPECT_EQ(linux.classpath, classpath);
  // The natives jar still has to be fetched. It takes its place among the libraries, ahead of the
  // client jar.
  EXPECT_EQ(download_paths(linux), (Paths{classpath[0], classpath[1], natives_linux, classpath[2]}));
  ASSERT_EQ(linux.natives.size(), 1u);
  EXPECT_EQ(linux.natives[0].path(), natives_linux);
  // The exclusion is carried from the library to the natives entry, for whoever unpacks the jar.
  EXPECT_EQ(linux.natives[0].exclude, Strings{"META-INF/"});
  EXPECT_EQ(linux.natives[0].download.sha1, "931074f46c795d2f7b30ed6395df5715cfd7675b");
  // The same list that default_jvm_arguments gives, which is why the jna.tmpdir option of the
  // modern release is absent.
  EXPECT_EQ(linux.jvm_arguments,
            (Strings{"-Djava.library.path=/data/natives/run", "-Dminecraft.launcher.brand=Tervanex",
                     "-Dminecraft.launcher.version=0.2.4", "-cp", joined(classpath, ":")}));
  EXPECT_EQ(linux.game_arguments, (Strings{"--username", "Steve", "--version", "1.12.2", "--gameDir", "/games/survival",
                                           "--assetsDir", "/data/assets", "--assetIndex", "1.12", "--uuid", kUuid,
                                           "--accessToken", "token", "--userType", "msa", "--versionType", "release"}));

  // The rules choose another LWJGL version for macOS, so library and natives change together. The
  // natives classifier is natives-osx although the host is arm64.
  const LaunchPlan mac = plan_for("1.12.2", mac_arm64_host());
  EXPECT_EQ(mac.classpath, (Paths{lib("net/sf/jopt-simple/jopt-simple/5.0.3/jopt-simple-5.0.3.jar"),
                                  lib("org/lwjgl/lwjgl/lwjgl/2.9.2-nightly-20140822/lwjgl-2.9.2-nightly-20140822.jar"),
                                  "/data/versions/1.12.2/1.12.2.jar"}));
  ASSERT_EQ(mac.natives.size(), 1u);
  EXPECT_EQ(mac.natives[0].path(), lib("org/lwjgl/lwjgl/lwjgl-platform/2.9.2-nightly-20140822/"
                                       "lwjgl-platform-2.9.2-nightly-20140822-natives-osx.jar"));
}

TEST(LaunchPlan, forge_profile_inheriting_a_legacy_release) {
  const LaunchPlan plan = plan_for("1.12.2-forge-14.23.5.2860", linux_x86_64_host());
  // The profile's libraries lead again, but here the client jar is the one of 1.12.2, in contrast
  // to the Fabric profile, whose jar bears its own id.
  const Paths classpath = {lib("net/minecraftforge/forge/1.12.2-14.23.5.2860/forge-1.12.2-14.23.5.2860.jar"),
                           lib("net/minecraft/launchwrapper/1.12/launchwrapper-1.12.jar"),
                           lib("org/ow2/asm/asm-all/5.2/asm-all-5.2.jar"),
                           lib("net/sf/jopt-simple/jopt-simple/5.0.3/jopt-simple-5.0.3.jar"),
                           lib("org/lwjgl/lwjgl/lwjgl/2.9.4-nightly-20150209/lwjgl-2.9.4-nightly-20150209.jar"),
                           "/data/versions/1.12.2/1.12.2.jar"};
  EXPECT_EQ(plan.main_class, "net.minecraft.launchwrapper.Launch");
  EXPECT_EQ(plan.classpath, classpath);
  // The forge jar itself is installed locally: on the class path, never downloaded.
  EXPECT_EQ(download_paths(plan), (Paths{classpath[1], classpath[2], classpath[3], classpath[4],
                                         lib("org/lwjgl/lwjgl/lwjgl-platform/2.9.4-nightly-20150209/"
                                             "lwjgl-platform-2.9.4-nightly-20150209-natives-linux.jar"),
                                         classpath[5]}));
  // A plain http address is acceptable here because the entry also carries a checksum, compared
  // just below.
  EXPECT_EQ(plan.required_downloads[1].download.url,
            "http://files.minecraftforge.net/maven/org/ow2/asm/asm-all/5.2/asm-all-5.2.jar");
  EXPECT_EQ(plan.required_downloads[1].download.sha1, "3354e11e2b34215f06dab629ab88e06aca477c19");
  EXPECT_EQ(plan.required_downloads[2].download.url,
            "https://libraries.minecraft.net/net/sf/jopt-simple/jopt-simple/5.0.3/jopt-simple-5.0.3.jar");
  EXPECT_EQ(plan.jvm_arguments.back(), joined(classpath, ":"));
  // The result has each option once, so the profile's argument string stands in for the parent's
  // rather than being added to it. --versionType is "Forge" even though the context sets
  // version_type to "release".
  EXPECT_EQ(plan.game_arguments, (Strings{"--username",    "Steve",
                                          "--version",     "1.12.2-forge-14.23.5.2860",
                                          "--gameDir",     "/games/survival",
                                          "--assetsDir",   "/data/assets",
                                          "--assetIndex",  "1.12",
                                          "--uuid",        kUuid,
                                          "--accessToken", "token",
                                          "--userType",    "msa",
                                          "--tweakClass",  "net.minecraftforge.fml.common.launcher.FMLTweaker",
                                          "--versionType", "Forge"}));
}

// Small documents for the edge cases, read through the real reader.
ReleaseManifest doc(std::string_view json) {
  // The document is not resolved against any set, so inheritsFrom stays in place for the builder
  // to find.
  auto manifest = ReleaseManifest::decode_json(json);
  EXPECT_TRUE(manifest) << json << ": " << manifest.error().message();
  return manifest.value_or(ReleaseManifest{});
}

// Returns the expected itself rather than a bare plan, so that a test can look at the error. The
// host is Linux on x86_64 unless the test names another.
std::expected<LaunchPlan, LaunchError> plan_of(std::string_view json, HostProfile profile = linux_x86_64_host()) {
  return doc(json).build_launch_plan(context_for(std::move(profile)));
}

// Pairs documents with the first refusal they must produce.
TEST(LaunchPlan, refusals_in_order) {
  struct Case {
    const char* json;
    const char* message;
  };
  // Two entries have two faults each and so fix the order of the checks. The first lacks a main
  // class too, but the parent is reported. The one with ${nope} also has an open quote, but JVM
  // arguments are rendered before the legacy string is split. A main class of blanks counts as
  // none.
  const Case cases[] = {
      {R"({"id": "x", "inheritsFrom": "y"})", "release x still has an unresolved parent"},
      {R"({"id": "x", "patches": [{}], "mainClass": "M"})", "release x still has pending patch operations"},
      {R"({"id": "x", "mainClass": "M", "compatibilityRules": [{"action": "disallow", "os": {"name": "linux"}}]})",
       "release x is blocked on this host"},
      {R"({"id": "x", "mainClass": "   "})", "release x has no main class"},
      {R"({"id": "x"})", "release x has no main class"},
      {R"({"id": "x", "mainClass": "M", "libraries": [{"name": "g:a:1", "downloads": {"artifact": {"path": "../a.jar"}}}]})",
       "library path escapes the library root: ../a.jar"},
      {R"({"id": "x", "mainClass": "M", "arguments": {"jvm": ["${nope}"]}, "minecraftArguments": "\"open"})",
       "launch variable nope is missing"},
      {R"({"id": "x", "mainClass": "M", "minecraftArguments": "--a \"open"})",
       "legacy argument string has an open quote"},
      {R"({"id": "x", "mainClass": "M", "arguments": {"game": ["--q", "${quickPlayPath}"]}})",
       "launch variable quickPlayPath is missing"},
  };
  for (const Case& c : cases) {
    auto plan = plan_of(c.json);
    // Fatal on purpose: error() may only be read when there is no plan.
    ASSERT_FALSE(plan) << c.json;
    EXPECT_EQ(plan.error().message(), c.message) << c.json;
  }
}

TEST(LaunchPlan, library_identity_local_files_and_the_client_jar) {
  // Identity is group, artifact and classifier, with the version left out. g:a:2 comes first and
  // drops g:a:1, while g:a:1:extra has a classifier and stays. The two g:n:1 entries also coexist,
  // because one supplies natives and the other a class path jar.
  auto plan = plan_of(R"({"id": "x", "mainClass": " M ", "jar": "1.8.9", "libraries": [
      {"name": "g:a:2"},
      {"name": "g:a:1"},
      {"name": "g:a:1:extra"},
      {"name": "g:n:1", "natives": {"linux": "natives-linux"}},
      {"name": "g:n:1"},
      {"name": "g:local:1", "downloads": {"artifact": {"url": "", "path": "local.jar"}}},
      {"name": "g:localnative:1", "natives": {"linux": "natives-linux"},
       "downloads": {"classifiers": {"natives-linux": {"url": "", "path": "ln.jar"}}}},
      {"name": "g:same-path:1", "downloads": {"artifact": {"path": "g/a/2/a-2.jar"}}}
    ]})");
  ASSERT_TRUE(plan) << plan.error().message();
  // Blanks around the name are kept; trimming matters only when deciding whether there is a main
  // class at all.
  EXPECT_EQ(plan->main_class, " M ");
  // local.jar is on the class path although it is not downloaded. The last library names the path
  // g/a/2/a-2.jar, which is already present, so it is not listed twice. The jar field, not the id,
  // names the client jar.
  EXPECT_EQ(plan->classpath, (Paths{lib("g/a/2/a-2.jar"), lib("g/a/1/a-1-extra.jar"), lib("g/n/1/n-1.jar"),
                                    lib("local.jar"), "/data/versions/1.8.9/1.8.9.jar"}));
  // Four entries remain: the local files are left out, and so is the client jar, for which the
  // document gives no download.
  EXPECT_EQ(download_paths(*plan), (Paths{lib("g/a/2/a-2.jar"), lib("g/a/1/a-1-extra.jar"),
                                          lib("g/n/1/n-1-natives-linux.jar"), lib("g/n/1/n-1.jar")}));
  // Only g:n:1 counts; ln.jar of g:localnative:1 is in neither the natives nor the downloads.
  ASSERT_EQ(plan->natives.size(), 1u);
  EXPECT_EQ(plan->natives[0].path(), lib("g/n/1/n-1-natives-linux.jar"));
  EXPECT_EQ(plan->jvm_arguments.back(), joined(plan->classpath, ":"));
  EXPECT_FALSE(plan->asset_index);
}

// The repository set on the context serves libraries that name none; g:b:1 keeps its own. One
// address ends in a slash and the other does not, yet both results have exactly one before the
// path.
TEST(LaunchPlan, library_repository_is_a_launcher_setting) {
  const auto context = context_for(linux_x86_64_host()).with_library_repository("https://mirror.example/maven");
  auto plan =
      doc(R"({"id": "x", "mainClass": "M", "libraries": [{"name": "g:a:1"}, {"name": "g:b:1", "url": "https://own/"}]})")
          .build_launch_plan(context);
  ASSERT_TRUE(plan) << plan.error().message();
  EXPECT_EQ(plan->required_downloads.at(0).download.url, "https://mirror.example/maven/g/a/1/a-1.jar");
  EXPECT_EQ(plan->required_downloads.at(1).download.url, "https://own/g/b/1/b-1.jar");
}

TEST(LaunchPlan, variables_describe_the_release) {
  // With no assetIndex the index name becomes "legacy". The jar name gets its extension added, so
  // "base" turns into "base.jar", and the separator follows the Windows host.
  auto plan = plan_of(R"({"id": "x", "mainClass": "M", "jar": "base",
      "arguments": {"game": ["${version_name}", "${assets_index_name}", "${primary_jar_name}", "${classpath_separator}"]}})",
                      windows_x86_64());
  ASSERT_TRUE(plan) << plan.error().message();
  EXPECT_EQ(plan->game_arguments, (Strings{"x", "legacy", "base.jar", ";"}));
  // Without a jvm list the default arguments are used, and these begin with the natives directory.
  EXPECT_EQ(plan->jvm_arguments.front(), "-Djava.library.path=/data/natives/run");

  // A jvm list that is present but has no entries is respected: the defaults step in only when the
  // list is absent.
  auto empty_jvm = plan_of(R"({"id": "x", "mainClass": "M", "arguments": {"jvm": []}})");
  EXPECT_TRUE(empty_jvm->jvm_arguments.empty());
  EXPECT_TRUE(empty_jvm->game_arguments.empty());

  // When both forms are given, the legacy string wins and the modern game list is ignored
  // entirely.
  auto both = plan_of(R"({"id": "x", "mainClass": "M", "minecraftArguments": "--legacy ${version_name}",
      "arguments": {"game": ["--modern"]}})");
  EXPECT_EQ(both->game_arguments, (Strings{"--legacy", "x"}));
}

TEST(LaunchPlan, names_that_leave_their_folder_are_refused) {
  struct Case {
    const char* json;
    const char* message;
  };
  // The id, the jar and the asset index id must be plain names; library paths are checked after
  // they are built. In "..:a:1" each dot of the group becomes a slash, giving the absolute
  // ///a/1/a-1.jar. The last case climbs four levels from a depth of four and would end inside the
  // root, but a ".." segment is refused wherever it leads.
  const Case cases[] = {
      {R"({"id": "x", "mainClass": "M", "jar": "../../evil"})",
       "release names a file or folder ../../evil, which is not a plain name"},
      {R"({"id": "a/b", "mainClass": "M"})", "release names a file or folder a/b, which is not a plain name"},
      {R"({"id": "..", "mainClass": "M"})", "release names a file or folder .., which is not a plain name"},
      {R"({"id": "x", "mainClass": "M", "assetIndex": {"id": "../5", "url": "https://a/5.json"}})",
       "release names a file or folder ../5, which is not a plain name"},
      {R"({"id": "x", "mainClass": "M", "libraries": [{"name": "g:..:1"}]})",
       "library path escapes the library root: g/../1/..-1.jar"},
      {R"({"id": "x", "mainClass": "M", "libraries": [{"name": "..:a:1"}]})",
       "library path escapes the library root: ///a/1/a-1.jar"},
      {R"({"id": "x", "mainClass": "M", "libraries": [{"name": "/etc:a:1"}]})",
       "library path escapes the library root: /etc/a/1/a-1.jar"},
      {R"({"id": "x", "mainClass": "M", "libraries": [{"name": "g:a:1", "natives": {"linux": "x/../../../../y"}}]})",
       "library path escapes the library root: g/a/1/a-1-x/../../../../y.jar"},
  };
  for (const Case& c : cases) {
    auto plan = plan_of(c.json);
    ASSERT_FALSE(plan) << c.json;
    EXPECT_EQ(plan.error().message(), c.message) << c.json;
  }
}

TEST(LaunchPlan, plain_http_addresses_need_a_checksum) {
  const std::string sha1 = "3354e11e2b34215f06dab629ab88e06aca477c19";
  // The raw string is closed around sha1 so that the value can be inserted. A checksum makes plain
  // http acceptable for a library, and the next check shows the same for the client jar.
  EXPECT_TRUE(plan_of(R"({"id": "x", "mainClass": "M", "libraries": [
      {"name": "g:a:1", "url": "http://maven.example/", "checksums": [")" +
                      sha1 + R"("]}]})"));
  EXPECT_TRUE(
      plan_of(R"({"id": "x", "mainClass": "M", "downloads": {"client": {"url": "http://c/client.jar", "sha1": ")" +
              sha1 + R"("}}})"));

  struct Case {
    std::string json;
    const char* address;
  };
  // These stop the build at once. A file address is refused for a library, and http without a
  // checksum is refused for the asset index and the logging file; for libraries and the client jar
  // that last decision is put off, as the next test shows.
  const std::vector<Case> cases = {
      {R"({"id": "x", "mainClass": "M", "libraries": [{"name": "g:a:1", "downloads": {"artifact": {"url": "file:///etc/shadow"}}}]})",
       "file:///etc/shadow"},
      {R"({"id": "x", "mainClass": "M", "assetIndex": {"id": "5", "url": "http://a/5.json"}})", "http://a/5.json"},
      {R"({"id": "x", "mainClass": "M", "logging": {"client": {"argument": "a", "type": "t",
          "file": {"id": "log.xml", "url": "http://l/log.xml"}}}})",
       "http://l/log.xml"},
  };
  for (const Case& c : cases) {
    auto plan = plan_of(c.json);
    ASSERT_FALSE(plan) << c.json;
    // Compares kind and detail, so rewording the message does not disturb this test.
    EXPECT_EQ(plan.error(), LaunchError(LaunchError::Kind::UnsafeAddress, c.address)) << c.json;
  }
}

// Legacy loader profiles name a plain-http repository without checksums for jars they install
// themselves: such a file is used when present and refused only when it would need fetching.
TEST(LaunchPlan, plain_http_without_a_checksum_is_used_only_when_installed) {
  struct Case {
    std::string json;
    std::filesystem::path path;
    const char* address;
  };
  // The second entry shows that the scheme is matched without regard to case and that a malformed
  // checksum counts as none. The third has no jar field, so the client jar takes its name from the
  // id x.
  const std::vector<Case> cases = {
      {R"({"id": "x", "mainClass": "M", "libraries": [{"name": "g:a:1", "url": "http://maven.example/"}]})",
       "/data/libraries/g/a/1/a-1.jar", "http://maven.example/g/a/1/a-1.jar"},
      {R"({"id": "x", "mainClass": "M", "libraries": [{"name": "g:a:1", "downloads": {"artifact": {"url": "HTTP://m/a.jar", "sha1": "invalid"}}}]})",
       "/data/libraries/g/a/1/a-1.jar", "HTTP://m/a.jar"},
      {R"({"id": "x", "mainClass": "M", "downloads": {"client": {"url": "http://c/client.jar"}}})",
       "/data/versions/x/x.jar", "http://c/client.jar"},
  };
  for (const Case& c : cases) {
    auto plan = plan_of(c.json);
    ASSERT_TRUE(plan) << c.json << ": " << plan.error().message();
    ASSERT_EQ(plan->required_downloads.size(), 1u) << c.json;
    const RequiredDownload& download = plan->required_downloads[0];
    EXPECT_EQ(download.path, c.path);
    // The entry stays in the list but gives out no address to fetch from; the refused one is kept
    // apart for the error message.
    EXPECT_EQ(download.download.download_url(), std::nullopt) << c.json;
    EXPECT_EQ(download.refused_address, c.address);
    // Presence is asked through a callback, so both outcomes can be tested without files on disk.
    EXPECT_TRUE(plan->check_present([](const std::filesystem::path&) { return true; }));
    auto missing = plan->check_present([](const std::filesystem::path&) { return false; });
    ASSERT_FALSE(missing);
    EXPECT_EQ(missing.error(), LaunchError(LaunchError::Kind::UnsafeAddress, c.address));
  }
}

}  // namespace
}  // namespace tervane_minecraft
