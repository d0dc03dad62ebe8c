// Fuzz target of the readers of a zip the user picks: a backup ("tervane-backup.json" and
// "game/...") and another launcher's instance zip. The input is made into a zip: the first byte
// chooses the reader (its value modulo three: the manifest, a restore, an instance unpack; bit 2
// adds the first part as "tervane-backup.json", bit 3 encrypts the last entry, bit 4 marks the
// first one a Unix link), the rest is split at NULs into the manifest, then entry names and
// contents in turn.
//
// What holds: a manifest read has format 1, a name that is not blank and valid UTF-8 text, and a
// backup written with it reads back equal; imported settings keep nothing that runs a program
// and name each thing dropped; a restore or unpack writes only under its destination (nothing
// beside it, no links), exactly the files the zip names there with their contents, and a
// restored game backed up and restored again gives the same files; the unpacked instance folder
// holds "instance.cfg"; the sniffed kind agrees with the entry names; errors have a message.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "tervane_archive/testing/hostile_zip.hpp"
#include "tervane_archive/zip.hpp"
#include "tervane_core/instances/backup.hpp"
#include "tervane_core/instances/modpack/pack_index.hpp"
#include "tervane_core/instances/packs.hpp"
#include "tervane_testkit/temp_dir.hpp"
#include "tervane_text/characters.hpp"
#include "tervane_text/utf8.hpp"

// Named: the unity build puts the targets of a folder into one file.
namespace backup_checks {

namespace fs = std::filesystem;
namespace zip = tervane_archive::zip;
namespace backup = tervane_core::instances::backup;
namespace packs = tervane_core::instances::packs;
using tervane_core::instances::modpack::is_safe_relative;

constexpr std::string_view planted = "left alone\n";

// The folder of one input, removed when the input is done. The destination lies two folders down, so that names
// climbing out of it land where the walk sees them.
struct Scratch {
  tervane_testkit::TempDir dir{"tervane-backup-fuzz"};
  fs::path path = dir.path();
  fs::path up = path / "up";
  fs::path destination = up / "down" / "game";
};

void write(const fs::path& path, std::string_view text) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(text.data(), static_cast<std::streamsize>(text.size()));
}

