/*
 * Checks how a library entry of a release document becomes one concrete file for a host, and how
 * the entry is read from and written back to JSON. The ResolveFile tests parse a literal through
 * library(), describe a machine with host() and compare what resolve_file returns, with kRepo as
 * the repository for entries that name none. The LibraryDependencyJson tests call tervane_json
 * themselves where the error or the written text matters.
 */
#include "tervane_minecraft/release/library.hpp"

#include <gtest/gtest.h>

#include "tervane_json/json.hpp"

namespace tervane_minecraft::release {
namespace {

constexpr std::string_view kRepo = "https://libraries.example/";

HostProfile host(PlatformFamily family, MachineArchitecture architecture) {
  HostProfile profile;
  profile.family = std::move(family);
  profile.architecture = std::move(architecture);
  return profile;
}

// A failed read is recorded with EXPECT_TRUE because gtest's ASSERT macros can't be used in a
// function that returns a value. The caller then gets an empty entry, so the test goes on without
// reading a missing value.
LibraryDependency library(std::string_view json) {
  auto read = tervane_json::read<LibraryDependency>(json);
  EXPECT_TRUE(read) << read.error().message();
  return read.value_or(LibraryDependency{});
}

// The natives map is looked up by family and gives a classifier, in which ${arch} becomes the
// pointer width: windows on x86_64 gives natives-windows-64, whose record names w64.jar. x86 gives
// 32 and the mips case gives 0; neither has a record, so path and url are built from the
// coordinate with the classifier as a suffix.
TEST(ResolveFile, picks_the_native_classifier_of_each_host) {
  const LibraryDependency lwjgl = library(R"({
    "name": "org.lwjgl.lwjgl:lwjgl-platform:2.9.4",
    "natives": {"linux": "natives-linux", "osx": "natives-osx", "windows": "natives-windows-${arch}"},
    "extract": {"exclude": ["META-INF/"]},
    "downloads": {
      "artifact": {"url": "https://l/main.jar", "sha1": "main", "size": 1, "path": "main.jar"},
      "classifiers": {
        "natives-linux": {"url": "https://l/linux.jar", "sha1": "lin", "size": 2, "path": "linux.jar"},
        "natives-osx": {"url": "https://l/osx.jar", "sha1": "osx", "size": 3, "path": "osx.jar"},
        "natives-windows-64": {"url": "https://l/w64.jar", "sha1": "w64", "size": 4, "path": "w64.jar"}
      }
    }})");
  struct Case {
    HostProfile host;
    const char* path;
    const char* url;
    bool native;
  };
  // BSD has no key of its own here and takes the linux natives. A family without a match, such as
  // haiku, gets the main artifact, and native is then false.
  const std::vector<Case> cases = {
      {host(PlatformFamily::osx(), MachineArchitecture::arm64()), "osx.jar", "https://l/osx.jar", true},
      {host(PlatformFamily::linux(), MachineArchitecture::x86_64()), "linux.jar", "https://l/linux.jar", true},
      {host(PlatformFamily::bsd(), MachineArchitecture::x86_64()), "linux.jar", "https://l/linux.jar", true},
      {host(PlatformFamily::windows(), MachineArchitecture::x86_64()), "w64.jar", "https://l/w64.jar", true},
      // No record for the 32-bit classifier: the coordinate's path under the repository.
      {host(PlatformFamily::windows(), MachineArchitecture::x86()),
       "org/lwjgl/lwjgl/lwjgl-platform/2.9.4/lwjgl-platform-2.9.4-natives-windows-32.jar",
       "https://libraries.example/org/lwjgl/lwjgl/lwjgl-platform/2.9.4/lwjgl-platform-2.9.4-natives-windows-32.jar",
       true},
      {host(PlatformFamily::windows(), MachineArchitecture::other("mips")),
       "org/lwjgl/lwjgl/lwjgl-platform/2.9.4/lwjgl-platform-2.9.4-natives-windows-0.jar",
       "https://libraries.example/org/lwjgl/lwjgl/lwjgl-platform/2.9.4/lwjgl-platform-2.9.4-natives-windows-0.jar",
       true},
      {host(PlatformFamily::other("haiku"), MachineArchitecture::x86_64()), "main.jar", "https://l/main.jar", false},
  };
  for (const Case& c : cases) {
    const ResolvedLibraryFile file = lwjgl.resolve_file(c.host, kRepo);
    EXPECT_EQ(file.path, c.path);
    EXPECT_EQ(file.download.url, c.url);
    EXPECT_EQ(file.native, c.native) << c.path;
    EXPECT_FALSE(file.skip_download);
    // The exclude list is passed on even for the haiku case, where the file isn't a native one.
    EXPECT_EQ(file.exclude, std::vector<std::string>{"META-INF/"});
  }
}

// Without a natives map the classifier keys are matched against the host directly. An arm64 osx
// host takes natives-osx-arm64 and passes over natives-macos-arm64, although that one is listed
// first.
TEST(ResolveFile, classifier_records_serve_hosts_without_a_natives_map) {
  const LibraryDependency modern = library(R"({
    "name": "org.lwjgl:lwjgl:3.3.1",
    "downloads": {"classifiers": {
      "natives-macos-arm64": {"url": "https://l/never.jar"},
      "natives-osx-arm64": {"url": "https://l/arm.jar", "path": "arm.jar"},
      "natives-linux": {"url": "https://l/linux.jar", "path": "linux.jar"}}}})");
  const auto mac = modern.resolve_file(host(PlatformFamily::osx(), MachineArchitecture::arm64()), kRepo);
  EXPECT_EQ(mac.path, "arm.jar");
  EXPECT_TRUE(mac.native);
  const auto linux = modern.resolve_file(host(PlatformFamily::linux(), MachineArchitecture::x86_64()), kRepo);
  EXPECT_EQ(linux.path, "linux.jar");

