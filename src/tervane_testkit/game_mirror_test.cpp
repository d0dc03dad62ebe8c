/*
 * Builds the mirror at several sizes and checks it in two ways: straight from the folder on disk,
 * and over TLS through the built-in server and through nginx. For the disk checks, Crawl starts
 * from a seed document, turns each address back into a path below the root, compares digest and
 * size, and follows the JSON documents it meets. The served checks go through a small curl helper
 * that returns status and body. Each test builds its own mirror in its own folder, so one may
 * delete files without disturbing another.
 */
#include "tervane_testkit/game_mirror.hpp"

#include <set>
#include <string>

#include <curl/curl.h>
#include <gtest/gtest.h>

#include "tervane_archive/tar.hpp"
#include "tervane_archive/zip.hpp"
#include "tervane_io/digest.hpp"
#include "tervane_json/json.hpp"
#include "tervane_testkit/file_contents.hpp"
#include "tervane_testkit/http_server.hpp"
#include "tervane_testkit/nginx_server.hpp"
#include "tervane_testkit/temp_dir.hpp"
#include "tervane_testkit/test_authority.hpp"
#include "tervane_testkit/tiny_game_path.hpp"

namespace tervane_testkit {
namespace {

namespace fs = std::filesystem;

// "group:artifact:version" as a repository path.
std::string jar_path(std::string_view coordinate) {
  // Needs exactly three parts. "net.fabricmc:fabric-loader:0.16.9" gives
  // "net/fabricmc/fabric-loader/0.16.9/fabric-loader-0.16.9.jar": dots turn into slashes in the
  // group only, while those of the version stay.
  const auto first = coordinate.find(':');
  const auto second = coordinate.find(':', first + 1);
  std::string group(coordinate.substr(0, first));
  for (char& c : group) c = c == '.' ? '/' : c;
  const std::string artifact(coordinate.substr(first + 1, second - first - 1));
  const std::string version(coordinate.substr(second + 1));
  return group + "/" + artifact + "/" + version + "/" + artifact + "-" + version + ".jar";
}

// Checks every download record of the mirror's documents against the file it names, following
// the documents it reaches (catalogue to releases to asset indexes, runtime list to manifests).
class Crawl {
 public:
  // The base must come without a trailing slash, since read() adds the slash itself when it strips
  // the prefix.
  Crawl(fs::path root, std::string base) : root_(std::move(root)), base_(std::move(base)) {}

  std::string read(const std::string& url) {
    EXPECT_TRUE(url.starts_with(base_ + "/")) << url;
    fs::path file = root_ / url.substr(base_.size() + 1);
    // The same rule the servers follow: a path that is also a folder keeps its document in
    // "index.json".
    if (fs::is_directory(file)) file /= "index.json";
    EXPECT_TRUE(fs::is_regular_file(file)) << url;
    return file_contents(file);
  }

  void document(const std::string& url) {
    // Each document is walked once, so shared or circular references end here. The set does not
    // limit the file checks in walk(), which run for every record.
    if (!visited_.insert(url).second) return;
    auto tree = tervane_json::parse(read(url));
    // Leaves only this call; the walk that led here carries on with its remaining records.
    ASSERT_TRUE(tree.has_value()) << url;
    walk(tree->ref());
  }

  std::size_t checked() const { return checked_; }

