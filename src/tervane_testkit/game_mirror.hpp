#pragma once
// A loopback mirror of the game maker's and the loaders' services, made of generated files with
// every checksum and size computed. Install, Java, account and launch tests point the core's
// `Endpoints` at it instead of the real services.
//
//   tervane_testkit::TestAuthority authority;
//   tervane_testkit::GameMirrorServer mirror(authority);        // builds into a temp folder, serves it
//   tervane_core::Endpoints endpoints;
//   mirror.point(endpoints);                                    // every field the mirror serves
//   auto transport = HttpTransport::create({.ca_file = authority.ca_file()});
//   ... fetch mirror.catalog_url(), install mirror.content().modern_release, ...
//
// Sizes are parameters, so a benchmark builds the same mirror with thousands of asset objects:
//
//   GameMirrorSizes sizes{.asset_objects = 4000, .asset_bytes = 2048};
//   GameMirrorServer big(authority, sizes);
//
// For nginx (or any static server), build into the folder it serves, with the address under
// which it will serve that folder; a path that is also a folder keeps its document in the
// folder's "index.json", so nginx needs `try_files $uri $uri/index.json =404;`:
//
//   auto content = build_game_mirror(nginx_root, "https://127.0.0.1:8443", sizes);
//
// Layout: one sub-folder per service, each standing for one origin of `Endpoints`
// ("<base>/version-meta" for `version_meta`, "<base>/libraries" for `library`, ... see
// `GameMirrorOrigins`); below it the paths the real service uses.
//
// What is generated (`GameMirrorContent` names the ids and versions):
// - version-meta: "/mc/game/version_manifest_v2.json" (latest release and snapshot, both entries
//   with "sha1"); release documents "/v1/packages/{sha1}/{id}.json": the modern release uses
//   "arguments" (jvm and game lists with rules), Java 21, an asset index with `asset_objects`
//   objects, `libraries` library jars, one natives jar per operating system chosen by rules, the
//   client jar and the logging file; the old release uses "minecraftArguments", Java 8, a
//   "natives" map with classifier downloads and an "extract" exclusion, and a small virtual
//   asset index. Both releases' main class is the tiny game's ("TinyGame"), whose jar is the
//   client jar.
// - release-data: "/v1/objects/{sha1}/client.jar", "/v1/objects/{sha1}/client-1.12.xml" and the
//   Java runtime files "/v1/objects/{sha1}/{name}".
// - launcher-meta: the Java runtime list
//   "/v1/products/java-runtime/2ec0cc96c44e5a76b9c8b7c39df7210883d12871/all.json" under this
//   host's platform key ("linux" on 64-bit Intel Linux) with "java-runtime-delta" (21.0.7),
//   "java-runtime-gamma" (17.0.15) and "jre-legacy" (8), and their file manifests "/v1/packages/{sha1}/manifest.json"
//   (directories, files with raw downloads, an executable "bin/java" shell script that answers `-version`, a "release"
//   file, a link).
// - libraries, assets ("/{xx}/{hash}"), fabric-maven, quilt-maven: the files the documents name.
// - fabric-meta ("/v2/versions/loader/{game}" and ".../{loader}/profile/json") and quilt-meta
//   ("/v3/..."): loader lists and launch profiles for both releases; Fabric marks "stable",
//   Quilt does not (one beta each). Profiles name their loader jar with sha1 and size.
// - forge-files: "/net/minecraftforge/forge/maven-metadata.json" and, unless switched off,
//   "promotions_slim.json"; forge-maven: one installer jar per version,
//   "/net/minecraftforge/forge/{game}-{v}/forge-{game}-{v}-installer.jar" with its ".sha1" (NeoForge
//   installers also with ".sha256"). The 1.21.4 installers
//   hold "install_profile.json" (one library embedded under "maven/", no processors) and
//   "version.json"; the 1.12.2 installers use the pre-1.13 format ("install", "versionInfo").
// - neoforge-maven: "/api/maven/versions/releases/net/neoforged/neoforge" (versions for 1.21.4,
//   one beta), ".../net/neoforged/forge" (the older artifact's 1.20.1 list) and their installers
//   under "/releases/net/neoforged/...".
// - graalvm: "/graalvm/{21,25}/latest/graalvm-jdk-{major}_{platform}_bin.tar.gz" with its
//   ".sha256" (the hex digest and the file name), for this host's platform name.
//
// Every failure while building (a full disk, a zip that cannot be written) throws
// std::runtime_error, which GoogleTest reports as the test's failure.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace tervane_testkit {

class HttpServer;
class TempDir;
class TestAuthority;