  // With both keys present the plain natives-osx wins over natives-osx-arm64 although it is listed
  // second, so document order doesn't decide.
  const LibraryDependency earlier = library(R"({"name": "g:a:1", "downloads": {"classifiers": {
      "natives-osx-arm64": {"path": "arm.jar"}, "natives-osx": {"path": "osx.jar"}}}})");
  EXPECT_EQ(earlier.resolve_file(host(PlatformFamily::osx(), MachineArchitecture::arm64()), kRepo).path, "osx.jar");
}

TEST(ResolveFile, plain_entries_fall_back_to_the_repository_and_checksums) {
  struct Case {
    const char* json;
    const char* url;
    std::optional<std::string> sha1;
    bool skip;
  };
  // The coordinate g:a:1 gives g/a/1/a-1.jar, joined to the entry's url with one slash whether or
  // not the url ends in one; an empty url falls back to kRepo. The first checksum serves as sha1
  // only without an artifact record: the entry whose artifact has just a size gets no sha1 in
  // spite of c1. A missing artifact url leads to the repository, while a present but empty one
  // sets skip_download.
  const std::vector<Case> cases = {
      {R"({"name": "net.minecraft:launchwrapper:1.12"})",
       "https://libraries.example/net/minecraft/launchwrapper/1.12/launchwrapper-1.12.jar", std::nullopt, false},
      {R"({"name": "g:a:1", "url": "https://maven.fabricmc.net"})", "https://maven.fabricmc.net/g/a/1/a-1.jar",
       std::nullopt, false},
      {R"({"name": "g:a:1", "url": "https://maven.fabricmc.net/"})", "https://maven.fabricmc.net/g/a/1/a-1.jar",
       std::nullopt, false},
      {R"({"name": "g:a:1", "url": "", "checksums": ["c1", "c2"]})", "https://libraries.example/g/a/1/a-1.jar", "c1",
       false},
      {R"({"name": "g:a:1", "checksums": ["c1"], "downloads": {"artifact": {"size": 2}}})",
       "https://libraries.example/g/a/1/a-1.jar", std::nullopt, false},
      {R"({"name": "g:a:1", "downloads": {"artifact": {"url": "", "sha1": "s"}}})", "", "s", true},
  };
  const HostProfile linux = host(PlatformFamily::linux(), MachineArchitecture::x86_64());
  for (const Case& c : cases) {
    const ResolvedLibraryFile file = library(c.json).resolve_file(linux, kRepo);
    EXPECT_EQ(file.download.url, c.url) << c.json;
    EXPECT_EQ(file.download.sha1, c.sha1) << c.json;
    EXPECT_EQ(file.skip_download, c.skip) << c.json;
    EXPECT_FALSE(file.native);
  }
  // A path in the artifact record replaces the one derived from the coordinate, in the file and in
  // its download alike.
  const auto pathed =
      library(R"({"name": "g:a:1", "downloads": {"artifact": {"path": "x/y.jar", "url": "https://u"}}})")
          .resolve_file(linux, kRepo);
  EXPECT_EQ(pathed.path, "x/y.jar");
  EXPECT_EQ(pathed.download.path, "x/y.jar");
}

// Loader metadata lists the digest and size beside the name: the file is checked by them, while
// anything malformed there is ignored rather than trusted.
TEST(ResolveFile, loader_entries_are_checked_by_the_digest_listed_beside_the_name) {
  const std::string sha1 = "0123456789abcdef0123456789ABCDEF01234567";
  struct Case {
    std::string json;
    std::optional<std::string> sha1;
    std::uint64_t size;
  };
  // An accepted digest is stored in lower case. The size beside the name counts only together with
  // a usable digest: with "not a digest" or the number 12 both are dropped, so 4096 becomes 0, yet
  // the entry itself still reads. In the last case sha1 and size both come from the artifact
  // record.
  const std::vector<Case> cases = {
      {R"({"name": "g:a:1", "url": "https://maven.fabricmc.net/", "sha1": ")" + sha1 + R"(", "size": 4096})",
       "0123456789abcdef0123456789abcdef01234567", 4096},
      {R"({"name": "g:a:1", "sha1": ")" + sha1 + R"("})", "0123456789abcdef0123456789abcdef01234567", 0},
      {R"({"name": "g:a:1", "sha1": "not a digest", "size": 4096})", std::nullopt, 0},
      {R"({"name": "g:a:1", "sha1": 12, "size": 4096})", std::nullopt, 0},
      // A checksum list or a download record still comes first.
      {R"({"name": "g:a:1", "checksums": ["c1"], "sha1": ")" + sha1 + R"("})", "c1", 0},
      {R"({"name": "g:a:1", "downloads": {"artifact": {"sha1": "s", "size": 2}}, "sha1": ")" + sha1 + R"("})", "s", 2},
  };
  const HostProfile linux = host(PlatformFamily::linux(), MachineArchitecture::x86_64());
  for (const Case& c : cases) {
    const ResolvedLibraryFile file = library(c.json).resolve_file(linux, kRepo);
    EXPECT_EQ(file.download.sha1, c.sha1) << c.json;
    EXPECT_EQ(file.download.size, c.size) << c.json;
  }
}

TEST(LibraryDependencyJson, keeps_unknown_keys_and_writes_back_in_order) {
  const LibraryDependency minimal = library(R"({"name": "g:a:1"})");
  EXPECT_FALSE(minimal.url);
  EXPECT_FALSE(minimal.downloads);
  EXPECT_FALSE(minimal.extract);
  EXPECT_TRUE(minimal.checksums.empty() && minimal.natives.empty() && minimal.rules.empty() && minimal.extra.empty());
  EXPECT_EQ(*tervane_json::write_compact(minimal), R"({"name":"g:a:1"})");

  // Known fields are written in a fixed order whatever the input order, then the unknown keys
  // sorted, alpha before zeta, while the object inside zeta keeps b before a. Empty natives,
  // checksums and classifiers are left out, but a present extract is written with an empty exclude
  // list and a missing artifact size as 0.
  const LibraryDependency full = library(R"({
    "zeta": {"b": 1, "a": 2}, "rules": [{"action": "allow"}], "name": "g:a:1@zip", "alpha": null,
    "natives": {}, "checksums": [], "downloads": {"artifact": {"url": "u"}, "classifiers": {}},
    "extract": {}, "url": "https://m/"})");
  EXPECT_EQ(*tervane_json::write_compact(full),
            R"({"name":"g:a:1@zip","url":"https://m/","downloads":{"artifact":{"url":"u","size":0}},)"
            R"("extract":{"exclude":[]},"rules":[{"action":"allow"}],"alpha":null,"zeta":{"b":1,"a":2}})");
}

