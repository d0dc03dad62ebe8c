/*
 * Builds a folder of files that imitates the web services a Minecraft launcher downloads from:
 * release catalog, assets, libraries, Java runtimes, GraalVM archives and the Fabric, Quilt, Forge
 * and NeoForge loaders. build_game_mirror passes one Writer through the helpers; it stores each
 * document under root/service/path and hands back the URL, SHA-1 and size that the next document
 * quotes. Work therefore runs from the leaves up: jars and objects first, then the release
 * documents, then the catalog that names them. GameMirrorServer creates an HTTP server, builds the
 * mirror against its base URL in a temporary folder, and serve_folder answers requests from those
 * files.
 */
#include "tervane_testkit/game_mirror.hpp"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <initializer_list>
#include <iterator>
#include <random>
#include <stdexcept>
#include <utility>

#include "tervane_archive/tar.hpp"
#include "tervane_archive/zip.hpp"
#include "tervane_io/digest.hpp"
#include "tervane_json/value.hpp"
#include "tervane_testkit/file_contents.hpp"
#include "tervane_testkit/http_server.hpp"
#include "tervane_testkit/temp_dir.hpp"
#include "tervane_testkit/tiny_game_path.hpp"

namespace tervane_testkit {
namespace {

namespace fs = std::filesystem;
using tervane_json::Value;

// Every generated archive entry carries this time, so two builds give the same bytes.
constexpr std::time_t kEntryTime = 1'700'000'000;
// Both releases and every loader profile name this class, so it has to be the main class inside
// the jar at kTinyGameJar, which is served as the client jar.
constexpr std::string_view kMainClass = "TinyGame";

// The hex digest serves two purposes: documents quote it for checking a download, and many paths
// contain it, so one hash of the same bytes must feed both.
std::string sha1_of(std::string_view bytes) { return tervane_io::digest_hex(tervane_io::DigestKind::Sha1, bytes); }
std::string sha256_of(std::string_view bytes) { return tervane_io::digest_hex(tervane_io::DigestKind::Sha256, bytes); }

// `size` bytes that start with `label` and differ for every label: distinct files get distinct
// hashes, and nothing compresses to nothing.
std::string filler(std::string_view label, std::size_t size) {
  // A label longer than `size` is cut, so labels that agree in their first `size` characters give
  // the same bytes and the same hash. Callers that need distinct files must ask for more bytes
  // than the label has.
  std::string out(label.substr(0, size));
  // The hash runs over the whole label, even when the copy above was cut, and seeds the letters
  // that follow. There is no other source of randomness, so a label and size give the same bytes
  // on every run.
  std::uint64_t state = 1469598103934665603ull;
  for (char c : label) state = (state ^ static_cast<unsigned char>(c)) * 1099511628211ull;
  while (out.size() < size) {
    state = state * 6364136223846793005ull + 1442695040888963407ull;
    // The top five bits of the state give 0 to 31, and the remainder by 26 folds them into a
    // letter: 3 gives 'd', and 29 also gives 'd'. The letters a to f are therefore twice as likely
    // as the rest, which does no harm in filler text.
    out.push_back(static_cast<char>('a' + (state >> 59) % 26));
  }
  return out;
}

// Lets a JSON object be written as nested braces. An initializer list only gives const access to
// its elements, so each value is copied into the result; large subtrees are copied once for each
// level they are nested in.
Value object(std::initializer_list<std::pair<std::string_view, Value>> members) {
  Value out = Value::object();
  for (const auto& [key, value] : members) out.set(key, value);
  return out;
}
Value array(std::initializer_list<Value> elements) {
  Value out = Value::array();
  for (const Value& element : elements) out.push_back(element);
  return out;
}
// Fixes the argument type to std::uint64_t, so that literals such as number(8) and sizes of type
// std::size_t all become a Value in the same way.
Value number(std::uint64_t n) { return Value(n); }

// Creates the parent folders first because std::ofstream does not, and truncates, so writing the
// same path again replaces the old content.
void write_bytes(const fs::path& file, std::string_view bytes) {
  fs::create_directories(file.parent_path());
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  // Closing before the check matters: buffered bytes may reach the disk only now, and a full disk
  // would otherwise go unnoticed until the destructor, which reports nothing.
  out.close();
  if (!out) throw std::runtime_error("mirror: could not write " + file.string());
}

struct ZipEntry {
  std::string name{};
  std::string bytes{};
};

// The bytes of a zip archive holding `entries`, built in memory.
std::string zip_bytes(const std::vector<ZipEntry>& entries) {
  // The archive is built in memory so that a caller can hash it, write it to disk or embed it in
  // another archive, as modern_installer does with its library jar.
  auto archive = tervane_archive::zip::Writer::create_in_memory({});
  if (!archive) throw std::runtime_error("mirror: could not start a zip archive: " + archive.error().text);
  for (const ZipEntry& entry : entries) {
    if (!archive->add_bytes(entry.name, entry.bytes)) throw std::runtime_error("mirror: could not add " + entry.name);
  }
  auto bytes = archive->finish_bytes();
  if (!bytes) throw std::runtime_error("mirror: could not finish a zip archive: " + bytes.error().text);
  // `bytes` is a wrapper around the string and not the return type itself, so the move is needed
  // to avoid copying the whole archive.
  return std::move(*bytes);
}

struct TarEntry {
  enum class Kind { File, Directory, Link };
  std::string name{};
  Kind kind = Kind::File;
  std::string bytes{};  // the link target for links
  bool executable = false;
};

void write_tar_gz(const fs::path& file, const std::vector<TarEntry>& entries) {
  fs::create_directories(file.parent_path());
  // Throws whenever it is called, so the code after each check runs only when the step succeeded,
  // and `out` is dereferenced only when it holds a writer.
  const auto fail = [&](std::string_view what, const tervane_archive::tar::TarError& error) {
    throw std::runtime_error("mirror: " + std::string(what) + " " + file.string() + ": " + error.text);
  };
  auto out = tervane_archive::tar::Writer::create(file, kEntryTime);
  if (!out) fail("could not create", out.error());
  for (const TarEntry& item : entries) {
    // Starts out as success; the switch covers the three kinds and replaces it with the result of
    // the call that was made.
    std::expected<void, tervane_archive::tar::TarError> written;
    switch (item.kind) {
      case TarEntry::Kind::Directory: written = out->add_folder(item.name, 0755); break;
      case TarEntry::Kind::Link: written = out->add_symbolic_link(item.name, item.bytes); break;
      case TarEntry::Kind::File: written = out->add_file(item.name, item.bytes, item.executable ? 0755 : 0644); break;
    }
    if (!written) fail("could not write", written.error());
  }
  // Finishing has an error result of its own, so it is called explicitly and checked here; a
  // failure at the very end of the archive then stops the build like any other.
  if (auto done = out->finish(); !done) fail("could not finish", done.error());
}

// Places files under the root and names them by address.
class Writer {
 public:
  Writer(fs::path root, std::string base) : root_(std::move(root)), base_(std::move(base)) {}