 private:
  // Visits the whole tree depth first, so records are found by their shape (an address with a
  // checksum, or a hash with a size) wherever a document nests them. A new kind of record with the
  // same fields is checked, and counted, without changes here.
  void walk(tervane_json::ValueRef node) {
    if (node.is_object()) {
      auto url = node.find("url");
      auto sha1 = node.find("sha1");
      auto size = node.find("size");
      // Catalogue entries give no size; every other record does.
      if (url && sha1 && url->as_string() && !url->as_string()->empty()) {
        // Copied because a repository address still gets the jar's path appended below.
        std::string address(*url->as_string());
        // A loader profile's library names its repository; the coordinate gives the path.
        if (auto name = node.find("name"); name && address.ends_with("/")) address += jar_path(*name->as_string());
        const std::string bytes = read(address);
        EXPECT_EQ(tervane_io::digest_hex(tervane_io::DigestKind::Sha1, bytes), *sha1->as_string()) << address;
        if (size) {
          EXPECT_EQ(bytes.size(), size->as_u64()) << address;
        }
        // Counts records, not distinct files: a file named by two records adds two. The exact
        // total in the first test depends on this.
        ++checked_;
        // Only JSON can name further files; jars and logging files end the trail. This is how the
        // catalogue leads to the releases and they to their asset indexes.
        if (address.ends_with(".json")) document(address);
      }
    }
    // Asset objects are named by hash under the asset service.
    if (node.is_object() && node.find("hash") && node.find("size") && !node.find("url")) {
      // An index entry has no address, so it is built from the hash: "ab12..." is read from
      // "/assets/ab/ab12...". Entries with a "url" are excluded above, which keeps them from being
      // counted twice.
      const std::string hash(*node.find("hash")->as_string());
      const std::string bytes = read(base_ + "/assets/" + hash.substr(0, 2) + "/" + hash);
      EXPECT_EQ(tervane_io::digest_hex(tervane_io::DigestKind::Sha1, bytes), hash);
      EXPECT_EQ(bytes.size(), node.find("size")->as_u64());
      ++checked_;
    }
    // Runs for matched records as well, since a record may hold others deeper down.
    for (std::size_t i = 0; i < node.size(); ++i) walk(node.at(i));
  }

  fs::path root_;
  std::string base_;
  std::set<std::string> visited_;
  std::size_t checked_ = 0;
};

// libcurl may deliver one body in several calls, hence the append. Returning any other number than
// the bytes received would make it abort the transfer.
std::size_t collect(char* data, std::size_t size, std::size_t count, void* target) {
  static_cast<std::string*>(target)->append(data, size * count);
  return size * count;
}

// GET over TLS trusting `ca`; the status and the body.
std::pair<long, std::string> get(const std::string& url, const fs::path& ca, const char* range = nullptr) {
  CURL* curl = curl_easy_init();
  std::string body;
  curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
  curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(curl, CURLOPT_PROXY, "");
  curl_easy_setopt(curl, CURLOPT_PATH_AS_IS, 1L);  // "../" reaches the server as sent
  // Peer verification stays at libcurl's default, on, so a server whose certificate does not chain
  // to this file fails the transfer.
  curl_easy_setopt(curl, CURLOPT_CAINFO, ca.c_str());
  curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, 5000L);
  curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, collect);
  curl_easy_setopt(curl, CURLOPT_WRITEDATA, &body);
  if (range) curl_easy_setopt(curl, CURLOPT_RANGE, range);
  long status = 0;
  // A failed connection, handshake or timeout leaves the status at 0, so it cannot pass for an
  // expected 404.
  if (curl_easy_perform(curl) == CURLE_OK) curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
  curl_easy_cleanup(curl);
  return {status, body};
}

// The names of a zip's entries, or nothing when libzip cannot read it.
// The entry names of a zip whose every entry opens; none for anything else.
std::optional<std::set<std::string>> zip_names(const fs::path& file) {
  auto archive = tervane_archive::zip::Reader::open(file);
  if (!archive) return std::nullopt;
  std::set<std::string> names;
  for (std::uint64_t i = 0; i < archive->count(); ++i) {
    auto entry = archive->entry(i);
    // One unreadable entry rejects the whole archive, so a result with names also vouches for the
    // contents behind them.
    if (!entry || !archive->check(i)) return std::nullopt;
    names.insert(entry->name);
  }
  return names;
}

