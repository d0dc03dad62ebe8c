/*
 * Builds the two kinds of modpack archive from a game folder: one led by modrinth.index.json, the
 * other laid out as a Prism instance. collect_files turns the user's choice into a sorted list of
 * relative paths, linkable picks those that may become downloads, and link_identified keeps the
 * ones matched to a trusted address. index_json describes the linked files, and write_pack or
 * write_prism hands the files to be packed to the shared write_archive. Paths stay relative to the
 * game folder with '/' between parts throughout, and are joined to it only for disk access.
 */
#include "tervane_core/instances/modpack/pack_export.hpp"

#include <algorithm>
#include <map>
#include <set>
#include <system_error>
#include <utility>

#include <fmt/format.h>

#include "tervane_archive/zip.hpp"
#include "tervane_core/display.hpp"
#include "tervane_core/instances/import_game/instance_folder.hpp"
#include "tervane_core/instances/modpack/pack_index.hpp"
#include "tervane_io/publish.hpp"
#include "tervane_json/json.hpp"
#include "tervane_text/characters.hpp"
#include "tervane_text/utf8.hpp"

namespace tervane_core::instances::modpack::pack_export {

namespace fs = std::filesystem;
using tervane_json::Record;
using tervane_json::Tag;

namespace {

struct Hashes {
  std::string sha1;
  std::string sha512;
};
// index_json leaves this at its defaults, so each linked file is marked as required on both sides.
struct Env {
  std::string client = "required";
  std::string server = "required";
};
struct IndexFile {
  std::string path;
  Hashes hashes;
  Env env;
  std::vector<std::string> downloads;
  std::uint64_t file_size = 0;
};
// Mirrors the JSON document; the json_record overloads below give the key names, which differ from
// the member names in places, such as fileSize for file_size.
struct Index {
  std::uint32_t format_version = 1;
  std::string game = "minecraft";
  std::string version_id;
  std::string name;
  std::vector<IndexFile> files;
  std::map<std::string, std::string> dependencies;
  std::optional<std::string> summary;
};

Record<Hashes> json_record(Tag<Hashes>) {
  return Record<Hashes>("struct Hashes").field("sha1", &Hashes::sha1).field("sha512", &Hashes::sha512);
}
Record<Env> json_record(Tag<Env>) {
  return Record<Env>("struct Env").field("client", &Env::client).field("server", &Env::server);
}
Record<IndexFile> json_record(Tag<IndexFile>) {
  return Record<IndexFile>("struct IndexFile")
      .field("path", &IndexFile::path)
      .field("hashes", &IndexFile::hashes)
      .field("env", &IndexFile::env)
      .field("downloads", &IndexFile::downloads)
      .field("fileSize", &IndexFile::file_size);
}
Record<Index> json_record(Tag<Index>) {
  using namespace tervane_json;
  return Record<Index>("struct Index")
      .field("formatVersion", &Index::format_version)
      .field("game", &Index::game)
      .field("versionId", &Index::version_id)
      .field("name", &Index::name)
      .field("files", &Index::files, KeepEmpty)
      .field("dependencies", &Index::dependencies)
      .field("summary", &Index::summary);
}

ExportError io_at(const fs::path& path, const std::error_code& ec) {
  return ExportError::io(fmt::format("{}: {}", display(path), ec.message()), ec);
}

// Adds the regular files below one folder to out, calling itself for subfolders: "config" with an
// entry "a.toml" gives "config/a.toml". The shared set removes duplicates and sorts, so the order
// in which the system lists entries does not show in the result.
std::expected<void, ExportError> walk(const fs::path& game, const std::string& relative, std::set<std::string>& out) {
  std::error_code ec;
  fs::directory_iterator it(game / fs::path(relative), ec);
  if (ec) return std::unexpected(io_at(game / fs::path(relative), ec));
  for (; it != fs::directory_iterator(); it.increment(ec)) {
    if (ec) break;
    const std::string name = it->path().filename().string();
    // A skipped folder takes everything below it along, since its path could not be written as
    // valid UTF-8 text in the pack.
    if (!tervane_text::is_valid_utf8(name)) continue;
    const std::string path = relative + "/" + name;
    // symlink_status does not follow links, so a link is neither a regular file nor a directory
    // below and is passed over. That also keeps a link to a parent folder from causing endless
    // recursion.
    const auto status = it->symlink_status(ec);
    if (ec) return std::unexpected(io_at(it->path(), ec));
    if (fs::is_regular_file(status)) {
      if (name != "session.lock") out.insert(path);
    } else if (fs::is_directory(status)) {
      if (auto inner = walk(game, path, out); !inner) return inner;
    }
  }
  // A failed increment ends the loop either by the break or by turning the iterator into the end,
  // so the error has to be looked at once more here.
  if (ec) return std::unexpected(io_at(game / fs::path(relative), ec));
  return {};
}

// A chosen path below a linked folder would pack what the link points at, not the game's files.
bool below_link(const fs::path& game, const std::string& relative) {
  fs::path at = game;
  // Only the parents are tested: for "saves/world/level.dat" these are "saves" and "saves/world".
  // The last part is left to the caller, which already holds its status.
  for (const auto& part : fs::path(relative).parent_path()) {
    at /= part;
    std::error_code ec;
    if (fs::is_symlink(fs::symlink_status(at, ec))) return true;
  }
  return false;
}

std::string_view dependency_key(Loader loader) {
  switch (loader) {
    case Loader::Fabric: return "fabric-loader";
    case Loader::Forge: return "forge";
    case Loader::NeoForge: return "neoforge";
    case Loader::Quilt: return "quilt-loader";
    // Vanilla has no key; index_json asks only for other loaders, so the empty result is not
    // written as a dependency.
    case Loader::Vanilla: break;
  }
  return {};
}

// Writes the archive to a uniquely named temporary beside `destination` and renames it over
// `destination`: two exports bound for one folder never share a temporary.
std::expected<std::uint64_t, ExportError> write_archive(const fs::path& destination, const fs::path& game,
                                                        std::vector<std::pair<std::string, std::string>> heads,
                                                        std::string_view prefix, const std::vector<std::string>& files,
                                                        const CancelTest& cancelled, std::uint64_t zip64_above) {
  auto made = tervane_io::create_temporary_sibling(destination);
  if (!made) return std::unexpected(ExportError::io(made.error().message(), made.error().code));
  const fs::path temporary = std::move(made->path);
  // Only the reserved name is needed from here on; the zip writer opens the temporary itself by
  // path.
  made->file.close();
  // Set by the hook when it stops the work, because the writer then reports just another ZipError
  // and a cancel could not be told from a real failure.
  bool stopped = false;
  // The writer lives inside this lambda, so it is destroyed before the temporary is removed or
  // renamed below.
  auto written = [&]() -> std::expected<void, ExportError> {
    // A game may hold files of 4 GiB and more (a world's region backups, a video); only those
    // take the ZIP64 form, so the archive stays readable by tools without it otherwise.
    auto zip = tervane_archive::zip::Writer::create(temporary, {.zip64_above = zip64_above});
    if (!zip) return std::unexpected(ExportError::archive(zip.error().text));
    for (auto& [name, bytes] : heads) {
      if (auto added = zip->add_bytes(name, std::move(bytes)); !added)
        return std::unexpected(ExportError::archive(added.error().text));
    }
    for (const auto& file : files) {
      // The archive name is the prefix plus the relative path, so "config/a.toml" becomes
      // "overrides/config/a.toml" in a Modrinth pack.
      if (auto added = zip->add_file(fmt::format("{}{}", prefix, file), game / fs::path(file)); !added)
        return std::unexpected(ExportError::archive(added.error().text));
    }
    // The hook must be in place before finish, whose error carries its answer back. An empty
    // CancelTest means the export cannot be cancelled here.
    zip->before_each([&]() -> std::optional<tervane_archive::zip::ZipError> {
      if (!cancelled || !cancelled()) return std::nullopt;
      stopped = true;
      return tervane_archive::zip::ZipError{"cancelled", {}};
    });
    if (auto finished = zip->finish(); !finished) {
      // The cancel is tested first, then an error code marks a file system failure, and what
      // remains is reported as an archive error.
      if (stopped) return std::unexpected(ExportError::cancelled());
      if (finished.error().code) return std::unexpected(ExportError::io(finished.error().text, finished.error().code));
      return std::unexpected(ExportError::archive(finished.error().text));
    }
    return {};
  }();
  std::error_code ec;
  if (!written) {
    // ec is ignored on purpose: the error worth reporting is the one that stopped the writing.
    fs::remove(temporary, ec);
    return std::unexpected(written.error());
  }
  if (auto published = tervane_io::publish(temporary, destination, tervane_io::durable); !published) {
    fs::remove(temporary, ec);
    return std::unexpected(ExportError::io(published.error().message(), published.error().code));
  }
  const std::uint64_t size = fs::file_size(destination, ec);
  if (ec) return std::unexpected(io_at(destination, ec));
  return size;
}

}  // namespace

// Expands chosen files and folders into unique sorted paths. Choosing both "mods" and "mods/a.jar"
// yields a.jar once, because both go into the same set.
std::expected<std::vector<std::string>, ExportError> collect_files(const fs::path& game,
                                                                   const std::vector<std::string>& chosen) {
  std::set<std::string> out;
  // Taken by value because trailing slashes are cut off: "mods/" and "mods//" both become "mods".
  for (std::string path : chosen) {
    while (!path.empty() && path.back() == '/') path.pop_back();
    // Tested before the disk is touched. One path that leaves the game folder fails the whole
    // call, while a path that is merely missing is skipped below.
    if (path.starts_with('/') || !is_safe_relative(path)) return std::unexpected(ExportError::outside_game(path));
    std::error_code ec;
    const auto status = fs::symlink_status(game / fs::path(path), ec);
    if (ec || !fs::exists(status) || below_link(game, path)) continue;
    // A chosen path that is itself a link matches neither branch, as its status was read without
    // following it.
    if (fs::is_regular_file(status)) {
      if (!path.ends_with("session.lock")) out.insert(path);
    } else if (fs::is_directory(status)) {
      if (auto walked = walk(game, path, out); !walked) return std::unexpected(std::move(walked.error()));
    }
  }
  // Also the result when something was chosen but all of it was missing, linked or filtered out.
  if (out.empty()) return std::unexpected(ExportError::nothing_chosen());
  return std::vector<std::string>(out.begin(), out.end());
}

// Keeps the paths that lie directly in one of three folders and end in .jar or .zip, in the order
// given. "mods/sodium.jar" passes; "mods/old/sodium.jar", "options.txt" and
// "mods/sodium.jar.disabled" do not.
std::vector<std::string> linkable(const std::vector<std::string>& files) {
  std::vector<std::string> out;
  for (const auto& path : files) {
    const auto slash = path.find('/');
    // Exactly one slash is required: none means a file in the game's root, a second one means a
    // subfolder.
    if (slash == std::string::npos || path.find('/', slash + 1) != std::string::npos) continue;
    const std::string_view folder = std::string_view(path).substr(0, slash);
    const std::string_view name = std::string_view(path).substr(slash + 1);
    if (folder != "mods" && folder != "resourcepacks" && folder != "shaderpacks") continue;
    // The comparison is case-sensitive, so "a.JAR" is not offered as a link.
    if (name.size() >= 4 && (name.ends_with(".jar") || name.ends_with(".zip"))) out.push_back(path);
  }
  return out;
}

// Joins the local candidates with the answers, which are keyed by SHA-1. A candidate without a
// usable answer is left out of the result rather than treated as an error.
std::vector<LinkedFile> link_identified(const std::vector<export_hashing::LinkCandidate>& candidates,
                                        const Identified& answers) {
  std::vector<LinkedFile> out;
  for (const auto& candidate : candidates) {
    const auto answer = answers.find(candidate.sha1);
    if (answer == answers.end()) continue;
    // An answer can list several files, so the one whose own digest equals the candidate's is
    // searched for instead of taking the first.
    const auto match = std::find_if(answer->second.begin(), answer->second.end(),
                                    [&](const KnownFile& file) { return file.sha1 == candidate.sha1; });
    if (match == answer->second.end() || !is_trusted_source(match->url)) continue;
    // Only the address comes from the answer; path, digests and size are those measured on the
    // local file.
    out.push_back({candidate.relative_path, candidate.sha1, candidate.sha512, match->url, candidate.size});
  }
  return out;
}

std::expected<std::string, ExportError> index_json(const ExportSpec& spec, std::string_view game_version, Loader loader,
                                                   const std::optional<std::string>& loader_version,
                                                   const std::vector<LinkedFile>& linked) {
  Index index;
  index.name = std::string(tervane_text::trim(spec.name));
  index.version_id = std::string(tervane_text::trim(spec.version));
  // Tested after trimming, so a name or version made only of blanks counts as missing.
  if (index.name.empty() || index.version_id.empty()) return std::unexpected(ExportError::missing_name_or_version());
  index.dependencies.emplace("minecraft", std::string(game_version));
  if (loader != Loader::Vanilla) {
    if (!loader_version || loader_version->empty()) return std::unexpected(ExportError::no_loader_version());
    // For Fabric 0.15 on 1.20.1 the map holds "fabric-loader": "0.15" and "minecraft": "1.20.1".
    index.dependencies.emplace(std::string(dependency_key(loader)), *loader_version);
  }
  for (const auto& file : linked)
    index.files.push_back({file.path, {file.sha1, file.sha512}, {}, {file.url}, file.size});
  // A blank summary leaves the optional unset instead of storing an empty text.
  if (spec.summary && !tervane_text::is_blank(*spec.summary))
    index.summary = std::string(tervane_text::trim(*spec.summary));
  auto text = tervane_json::write_pretty(index);
  if (!text) return std::unexpected(ExportError::archive(text.error().message()));
  return std::move(*text);
}

std::expected<std::string, ExportError> prism_pack_json(std::string_view game_version, Loader loader,
                                                        const std::optional<std::string>& loader_version) {
  auto text = import_game::prism_pack_json(game_version, loader, loader_version);
  // Whatever the helper reports, the caller sees the missing loader version as the reason.
  if (!text) return std::unexpected(ExportError::no_loader_version());
  return std::move(*text);
}

// Packs files exactly as listed: paths already linked in the index are not filtered out here, so
// the caller has to leave them out to avoid shipping them twice.
std::expected<std::uint64_t, ExportError> write_pack(const fs::path& destination, const fs::path& game,
                                                     std::string index, const std::vector<std::string>& files,
                                                     const CancelTest& cancelled, std::uint64_t zip64_above) {
  return write_archive(destination, game, {{"modrinth.index.json", std::move(index)}}, "overrides/", files, cancelled,
                       zip64_above);
}

// Unlike write_pack it has no download list, so files must hold everything the instance needs.
std::expected<std::uint64_t, ExportError> write_prism(const fs::path& destination, const fs::path& game,
                                                      std::string_view name, std::string pack_json,
                                                      const std::vector<std::string>& files,
                                                      const CancelTest& cancelled, std::uint64_t zip64_above) {
  return write_archive(
      destination, game,
      {{"instance.cfg", import_game::prism_instance_cfg(name)}, {"mmc-pack.json", std::move(pack_json)}}, ".minecraft/",
      files, cancelled, zip64_above);
}

}  // namespace tervane_core::instances::modpack::pack_export
