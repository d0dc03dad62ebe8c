/*
 * Exercises the installer functions against zip files in temporary folders, a loopback mirror and
 * real Java child processes. The first tests call the reading, expanding and checking functions
 * directly. The `Processors` fixture compiles one processor jar for the whole suite; its `install`
 * builds an installer, serves it with a digest, copies it into the game folder, verifies it and
 * returns its profile. That order matters to `run`, because `run_processors` refuses a jar without
 * a matching kept digest. The mirror, the game folder and the recorded notes belong to a single
 * test, so no result carries over to the next.
 */
#include "tervane_core/minecraft/forge_install.hpp"

#include <signal.h>

#include <chrono>
#include <fstream>
#include <thread>

#include <gtest/gtest.h>

#include "tervane_archive/zip.hpp"
#include "tervane_core/minecraft/mirror_network_test_support.hpp"
#include "tervane_core/minecraft/tiny_processor_test_support.hpp"
#include "tervane_core/platform/environment.hpp"
#include "tervane_core/process/child.hpp"
#include "tervane_io/digest.hpp"
#include "tervane_io/flush_log.hpp"
#include "tervane_testkit/file_contents.hpp"
#include "tervane_testkit/temp_dir.hpp"
#include "tervane_testkit/tiny_game_path.hpp"

namespace tervane_core::minecraft::forge_install {
namespace {

namespace fs = std::filesystem;
using tervane_testkit::file_contents;
using tervane_testkit::TempDir;

std::string sha1_hex(std::string_view bytes) { return tervane_io::digest_hex(tervane_io::DigestKind::Sha1, bytes); }

// Raises only the hex letters, so "9f0c" becomes "9F0C". The tests put such digests into profiles
// to show that letter case does not decide a match.
std::string upper(std::string text) {
  for (char& c : text)
    if (c >= 'a' && c <= 'f') c = static_cast<char>(c - 'a' + 'A');
  return text;
}

// Returns nothing because the fatal assertions need a void function. A failed one leaves only this
// helper, and the calling test goes on with whatever file exists by then.
void write_zip(const fs::path& path, const std::vector<std::pair<std::string, std::string>>& entries) {
  fs::create_directories(path.parent_path());
  auto writer = tervane_archive::zip::Writer::create(path, {});
  ASSERT_TRUE(writer.has_value());
  for (const auto& [name, bytes] : entries) ASSERT_TRUE(writer->add_bytes(name, bytes).has_value());
  ASSERT_TRUE(writer->finish().has_value());
}

// Maps a served address to the file behind it. The extra 1 drops the slash after the base: joining
// a path that starts with a slash would replace the mirror's root instead of extending it. `url`
// must begin with the mirror's base address.
std::string mirror_path(const tervane_testkit::GameMirrorServer& mirror, std::string_view url) {
  return (mirror.root() / url.substr(mirror.base_url().size() + 1)).string();
}

TEST(ForgeInstall, InstallerAddressesAndPlaces) {
  Endpoints endpoints;
  // For game version 1.20.1, NeoForge installers sit under the artifact name "forge" with the game
  // version in front of the loader version. The later game versions below use "neoforge" and the
  // loader version alone.
  EXPECT_EQ(
      installer_url(Loader::NeoForge, "1.20.1", "47.1.106", endpoints),
      endpoints.neoforge_maven + "/releases/net/neoforged/forge/1.20.1-47.1.106/forge-1.20.1-47.1.106-installer.jar");
  EXPECT_EQ(installer_url(Loader::NeoForge, "1.21.1", "21.1.65", endpoints),
            endpoints.neoforge_maven + "/releases/net/neoforged/neoforge/21.1.65/neoforge-21.1.65-installer.jar");
  // "1.20.10" begins with "1.20.1", so this case fails if the special game version is recognised
  // by its prefix and not by the whole text.
  EXPECT_EQ(installer_url(Loader::NeoForge, "1.20.10", "1", endpoints),
            endpoints.neoforge_maven + "/releases/net/neoforged/neoforge/1/neoforge-1-installer.jar");
  EXPECT_EQ(installer_url(Loader::Forge, "1.20.1", "47.2.0", endpoints),
            endpoints.forge_maven + "/net/minecraftforge/forge/1.20.1-47.2.0/forge-1.20.1-47.2.0-installer.jar");
  EXPECT_EQ(installer_url(Loader::Fabric, "1.20.1", "0.16.9", endpoints), std::nullopt);
  // A modpack's version cannot point the address at another file of the repository.
  EXPECT_EQ(installer_url(Loader::Forge, "1.20.1", "47.2.0%2F..%2Fx.jar#", endpoints),
            endpoints.forge_maven +
                "/net/minecraftforge/forge/1.20.1-47.2.0%252F..%252Fx.jar%23/"
                "forge-1.20.1-47.2.0%252F..%252Fx.jar%23-installer.jar");
  // Unescaped, the question mark would start a query and the slash would add a path segment. Both
  // copies of the version, in the folder and in the file name, have to be escaped.
  EXPECT_EQ(installer_url(Loader::NeoForge, "1.21.1", "21.1.65?x/y", endpoints),
            endpoints.neoforge_maven +
                "/releases/net/neoforged/neoforge/21.1.65%3Fx%2Fy/neoforge-21.1.65%3Fx%2Fy-installer.jar");
  // A plus sign is legal in an address path and stays as it is.
  EXPECT_EQ(
      installer_url(Loader::Forge, "1.20.1", "47.2.0+build", endpoints),
      endpoints.forge_maven + "/net/minecraftforge/forge/1.20.1-47.2.0+build/forge-1.20.1-47.2.0+build-installer.jar");
  EXPECT_EQ(installer_path("/v", "N"), fs::path("/v/N/N-installer.jar"));
}

TEST(ForgeInstall, ReadsProfilesAndRefusesOldOnes) {
  TempDir dir;
  // A null `sides` counts as no list, so the first processor runs on the client. An empty list is
  // a list that does not name "client", so the second one does not.
  const std::string profile =
      R"({"processors": [{"jar": "a:b:1", "sides": null}, {"jar": "a:b:2", "sides": []}],
          "data": {"X": {"client": "'x'", "server": "s"}}})";
  write_zip(dir.path() / "ok.jar", {{"install_profile.json", profile}, {"version.json", "{\"id\":\"v\"}"}});
  auto installer = read_installer(dir.path() / "ok.jar");
  ASSERT_TRUE(installer.has_value()) << installer.error().message();
  EXPECT_EQ(installer->version_json, "{\"id\":\"v\"}");
  // The profile has no "json" key, so the default member value stays and decides which entry is
  // read as the release document.
  EXPECT_EQ(installer->profile.json, "/version.json");
  ASSERT_EQ(installer->profile.processors.size(), 2u);
  EXPECT_TRUE(installer->profile.processors[0].runs_on_client());
  EXPECT_FALSE(installer->profile.processors[1].runs_on_client());
  EXPECT_EQ(installer->profile.data.at("X").client, "'x'");