struct GameMirrorSizes {
  std::size_t libraries = 3;         // library jars of the modern release (natives not counted)
  std::size_t library_bytes = 2048;  // filler in each library jar, before compression
  std::size_t asset_objects = 8;     // objects of the modern release's asset index
  std::size_t asset_bytes = 256;
  // Object sizes spread as in the game's own asset index, `asset_bytes` being the median: most
  // objects a few kilobytes, a long tail of larger sounds and one in a hundred a piece of music
  // of megabytes. Off: every object has `asset_bytes`.
  bool asset_sizes_spread = false;
  std::size_t runtime_files = 3;  // filler files of each Java runtime, besides bin/java and release
  std::size_t runtime_file_bytes = 1024;
  std::size_t graalvm_files = 3;  // filler files in each GraalVM archive
  std::size_t graalvm_file_bytes = 1024;
  bool forge_promotions = true;  // write Forge's "promotions_slim.json"
};

// The origins (no trailing slash) standing for the `Endpoints` fields of the same names.
struct GameMirrorOrigins {
  std::string version_meta;
  std::string release_data;
  std::string launcher_meta;
  std::string library;
  std::string asset_objects;
  std::string fabric_meta;
  std::string fabric_maven;
  std::string quilt_meta;
  std::string quilt_maven;
  std::string forge_files;
  std::string forge_maven;
  std::string neoforge_maven;
  std::string graalvm_download;
};

// One generated file a test may want to check or break.
struct MirrorFile {
  std::string url;
  std::string path;  // relative to the mirror's root folder, "/" separated
  std::string sha1;  // lower-case hex
  std::uint64_t size = 0;
};

struct GameMirrorContent {
  GameMirrorOrigins origins;
  std::string modern_release = "1.21.4";
  std::string old_release = "1.12.2";
  MirrorFile catalog;
  MirrorFile modern_document;  // release documents
  MirrorFile old_document;
  MirrorFile client_jar;
  std::vector<MirrorFile> asset_objects;  // of the modern release's index
  // Loader versions in the order each service lists them.
  std::vector<std::string> fabric_versions = {"0.17.0-beta.1", "0.16.9", "0.16.8"};
  std::vector<std::string> quilt_versions = {"0.28.0-beta.3", "0.27.1", "0.26.4"};
  std::vector<std::string> forge_modern_versions = {"54.0.0", "54.0.12", "54.1.0"};  // document order
  std::string forge_recommended = "54.0.12";                                         // of the modern release
  std::vector<std::string> forge_old_versions = {"14.23.5.2859", "14.23.5.2860"};
  std::vector<std::string> neoforge_versions = {"21.4.0-beta", "21.4.10", "21.4.38"};
  std::vector<std::string> neoforge_legacy_versions = {"1.20.1-47.1.3", "1.20.1-47.1.106"};
  std::string runtime_platform;  // "linux" here
  std::string graalvm_platform;  // "linux-x64" here
};

// Writes the whole mirror into `root` (created when missing), with every address under
// `base_url` ("https://127.0.0.1:8443", no trailing slash).
GameMirrorContent build_game_mirror(const std::filesystem::path& root, std::string_view base_url,
                                    const GameMirrorSizes& sizes = {});

// Serves every file below `root` at the same relative path on `server` (GET and HEAD, byte
// ranges, 404 for what is missing); a folder's "index.json" answers for the folder. Files are
// read at each request, so a test may change or remove one to stage a fault.
void serve_folder(HttpServer& server, const std::filesystem::path& root);

// The mirror built into a temporary folder and served over TLS on 127.0.0.1.
class GameMirrorServer {
 public:
  explicit GameMirrorServer(const TestAuthority& authority, const GameMirrorSizes& sizes = {});
  ~GameMirrorServer();
  GameMirrorServer(const GameMirrorServer&) = delete;
  GameMirrorServer& operator=(const GameMirrorServer&) = delete;

  const GameMirrorContent& content() const { return content_; }
  const std::filesystem::path& root() const;
  HttpServer& server() { return *server_; }
  std::string base_url() const;

  // Sets every field of an `Endpoints` record (tervane_core) that the mirror serves.
  template <class Endpoints>
  void point(Endpoints& endpoints) const {
    const GameMirrorOrigins& o = content_.origins;
    endpoints.version_meta = o.version_meta;
    endpoints.release_data = o.release_data;
    endpoints.launcher_meta = o.launcher_meta;
    endpoints.library = o.library;
    endpoints.asset_objects = o.asset_objects;
    endpoints.fabric_meta = o.fabric_meta;
    endpoints.fabric_maven = o.fabric_maven;
    endpoints.quilt_meta = o.quilt_meta;
    endpoints.quilt_maven = o.quilt_maven;
    endpoints.forge_files = o.forge_files;
    endpoints.forge_maven = o.forge_maven;
    endpoints.neoforge_maven = o.neoforge_maven;
    endpoints.graalvm_download = o.graalvm_download;
  }

 private:
  std::unique_ptr<TempDir> dir_;
  std::unique_ptr<HttpServer> server_;
  GameMirrorContent content_;
};

// This host's key in the Java runtime list ("linux", "mac-os-arm64", ...) and its GraalVM
// platform name ("linux-x64", "macos-aarch64", ...); empty where the services offer nothing.
std::string_view host_runtime_platform();
std::string_view host_graalvm_platform();

}  // namespace tervane_testkit