TEST(GameMirror, every_record_matches_the_file_it_names) {
  TempDir dir;
  // Small counts that differ from the defaults, so the totals below also show that the parameters
  // are obeyed.
  const GameMirrorSizes sizes{.libraries = 2, .asset_objects = 5, .runtime_files = 2};
  const GameMirrorContent content = build_game_mirror(dir.path(), "https://127.0.0.1:1", sizes);

  // The total adds up as 2 releases + 2 x 8 records + 8 objects + 3 manifests + 3 x 4 files = 41.
  // The modern release's 8 are index, client, logging, 2 libraries and 3 natives jars; a runtime's
  // 4 are 2 fillers, bin/java and the release file. The two seed documents are not counted, as no
  // record led to them. Changing the sizes or the generated documents changes this sum.
  Crawl crawl(dir.path(), "https://127.0.0.1:1");
  crawl.document(content.catalog.url);
  crawl.document(content.origins.launcher_meta +
                 "/v1/products/java-runtime/2ec0cc96c44e5a76b9c8b7c39df7210883d12871/all.json");
  // 2 releases; 8 records in each (index, client, logging, libraries and natives); 5 + 3
  // objects; 3 runtime manifests with 4 files each.
  EXPECT_EQ(crawl.checked(), 41u);
  EXPECT_EQ(content.asset_objects.size(), 5u);

  // The catalogue gives both release forms; the old release carries a natives map.
  auto modern = tervane_json::parse(crawl.read(content.modern_document.url));
  auto old = tervane_json::parse(crawl.read(content.old_document.url));
  // Must stop the test on failure, because both trees are dereferenced from here on.
  ASSERT_TRUE(modern && old);
  EXPECT_TRUE(modern->find("arguments").has_value());
  EXPECT_FALSE(modern->find("minecraftArguments").has_value());
  EXPECT_TRUE(old->find("minecraftArguments").has_value());
  EXPECT_TRUE(old->find("libraries")->at(1).find("natives").has_value());
  EXPECT_EQ(file_contents(kTinyGameJar), crawl.read(content.client_jar.url));
  EXPECT_EQ(content.runtime_platform, "linux");

  // Fabric profiles name their jars with checksums too.
  Crawl loaders(dir.path(), "https://127.0.0.1:1");
  // Profiles are passed in directly because the catalogue does not lead to them. Their libraries
  // give a repository address ending in "/", which takes the jar_path() branch of walk().
  loaders.document(content.origins.fabric_meta + "/v2/versions/loader/1.21.4/0.16.9/profile/json");
  loaders.document(content.origins.quilt_meta + "/v3/versions/loader/1.12.2/0.27.1/profile/json");
}

TEST(GameMirror, archives_are_valid_and_the_graalvm_checksum_matches) {
  TempDir dir;
  const GameMirrorContent content = build_game_mirror(dir.path(), "https://127.0.0.1:1");

  auto modern =
      zip_names(dir.path() / "forge-maven/net/minecraftforge/forge/1.21.4-54.0.12/forge-1.21.4-54.0.12-installer.jar");
  ASSERT_TRUE(modern.has_value());
  EXPECT_TRUE(modern->contains("install_profile.json"));
  EXPECT_TRUE(modern->contains("version.json"));
  EXPECT_TRUE(modern->contains("maven/net/minecraftforge/forge/1.21.4-54.0.12/forge-1.21.4-54.0.12-universal.jar"));
  auto neo =
      zip_names(dir.path() / "neoforge-maven/releases/net/neoforged/neoforge/21.4.38/neoforge-21.4.38-installer.jar");
  ASSERT_TRUE(neo.has_value());
  EXPECT_TRUE(neo->contains("install_profile.json"));
  EXPECT_TRUE(zip_names(dir.path() /
                        "neoforge-maven/releases/net/neoforged/forge/1.20.1-47.1.3/forge-1.20.1-47.1.3-installer.jar"));
  EXPECT_TRUE(zip_names(
      dir.path() / "forge-maven/net/minecraftforge/forge/1.12.2-14.23.5.2860/forge-1.12.2-14.23.5.2860-installer.jar"));

  const fs::path archive = dir.path() / "graalvm/graalvm/21/latest/graalvm-jdk-21_linux-x64_bin.tar.gz";
  // The file holds the digest followed by the archive's name; a SHA-256 digest is 64 hex digits,
  // so only those are compared.
  const std::string checksum = file_contents(fs::path(archive.string() + ".sha256"));
  EXPECT_EQ(checksum.substr(0, 64), tervane_io::digest_hex(tervane_io::DigestKind::Sha256, file_contents(archive)));

  auto reader = tervane_archive::tar::Reader::open(archive);
  ASSERT_TRUE(reader) << reader.error().text;
  std::set<std::string> names;
  // Ends on a read error as well as at the end of the archive. An error part way leaves names
  // missing, which the count below reports.
  for (auto entry = reader->next(); entry && *entry; entry = reader->next()) names.insert((*entry)->path);
  EXPECT_TRUE(names.contains("graalvm-jdk-21.0.7+8.1/bin/java"));
  EXPECT_EQ(names.size(), 9u);  // 3 folders, java, release, 3 fillers, a link
}