  // An empty `message` means that only the error kind is compared, for failures whose wording
  // comes from the JSON reader.
  struct Case {
    std::string name;
    std::vector<std::pair<std::string, std::string>> entries;
    std::string message;
  };
  // The legacy case holds a "versionInfo" key and is refused as the old format even though
  // "processors" is there too. In the "no_json" case the message repeats the name as the profile
  // wrote it, with both slashes, although leading slashes are dropped for the lookup.
  const std::vector<Case> cases{
      {"legacy",
       {{"install_profile.json", R"({"versionInfo": {}, "processors": []})"}},
       "this installer uses the pre-1.13 format"},
      {"no_profile",
       {{"version.json", "{}"}},
       "installer unreadable: install_profile.json: specified file not found in archive"},
      {"no_json",
       {{"install_profile.json", R"({"json": "//version.json"})"}},
       "installer unreadable: //version.json: specified file not found in archive"},
      {"no_client", {{"install_profile.json", R"({"data": {"A": {"server": "x"}}})"}, {"version.json", "{}"}}, ""},
      {"no_jar", {{"install_profile.json", R"({"processors": [{"args": []}]})"}, {"version.json", "{}"}}, ""},
  };
  for (const Case& c : cases) {
    write_zip(dir.path() / (c.name + ".jar"), c.entries);
    auto read = read_installer(dir.path() / (c.name + ".jar"));
    ASSERT_FALSE(read.has_value()) << c.name;
    if (!c.message.empty())
      EXPECT_EQ(read.error().message(), c.message) << c.name;
    else
      EXPECT_EQ(read.error().kind(), ForgeError::Kind::Unreadable) << c.name;
  }
  // A file that can be opened but is no archive is `Unreadable`; a path with no file is `Io`.
  // Callers can tell a bad download from a missing one by the kind.
  dir.write("not-zip.jar", "plain text");
  EXPECT_EQ(read_installer(dir.path() / "not-zip.jar").error().kind(), ForgeError::Kind::Unreadable);
  EXPECT_EQ(read_installer(dir.path() / "missing.jar").error().kind(), ForgeError::Kind::Io);
}

TEST(ForgeInstall, ExtractsEmbeddedFilesByRename) {
  TempDir dir;
  write_zip(dir.path() / "i.jar", {{"install_profile.json", "{}"}, {"maven/a/b/1/b-1.jar", "library"}});
  const fs::path target = dir.path() / "libs/a/b/1/b-1.jar";
  // The relative name is looked up under "maven/" and the missing target folders are created on
  // the way.
  EXPECT_TRUE(extract_embedded(dir.path() / "i.jar", "a/b/1/b-1.jar", target));
  EXPECT_EQ(file_contents(target), "library");
  // An entry the installer does not carry gives plain false, not an error, which lets the caller
  // go on to download the library instead.
  EXPECT_FALSE(extract_embedded(dir.path() / "i.jar", "a/c/1/c-1.jar", dir.path() / "libs/c.jar"));
  EXPECT_FALSE(fs::exists(dir.path() / "libs/c.jar"));
  // Nothing but the published file is left in the folder: no temporary sibling.
  EXPECT_EQ(std::distance(fs::directory_iterator(target.parent_path()), fs::directory_iterator()), 1);

  // A file is replaced by rename, never rewritten in place: whoever holds the old file (here a
  // second link to it) keeps it whole.
  fs::create_hard_link(target, dir.path() / "held.jar");
  // `extract` takes the entry name as it stands, with no "maven/" in front, and replaces a target
  // that already exists.
  ASSERT_TRUE(extract(dir.path() / "i.jar", "install_profile.json", target).has_value());
  EXPECT_EQ(file_contents(target), "{}");
  EXPECT_EQ(file_contents(dir.path() / "held.jar"), "library");
}

// A library without a digest is kept once it is present: a power cut right after its rename
// must not leave it empty for good.
TEST(ForgeInstall, AnEmbeddedLibraryIsOnDiskBeforeItTakesItsName) {
  TempDir dir;
  write_zip(dir.path() / "i.jar", {{"install_profile.json", "{}"}, {"maven/a/b/1/b-1.jar", "library"}});
  const fs::path target = dir.path() / "libs/a/b/1/b-1.jar";
  // Created before the extraction so that the steps of the extraction are the ones it records.
  tervane_io::FlushLog log;
  ASSERT_TRUE(extract_embedded(dir.path() / "i.jar", "a/b/1/b-1.jar", target));
  // Two steps in a fixed order: the bytes of the temporary file, then the rename. The other way
  // round, a power cut between them could leave the final name on a file whose bytes never reached
  // the disk. The temporary file has to be in the target's own folder, since a rename replaces a
  // file in one step only within a file system.
  ASSERT_EQ(log.steps().size(), 2u);
  EXPECT_EQ(log.steps()[0].kind, tervane_io::FlushStep::Data);
  EXPECT_EQ(log.steps()[0].path.parent_path(), target.parent_path());
  EXPECT_EQ(log.steps()[1], (tervane_io::FlushStep{tervane_io::FlushStep::Rename, target}));
}

TEST(ForgeInstall, ExpandsArguments) {
  const fs::path libraries = "/data/meta/libraries";
  const Variables vars{{"A", "1"}, {"B", "2"}, {"MINECRAFT_JAR", "/data/client.jar"}};
  // Quotes and brackets count only as a pair around the whole argument, so a lone quote stays
  // text. Inside longer text an unknown name is left as written. In "x{{A}" the name runs from the
  // last opening brace to the closing one, so "{A}" becomes "1" and the first brace survives,
  // giving "x{1".
  const std::vector<std::pair<std::string, std::string>> ok{
      {"'--flag'", "--flag"},
      {"'", "'"},
      {"", ""},
      {"{MINECRAFT_JAR}", "/data/client.jar"},
      {"--out={NOPE}", "--out={NOPE}"},
      {"x{A}y", "x1y"},
      {"x{{A}", "x{1"},
      {"a{b", "a{b"},
      {"[group:art:1.0]", "/data/meta/libraries/group/art/1.0/art-1.0.jar"},
      {"[no-closing", "[no-closing"},
  };
  for (const auto& [argument, expected] : ok) {
    auto expanded = expand(argument, vars, libraries);
    ASSERT_TRUE(expanded.has_value()) << argument;
    EXPECT_EQ(*expanded, expected) << argument;
  }
  // An argument that starts with an opening brace and ends with a closing one is taken as a single
  // name, and an unknown name is then an error. So "{A}{B}" asks for a value called "A}{B" and
  // fails, although A and B are both defined.
  EXPECT_EQ(expand("{NOPE}", vars, libraries).error().message(), "install profile: unknown value {NOPE}");
  EXPECT_EQ(expand("{{A}", vars, libraries).error().message(), "install profile: unknown value {{A}");
  EXPECT_EQ(expand("{A}{B}", vars, libraries).error().message(), "install profile: unknown value {A}{B}");
  EXPECT_EQ(expand("[x]", vars, libraries).error().message(), "install profile: not an artifact: x");
  // A coordinate whose version climbs out of the library folder is refused.
  EXPECT_EQ(expand("[g:a:..]", vars, libraries).error().kind(), ForgeError::Kind::Profile);
}

TEST(ForgeInstall, ProfilePathsStayInsideTheirFolders) {
  TempDir dir;
  const fs::path installer = dir.path() / "i.jar";
  write_zip(installer, {{"install_profile.json", "{}"}, {"data/client.lzma", "data"}, {"evil", "x"}});
  const ProcessorPaths paths{installer, dir.path() / "libraries", dir.path() / "client.jar", dir.path(),
                             dir.path() / "work"};
  InstallProfile profile;
  // One value of each form: a file inside the installer, a name the launcher sets itself, a quoted
  // literal, plain text and a coordinate with its own file extension.
  profile.data = {{"BINPATCH", {"/data/client.lzma"}},
                  {"LIBRARY_DIR", {"'mine'"}},
                  {"LIT", {"'abc'"}},
                  {"RAW", {"{X}"}},
                  {"MAPPINGS", {"[g:a:1@txt]"}}};
  auto vars = variables(profile, "1.21.4", paths);
  ASSERT_TRUE(vars.has_value()) << vars.error().message();
  // The variable holds the path of the extracted copy, which keeps its relative place from the
  // installer below the work folder.
  EXPECT_EQ(vars->at("BINPATCH"), (dir.path() / "work/data/client.lzma").string());
  EXPECT_EQ(file_contents(dir.path() / "work/data/client.lzma"), "data");
  // The launcher's own value wins over the profile's 'mine'. Otherwise a profile could move the
  // folder that its coordinates and outputs are checked against.
  EXPECT_EQ(vars->at("LIBRARY_DIR"), (dir.path() / "libraries").string());
  EXPECT_EQ(vars->at("LIT"), "abc");
  // Data values are not templates: braces inside one are passed on unexpanded.
  EXPECT_EQ(vars->at("RAW"), "{X}");
  EXPECT_EQ(vars->at("MAPPINGS"), (dir.path() / "libraries/g/a/1/a-1.txt").string());
  EXPECT_EQ(vars->at("SIDE"), "client");

  // The first and last values resolve to "evil" right beside the work folder: "/a/../../evil" goes
  // down one level and up two. The doubled slash in the second shows that dropping leading slashes
  // does not let the rest climb.
  for (const char* value : {"/../evil", "//../../evil", "/a/../../evil"}) {
    profile.data = {{"X", {value}}};
    auto refused = variables(profile, "1.21.4", paths);
    ASSERT_FALSE(refused.has_value()) << value;
    EXPECT_EQ(refused.error().kind(), ForgeError::Kind::Profile) << value;
    EXPECT_FALSE(fs::exists(dir.path() / "evil")) << value;
  }

  // Declared outputs judge files of the game's folders only.
  Processor processor;
  processor.outputs = {{"/etc/passwd", "'0'"}};
  EXPECT_EQ(expected_outputs(processor, *vars, paths.libraries).error().kind(), ForgeError::Kind::Profile);
  // The text starts with the root folder, so a check of its beginning would accept it. It is
  // refused because the path is judged with its ".." resolved, which puts "x" beside the root and
  // not in it.
  processor.outputs = {{"{ROOT}/../x", "'0'"}};
  EXPECT_EQ(expected_outputs(processor, *vars, paths.libraries).error().kind(), ForgeError::Kind::Profile);
  // The digest is a template like the path: its quotes are removed, and its letters are lowered so
  // that it can be compared with a computed digest.
  processor.outputs = {{"{ROOT}/out/x.jar", "'ABCDEF'"}};
  auto outputs = expected_outputs(processor, *vars, paths.libraries);
  ASSERT_TRUE(outputs.has_value());
  EXPECT_EQ(outputs->front(), (ExpectedOutput{dir.path() / "out/x.jar", "abcdef"}));
}

TEST(ForgeInstall, PatchedClientAndMainClass) {
  TempDir dir;
  const fs::path libraries = dir.path() / "libraries";
  InstallProfile profile;
  // A profile that names no patched client has nothing to wait for, so it counts as patched.
  EXPECT_TRUE(patched(profile, libraries));
  profile.data["PATCHED"] = {"[net.example:client:1.0:patched]"};
  EXPECT_FALSE(patched(profile, libraries));
  // Without PATCHED_SHA the presence of the file is enough; the digest cases below use this same
  // file.
  dir.write("libraries/net/example/client/1.0/client-1.0-patched.jar", "patched");
  EXPECT_TRUE(patched(profile, libraries));
  profile.data["PATCHED_SHA"] = {"'" + upper(sha1_hex("patched")) + "'"};
  EXPECT_TRUE(patched(profile, libraries));
  // The file is still there, but its digest differs from the one the profile names, so the client
  // counts as not patched and the processors would be run again.
  profile.data["PATCHED_SHA"] = {"'" + sha1_hex("other") + "'"};
  EXPECT_FALSE(patched(profile, libraries));

  Processor processor;
  processor.jar = *tervane_minecraft::PackageCoordinate::from_str("p:proc:1");
  processor.classpath = {*tervane_minecraft::PackageCoordinate::from_str("p:dep:1")};
  processor.args = {"--in", "{A}"};
  const fs::path jar = libraries / "p/proc/1/proc-1.jar";
  // Blanks around the value and either line ending are accepted. A value of blanks alone counts as
  // missing, and the header name has to match in its exact letter case.
  const std::vector<std::pair<std::string, std::optional<std::string>>> manifests{
      {"Manifest-Version: 1.0\r\nMain-Class:  a.Main \r\n", "a.Main"},
      {"Main-Class:   \n", std::nullopt},
      {"main-class: a.Main\n", std::nullopt},
  };
  for (const auto& [manifest, main_class] : manifests) {
    // No jar exists on the first pass; `remove` then returns false and does not throw.
    fs::remove(jar);
    write_zip(jar, {{"META-INF/MANIFEST.MF", manifest}});
    auto line = command(processor, {{"A", "1"}}, libraries, "/j/java", tervane_minecraft::HostProfile::current());
    if (!main_class) {
      ASSERT_FALSE(line.has_value());
      EXPECT_EQ(line.error().message(), "install profile: " + jar.string() + " names no main class");
      continue;
    }
    ASSERT_TRUE(line.has_value()) << line.error().message();
    // The processor's own jar comes first on the class path, followed by its dependencies in
    // order, all in one argument. The dependency jar is never written in this test, so the command
    // line is built without requiring it to exist.
    EXPECT_EQ(*line, (std::vector<std::string>{"/j/java", "-cp",
                                               jar.string() + ":" + (libraries / "p/dep/1/dep-1.jar").string(),
                                               "a.Main", "--in", "1"}));
  }
  // The separator between class path entries follows the host profile passed in, not the system
  // the test runs on. Element 2 is the class path, after the Java program and "-cp".
  tervane_minecraft::HostProfile windows;
  windows.family = tervane_minecraft::PlatformFamily::windows();
  fs::remove(jar);
  write_zip(jar, {{"META-INF/MANIFEST.MF", "Main-Class: a.Main\n"}});
  EXPECT_EQ(command(processor, {{"A", "1"}}, libraries, "/j/java", windows)->at(2),
            jar.string() + ";" + (libraries / "p/dep/1/dep-1.jar").string());
}

// The mirror's installers are checked against the digests published beside them on the
// official origin, and the kept digest guards every later use of the jar.
TEST(ForgeInstall, VerifiesInstallersAgainstPublishedDigests) {
  testing::MirrorNetwork net;
  const auto& content = net.mirror.content();
  const auto engine = net.network->fetcher();
  TempDir dir;
  for (Loader loader : {Loader::Forge, Loader::NeoForge}) {
    const std::string version =
        loader == Loader::Forge ? content.forge_modern_versions.front() : content.neoforge_versions.back();
    const auto url = installer_url(loader, content.modern_release, version, net.endpoints);
    ASSERT_TRUE(url.has_value());
    const fs::path jar = installer_path(dir.path(), "v" + version);
    // The installer is copied from the mirror's folder as if it had been downloaded; only its
    // digest is fetched by the check itself.
    fs::create_directories(jar.parent_path());
    fs::copy_file(mirror_path(net.mirror, *url), jar);
    EXPECT_FALSE(check_installer(jar).has_value());  // never verified yet

    auto verified = verify_installer(engine, loader, content.modern_release, version, net.endpoints, jar);
    ASSERT_TRUE(verified.has_value()) << verified.error().message();
    // The kept file's ending shows which digest was used. The mirror's Forge jar is checked by
    // SHA-1 and its NeoForge jar by SHA-256, the strongest offered for each.
    const fs::path kept = fs::path(jar.string() + (loader == Loader::Forge ? ".sha1" : ".sha256"));
    EXPECT_TRUE(fs::is_regular_file(kept));
    EXPECT_TRUE(check_installer(jar).has_value());
    EXPECT_TRUE(read_installer(jar).has_value());

    // A jar changed after its check is refused on reuse.
    std::ofstream(jar, std::ios::app) << "tampered";
    auto reused = check_installer(jar);
    ASSERT_FALSE(reused.has_value());
    EXPECT_EQ(reused.error().kind(), ForgeError::Kind::Unverified);
  }

  // A jar that does not match what the repository publishes is refused and removed.
  const std::string version = content.forge_modern_versions.back();
  const auto url = installer_url(Loader::Forge, content.modern_release, version, net.endpoints);
  const fs::path jar = installer_path(dir.path(), "bad");
  fs::create_directories(jar.parent_path());
  fs::copy_file(mirror_path(net.mirror, *url), jar);
  // Replaces the published digest with that of another text, so the jar is intact and only the
  // comparison can fail.
  std::ofstream(mirror_path(net.mirror, *url + ".sha1"), std::ios::trunc) << sha1_hex("something else");
  auto refused = verify_installer(engine, Loader::Forge, content.modern_release, version, net.endpoints, jar);
  ASSERT_FALSE(refused.has_value());
  EXPECT_EQ(refused.error().kind(), ForgeError::Kind::Unverified);
  // Neither the jar nor a kept digest may remain. A leftover jar could be picked up as if already
  // downloaded, and a leftover digest would let a later `check_installer` rely on a failed check.
  EXPECT_FALSE(fs::exists(jar));
  EXPECT_FALSE(fs::exists(jar.string() + ".sha1"));

  // No digest published at all: nothing to trust the jar by.
  fs::copy_file(mirror_path(net.mirror, *url), jar);
  fs::remove(mirror_path(net.mirror, *url + ".sha1"));
  auto unpublished = verify_installer(engine, Loader::Forge, content.modern_release, version, net.endpoints, jar);
  ASSERT_FALSE(unpublished.has_value());
  EXPECT_EQ(unpublished.error().message(), "installer not verified: the repository publishes no digest for " + *url);

  // Only the official origin over TLS is asked for the digest.
  Endpoints plain = net.endpoints;
  // Swaps the five characters of "https" for "http" and leaves the rest of the address alone.
  plain.forge_maven.replace(0, 5, "http");
  auto insecure = verify_installer(engine, Loader::Forge, content.modern_release, version, plain, jar);
  ASSERT_FALSE(insecure.has_value());
  EXPECT_EQ(insecure.error().kind(), ForgeError::Kind::Unverified);
}

// A processor jar compiled from the tiny processor's source, an installer that names it, served
// by the loopback mirror with its digest, and the game's folders.
class Processors : public ::testing::Test {
 protected:
  // Compiles the processor once for the suite. Tests treat this folder as read-only and work on
  // the copy that `SetUp` puts into their own library folder.
  static void SetUpTestSuite() {
    classes_ = new TempDir("tervane-processor");
    minecraft::testing::build_tiny_processor_jar(classes_->path());
  }
  static void TearDownTestSuite() {
    // Released by hand, because a raw static pointer has no destructor to do it. Setting it to
    // null lets the check in `SetUp` catch a test that runs without a compiled jar.
    delete classes_;
    classes_ = nullptr;
  }

  void SetUp() override {
    ASSERT_NE(classes_, nullptr);
    const fs::path meta = dir_.path() / "meta";
    // Filled by position: installer, libraries, client jar, root, work folder. The installer, the
    // client jar and the work folder share one version folder, which is created below before any
    // file is written.
    paths_ = {installer_path(meta / "versions", id_), meta / "libraries", meta / "versions" / id_ / (id_ + ".jar"),
              meta, meta / "versions" / id_ / "installer-work"};
    fs::create_directories(paths_.minecraft_jar.parent_path());
    // The exact bytes matter: the processor appends "patched" to them, and the digest in the
    // profile is taken over the result.
    std::ofstream(paths_.minecraft_jar) << "client bytes";
    // This is the repository path of the coordinate net.example:tiny-processor:1.0. With the jar
    // already in place, the tests can run processors without calling `place_libraries` first.
    const fs::path processor = paths_.libraries / "net/example/tiny-processor/1.0/tiny-processor-1.0.jar";
    fs::create_directories(processor.parent_path());
    fs::copy_file(classes_->path() / "processor.jar", processor);
  }

  // Writes the installer for `processors` to the mirror with its ".sha1", downloads nothing (the
  // file is copied) and verifies it as the launch would.
  InstallProfile install(const std::string& processors, const std::string& libraries = "[]",
                         std::vector<std::pair<std::string, std::string>> extra = {}) {
    // The digest of what a correct run produces, "client bytes" followed by "patched". It is given
    // in upper case so that the output check and the patched check both have to ignore letter
    // case.
    const std::string patched_sha = upper(sha1_hex("client bytespatched"));
    // The log path is quoted inside the profile. Unquoted, its leading slash would make it the
    // name of a file to copy out of the installer.
    const std::string profile = R"({"data": {"PATCHED": {"client": "[net.example:client:1.0:patched]"},
                                              "PATCHED_SHA": {"client": "')" +
                                patched_sha + R"('"},
                                              "LOG": {"client": "')" +
                                log().string() + R"('"},
                                              "BINPATCH": {"client": "/data/client.lzma"}},
                                     "libraries": )" +
                                libraries + R"(,
                                     "processors": )" +
                                processors + "}";
    const auto url = installer_url(Loader::Forge, "1.21.4", "99.0.0", net_.endpoints);
    // A fatal assertion cannot be used in a function that returns a value, so the failure is
    // recorded and an empty profile is handed back.
    if (!url) {
      ADD_FAILURE() << "no installer address";
      return {};
    }
    const std::string served = mirror_path(net_.mirror, *url);
    fs::create_directories(fs::path(served).parent_path());
    // Some tests call `install` several times, each time at the same address, so an earlier
    // installer is cleared away first.
    fs::remove(served);
    extra.insert(extra.end(),
                 {{"install_profile.json", profile}, {"version.json", "{}"}, {"data/client.lzma", "binpatch"}});
    write_zip(served, extra);
    // The published text ends in a line break, which the reader of the digest has to tolerate.
    std::ofstream(served + ".sha1", std::ios::trunc) << sha1_hex(file_contents(served)) << "\n";
    // `copy_file` fails when its target exists, so the jar of an earlier call has to go first.
    fs::remove(paths_.installer);
    fs::copy_file(served, paths_.installer);
    // Besides comparing, this leaves the digest beside the jar. `run_processors` looks for it and
    // would refuse each profile returned here without it.
    auto verified =
        verify_installer(net_.network->fetcher(), Loader::Forge, "1.21.4", "99.0.0", net_.endpoints, paths_.installer);
    EXPECT_TRUE(verified.has_value()) << verified.error().message();
    auto read = read_installer(paths_.installer);
    EXPECT_TRUE(read.has_value());
    return read ? read->profile : InstallProfile{};
  }

  // Runs with the fixture's paths and collects the progress notes. Capturing `this` is sound
  // because `run_processors` blocks until it is done. The notes add up over several calls, so a
  // test that looks at one run clears them in between.
  std::expected<void, ForgeError> run(const InstallProfile& profile,
                                      const tervane_transfer::CancellationToken& token = {}) {
    return run_processors(
        profile, paths_, "1.21.4", tervane_testkit::kJava, [this](std::string_view note) { notes_.emplace_back(note); },
        token);
  }

  // The "patch" processor appends a line here on each start, which makes the file a count of the
  // processes that really ran.
  fs::path log() const { return dir_.path() / "runs.log"; }

  static inline TempDir* classes_ = nullptr;
  testing::MirrorNetwork net_;
  TempDir dir_;
  // Names both the version folder and the files in it, such as
  // forge-loader-99.0.0-1.21.4-installer.jar.
  std::string id_ = "forge-loader-99.0.0-1.21.4";
  ProcessorPaths paths_;
  std::vector<std::string> notes_;
};

