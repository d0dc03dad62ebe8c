/*
 * Checks the choice of a runtime and the reading of its manifest, mostly with JSON text built in
 * memory. One shared list feeds the choice tests, and its components are picked so that each
 * filter and tie has something to act on. The manifest tests go from a good document to tables of
 * bad ones, each with the exact message it must give. The last test runs the whole path over a
 * local HTTP server, from the list through the chosen manifest to its entries, and changes the
 * served manifest between steps.
 */
#include "tervane_core/java/downloads/distribution.hpp"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tervane_core/network/fetch_document.hpp"
#include "tervane_io/digest.hpp"
#include "tervane_testkit/http_server.hpp"
#include "tervane_transfer/default_transport.hpp"

namespace tervane_core::java {
namespace {

using tervane_minecraft::HostProfile;
using tervane_minecraft::MachineArchitecture;
using tervane_minecraft::PlatformFamily;
using Kind = JavaRuntimeError::Kind;

// Has two platform keys, which makes it the host for testing key order and the fallback to
// "mac-os".
const HostProfile mac_arm_host{"", PlatformFamily::osx(), MachineArchitecture::arm64(), {}};
const HostProfile mac_intel{"", PlatformFamily::osx(), MachineArchitecture::x86_64(), {}};
const HostProfile linux_x64_host{"", PlatformFamily::linux(), MachineArchitecture::x86_64(), {}};
// Has a platform key of its own, "linux-i386", but no key for the Intel build.
const HostProfile linux_x86{"", PlatformFamily::linux(), MachineArchitecture::x86(), {}};
// Has no platform key at all, so it stands for a system the list does not serve.
const HostProfile linux_arm{"", PlatformFamily::linux(), MachineArchitecture::arm64(), {}};
const HostProfile windows_arm{"", PlatformFamily::windows(), MachineArchitecture::arm64(), {}};

// Builds the array that a component maps to, with one element. "availability" and "released" are
// there to show that unknown keys do no harm. The `manifest` text ends the address, so a test can
// tell from the address which entry was chosen: "g" and "g9" are the 17s of two platforms.
std::string entry(std::string_view version, std::string_view manifest = "m") {
  return std::string(R"([{"availability": {"group": 1}, "manifest": {"url": "https://piston-meta.mojang.com/)") +
         std::string(manifest) + R"(", "sha1": "aa", "size": 12}, "version": {"name": ")" + std::string(version) +
         R"(", "released": "2024"}}])";
}

// mac-os-arm64 offers 17 and 21; mac-os offers 8, 16, 17, 21 and 25 plus components never chosen.
const std::string list =
    std::string("{") + R"("mac-os-arm64": {"java-runtime-gamma": )" + entry("17.0.8", "g") +
    R"(, "java-runtime-delta": )" + entry("21.0.3", "d") + "}," + R"("mac-os": {"jre-legacy": )" + entry("8u51") +
    R"(, "java-runtime-alpha": )" + entry("16.0.1") + R"(, "java-runtime-gamma": )" + entry("17.0.9", "g9") +
    R"(, "java-runtime-gamma-b": )" + entry("17.0.10", "g10") + R"(, "java-runtime-delta": )" + entry("21.0.3", "d") +
    R"(, "java-runtime-epsilon": )" + entry("25.0.1", "e") + R"(, "java-runtime-snapshot": )" + entry("30") +
    R"(, "java-runtime-empty": [], "minecraft-java-exe": )" + entry("22") + R"(, "java-runtime-letter": )" +
    entry("ea-2") + "}," + R"("linux": {"java-runtime-alpha": )" + entry("16.0.1") + R"(, "jre-legacy": )" +
    entry("1.8.0_51") + "}," + R"("windows-arm64": {"java-runtime-snapshot-x": )" + entry("21") + "}" + "}";