TEST(GameMirror, is_served_over_tls_with_folder_documents_and_ranges) {
  TestAuthority authority;
  GameMirrorServer mirror(authority, {.asset_objects = 2});
  const fs::path ca = authority.ca_file();
  const auto& origins = mirror.content().origins;
  EXPECT_TRUE(origins.version_meta.starts_with("https://127.0.0.1:"));

  auto [status, body] = get(mirror.content().catalog.url, ca);
  EXPECT_EQ(status, 200);
  EXPECT_EQ(body, file_contents(mirror.root() / mirror.content().catalog.path));

  // A list whose path is also the folder of its profiles.
  auto list = get(origins.fabric_meta + "/v2/versions/loader/1.21.4", ca);
  EXPECT_EQ(list.first, 200);
  EXPECT_TRUE(list.second.starts_with("[{\"loader\""));
  // The list's own path is a folder, so this shows that files below it are still reached.
  EXPECT_EQ(get(origins.fabric_meta + "/v2/versions/loader/1.21.4/0.16.9/profile/json", ca).first, 200);

  // Both ends of a range are inclusive, so "0-3" asks for four bytes: the signature that opens a
  // zip's first entry. Status 206 shows that the range was honoured rather than the whole jar
  // sent.
  auto part = get(mirror.content().client_jar.url, ca, "0-3");
  EXPECT_EQ(part.first, 206);
  EXPECT_EQ(part.second, "PK\x03\x04");
  EXPECT_EQ(get(origins.version_meta + "/missing.json", ca).first, 404);
  // The first ".." leaves "version-meta" and the second climbs above the served root, so the
  // answer must be 404 and not a file from outside it.
  EXPECT_EQ(get(origins.version_meta + "/../../etc/passwd", ca).first, 404);

  // Files are read per request, so a test can take one away.
  fs::remove(mirror.root() / mirror.content().catalog.path);
  EXPECT_EQ(get(mirror.content().catalog.url, ca).first, 404);
}

TEST(GameMirror, nginx_serves_a_mirror_built_into_its_folder) {
  TestAuthority authority;
  TempDir www;
  // Started on a still empty folder, because the mirror needs nginx's address to write it into its
  // documents.
  NginxServer nginx(www.path(), authority);
  const GameMirrorContent content = build_game_mirror(www.path(), nginx.base_url(), {.asset_objects = 2});

  auto catalog = get(content.catalog.url, authority.ca_file());
  EXPECT_EQ(catalog.first, 200) << nginx.error_log();
  EXPECT_EQ(tervane_io::digest_hex(tervane_io::DigestKind::Sha1, catalog.second), content.catalog.sha1);
  // Passes only if nginx falls back to the folder's "index.json", as the built-in server does.
  auto list = get(content.origins.quilt_meta + "/v3/versions/loader/1.12.2", authority.ca_file());
  EXPECT_EQ(list.first, 200);
  EXPECT_TRUE(list.second.starts_with("[{\"loader\""));
  EXPECT_EQ(get(content.client_jar.url, authority.ca_file(), "0-1").second, "PK");
  EXPECT_EQ(get(content.origins.version_meta + "/missing.json", authority.ca_file()).first, 404);
}

}  // namespace
}  // namespace tervane_testkit