std::string read(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// A folder's content by relative path: files with their bytes, folders as none. Links or
// anything else abort.
using Tree = std::map<std::string, std::optional<std::string>>;

Tree tree(const fs::path& root) {
  Tree out;
  std::error_code ec;
  if (!fs::exists(fs::symlink_status(root, ec))) return out;
  for (fs::recursive_directory_iterator it(root, ec), end; !ec && it != end; it.increment(ec)) {
    const fs::file_status status = it->symlink_status(ec);
    if (ec) std::abort();
    const std::string relative = it->path().lexically_relative(root).generic_string();
    if (fs::is_directory(status)) {
      out.emplace(relative, std::nullopt);
    } else if (fs::is_regular_file(status)) {
      out.emplace(relative, read(it->path()));
    } else {
      std::abort();
    }
  }
  if (ec) std::abort();
  return out;
}

// Nothing but the zip, the planted files and the way down to the destination lies outside it.
void check_beside(const Scratch& scratch, const std::set<std::string>& allowed) {
  Tree all = tree(scratch.path);
  const std::string under = scratch.destination.lexically_relative(scratch.path).generic_string() + "/";
  for (const auto& [path, content] : all) {
    if (path.starts_with(under) || allowed.contains(path)) continue;
    if (path == "up" || path == "up/down" || path == "up/down/game") continue;
    std::abort();
  }
  for (const std::string name : {"beside.txt", "up/beside.txt", "up/down/beside.txt"}) {
    const auto found = all.find(name);
    if (found == all.end() || found->second != planted) std::abort();
  }
}

struct Entry {
  std::string name;
  std::string content;
};

// What an extraction must have left: the last file entry of each cleaned path, and the folders.
struct Expected {
  std::map<std::string, std::string> files;
  std::set<std::string> folders;
  std::uint64_t file_entries = 0;
};

void check_written(const Tree& written, const Expected& expected) {
  for (const auto& [path, content] : expected.files) {
    const auto found = written.find(path);
    if (found == written.end() || found->second != content) std::abort();
  }
  for (const auto& path : expected.folders) {
    const auto found = written.find(path);
    if (found == written.end() || found->second.has_value()) std::abort();
  }
  for (const auto& [path, content] : written) {
    if (content) {
      if (!expected.files.contains(path)) std::abort();
      continue;
    }
    // A folder is named by an entry or lies on the way to one.
    if (expected.folders.contains(path)) continue;
    const std::string prefix = path + "/";
    const auto next = expected.files.lower_bound(prefix);
    const auto folder = expected.folders.lower_bound(prefix);
    const bool leads = (next != expected.files.end() && next->first.starts_with(prefix)) ||
                       (folder != expected.folders.end() && folder->starts_with(prefix));
    if (!leads) std::abort();
  }
}

// `name_of` turns a stored name into the path under the destination, or none when skipped.
template <typename NameOf>
Expected expected_of(const fs::path& file, const std::vector<Entry>& entries, NameOf name_of) {
  Expected out;
  auto archive = zip::Reader::open(file);
  if (!archive || archive->count() != entries.size()) std::abort();
  for (std::uint64_t i = 0; i < archive->count(); ++i) {
    auto entry = archive->entry(i);
    if (!entry) return out;
    const std::optional<std::string> path = name_of(entry->name);
    if (!path) continue;
    if (zip::is_folder_name(entry->name)) {
      out.folders.insert(*path);
      out.files.erase(*path);
    } else {
      out.folders.erase(*path);
      out.files[*path] = entries[i].content;
      ++out.file_entries;
    }
  }
  return out;
}

std::optional<std::string> backup_path(std::string_view stored) {
  auto path = zip::enclosed_name(stored);
  if (!path || !path->starts_with("game/") || path->size() <= 5) return std::nullopt;
  std::string relative = path->substr(5);
  if (!is_safe_relative(relative)) return std::nullopt;
  return relative;
}

void check_meta_strings(const backup::BackupMeta& meta) {
  if (meta.format != 1 || tervane_text::is_blank(meta.name)) std::abort();
  if (!tervane_text::is_valid_utf8(meta.name) || !tervane_text::is_valid_utf8(meta.game_version)) std::abort();
  if (meta.loader_version && !tervane_text::is_valid_utf8(*meta.loader_version)) std::abort();
}

void check_imported(const tervane_core::instances::InstanceSettings& given) {
  const auto imported = backup::imported_settings(given);
  const auto& kept = imported.settings;
  // Everything else stays as it was.
  auto wanted = given;
  wanted.java_path.reset();
  wanted.jvm_arguments.clear();
  wanted.launch.environment.reset();
  wanted.launch.pre_launch.reset();
  wanted.launch.wrapper.reset();
  wanted.launch.post_exit.reset();
  if (kept != wanted) std::abort();
  std::vector<std::string> dropped;
  if (given.java_path) dropped.emplace_back("java_path");
  if (!given.jvm_arguments.empty()) dropped.emplace_back("jvm_arguments");
  if (given.launch.environment) dropped.emplace_back("environment");
  if (given.launch.pre_launch) dropped.emplace_back("pre_launch");
  if (given.launch.wrapper) dropped.emplace_back("wrapper");
  if (given.launch.post_exit) dropped.emplace_back("post_exit");
  if (imported.dropped != dropped) std::abort();
  // Importing what was imported drops nothing more.
  const auto again = backup::imported_settings(kept);
  if (!again.dropped.empty() || again.settings != kept) std::abort();
}

void check_meta(const Scratch& scratch, const fs::path& file, bool named_modrinth) {
  const auto meta = backup::read_meta(file);
  if (!meta) {
    if (meta.error().message().empty()) std::abort();
    return;
  }
  check_meta_strings(*meta);
  check_imported(meta->settings);
  if (!named_modrinth && packs::sniff_pack(file) != packs::PackKind::Backup) std::abort();

  // A backup of no game written with the manifest read reads back the same.
  const fs::path again = scratch.path / "again.zip";
  const tervane_transfer::CancellationToken token;
  if (!backup::write(scratch.path / "no-game", *meta, again, token)) std::abort();
  const auto back = backup::read_meta(again);
  if (!back || *back != *meta) std::abort();
  const auto files = backup::restore(again, scratch.path / "again", token);
  if (!files || *files != 0) std::abort();
}

void check_restore(const Scratch& scratch, const fs::path& file, const std::vector<Entry>& entries,
                   const std::set<std::string>& allowed) {
  const tervane_transfer::CancellationToken token;
  const auto files = backup::restore(file, scratch.destination, token);
  check_beside(scratch, allowed);
  if (!files) {
    if (files.error().message().empty()) std::abort();
    return;
  }
  const Expected expected = expected_of(file, entries, backup_path);
  if (*files != expected.file_entries) std::abort();
  const Tree written = tree(scratch.destination);
  check_written(written, expected);

  // The restored game backed up and restored again: the same files, less the logs.
  const fs::path again = scratch.path / "again.zip";
  const backup::BackupMeta meta{.name = "Again", .game_version = "1.21.4"};
  if (!backup::write(scratch.destination, meta, again, token)) std::abort();
  const auto back = backup::read_meta(again);
  if (!back || *back != meta) std::abort();
  if (!backup::restore(again, scratch.path / "again", token)) std::abort();
  Tree left = written;
  std::erase_if(left, [](const auto& item) {
    const std::string& path = item.first;
    return path == "logs" || path == "crash-reports" || path.starts_with("logs/") || path.starts_with("crash-reports/");
  });
  if (tree(scratch.path / "again") != left) std::abort();
}

void check_unpack(const Scratch& scratch, const fs::path& file, const std::vector<Entry>& entries,
                  const std::set<std::string>& allowed) {
  const tervane_transfer::CancellationToken token;
  const auto folder = packs::unpack_instance_zip(file, scratch.destination, token);
  check_beside(scratch, allowed);
  if (!folder) {
    if (folder.error().message().empty()) std::abort();
    return;
  }
  const Expected expected =
      expected_of(file, entries, [](std::string_view stored) { return zip::relative_name(stored); });
  check_written(tree(scratch.destination), expected);
  if (*folder != scratch.destination && folder->parent_path() != scratch.destination) std::abort();
  std::error_code ec;
  if (!fs::is_regular_file(fs::symlink_status(*folder / "instance.cfg", ec))) std::abort();
  if (fs::is_regular_file(fs::symlink_status(scratch.destination / "instance.cfg", ec)) &&
      *folder != scratch.destination)
    std::abort();
}

}  // namespace backup_checks