TEST(RuntimeList, PlatformKeysAndFolders) {
  EXPECT_EQ(platform_keys(mac_arm_host), (std::vector<std::string>{"mac-os-arm64", "mac-os"}));
  EXPECT_EQ(platform_keys(mac_intel), std::vector<std::string>{"mac-os"});
  EXPECT_EQ(platform_keys(windows_arm), (std::vector<std::string>{"windows-arm64", "windows-x64"}));
  EXPECT_EQ(platform_keys(linux_x86), std::vector<std::string>{"linux-i386"});
  EXPECT_EQ(platform_keys(linux_x64_host), std::vector<std::string>{"linux"});
  EXPECT_TRUE(platform_keys(linux_arm).empty());

  // Found under "mac-os", which is the first key of an Intel Mac but only the second of an ARM
  // one; hence the two different folders.
  RuntimeChoice choice{"java-runtime-delta", "mac-os", "21.0.3", {}, 21};
  EXPECT_EQ(choice.folder(mac_intel), "java-runtime-delta");
  EXPECT_EQ(choice.folder(mac_arm_host), "java-runtime-delta-mac-os");
  // Without any key there is no own platform to match, so the suffix is added here too.
  EXPECT_EQ(choice.folder(linux_arm), "java-runtime-delta-mac-os");
}

TEST(RuntimeList, ChoosesAComponentForTheHost) {
  struct Case {
    std::string name;
    HostProfile host;
    std::optional<std::uint32_t> major;
    bool intel;
    std::string component;  // empty: an error
    std::string platform;
    std::string error;
  };
  // The cases share one list, and their outcome depends on its content. Adding a component can
  // change the "no major" cases and the tie between the two 17s.
  const std::vector<Case> cases = {
      {"arm: 17 on its own key", mac_arm_host, 17, false, "java-runtime-gamma", "mac-os-arm64", ""},
      {"arm: 16 only under mac-os", mac_arm_host, 16, false, "java-runtime-alpha", "mac-os", ""},
      {"arm: no major takes 21", mac_arm_host, std::nullopt, false, "java-runtime-delta", "mac-os-arm64", ""},
      {"intel: no major takes 21 of many", mac_intel, std::nullopt, false, "java-runtime-delta", "mac-os", ""},
      {"intel: the last version text wins", mac_intel, 17, false, "java-runtime-gamma", "mac-os", ""},
      {"intel build on arm", mac_arm_host, 17, true, "java-runtime-gamma", "mac-os", ""},
      {"8 from jre-legacy", mac_intel, 8, false, "jre-legacy", "mac-os", ""},
      {"linux without 21 takes the highest", linux_x64_host, std::nullopt, false, "java-runtime-alpha", "linux", ""},
      {"missing major", linux_x64_host, 21, false, "", "", "no downloadable Java 21 for this system"},
      {"snapshot never chosen", mac_intel, 30, false, "", "", "no downloadable Java 30 for this system"},
      {"only the first key without a major", windows_arm, std::nullopt, false, "", "",
       "no downloadable Java for this system"},
      {"no keys", linux_arm, 17, false, "", "", "no downloadable Java for this system"},
      {"no intel keys", linux_x86, 17, true, "", "", "no downloadable Java for this system"},
  };
  for (const auto& c : cases) {
    auto choice = choose_for_host(list, c.host, c.major, c.intel);
    // An empty component marks a case that must fail; its platform is then not looked at.
    if (c.component.empty()) {
      // A fatal assertion, because reading error() from an expected that holds a value is
      // undefined.
      ASSERT_FALSE(choice) << c.name;
      EXPECT_EQ(choice.error().message(), c.error) << c.name;
      continue;
    }
    ASSERT_TRUE(choice) << c.name << ": " << choice.error().message();
    EXPECT_EQ(choice->component, c.component) << c.name;
    EXPECT_EQ(choice->platform, c.platform) << c.name;
  }
  // With two eligible 17s the version text sorting last in byte order wins: "17.0.9" > "17.0.10".
  auto gamma = choose_for_host(list, mac_intel, 17, false);
  EXPECT_EQ(gamma->version, "17.0.9");
  // The address ending in "g9" shows that the manifest came from the same entry as the version,
  // and 12 is the size that entry() writes.
  EXPECT_EQ(gamma->manifest, (Download{"https://piston-meta.mojang.com/g9", "aa", 12}));
  EXPECT_EQ(gamma->major, 17u);
}