  std::string origin(std::string_view service) const { return base_ + "/" + std::string(service); }

  // `path` starts with "/". `folder_index`: the path is also a folder, so the document goes to
  // its "index.json".
  MirrorFile put(std::string_view service, std::string_view path, std::string_view bytes, bool folder_index = false) {
    // The hash and size come from the bytes in memory, not from the file read back, so they
    // describe exactly what the caller passed. An existing file at the same path is replaced
    // without notice.
    MirrorFile file = name(service, path, folder_index);
    write_bytes(root_ / file.path, bytes);
    file.sha1 = sha1_of(bytes);
    file.size = bytes.size();
    return file;
  }
  MirrorFile put_json(std::string_view service, std::string_view path, const Value& document,
                      bool folder_index = false) {
    return put(service, path, document.dump(), folder_index);
  }
  MirrorFile put_zip(std::string_view service, std::string_view path, const std::vector<ZipEntry>& entries) {
    return put(service, path, zip_bytes(entries));
  }
  // A Maven artifact with the digest files its repository publishes beside it: ".sha1", and
  // ".sha256" when `sha256`.
  MirrorFile put_maven_zip(std::string_view service, std::string_view path, const std::vector<ZipEntry>& entries,
                           bool sha256) {
    // The archive is built once and the same bytes are stored and hashed, so the digest files
    // always match the jar. They hold the bare hex digest, with no file name and no line end,
    // unlike the ".sha256" files that graalvm() writes.
    const std::string bytes = zip_bytes(entries);
    MirrorFile file = put(service, path, bytes);
    put(service, std::string(path) + ".sha1", file.sha1);
    if (sha256)
      put(service, std::string(path) + ".sha256", tervane_io::digest_hex(tervane_io::DigestKind::Sha256, bytes));
    return file;
  }
  // The tar writer works straight on the disk file, so the bytes are never in memory here;
  // measured() reads the finished file back to get its hash and size. That is only right once
  // write_tar_gz has finished the archive.
  MirrorFile put_tar_gz(std::string_view service, std::string_view path, const std::vector<TarEntry>& entries) {
    MirrorFile file = name(service, path, false);
    write_tar_gz(root_ / file.path, entries);
    return measured(std::move(file));
  }
  std::string contents(const MirrorFile& file) const { return file_contents(root_ / file.path); }

 private:
  // Derives URL and disk path from the same two parts, so a request path maps back onto the file.
  // Service "assets" and path "/ab/abcd" give the path "assets/ab/abcd" under the root. With
  // `folder_index` only the disk path gains "/index.json"; the URL stays without it, and
  // serve_folder adds it again when it meets a folder.
  MirrorFile name(std::string_view service, std::string_view path, bool folder_index) const {
    MirrorFile file;
    file.url = origin(service) + std::string(path);
    file.path = std::string(service) + std::string(path) + (folder_index ? "/index.json" : "");
    return file;
  }
  // An unreadable file would give the hash of no bytes and the size 0, because file_contents
  // returns an empty string then instead of throwing.
  MirrorFile measured(MirrorFile file) const {
    const std::string bytes = contents(file);
    file.sha1 = sha1_of(bytes);
    file.size = bytes.size();
    return file;
  }