TEST_F(Processors, PatchTheClientOnceAndSkipItAfterwards) {
  // The second processor's jar exists nowhere. The run can succeed only if a processor for the
  // server side is skipped before its jar is looked up.
  const InstallProfile profile = install(R"([
      {"jar": "net.example:tiny-processor:1.0", "args": ["patch", "{LOG}", "{MINECRAFT_JAR}", "{PATCHED}"],
       "outputs": {"{PATCHED}": "{PATCHED_SHA}"}},
      {"jar": "net.example:absent:1.0", "sides": ["server"]}])");
  EXPECT_FALSE(patched(profile, paths_.libraries));

  auto first = run(profile);
  ASSERT_TRUE(first.has_value()) << first.error().message();
  EXPECT_EQ(notes_, std::vector<std::string>{"running net.example:tiny-processor:1.0"});
  EXPECT_TRUE(patched(profile, paths_.libraries));
  EXPECT_EQ(file_contents(paths_.libraries / "net/example/client/1.0/client-1.0-patched.jar"), "client bytespatched");
  // `run_processors` leaves its work folder behind, so the extracted data file can still be read
  // here; the completion below is what removes the folder.
  EXPECT_EQ(file_contents(paths_.work / "data/client.lzma"), "binpatch");
  // The outputs are already in place, so this starts no process, and an empty note function is
  // accepted.
  ASSERT_TRUE(complete_processors(profile, paths_, "1.21.4", tervane_testkit::kJava, {}, {}).has_value());
  EXPECT_FALSE(fs::exists(paths_.work));

  // Outputs in place with their digest: no process is started again.
  notes_.clear();
  auto second = run(profile);
  ASSERT_TRUE(second.has_value()) << second.error().message();
  EXPECT_TRUE(notes_.empty());
  // One line after three passes over the same profile: the first run, the completion and the
  // second run.
  EXPECT_EQ(file_contents(log()), "ran\n");
}