TEST(RuntimeList, OffersTheMajorsOfEveryHostKey) {
  // The ARM Mac's own key gives 17 and 21 and "mac-os" gives 8, 16, 17 twice, 21 and 25, so this
  // covers both merging and removing duplicates. The snapshot's 30 and the 22 of
  // "minecraft-java-exe" must not show up.
  EXPECT_EQ(*offered_majors(list, mac_arm_host), (std::vector<std::uint32_t>{8, 16, 17, 21, 25}));
  // The 8 comes from the old version form "1.8.0_51", where the major is the second number.
  EXPECT_EQ(*offered_majors(list, linux_x64_host), (std::vector<std::uint32_t>{8, 16}));
  // No keys and no matching platform both give an empty list, while choose_for_host treats a host
  // without keys as an error.
  EXPECT_TRUE(offered_majors(list, linux_arm)->empty());
  EXPECT_TRUE(offered_majors("{}", linux_x64_host)->empty());

  // The first text is not JSON at all. The second is valid JSON whose entry lacks the required
  // "manifest", so it fails one step later, when the values are read.
  for (auto text : {"not json", "{\"linux\": {\"jre-legacy\": [{\"version\": {\"name\": \"8\"}}]}}"}) {
    auto offered = offered_majors(text, linux_x64_host);
    ASSERT_FALSE(offered) << text;
    EXPECT_EQ(offered.error().kind(), Kind::UnusableList);
    EXPECT_TRUE(offered.error().message().starts_with("unusable Java runtime list: ")) << offered.error().message();
    // Both functions must report the same error for the same text. The host needs a platform key
    // here, or choose_for_host would return before reading the list.
    EXPECT_EQ(choose_for_host(text, linux_x64_host, 8, false).error(), offered.error());
  }
}

// Puts both texts into the JSON without escaping, so a caller has to write JSON escapes itself.
// The C++ literal "bin\\\\java" becomes bin\\java in the document, which is the path bin\java.
std::string manifest_with(std::string_view path, std::string_view file) {
  return R"({"files": {")" + std::string(path) + R"(": )" + std::string(file) + "}}";
}
// The "lzma" address is on a host that is_trusted_source does not accept. The manifest must still
// pass, because only the raw form is used and checked.
const std::string raw_file =
    R"({"type": "file", "executable": true, "downloads": {"lzma": {"url": "https://x/y", "sha1": "b"}, "raw": {"url": "https://piston-data.mojang.com/v1/objects/abc/java", "sha1": "abc", "size": 5}}})";

TEST(RuntimeManifest, ReadsEntriesInPathOrder) {
  // The entries are written out of order and "bin" appears twice, so the result shows both the
  // sorting by path and that a repeated key counts once. The link sits at depth 3 once
  // "jre.bundle" is dissolved: its target climbs to 1 and stays inside.
  auto entries = parse_manifest(R"({"files": {
      "jre.bundle/Contents/Home/bin/java": )" +
                                    raw_file + R"(,
      "jre.bundle/Contents/Home/bin": {"type": "directory"},
      "jre.bundle/Contents/Home/lib/libjli.dylib": {"type": "link", "target": "../../MacOS/libjli.dylib"},
      "jre.bundle/Contents/Home/bin": {"type": "directory", "executable": false},
      "jre.bundle/Contents/Home/bin/keytool": {"type": "file", "executable": null,
          "downloads": {"raw": {"url": "https://piston-data.mojang.com/k", "sha1": "k", "size": null}}}}})",
                                is_trusted_source);
  ASSERT_TRUE(entries) << entries.error().message();
  // Five keys are written, but the repeated "bin" leaves four entries.
  ASSERT_EQ(entries->size(), 4u);
  // Index 2 is "bin/keytool", after "bin" and "bin/java". Its null "executable" and null "size"
  // have to read as false and 0.
  EXPECT_EQ((*entries)[2].second, (Entry{Entry::File{{"https://piston-data.mojang.com/k", "k", 0}, false}}));
  // With keytool removed, the link moves from index 3 to 2, which the last check relies on.
  entries->erase(entries->begin() + 2);
  EXPECT_EQ((*entries)[0].first, "jre.bundle/Contents/Home/bin");
  EXPECT_EQ((*entries)[0].second, Entry{Entry::Directory{}});
  EXPECT_EQ((*entries)[1].second,
            (Entry{Entry::File{{"https://piston-data.mojang.com/v1/objects/abc/java", "abc", 5}, true}}));
  EXPECT_EQ((*entries)[2].second, Entry{Entry::Link{"../../MacOS/libjli.dylib"}});
}