TEST(LibraryDependencyJson, refuses_bad_entries) {
  struct Case {
    const char* json;
    const char* message_start;
  };
  const Case cases[] = {
      {R"({"url": "u"})", "missing field `name`"},
      {R"({"name": "g:a"})", "invalid package coordinate: g:a"},
      {R"({"name": "g:a:1", "rules": null})", "invalid type: null, expected a sequence"},
      {R"({"name": "g:a:1", "natives": null})", "invalid type: null, expected a map"},
      {R"({"name": "g:a:1", "rules": [], "rules": []})", "duplicate field `rules`"},
      {R"(["g:a:1"])", "invalid type"},
      {R"({"name": "g:a:1", "downloads": {"artifact": {"size": -1}}})", "invalid value"},
  };
  // Only the start of a message is compared, so any detail after it may change freely.
  // ASSERT_FALSE has to come first, since error() needs a failed result.
  for (const Case& c : cases) {
    auto read = tervane_json::read<LibraryDependency>(c.json);
    ASSERT_FALSE(read) << c.json;
    EXPECT_TRUE(read.error().message().starts_with(c.message_start)) << c.json << " gave " << read.error().message();
  }
  // downloads is optional, so null reads as absent, unlike rules and natives above, where null is
  // an error.
  const auto downloads_null = library(R"({"name": "g:a:1", "downloads": null})");
  EXPECT_FALSE(downloads_null.downloads);
}

// Parsing to a tree keeps the last of two equal keys, so the reader sees one rules list with one
// entry. Reading such text directly fails with a duplicate field error instead.
TEST(LibraryDependencyJson, reads_from_a_tree_where_repeated_keys_were_already_settled) {
  auto tree = tervane_json::parse(R"([{"name": "g:a:1", "rules": [], "rules": [{"action": "disallow"}]}])");
  ASSERT_TRUE(tree) << tree.error().message();
  auto list = tervane_json::read<std::vector<LibraryDependency>>(tree->ref());
  ASSERT_TRUE(list) << list.error().message();
  ASSERT_EQ(list->size(), 1u);
  EXPECT_EQ(list->front().rules.size(), 1u);

  // An error found while reading from a tree has no text position to report.
  auto broken = tervane_json::parse(R"([{"name": 5}])");
  auto failed = tervane_json::read<std::vector<LibraryDependency>>(broken->ref());
  ASSERT_FALSE(failed);
  EXPECT_FALSE(failed.error().has_position());
}

}  // namespace
}  // namespace tervane_minecraft::release