TEST_F(Processors, AFailingProcessorReportsItsLastErrorLines) {
  const InstallProfile profile = install(R"([{"jar": "net.example:tiny-processor:1.0", "args": ["fail"]}])");
  auto failed = run(profile);
  ASSERT_FALSE(failed.has_value());
  std::string lines;
  for (int i = 9; i <= 20; ++i) lines += (i > 9 ? "\n" : "") + std::string("line ") + std::to_string(i);
  EXPECT_EQ(failed.error().message(), "processor net.example:tiny-processor:1.0 failed: exit Some(1): " + lines);
}

TEST_F(Processors, AMissingOutputIsReported) {
  // The processor succeeds but writes to another file than the output it declares. A clean exit is
  // therefore not enough: the declared file is looked for after the run.
  const InstallProfile profile = install(R"([
      {"jar": "net.example:tiny-processor:1.0", "args": ["patch", "{LOG}", "{MINECRAFT_JAR}", "{ROOT}/elsewhere.jar"],
       "outputs": {"{PATCHED}": "{PATCHED_SHA}"}}])");
  auto failed = run(profile);
  ASSERT_FALSE(failed.has_value());
  EXPECT_EQ(failed.error().message(),
            "processor output: " + (paths_.libraries / "net/example/client/1.0/client-1.0-patched.jar").string() +
                " was not produced");
}