  fs::path root_;
  std::string base_;
};

// The download record every document uses: sha1, size, url (and path for libraries).
Value download(const MirrorFile& file) {
  return object({{"sha1", file.sha1}, {"size", number(file.size)}, {"url", file.url}});
}

// A Maven coordinate "group:artifact:version[:classifier]" as a repository path of a jar.
std::string repository_path(std::string_view group, std::string_view artifact, std::string_view version,
                            std::string_view classifier = {}) {
  // Dots become slashes in the group only; the artifact and version keep theirs. Group
  // "org.lwjgl", artifact "lwjgl", version "3.3.3" and classifier "natives-linux" give
  // "org/lwjgl/lwjgl/3.3.3/lwjgl-3.3.3-natives-linux.jar". The result has no leading slash,
  // because documents quote it that way as "path"; callers add one for the Writer.
  std::string path;
  for (char c : group) path.push_back(c == '.' ? '/' : c);
  path += "/" + std::string(artifact) + "/" + std::string(version) + "/" + std::string(artifact) + "-" +
          std::string(version);
  if (!classifier.empty()) path += "-" + std::string(classifier);
  return path + ".jar";
}

// The jar format wants each header on its own line and an empty line after the main section, hence
// the doubled line end.
std::string small_jar_manifest(std::string_view title) {
  return "Manifest-Version: 1.0\r\nImplementation-Title: " + std::string(title) + "\r\n\r\n";
}

// A library jar at its repository path with the library entry that names it.
struct Library {
  // `file.path` starts with the service folder and is meant for the disk, while `path` below is
  // the path inside the Maven repository that documents quote.
  MirrorFile file;
  std::string path;
};

Library put_library(Writer& writer, std::string_view service, std::string_view group, std::string_view artifact,
                    std::string_view version, std::string_view classifier, std::vector<ZipEntry> extra) {
  const std::string path = repository_path(group, artifact, version, classifier);
  // The manifest goes in first and the extra entries follow in the order given, so even a jar
  // without extras is an archive with one entry.
  std::vector<ZipEntry> entries{{"META-INF/MANIFEST.MF", small_jar_manifest(artifact)}};
  for (ZipEntry& entry : extra) entries.push_back(std::move(entry));
  return {writer.put_zip(service, "/" + path, entries), path};
}

// Builds the form in which the document carries the full download record under "artifact".
// fabric_like writes another form, with only the repository address, from which the reader has to
// work out the path by the name.
Value artifact_entry(std::string_view name, const Library& library) {
  Value record = download(library.file);
  record.set("path", library.path);
  return object({{"downloads", object({{"artifact", record}})}, {"name", name}});
}

// Takes the names the release documents use, "linux", "osx" and "windows"; any other value gets
// the Linux file name instead of an error.
std::string_view natives_file(std::string_view os) {
  if (os == "windows") return "lwjgl.dll";
  if (os == "osx") return "liblwjgl.dylib";
  return "liblwjgl.so";
}

// Shared by both releases: modern_release lists all of `libraries`, while old_release takes only
// the first, so the list must not be empty.
struct ReleaseFiles {
  MirrorFile client;
  MirrorFile logging;
  std::vector<Value> libraries;
};

// The sizes of `objects` asset objects around the median `bytes`, the same on every run.
std::vector<std::size_t> spread_sizes(std::size_t objects, std::size_t bytes) {
  // Every hundredth object is a large one: with 250 objects these are numbers 99 and 199, and with
  // fewer than 100 objects there are none.
  constexpr std::size_t music_every = 100;
  constexpr std::size_t smallest = 64;
  constexpr std::size_t largest_sound = std::size_t{2} << 20;
  // The fixed seed makes the sizes repeatable. The standard fixes the engine's numbers but not how
  // a distribution uses them, so another standard library may give other sizes; a test should read
  // them from the returned content and not hard-code them.
  std::mt19937_64 random(19);
  // A log-normal distribution has its median at the exponential of its first parameter, so passing
  // the logarithm of `bytes` puts half of the sounds below `bytes` and half above, with a long
  // tail of big ones.
  std::lognormal_distribution<double> sound(std::log(static_cast<double>(bytes)), 1.4);
  std::uniform_int_distribution<std::size_t> music(std::size_t{2} << 20, std::size_t{6} << 20);
  std::vector<std::size_t> sizes;
  sizes.reserve(objects);
  for (std::size_t k = 0; k < objects; ++k) {
    if (k % music_every == music_every - 1) {
      sizes.push_back(music(random));
    } else {
      // Cuts off both ends of the tail: a draw of 20 bytes becomes 64 and one of 5 MiB becomes 2
      // MiB. The lower limit also leaves filler() room for its label in the usual case, so that
      // objects stay distinct.
      sizes.push_back(std::clamp(static_cast<std::size_t>(sound(random)), smallest, largest_sound));
    }
  }
  return sizes;
}

// Writes the asset objects and the index that lists them, and returns the reference a release
// document holds under "assetIndex". `files` may be null; otherwise each stored object is appended
// to it, so a test can find the files again.
Value asset_index(Writer& writer, std::string_view id, std::size_t objects, std::size_t bytes, bool spread,
                  bool virtual_assets, std::vector<MirrorFile>* files) {
  Value listed = Value::object();
  std::uint64_t total = 0;
  // Without `spread` all objects have exactly `bytes` bytes. In both cases the vector has one size
  // for each object, which the loop below relies on.
  const auto sizes = spread ? spread_sizes(objects, bytes) : std::vector<std::size_t>(objects, bytes);
  for (std::size_t k = 0; k < objects; ++k) {
    const std::string name = k % 2 == 0 ? "minecraft/sounds/sound-" + std::to_string(k) + ".ogg"
                                        : "minecraft/lang/lang-" + std::to_string(k) + ".json";
    // The index id is part of the label, so the objects of the "19" index and those of the
    // "legacy" index differ although their names are the same.
    const std::string content = filler(std::string(id) + "/" + name, sizes[k]);
    const std::string hash = sha1_of(content);
    // Objects are addressed by content: a hash that begins with "ab" is stored as "/ab/" followed
    // by the whole hash. The logical name appears only in the index, so two objects with equal
    // bytes would share one file.
    MirrorFile file = writer.put("assets", "/" + hash.substr(0, 2) + "/" + hash, content);
    listed.set(name, object({{"hash", hash}, {"size", number(file.size)}}));
    total += file.size;
    if (files) files->push_back(std::move(file));
  }
  Value index = object({{"objects", listed}});
  if (virtual_assets) index.set("virtual", true);
  // The text is produced once and used for both the hash in the address and the stored bytes; a
  // change to `index` after this point would not reach the file.
  const std::string text = index.dump();
  MirrorFile file = writer.put("version-meta", "/v1/packages/" + sha1_of(text) + "/" + std::string(id) + ".json", text);
  Value reference = download(file);
  reference.set("id", id);
  // The sum of the sizes of the objects, without the index itself, whose own size is already in
  // the reference as "size".
  reference.set("totalSize", number(total));
  return reference;
}

// The "${path}" in the argument is literal text that the launcher replaces with the place where it
// stored the file; nothing in this code fills it in.
Value logging(const MirrorFile& file) {
  Value record = download(file);
  record.set("id", "client-1.12.xml");
  return object(
      {{"client",
        object({{"argument", "-Dlog4j.configurationFile=${path}"}, {"file", record}, {"type", "log4j2-xml"}})}});
}

// Stores a release document at an address that contains its own hash. It must run after everything
// the document quotes has been written, since any change to the document changes both its address
// and the SHA-1 that the catalog repeats.
MirrorFile put_release(Writer& writer, const Value& document, std::string_view id) {
  const std::string text = document.dump();
  return writer.put("version-meta", "/v1/packages/" + sha1_of(text) + "/" + std::string(id) + ".json", text);
}

Value modern_release(Writer& writer, const GameMirrorContent& content, const GameMirrorSizes& sizes,
                     const ReleaseFiles& files, std::vector<MirrorFile>* objects) {
  // Starts with the shared ordinary libraries, then adds one entry for each system whose native
  // file is an ordinary artifact behind an "os" rule. All three are listed on every host, so a
  // test can check that the launcher selects by rule.
  Value libraries = Value::array();
  for (const Value& library : files.libraries) libraries.push_back(library);
  for (std::string_view os : {"linux", "osx", "windows"}) {
    const std::string classifier = "natives-" + std::string(os);
    // Inside the jar the native file lies in a folder tree, such as
    // "linux/x64/org/lwjgl/liblwjgl.so", unlike the old release, where it sits at the top of the
    // jar.
    Library natives =
        put_library(writer, "libraries", "org.lwjgl", "lwjgl", "3.3.3", classifier,
                    {{std::string(os) + "/x64/org/lwjgl/" + std::string(natives_file(os)), filler(classifier, 512)}});
    Value entry = artifact_entry("org.lwjgl:lwjgl:3.3.3:" + classifier, natives);
    entry.set("rules", array({object({{"action", "allow"}, {"os", object({{"name", os}})}})}));
    libraries.push_back(entry);
  }
  // Plain strings apply to every launch, while an object applies only when its rules allow it. The
  // three objects here depend on launch features, so a launcher that sets none of them must leave
  // out the window size and both quick-play pairs.
  const Value game =
      array({"--username", "${auth_player_name}", "--version", "${version_name}", "--gameDir", "${game_directory}",
             "--assetsDir", "${assets_root}", "--assetIndex", "${assets_index_name}", "--uuid", "${auth_uuid}",
             "--accessToken", "${auth_access_token}", "--userType", "${user_type}", "--versionType", "${version_type}",
             object({{"rules",
                      array({object({{"action", "allow"}, {"features", object({{"has_custom_resolution", true}})}})})},
                     {"value", array({"--width", "${resolution_width}", "--height", "${resolution_height}"})}}),
             // As 1.20 and later name them: a launch straight into a world or onto a server.
             object({{"rules", array({object(
                                   {{"action", "allow"}, {"features", object({{"is_quick_play_singleplayer", true}})}})})},
                     {"value", array({"--quickPlaySingleplayer", "${quickPlaySingleplayer}"})}}),
             object({{"rules", array({object(
                                   {{"action", "allow"}, {"features", object({{"is_quick_play_multiplayer", true}})}})})},
                     {"value", array({"--quickPlayMultiplayer", "${quickPlayMultiplayer}"})}})});
  // The first entry tests a rule on the system: macOS requires window handling on the first
  // thread, and the JVMs of other systems do not know the option.
  const Value jvm = array({object({{"rules", array({object({{"action", "allow"}, {"os", object({{"name", "osx"}})}})})},
                                   {"value", array({"-XstartOnFirstThread"})}}),
                           "-Djava.library.path=${natives_directory}", "-Dminecraft.launcher.brand=${launcher_name}",
                           "-Dminecraft.launcher.version=${launcher_version}", "-cp", "${classpath}"});
  // Elements of a braced list are evaluated from left to right, and asset_index writes its files
  // while this document is being put together; so the function must be called only once for a
  // mirror, or `objects` would receive every object twice.
  return object({{"arguments", object({{"game", game}, {"jvm", jvm}})},
                 {"assetIndex", asset_index(writer, "19", sizes.asset_objects, sizes.asset_bytes,
                                            sizes.asset_sizes_spread, false, objects)},
                 {"assets", "19"},
                 {"complianceLevel", number(1)},
                 {"downloads", object({{"client", download(files.client)}})},
                 {"id", content.modern_release},
                 {"javaVersion", object({{"component", "java-runtime-delta"}, {"majorVersion", number(21)}})},
                 {"libraries", libraries},
                 {"logging", logging(files.logging)},
                 {"mainClass", kMainClass},
                 {"minimumLauncherVersion", number(21)},
                 {"releaseTime", "2024-12-03T10:12:57+00:00"},
                 {"time", "2024-12-03T10:12:57+00:00"},
                 {"type", "release"}});
}

// Uses the older document format: one library entry holds the native jars of all systems under
// "classifiers", and the game arguments are a single string. It thus covers the reading paths that
// modern_release does not touch.
Value old_release(Writer& writer, const GameMirrorContent& content, const ReleaseFiles& files) {
  const std::string_view group = "org.lwjgl.lwjgl";
  const std::string_view version = "2.9.4-nightly-20150209";
  Library main_jar = put_library(writer, "libraries", group, "lwjgl-platform", version, {}, {});
  Value classifiers = Value::object();
  Value natives = Value::object();
  for (std::string_view os : {"linux", "osx", "windows"}) {
    const std::string classifier = "natives-" + std::string(os);
    Library jar = put_library(writer, "libraries", group, "lwjgl-platform", version, classifier,
                              {{std::string(natives_file(os)), filler("old-" + classifier, 512)}});
    Value record = download(jar.file);
    record.set("path", jar.path);
    classifiers.set(classifier, record);
    // The reader looks up its system in "natives" and uses the result as a key in "classifiers",
    // so both maps must be filled with the same string: "linux" leads to "natives-linux", which
    // leads to the jar's record.
    natives.set(os, classifier);
  }
  Value artifact = download(main_jar.file);
  artifact.set("path", main_jar.path);
  Value platform = object({{"downloads", object({{"artifact", artifact}, {"classifiers", classifiers}})},
                           {"extract", object({{"exclude", array({"META-INF/"})}})},
                           {"name", "org.lwjgl.lwjgl:lwjgl-platform:" + std::string(version)},
                           {"natives", natives}});
  // front() needs at least one library; build_game_mirror adds one when none were asked for.
  Value libraries = array({files.libraries.front(), platform});
  // The asset index is fixed at three objects of 64 bytes, whatever sizes the caller chose, so its
  // total is 192. Passing null keeps these objects out of content.asset_objects, which therefore
  // describes the modern release only.
  return object({{"assetIndex", asset_index(writer, "legacy", 3, 64, false, true, nullptr)},
                 {"assets", "legacy"},
                 {"complianceLevel", number(0)},
                 {"downloads", object({{"client", download(files.client)}})},
                 {"id", content.old_release},
                 {"javaVersion", object({{"component", "jre-legacy"}, {"majorVersion", number(8)}})},
                 {"libraries", libraries},
                 {"logging", logging(files.logging)},
                 {"mainClass", kMainClass},
                 {"minecraftArguments",
                  "--username ${auth_player_name} --version ${version_name} --gameDir ${game_directory} "
                  "--assetsDir ${assets_root} --assetIndex ${assets_index_name} --uuid ${auth_uuid} "
                  "--accessToken ${auth_access_token} --userType ${user_type} --versionType ${version_type}"},
                 {"minimumLauncherVersion", number(18)},
                 {"releaseTime", "2017-09-18T08:39:46+00:00"},
                 {"time", "2017-09-18T08:39:46+00:00"},
                 {"type", "release"}});
}

// The script ignores its arguments and prints to standard error, where Java writes its version.
// The version line stands between single quotes, so it may contain double quotes, as all callers'
// lines do, but not a single quote, which would end the shell string early.
std::string java_script(std::string_view version_line) {
  return "#!/bin/sh\n# Stands in for a Java launcher: answers -version as Java does.\necho '" +
         std::string(version_line) + "' >&2\necho 'OpenJDK Runtime Environment (build test)' >&2\n";
}

// A Java home's "release" file; the architecture is the host's, so an inspection need not read
// the stand-in launcher's (script) header.
std::string release_file(std::string_view java_version) {
#if defined(__aarch64__)
  // The choice is made when the test kit is compiled, so it follows the target of the build. A
  // target that is neither 64-bit ARM nor 32-bit x86 is reported as x86_64.
  constexpr std::string_view arch = "aarch64";
#elif defined(__i386__)
  constexpr std::string_view arch = "x86";
#else
  constexpr std::string_view arch = "x86_64";
#endif
  return "JAVA_VERSION=\"" + std::string(java_version) + "\"\nIMPLEMENTOR=\"Tervanex test kit\"\nOS_ARCH=\"" +
         std::string(arch) + "\"\n";
}

// One component of the runtime list with its manifest and files.
Value runtime(Writer& writer, const GameMirrorSizes& sizes, std::string_view component, std::string_view version,
              std::string_view java_version, std::string_view version_line) {
  // `path` is relative to the Java home, uses "/" and doubles as the key in the manifest.
  // `executable` is only recorded there; the stored object gets no permission bits from it.
  struct Item {
    std::string path{};
    std::string bytes{};
    bool executable = false;
  };
  // Only the launcher script is marked executable. The release name shown in the list and the one
  // in this file can differ, as with "8u202" and "1.8.0_202", which is why they are separate
  // parameters.
  std::vector<Item> items{{"bin/java", java_script(version_line), true}, {"release", release_file(java_version)}};
  for (std::size_t k = 0; k < sizes.runtime_files; ++k) {
    items.push_back({"lib/file-" + std::to_string(k) + ".bin",
                     filler(std::string(component) + "/" + std::to_string(k), sizes.runtime_file_bytes)});
  }
  // The folders are listed as entries of their own, so "lib" exists in the manifest even when
  // sizes.runtime_files is 0.
  Value files = object({{"bin", object({{"type", "directory"}})}, {"lib", object({{"type", "directory"}})}});
  for (const Item& item : items) {
    // Takes what follows the last slash: "bin/java" gives "java". For "release" rfind returns
    // npos, and adding 1 wraps to 0, so the whole name is kept without a special case.
    const std::string name = item.path.substr(item.path.rfind('/') + 1);
    MirrorFile file = writer.put("release-data", "/v1/objects/" + sha1_of(item.bytes) + "/" + name, item.bytes);
    files.set(
        item.path,
        object({{"downloads", object({{"raw", download(file)}})}, {"executable", item.executable}, {"type", "file"}}));
  }
  // A link entry has a target and no download. The target is relative to the link's own folder, so
  // it leads to bin/java.
  files.set("bin/jrunscript", object({{"target", "java"}, {"type", "link"}}));
  // The manifest can only be written now, since it quotes the URL and hash of every file stored
  // above, and the entry returned below quotes the manifest in turn.
  const std::string manifest = object({{"files", files}}).dump();
  MirrorFile file = writer.put("launcher-meta", "/v1/packages/" + sha1_of(manifest) + "/manifest.json", manifest);
  return array({object({{"availability", object({{"group", number(1)}, {"progress", number(100)}})},
                        {"manifest", download(file)},
                        {"version", object({{"name", version}, {"released", "2025-04-15T00:00:00+00:00"}})}})});
}

// Only the host's platform gets runtimes. Both releases find the component they ask for here,
// java-runtime-delta for the modern one and jre-legacy for the old one; java-runtime-gamma is an
// extra that neither names.
void runtimes(Writer& writer, const GameMirrorSizes& sizes, std::string_view platform) {
  Value list = Value::object();
  if (!platform.empty()) {
    list.set(platform, object({{"java-runtime-delta", runtime(writer, sizes, "java-runtime-delta", "21.0.7", "21.0.7",
                                                              "openjdk version \"21.0.7\" 2025-04-15 LTS")},
                               {"java-runtime-gamma", runtime(writer, sizes, "java-runtime-gamma", "17.0.15", "17.0.15",
                                                              "openjdk version \"17.0.15\" 2025-04-15")},
                               {"jre-legacy", runtime(writer, sizes, "jre-legacy", "8u202", "1.8.0_202",
                                                      "java version \"1.8.0_202\"")}}));
  }
  // Present on every host and without components, so a reader meets a platform that offers
  // nothing, and the list is not empty even where the host has no platform name.
  list.set("gamecore", Value::object());
  writer.put_json("launcher-meta", "/v1/products/java-runtime/2ec0cc96c44e5a76b9c8b7c39df7210883d12871/all.json", list);
}

void graalvm(Writer& writer, const GameMirrorSizes& sizes, std::string_view platform) {
  // Without a platform name no archive is written, and a request for one is answered with 404.
  if (platform.empty()) return;
  for (const auto& [major, version] : {std::pair{21, "21.0.7"}, std::pair{25, "25.0.1"}}) {
    // Everything lies below one top folder, such as "graalvm-jdk-21.0.7+8.1/", so whoever unpacks
    // the archive has to find or strip that level to reach the Java home. The trailing slash lets
    // the names below be formed by plain appending.
    const std::string top = "graalvm-jdk-" + std::string(version) + "+8.1/";
    std::vector<TarEntry> entries{{top, TarEntry::Kind::Directory},
                                  {top + "bin/", TarEntry::Kind::Directory},
                                  {top + "bin/java", TarEntry::Kind::File,
                                   java_script("java version \"" + std::string(version) + "\" LTS"), true},
                                  {top + "release", TarEntry::Kind::File, release_file(version)},
                                  {top + "lib/", TarEntry::Kind::Directory}};
    for (std::size_t k = 0; k < sizes.graalvm_files; ++k) {
      entries.push_back(
          {top + "lib/file-" + std::to_string(k) + ".bin", TarEntry::Kind::File,
           filler("graalvm/" + std::string(version) + "/" + std::to_string(k), sizes.graalvm_file_bytes)});
    }
    // For a link the third field is the target and not file content; "java" is resolved next to
    // the link, inside the bin folder.
    entries.push_back({top + "bin/jrunscript", TarEntry::Kind::Link, "java"});
    const std::string name = "graalvm-jdk-" + std::to_string(major) + "_" + std::string(platform) + "_bin.tar.gz";
    // The path repeats the service name on purpose of the layout, giving
    // "graalvm/graalvm/21/latest/" below the root; the first part is the service folder and the
    // second belongs to the address.
    const std::string path = "/graalvm/" + std::to_string(major) + "/latest/" + name;
    MirrorFile archive = writer.put_tar_gz("graalvm", path, entries);
    // Follows the output of sha256sum: digest, two spaces, file name, line end. A reader must take
    // only the first word. The digest is computed from the file on disk, so the archive has to be
    // complete by then.
    writer.put("graalvm", path + ".sha256", sha256_of(writer.contents(archive)) + "  " + name + "\n");
  }
}

// The loader's release document inside an installer, and the library it embeds.
std::vector<ZipEntry> modern_installer(std::string_view id, std::string_view game, std::string_view group,
                                       std::string_view artifact, std::string_view version,
                                       std::vector<std::string> game_arguments) {
  // This path is used twice, in the library record and as the entry name below "maven/", and the
  // two must agree for an installer to find the jar. Version "21.4.1" of net.neoforged:neoforge
  // gives "net/neoforged/neoforge/21.4.1/neoforge-21.4.1-universal.jar".
  const std::string path = repository_path(group, artifact, version, "universal");
  std::vector<ZipEntry> jar_entries{{"META-INF/MANIFEST.MF", small_jar_manifest(artifact)}};
  // The jar is built once, so the SHA-1 and size in the library record describe the same bytes
  // that are embedded at the end.
  const std::string jar = zip_bytes(jar_entries);
  const std::string name = std::string(group) + ":" + std::string(artifact) + ":" + std::string(version) + ":universal";
  const Value library =
      object({{"downloads",
               object({{"artifact",
                        object({{"path", path}, {"sha1", sha1_of(jar)}, {"size", number(jar.size())}, {"url", ""}})}})},
              {"name", name}});
  Value arguments = Value::array();
  for (std::string& argument : game_arguments) arguments.push_back(Value(argument));
  // The release document that the launcher merges with the game's own: it names the parent in
  // "inheritsFrom" and adds only the loader's arguments and library.
  const Value document = object({{"id", id},
                                 {"inheritsFrom", game},
                                 {"type", "release"},
                                 {"mainClass", kMainClass},
                                 {"releaseTime", "2025-01-01T00:00:00+00:00"},
                                 {"time", "2025-01-01T00:00:00+00:00"},
                                 {"arguments", object({{"game", arguments}, {"jvm", Value::array()}})},
                                 {"libraries", array({library})}});
  // The install profile refers to the document above through "json", whose value must match the
  // name of the archive entry, and repeats its id as "version". With no processors listed,
  // installing means copying files and running nothing.
  const Value profile = object({{"spec", number(1)},
                                {"profile", artifact},
                                {"version", id},
                                {"minecraft", game},
                                {"json", "/version.json"},
                                {"data", Value::object()},
                                {"processors", Value::array()},
                                {"libraries", array({library})}});
  return {{"install_profile.json", profile.dump()}, {"version.json", document.dump()}, {"maven/" + path, jar}};
}

std::vector<ZipEntry> legacy_installer(std::string_view game, std::string_view version) {
  // Two orders of the same parts are in use: `full` is game and version joined by "-", as in
  // "1.12.2-14.0", while the id and target put "-forge-" between them, as in "1.12.2-forge-14.0".
  const std::string full = std::string(game) + "-" + std::string(version);
  // In this older format the release document is not a separate entry but sits inside the profile
  // as "versionInfo". "filePath" names the archive entry that holds the jar, so it has to stay
  // equal to the name used in the return statement.
  const Value profile = object({{"install", object({{"profileName", "forge"},
                                                    {"target", std::string(game) + "-forge-" + std::string(version)},
                                                    {"path", "net.minecraftforge:forge:" + full},
                                                    {"filePath", "forge-" + full + "-universal.jar"},
                                                    {"minecraft", game}})},
                                {"versionInfo", object({{"id", std::string(game) + "-forge-" + std::string(version)},
                                                        {"inheritsFrom", game},
                                                        {"mainClass", kMainClass},
                                                        {"libraries", Value::array()}})}});
  return {{"install_profile.json", profile.dump()}, {"forge-" + full + "-universal.jar", small_jar_manifest("forge")}};
}

// Writes the loader list and the launch profiles of one project for both games. `meta` and `maven`
// are service names, `api` is the first part of the address, and `word` selects the version list:
// "fabric" takes fabric_versions, any other word quilt_versions.
void fabric_like(Writer& writer, const GameMirrorContent& content, std::string_view meta, std::string_view maven,
                 std::string_view api, std::string_view word, std::string_view group, bool marks_stable) {
  for (const std::string& game : {content.modern_release, content.old_release}) {
    const std::string base = "/" + std::string(api) + "/versions/loader/" + game;
    Value list = Value::array();
    const auto& versions = word == "fabric" ? content.fabric_versions : content.quilt_versions;
    // Counts down while the list is walked, so the first version gets the highest build number:
    // three versions receive 3, 2 and 1. The version lists therefore have to run from newest to
    // oldest for the numbers to make sense.
    std::size_t build = versions.size();
    const Library intermediary = put_library(writer, maven, group, "intermediary", game, {}, {});
    for (const std::string& version : versions) {
      const std::string coordinate = std::string(group) + ":" + std::string(word) + "-loader:" + version;
      Value loader =
          object({{"separator", "."}, {"build", number(build--)}, {"maven", coordinate}, {"version", version}});
      // A hyphen marks a preview: "0.16.9" is stable and "0.20.0-beta.1" is not. When
      // `marks_stable` is false the key is absent instead of false, so a reader has to judge by
      // the version itself.
      if (marks_stable) loader.set("stable", version.find('-') == std::string::npos);
      list.push_back(
          object({{"loader", loader},
                  {"intermediary", object({{"maven", "net.fabricmc:intermediary:" + game}, {"version", game}})},
                  {"launcherMeta", object({{"version", number(2)}, {"min_java_version", number(8)}})}}));

      // The loader jar does not depend on the game, so the pass for the second game writes the
      // same path again. The hashes quoted in the first game's profiles stay right only as long as
      // zip_bytes gives equal bytes for equal entries.
      Library jar = put_library(writer, maven, group, std::string(word) + "-loader", version, {},
                                {{std::string(word) + "/Loader.txt", filler(coordinate, 256)}});
      // Here "url" is the root of the repository and not the address of the file; the reader
      // appends the path it derives from "name". The trailing slash is part of the value.
      const auto library = [&](const std::string& name, const Library& file) {
        return object({{"name", name},
                       {"url", writer.origin(maven) + "/"},
                       {"sha1", file.file.sha1},
                       {"size", number(file.file.size)}});
      };
      // The JVM argument is one element with spaces around the class name, so a launcher must pass
      // it on whole; splitting it at blanks would turn the class name into an argument of its own.
      const Value profile = object(
          {{"id", std::string(word) + "-loader-" + version + "-" + game},
           {"inheritsFrom", game},
           {"releaseTime", "2024-12-01T00:00:00+0000"},
           {"time", "2024-12-01T00:00:00+0000"},
           {"type", "release"},
           {"mainClass", kMainClass},
           {"arguments",
            object({{"game", Value::array()}, {"jvm", array({"-DFabricMcEmu= net.minecraft.client.main.Main "})}})},
           {"libraries",
            array({library(std::string(group) + ":intermediary:" + game, intermediary), library(coordinate, jar)})}});
      writer.put_json(meta, base + "/" + version + "/profile/json", profile);
    }
    // The address of the list is also the folder that holds the profiles written above, and a path
    // cannot be both file and folder. Hence the list is stored as index.json inside that folder.
    writer.put_json(meta, base, list, true);
  }
}

// Writes an installer for each version, then the two overview documents. Both version lists must
// have at least one element, because back() is called on them.
void forge(Writer& writer, const GameMirrorContent& content, const GameMirrorSizes& sizes) {
  Value metadata = Value::object();
  Value promos = Value::object();
  for (const auto& [game, versions] : {std::pair{content.old_release, content.forge_old_versions},
                                       std::pair{content.modern_release, content.forge_modern_versions}}) {
    Value listed = Value::array();
    for (const std::string& version : versions) {
      const std::string full = game + "-" + version;
      listed.push_back(Value(full));
      const bool legacy = game == content.old_release;
      // The old game gets the installer format with the embedded "versionInfo", the modern one the
      // format with a separate version.json. For the modern format the version passed is `full`,
      // with the game in front, since that is the version in the Maven coordinate.
      writer.put_maven_zip("forge-maven", "/net/minecraftforge/forge/" + full + "/forge-" + full + "-installer.jar",
                           legacy ? legacy_installer(game, version)
                                  : modern_installer(game + "-forge-" + version, game, "net.minecraftforge", "forge",
                                                     full, {"--launchTarget", "forgeclient"}),
                           false);
    }
    metadata.set(game, listed);
    // The last version counts as the latest, so these lists run from oldest to newest, the
    // opposite of the Fabric and Quilt lists. Promotions hold the bare version, while the metadata
    // list holds it with the game in front.
    promos.set(game + "-latest", versions.back());
  }
  promos.set(content.old_release + "-recommended", content.forge_old_versions.back());
  // The modern game takes its recommended version from a field of its own, so it can differ from
  // the latest; for the old game the two are the same.
  promos.set(content.modern_release + "-recommended", content.forge_recommended);
  writer.put_json("forge-files", "/net/minecraftforge/forge/maven-metadata.json", metadata);
  // When this is off, the document is not written at all, so a test sees a 404 for it while the
  // version list still works.
  if (sizes.forge_promotions) {
    writer.put_json("forge-files", "/net/minecraftforge/forge/promotions_slim.json",
                    object({{"homepage", "https://files.minecraftforge.net/"}, {"promos", promos}}));
  }
}

// Covers two artifacts of one repository: "neoforge", whose versions stand alone, and the earlier
// "forge", whose versions are full strings. All installers here use the modern format and get a
// ".sha256" file as well as ".sha1".
void neoforge(Writer& writer, const GameMirrorContent& content) {
  const auto list = [](const std::vector<std::string>& versions) {
    Value listed = Value::array();
    for (const std::string& version : versions) listed.push_back(Value(version));
    return object({{"isSnapshot", false}, {"versions", listed}});
  };
  writer.put_json("neoforge-maven", "/api/maven/versions/releases/net/neoforged/neoforge",
                  list(content.neoforge_versions));
  writer.put_json("neoforge-maven", "/api/maven/versions/releases/net/neoforged/forge",
                  list(content.neoforge_legacy_versions));
  for (const std::string& version : content.neoforge_versions) {
    writer.put_maven_zip("neoforge-maven",
                         "/releases/net/neoforged/neoforge/" + version + "/neoforge-" + version + "-installer.jar",
                         modern_installer("neoforge-" + version, content.modern_release, "net.neoforged", "neoforge",
                                          version, {"--fml.neoForgeVersion", version}),
                         true);
  }
  // These strings serve unchanged as Maven version, file name part and release id. The parent game
  // is fixed to 1.20.1 here and is not taken from `content`, so the strings in the list have to
  // belong to that game.
  for (const std::string& full : content.neoforge_legacy_versions) {
    writer.put_maven_zip(
        "neoforge-maven", "/releases/net/neoforged/forge/" + full + "/forge-" + full + "-installer.jar",
        modern_installer(full, "1.20.1", "net.neoforged", "forge", full, {"--launchTarget", "forgeclient"}), true);
  }
}

}  // namespace

// Gives the key of the host in the Java runtime list, chosen when the code is compiled. The order
// of the Windows tests matters: _WIN64 is also defined on ARM64 and _WIN32 on every Windows
// target, so the narrower tests come first.
std::string_view host_runtime_platform() {
#if defined(__linux__) && defined(__x86_64__)
  return "linux";
#elif defined(__linux__) && defined(__i386__)
  return "linux-i386";
#elif defined(__APPLE__) && defined(__aarch64__)
  return "mac-os-arm64";
#elif defined(__APPLE__) && defined(__x86_64__)
  return "mac-os";
#elif defined(_WIN32) && defined(_M_ARM64)
  return "windows-arm64";
#elif defined(_WIN64)
  return "windows-x64";
#elif defined(_WIN32)
  return "windows-x86";
#else
  // Reached on 64-bit ARM Linux, among others; runtimes() then lists no runtime, and tests must be
  // ready for that.
  return "";
#endif
}

// Uses other names than the runtime list, for instance "macos-aarch64" where that one has
// "mac-os-arm64", and covers other hosts: 64-bit ARM Linux has a name here, while Windows on ARM64
// has none.
std::string_view host_graalvm_platform() {
#if defined(__linux__) && defined(__x86_64__)
  return "linux-x64";
#elif defined(__linux__) && defined(__aarch64__)
  return "linux-aarch64";
#elif defined(__APPLE__) && defined(__aarch64__)
  return "macos-aarch64";
#elif defined(__APPLE__) && defined(__x86_64__)
  return "macos-x64";
#elif defined(_WIN64) && !defined(_M_ARM64)
  return "windows-x64";
#else
  return "";
#endif
}

GameMirrorContent build_game_mirror(const fs::path& root, std::string_view base_url, const GameMirrorSizes& sizes) {
  // `base_url` is written into the documents, so the mirror only works when it is served at that
  // address; moving it means building it again.
  Writer writer(root, std::string(base_url));
  // The release ids and loader version lists used below come from the defaults of
  // GameMirrorContent, as nothing in this function sets them. The function fills in what it
  // produces: origins, platforms and stored files.
  GameMirrorContent content;
  // These names are also the top folders under the root, and each must equal the service name that
  // the helpers pass to the Writer, or the origin leads to nothing.
  content.origins = {writer.origin("version-meta"), writer.origin("release-data"), writer.origin("launcher-meta"),
                     writer.origin("libraries"),    writer.origin("assets"),       writer.origin("fabric-meta"),
                     writer.origin("fabric-maven"), writer.origin("quilt-meta"),   writer.origin("quilt-maven"),
                     writer.origin("forge-files"),  writer.origin("forge-maven"),  writer.origin("neoforge-maven"),
                     writer.origin("graalvm")};
  content.runtime_platform = host_runtime_platform();
  content.graalvm_platform = host_graalvm_platform();

  ReleaseFiles files;
  const std::string client = file_contents(kTinyGameJar);
  // file_contents reports a missing file as empty content, so this check is what stops the build
  // from serving an empty client jar.
  if (client.empty()) throw std::runtime_error(std::string("mirror: the tiny game's jar is missing: ") + kTinyGameJar);
  files.client = writer.put("release-data", "/v1/objects/" + sha1_of(client) + "/client.jar", client);
  const std::string log_config =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Configuration status=\"WARN\">\n  <Appenders>\n"
      "    <Console name=\"SysOut\" target=\"SYSTEM_OUT\"><PatternLayout pattern=\"%msg%n\"/></Console>\n"
      "  </Appenders>\n  <Loggers><Root level=\"info\"><AppenderRef ref=\"SysOut\"/></Root></Loggers>\n"
      "</Configuration>\n";
  files.logging = writer.put("release-data", "/v1/objects/" + sha1_of(log_config) + "/client-1.12.xml", log_config);
  // Each library has its own artifact name and version, such as "library-2" with version "1.2.0",
  // so no two share a path.
  for (std::size_t k = 0; k < std::max<std::size_t>(sizes.libraries, 1); ++k) {
    const std::string artifact = "library-" + std::to_string(k);
    const std::string version = "1." + std::to_string(k) + ".0";
    Library jar = put_library(
        writer, "libraries", "com.example.tervane", artifact, version, {},
        {{"com/example/tervane/" + artifact + "/Filler.txt", filler(artifact + "-" + version, sizes.library_bytes)}});
    files.libraries.push_back(artifact_entry("com.example.tervane:" + artifact + ":" + version, jar));
  }
  if (sizes.libraries == 0) files.libraries.clear();
  // Both releases read this list, so the replacement library appears in the modern release too
  // when the caller asks for none.
  if (files.libraries.empty()) {
    // The old release always names one ordinary library besides its natives.
    Library jar = put_library(writer, "libraries", "com.example.tervane", "legacy", "1.0", {}, {});
    files.libraries.push_back(artifact_entry("com.example.tervane:legacy:1.0", jar));
  }

  // From here on the order is fixed: each release document needs the client, logging file and
  // libraries stored above, and the catalog further down needs the address and hash that
  // put_release returns.
  const Value modern = modern_release(writer, content, sizes, files, &content.asset_objects);
  content.modern_document = put_release(writer, modern, content.modern_release);
  const Value old = old_release(writer, content, files);
  content.old_document = put_release(writer, old, content.old_release);
  content.client_jar = files.client;

  // `time` serves as both time stamps of the entry and should repeat the "releaseTime" in the
  // release document itself; the two are written separately and have to be kept equal by hand.
  const auto entry = [](const std::string& id, const MirrorFile& file, std::string_view time,
                        std::uint64_t compliance) {
    return object({{"id", id},
                   {"type", "release"},
                   {"url", file.url},
                   {"time", time},
                   {"releaseTime", time},
                   {"sha1", file.sha1},
                   {"complianceLevel", number(compliance)}});
  };
  const Value catalog = object(
      {{"latest", object({{"release", content.modern_release}, {"snapshot", content.modern_release}})},
       {"versions", array({entry(content.modern_release, content.modern_document, "2024-12-03T10:12:57+00:00", 1),
                           entry(content.old_release, content.old_document, "2017-09-18T08:39:46+00:00", 0)})}});
  // Written after both release documents, because each entry carries the SHA-1 of the document it
  // points to.
  content.catalog = writer.put_json("version-meta", "/mc/game/version_manifest_v2.json", catalog);

  runtimes(writer, sizes, content.runtime_platform);
  graalvm(writer, sizes, content.graalvm_platform);
  fabric_like(writer, content, "fabric-meta", "fabric-maven", "v2", "fabric", "net.fabricmc", true);
  fabric_like(writer, content, "quilt-meta", "quilt-maven", "v3", "quilt", "org.quiltmc", false);
  forge(writer, content, sizes);
  neoforge(writer, content);
  return content;
}

void serve_folder(HttpServer& server, const fs::path& root) {
  // The handler keeps its own copy of `root`, since it runs long after this function has returned.
  // Files are read anew for each request, so a test can change or delete a file under the root and
  // the next answer shows it.
  server.route_prefix("GET", "/", [root](const HttpRequest& request) {
    // All leading slashes have to go: joining a path with an absolute one drops the left side, so
    // root / "/x" would be "/x" and not a file below the root.
    std::string_view path = request.path;
    while (path.starts_with('/')) path.remove_prefix(1);
    const fs::path relative(path);
    // Checks whole path parts, so "a/../b" is refused while a name like "a..b" passes.
    for (const auto& part : relative) {
      if (part == "..") return HttpResponse::text(404, "not found");
    }
    fs::path file = root / relative;
    std::error_code error;
    // Resolves an address that is both document and folder, as the loader lists are. The
    // error_code overloads turn a missing path into false instead of an exception, so it ends in
    // the 404 below, as does a folder without index.json.
    if (fs::is_directory(file, error)) file /= "index.json";
    if (!fs::is_regular_file(file, error)) return HttpResponse::text(404, "not found");
    HttpResponse response = HttpResponse::ok(file_contents(file));
    response.ranges = true;
    return response;
  });
}

// The server has to exist before the mirror is built, because its base URL goes into every
// document. The route is added last, once all files are in place; if the build throws, the
// temporary folder and the server are released by their owners.
GameMirrorServer::GameMirrorServer(const TestAuthority& authority, const GameMirrorSizes& sizes)
    : dir_(std::make_unique<TempDir>("tervane-mirror")), server_(std::make_unique<HttpServer>(authority)) {
  content_ = build_game_mirror(dir_->path(), server_->base_url(), sizes);
  serve_folder(*server_, dir_->path());
}

// Defined here, where TempDir and HttpServer are complete types, which the owning pointers need in
// order to destroy them.
GameMirrorServer::~GameMirrorServer() = default;

// The reference points into the temporary folder object and is valid only as long as this server
// lives.
const fs::path& GameMirrorServer::root() const { return dir_->path(); }
std::string GameMirrorServer::base_url() const { return server_->base_url(); }

}  // namespace tervane_testkit