TEST(RuntimeManifest, RefusesTheWholeManifestForOneBadEntry) {
  struct Case {
    std::string manifest;
    std::string error;
  };
  const std::string dir = R"({"type": "directory"})";
  const std::vector<Case> cases = {
      {manifest_with("/bin", dir), "refused \"/bin\" in the Java runtime list"},
      {manifest_with("c:/bin", dir), "refused \"c:/bin\" in the Java runtime list"},
      {manifest_with("bin\\\\java", dir), "refused \"bin\\\\java\" in the Java runtime list"},
      {manifest_with("bin//java", dir), "refused \"bin//java\" in the Java runtime list"},
      {manifest_with("bin/./java", dir), "refused \"bin/./java\" in the Java runtime list"},
      {manifest_with("bin/../../x", dir), "refused \"bin/../../x\" in the Java runtime list"},
      {manifest_with("bin/", dir), "refused \"bin/\" in the Java runtime list"},
      {manifest_with("bin\\u0007", dir), "refused \"bin\\u{7}\" in the Java runtime list"},
      {manifest_with(
           "bin/java",
           R"({"type": "file", "downloads": {"raw": {"url": "http://piston-data.mojang.com/j", "sha1": "a"}}})"),
       "refused \"http://piston-data.mojang.com/j\" in the Java runtime list"},
      {manifest_with("bin/java",
                     R"({"type": "file", "downloads": {"raw": {"url": "https://example.com/j", "sha1": "a"}}})"),
       "refused \"https://example.com/j\" in the Java runtime list"},
      {manifest_with("bin/java", R"({"type": "file", "downloads": {"lzma": {"url": "https://x", "sha1": "a"}}})"),
       "unusable Java runtime list: bin/java has no raw file"},
      {manifest_with("bin/java", R"({"type": "file"})"), "unusable Java runtime list: bin/java has no raw file"},
      {manifest_with("lib/x", R"({"type": "link"})"), "unusable Java runtime list: lib/x has no target"},
      {manifest_with("x", R"({"type": "link", "target": "../x"})"), "refused \"../x\" in the Java runtime list"},
      {manifest_with("x", R"({"type": "File"})"), "unusable Java runtime list: unknown entry type File"},
      // Each link alone stays inside, but the second is made through the first, one folder up.
      {R"({"files": {"a/up": {"type": "link", "target": ".."}, "a/up/out": {"type": "link", "target": "../.."}}})",
       "refused \"a/up/out\" in the Java runtime list"},
      {R"({"files": {"lib": {"type": "link", "target": "other"}, "lib/x": {"type": "directory"}}})",
       "refused \"lib/x\" in the Java runtime list"},
      // A top "jre.bundle" folder is dissolved: its links are judged from where they are made.
      {manifest_with("jre.bundle/java", R"({"type": "link", "target": "../java"})"),
       "refused \"../java\" in the Java runtime list"},
      {manifest_with("jre.bundle/Contents/Home", R"({"type": "link", "target": "../../x"})"),
       "refused \"../../x\" in the Java runtime list"},
      {R"({"files": {"jre.bundle/lib": {"type": "link", "target": "other"}, "lib/x": {"type": "directory"}}})",
       "refused \"lib/x\" in the Java runtime list"},
      {R"({"files": {"jre.bundle": {"type": "link", "target": "x"}, "jre.bundle/a": {"type": "directory"}}})",
       "refused \"x\" in the Java runtime list"},
  };
  for (const auto& c : cases) {
    auto entries = parse_manifest(c.manifest, is_trusted_source);
    // Printing the manifest names the failing case, as the table has no names.
    ASSERT_FALSE(entries) << c.manifest;
    EXPECT_EQ(entries.error().message(), c.error) << c.manifest;
  }
  // An empty object lacks "files" and fails, where the runtime list accepts an empty object.
  EXPECT_FALSE(parse_manifest("{}", is_trusted_source));
}

TEST(RuntimeManifest, LinksStayInsideTheRoot) {
  struct Case {
    std::string link;
    std::string target;
    bool inside;
  };
  // The depth starts at the number of slashes in the link path. For "a/b/link" the target
  // "x/../../../../file" runs 3, 2, 1, 0, -1: the leading name pays for one "..", but not for
  // four. "../root/link" ends at a plausible place and is still refused, since it leaves the root
  // on the way. Empty and "." parts count for nothing, so "./x//y" only goes down.
  const std::vector<Case> cases = {
      {"a/b/link", "../../file", true},
      {"a/b/link", "../../../file", false},
      {"a/b/link", "x/../../../../file", false},
      {"link", "../root/link", false},
      {"link", "./x//y", true},
      {"a/link", "/etc/passwd", false},
      {"a/link", "..\\x", false},
      {"a/link", "c:x", false},
      {"a/link", "", false},
  };
  for (const auto& c : cases) EXPECT_EQ(link_stays_inside(c.link, c.target), c.inside) << c.link << " -> " << c.target;
}

// Compares path values only; no folder "/r" has to exist.
TEST(RuntimeManifest, PlacesTheBundleContentAtTheRoot) {
  EXPECT_EQ(place("/r", "jre.bundle/Contents/Home/bin/java"), "/r/Contents/Home/bin/java");
  EXPECT_EQ(place("/r", "jre.bundle"), "/r");
  // Only the exact folder name is dissolved, so a name that merely starts with it stays as
  // written.
  EXPECT_EQ(place("/r", "jre.bundlex/a"), "/r/jre.bundlex/a");
  EXPECT_EQ(place("/r", "bin/java"), "/r/bin/java");
}

TEST(RuntimeList, TrustsOnlyTheGameMakersHttpsHosts) {
  // The host is compared after parsing, which lowers its case and separates a user name before
  // "@".
  for (auto url : {"https://launchermeta.mojang.com/v1/products/java-runtime/x/all.json",
                   "https://piston-meta.mojang.com/v1/packages/a/manifest.json",
                   "https://PISTON-DATA.mojang.com/v1/objects/a/java", "https://user@piston-data.mojang.com/x"})
    EXPECT_TRUE(is_trusted_source(url)) << url;
  // Each address misses in its own way: another scheme, a trusted name used as the start of a
  // longer host, as the user name or in the path, no scheme, the bare parent domain, or no text.
  for (auto url : {"http://piston-data.mojang.com/x", "https://piston-data.mojang.com.evil.com/x",
                   "https://piston-data.mojang.com@evil.com/x", "https://evil.com/piston-data.mojang.com",
                   "ftp://piston-data.mojang.com/x", "piston-data.mojang.com/x", "https://mojang.com/x", ""})
    EXPECT_FALSE(is_trusted_source(url)) << url;
}

// Relies on what graalvm::offered_majors gives for these hosts: 21 but not 17 on an ARM Mac,
// something on ARM Linux and nothing on 32-bit Linux. A change to those offers changes these
// expectations.
TEST(RuntimeList, SourceAndFolderNames) {
  EXPECT_EQ(source_for(JavaSource::Mojang, mac_arm_host, 21), JavaSource::Mojang);
  EXPECT_EQ(source_for(JavaSource::OracleGraalVm, mac_arm_host, 17), JavaSource::Mojang);
  EXPECT_EQ(source_for(JavaSource::OracleGraalVm, mac_arm_host, 21), JavaSource::OracleGraalVm);
  // The runtime list has no key for ARM Linux, so here GraalVM serves a host that the other source
  // cannot.
  EXPECT_EQ(source_for(JavaSource::OracleGraalVm, linux_arm, std::nullopt), JavaSource::OracleGraalVm);
  EXPECT_EQ(source_for(JavaSource::OracleGraalVm, linux_x86, 21), JavaSource::Mojang);
  EXPECT_EQ(source_for(JavaSource::OracleGraalVm, linux_x86, std::nullopt), JavaSource::Mojang);
  EXPECT_EQ(folder_name(JavaSource::OracleGraalVm, 25), "graalvm-25");
  EXPECT_EQ(folder_name(JavaSource::Mojang, 25), std::nullopt);
}

// Computes the digest apart from the code under test, whose own helper is local to its source
// file.
std::string sha1_of(std::string_view bytes) {
  tervane_io::Hasher hasher(tervane_io::DigestKind::Sha1);
  hasher.update(bytes);
  return std::move(hasher).finish_hex();
}

TEST(RuntimeManifest, IsCheckedAgainstTheListBeforeItIsRead) {
  // The list, the manifest and the file all come from a loopback peer that stands in for the
  // game maker's hosts.
  tervane_testkit::HttpServer server;
  // The addresses contain the server's own base, so the manifest can only be built once the server
  // exists.
  const std::string manifest =
      manifest_with("bin/java", R"({"type": "file", "downloads": {"raw": {"url": ")" + server.url("/objects/java") +
                                    R"(", "sha1": "abc", "size": 5}}})");
  // Differs from the good manifest without changing its length: "evil123" has as many letters as
  // "objects", and "abd" as many as "abc".
  const std::string tampered =
      manifest_with("bin/java", R"({"type": "file", "downloads": {"raw": {"url": ")" + server.url("/evil123/java") +
                                    R"(", "sha1": "abd", "size": 5}}})");
  // Carries the checksum and size of the good manifest, although the server first hands out the
  // other one. That mismatch is what read_manifest has to notice.
  const std::string runtime_list = R"({"linux": {"java-runtime-delta": [{"manifest": {"url": ")" +
                                   server.url("/manifest.json") + R"(", "sha1": ")" + sha1_of(manifest) +
                                   R"(", "size": )" + std::to_string(manifest.size()) +
                                   R"(}, "version": {"name": "21.0.3"}}]}})";
  server.serve("/all.json", runtime_list);
  server.serve("/manifest.json", tampered);
  // Replaces is_trusted_source, which would refuse a loopback address. The added "/" ends the
  // port, so another port that begins with the same digits does not match.
  const AddressCheck loopback = [&](std::string_view url) { return url.starts_with(server.base_url() + "/"); };

  namespace tt = tervane_transfer;
  auto engine = tt::TransferEngine::with_budget(std::make_shared<tt::DefaultTransport>(*tt::DefaultTransport::create()),
                                                *tt::ConnectionBudget::create(2));
  auto text = [](const tt::Bytes& bytes) { return std::string(bytes.begin(), bytes.end()); };
  auto list_bytes = network::fetch_document(engine, {server.url("/all.json")});
  ASSERT_TRUE(list_bytes);
  // The choice owns its strings, so it outlives the temporary text it was read from and can be
  // used in the later steps.
  auto choice = choose_for_host(text(*list_bytes), linux_x64_host, 21, false);
  ASSERT_TRUE(choice) << choice.error().message();

  // Same size, other content: the address it names would never be fetched.
  ASSERT_EQ(tampered.size(), manifest.size());
  auto fetched = network::fetch_document(engine, {choice->manifest.url});
  ASSERT_TRUE(fetched);
  auto refused = read_manifest(text(*fetched), choice->manifest, loopback);
  ASSERT_FALSE(refused);
  // The computed digest is printed bare and the expected one in quotes, because the latter is text
  // taken from the list.
  EXPECT_EQ(refused.error().message(), "unusable Java runtime list: the runtime manifest's SHA-1 is " +
                                           sha1_of(tampered) + ", expected \"" + sha1_of(manifest) + "\"");

  // A trailing space leaves the JSON valid, so only the comparison with the list can refuse it.
  // The message names the sizes because they are compared before the checksum.
  server.serve("/manifest.json", manifest + " ");
  fetched = network::fetch_document(engine, {choice->manifest.url});
  EXPECT_EQ(read_manifest(text(*fetched), choice->manifest, loopback).error().message(),
            "unusable Java runtime list: the runtime manifest has " + std::to_string(manifest.size() + 1) +
                " bytes, expected " + std::to_string(manifest.size()));

  // The good manifest comes last, with the same choice and address check as before. Its success
  // shows that the two refusals came from the changed content and not from the setup.
  server.serve("/manifest.json", manifest);
  fetched = network::fetch_document(engine, {choice->manifest.url});
  auto entries = read_manifest(text(*fetched), choice->manifest, loopback);
  ASSERT_TRUE(entries) << entries.error().message();
  EXPECT_EQ(entries->size(), 1u);
  // An upper-case checksum in the list is the same checksum.
  auto upper = choice->manifest;
  // Only the copy is changed, and its size still matches, so the outcome depends on how the
  // checksum's case is handled.
  std::transform(upper.sha1.begin(), upper.sha1.end(), upper.sha1.begin(), ::toupper);
  EXPECT_TRUE(read_manifest(manifest, upper, loopback));
}

}  // namespace
}  // namespace tervane_core::java