TEST_F(Processors, ProcessorsThatLeaveNoPatchedClientFailTheCompletion) {
  // With no declared outputs, `run_processors` has nothing to check and succeeds. Only the final
  // check in `complete_processors` notices that the patched client is missing.
  const InstallProfile profile = install(R"([
      {"jar": "net.example:tiny-processor:1.0", "args": ["patch", "{LOG}", "{MINECRAFT_JAR}", "{ROOT}/elsewhere.jar"]}])");
  auto failed = complete_processors(profile, paths_, "1.21.4", tervane_testkit::kJava, {}, {});
  ASSERT_FALSE(failed.has_value());
  EXPECT_EQ(failed.error().message(), "processor output: the patched client is missing after the processors ran");
  // The work folder is removed on the failing path too.
  EXPECT_FALSE(fs::exists(paths_.work));
}

// Builds one library entry as JSON text. A missing SHA-1 leaves the key out altogether instead of
// writing an empty one. Values are inserted without escaping, so they must not contain quotes or
// backslashes. The size is 0 in each entry although the files have content, so the passing cases
// rest on presence and SHA-1.
std::string library(const std::string& name, const std::string& path, std::optional<std::string> sha1,
                    const std::string& url) {
  return R"({"name": ")" + name + R"(", "downloads": {"artifact": {"path": ")" + path + R"(", )" +
         (sha1 ? R"("sha1": ")" + *sha1 + R"(", )" : std::string()) + R"("size": 0, "url": ")" + url + R"("}}})";
}