namespace fuzz_targets {

int backup_fuzz(const std::uint8_t* data, std::size_t size) {
  using namespace backup_checks;
  if (size == 0) return 0;
  const std::uint8_t choice = data[0];
  const std::string_view rest(reinterpret_cast<const char*>(data) + 1, size - 1);
  std::vector<std::string_view> parts;
  for (std::size_t start = 0;;) {
    const std::size_t end = rest.find('\0', start);
    parts.push_back(rest.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start));
    if (end == std::string_view::npos) break;
    start = end + 1;
  }

  std::vector<Entry> entries;
  std::set<std::string> names;
  if (choice & 4) {
    entries.push_back({std::string(backup::manifest_name), std::string(parts[0])});
    names.insert(entries.back().name);
  }
  for (std::size_t i = 1; i < parts.size(); i += 2) {
    std::string name(parts[i]);
    // The writer refuses a second entry of a name, and an empty one.
    if (name.empty() || !names.insert(name).second) continue;
    entries.push_back({std::move(name), i + 1 < parts.size() ? std::string(parts[i + 1]) : std::string()});
  }

  const Scratch scratch;
  std::error_code ec;
  fs::create_directories(scratch.up / "down", ec);
  if (ec) return 0;
  write(scratch.path / "beside.txt", planted);
  write(scratch.up / "beside.txt", planted);
  write(scratch.up / "down" / "beside.txt", planted);

  std::vector<tervane_archive::testing::ZipEntry> zipped;
  zipped.reserve(entries.size());
  for (const auto& entry : entries) zipped.push_back({entry.name, entry.content});
  if ((choice & 8) && !zipped.empty()) zipped.back().encrypted = true;
  // A Unix link entry: its target text is written as a plain file, never as a link.
  if ((choice & 16) && !zipped.empty()) {
    zipped.front().attributes = tervane_archive::testing::Attributes::Unix;
    zipped.front().unix_mode = 0120777;
  }
  const fs::path file = scratch.path / "picked.zip";
  if (!tervane_archive::testing::write_zip(file, zipped)) return 0;
  const std::set<std::string> allowed = {"picked.zip", "beside.txt", "up/beside.txt", "up/down/beside.txt"};

  // The kind follows the names, in the order the import asks.
  const auto kind = packs::sniff_pack(file);
  const auto has = [&](std::string_view wanted) {
    return std::any_of(entries.begin(), entries.end(), [&](const Entry& entry) { return entry.name == wanted; });
  };
  const bool named_modrinth = has("modrinth.index.json");
  if (named_modrinth && kind != packs::PackKind::Modrinth) std::abort();
  if (!named_modrinth && has(backup::manifest_name) && kind != packs::PackKind::Backup) std::abort();

  switch (choice % 3) {
    case 0: check_meta(scratch, file, named_modrinth); break;
    case 1: check_restore(scratch, file, entries, allowed); break;
    default: check_unpack(scratch, file, entries, allowed); break;
  }
  return 0;
}

}  // namespace fuzz_targets