TEST_F(Processors, LibrariesAreKeptExtractedOrDownloaded) {
  const std::string origin = net_.endpoints.library;
  const std::string served = "downloaded bytes";
  const fs::path served_path = mirror_path(net_.mirror, origin + "/g/dl/1/dl-1.jar");
  fs::create_directories(served_path.parent_path());
  std::ofstream(served_path) << served;
  // Nothing is served here. The two libraries already on disk carry this address, so a needless
  // download of either would fail the whole placement.
  const std::string missing = origin + "/g/missing/1/missing-1.jar";
  dir_.write("meta/libraries/g/kept/1/kept-1.jar", "kept");
  dir_.write("meta/libraries/g/any/1/any-1.jar", "any");
  // One library for each way to be satisfied: copied out of the installer, kept because its SHA-1
  // matches in upper case, kept because no SHA-1 is named, and downloaded.
  const std::string libraries = "[" + library("g:emb:1", "g/emb/1/emb-1.jar", sha1_hex("embedded"), "") + "," +
                                library("g:kept:1", "g/kept/1/kept-1.jar", upper(sha1_hex("kept")), missing) + "," +
                                library("g:any:1", "g/any/1/any-1.jar", std::nullopt, missing) + "," +
                                library("g:dl:1", "g/dl/1/dl-1.jar", sha1_hex(served), origin + "/g/dl/1/dl-1.jar") +
                                "]";
  const InstallProfile profile = install("[]", libraries, {{"maven/g/emb/1/emb-1.jar", "embedded"}});
  const auto chain = net_.network->chain();
  ASSERT_TRUE(chain.has_value());
  auto placed =
      place_libraries(profile, paths_.installer, paths_.libraries, net_.network->transfer_engine(), *chain, {});
  ASSERT_TRUE(placed.has_value()) << placed.error().message();
  EXPECT_EQ(file_contents(paths_.libraries / "g/emb/1/emb-1.jar"), "embedded");
  EXPECT_EQ(file_contents(paths_.libraries / "g/kept/1/kept-1.jar"), "kept");
  EXPECT_EQ(file_contents(paths_.libraries / "g/any/1/any-1.jar"), "any");
  EXPECT_EQ(file_contents(paths_.libraries / "g/dl/1/dl-1.jar"), served);

  // Every download is attempted; the failure reported is the first by path.
  const InstallProfile failing = install("[]", "[" + library("g:b:1", "g/b/1/b-1.jar", sha1_hex("b"), missing) + "," +
                                                   library("g:a:1", "g/a/1/a-1.jar", sha1_hex("a"), missing) + "]");
  auto failed =
      place_libraries(failing, paths_.installer, paths_.libraries, net_.network->transfer_engine(), *chain, {});
  ASSERT_FALSE(failed.has_value());
  // "g:b:1" is listed first, yet the error names "g/a": failures are ordered by path and not by
  // their place in the profile. Only the beginning is compared, because the rest describes the
  // failed transfer.
  EXPECT_TRUE(failed.error().message().starts_with("install profile: g/a/1/a-1.jar: ")) << failed.error().message();

  // This library is neither on disk nor in the installer and has no address, so no way of getting
  // it is left.
  const InstallProfile unaddressed =
      install("[]", "[" + library("g:none:1", "g/none/1/none-1.jar", std::nullopt, "") + "]");
  auto refused =
      place_libraries(unaddressed, paths_.installer, paths_.libraries, net_.network->transfer_engine(), *chain, {});
  ASSERT_FALSE(refused.has_value());
  EXPECT_EQ(refused.error().message(), "install profile: g/none/1/none-1.jar has no address");

  // What the processors run comes over https, or with a SHA-1 to check it by.
  const std::string plain = "http://127.0.0.1:9/g/plain/1/plain-1.jar";
  const InstallProfile unchecked =
      install("[]", "[" + library("g:plain:1", "g/plain/1/plain-1.jar", std::nullopt, plain) + "]");
  auto unsafe =
      place_libraries(unchecked, paths_.installer, paths_.libraries, net_.network->transfer_engine(), *chain, {});
  // The message gives the rule about addresses and not a connection failure, so the refusal comes
  // from the address itself.
  ASSERT_FALSE(unsafe.has_value());
  EXPECT_EQ(unsafe.error().message(), "install profile: g/plain/1/plain-1.jar: download address " + plain +
                                          " is refused: only https, or http with a SHA-1 to check, is allowed");

  // The installer does carry a matching entry, so only the path check stands in the way of the
  // copy. From meta/libraries, "../../up.jar" would land directly in the test's own folder, which
  // is where the last line looks.
  const InstallProfile climbing =
      install("[]", "[" + library("g:up:1", "../../up.jar", std::nullopt, "") + "]", {{"maven/../../up.jar", "x"}});
  auto outside =
      place_libraries(climbing, paths_.installer, paths_.libraries, net_.network->transfer_engine(), *chain, {});
  ASSERT_FALSE(outside.has_value());
  EXPECT_EQ(outside.error().message(), "install profile: ../../up.jar leaves the library folder");
  EXPECT_FALSE(fs::exists(dir_.path() / "up.jar"));
}

// Signal 0 delivers nothing and only reports whether the process can be signalled. A process that
// has ended but was not yet collected still passes that test, so its state is read as well.
bool gone(pid_t pid) {
  if (::kill(pid, 0) != 0) return true;
  // Reparented and not reaped yet: dead all the same.
  const std::string stat = file_contents("/proc/" + std::to_string(pid) + "/stat");
  // The program name stands in parentheses and may contain some itself, so the last closing one is
  // searched for. The state letter is two places further: in "7 (a) b) Z 1" the parenthesis is at
  // 7 and the "Z" at 9.
  const auto close = stat.rfind(')');
  return close != std::string::npos && close + 2 < stat.size() && stat[close + 2] == 'Z';
}

TEST_F(Processors, CancelKillsTheProcessorAndItsChildren) {
  const fs::path pidfile = dir_.path() / "pids";
  const InstallProfile profile =
      install(R"([{"jar": "net.example:tiny-processor:1.0", "args": ["sleep", ")" + pidfile.string() + R"("]}])");
  tervane_transfer::CancellationToken token;
  // Waits for the process id file before cancelling, so that the processor and its child are
  // already running. The stop request ends the wait if `run` returns without that file ever
  // appearing, and keeps the join below from hanging.
  std::jthread canceller([&](const std::stop_token& stop) {
    while (!stop.stop_requested() && !fs::exists(pidfile)) std::this_thread::sleep_for(std::chrono::milliseconds(20));
    token.cancel();
  });
  auto cancelled = run(profile, token);
  canceller.request_stop();
  canceller.join();
  ASSERT_FALSE(cancelled.has_value());
  EXPECT_EQ(cancelled.error().message(), "cancelled");
  ASSERT_TRUE(fs::exists(pidfile));
  pid_t processor = 0;
  pid_t child = 0;
  // The file holds the processor's id, then its child's. Both start at 0 and a failed read leaves
  // 0, which has to be ruled out first: signalling id 0 would address the test's own process
  // group.
  std::istringstream(file_contents(pidfile)) >> processor >> child;
  ASSERT_GT(child, 0);
  // Checked without waiting, because `run` returns only once its direct child has ended.
  EXPECT_TRUE(gone(processor));
  // The kill went to the whole group at once; the grandchild only needs the kernel's moment.
  for (int i = 0; i < 50 && !gone(child); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(20));
  // The loop above allows 50 waits of 20 ms, about one second, before this counts as a failure.
  EXPECT_TRUE(gone(child));
}

TEST_F(Processors, AnInstallerThatNoLongerMatchesRunsNothing) {
  const InstallProfile profile = install(R"([
      {"jar": "net.example:tiny-processor:1.0", "args": ["patch", "{LOG}", "{MINECRAFT_JAR}", "{PATCHED}"],
       "outputs": {"{PATCHED}": "{PATCHED_SHA}"}}])");
  // Changes the jar after `install` has verified it; the digest kept beside it stays the same and
  // no longer matches.
  std::ofstream(paths_.installer, std::ios::app) << "tampered";
  auto refused = run(profile);
  ASSERT_FALSE(refused.has_value());
  EXPECT_EQ(refused.error().kind(), ForgeError::Kind::Unverified);
  // The refusal has to come before everything else: no note is sent, no process writes to the log,
  // and no data file is extracted, so even the work folder is not created.
  EXPECT_TRUE(notes_.empty());
  EXPECT_FALSE(fs::exists(log()));
  EXPECT_FALSE(fs::exists(paths_.work));
}

}  // namespace
}  // namespace tervane_core::minecraft::forge_install
