// Fuzz target of the saves folder: a world's "level.dat" is whatever wrote it, and a world zip
// comes from anywhere. Byte 0 picks the reader. Even: the rest is a "level.dat" (gzip-compressed
// here unless it already is, so that mutations reach the tag reader) scanned beside a known world;
// the scan must list exactly the world folders, with valid UTF-8 names and versions, the fields
// "level.dat" holds, and in the promised order. Odd: the rest is a zip's entries (name, NUL,
// content, NUL, ...) imported from a downloads folder; an import must write only one new world
// folder under "saves", of a safe single name, holding only files and folders with the archive's
// contents, and a refused import must leave every file of the game as it was.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tervane_archive/testing/hostile_zip.hpp"
#include "tervane_archive/zip.hpp"
#include "tervane_core/instances/modpack/pack_index.hpp"
#include "tervane_core/worlds/saves.hpp"
#include "tervane_nbt/reader.hpp"
#include "tervane_nbt/testing/deflate.hpp"
#include "tervane_testkit/file_contents.hpp"
#include "tervane_testkit/temp_dir.hpp"
#include "tervane_text/characters.hpp"
#include "tervane_text/unicode_case.hpp"
#include "tervane_text/utf8.hpp"

namespace saves_fuzzing {

namespace fs = std::filesystem;
namespace saves = tervane_core::worlds::saves;
using tervane_core::worlds::WorldInfo;
using tervane_nbt::Tag;

// A small level.dat as the game writes it, for the world the fuzzed one is sorted against.
std::string known_level() {
  const std::uint8_t tag[] = {
      0x0A, 0x00, 0x00,                                                                  // root
      0x0A, 0x00, 0x04, 'D', 'a', 't',  'a',                                             // Data
      0x08, 0x00, 0x09, 'L', 'e', 'v',  'e',  'l',  'N',  'a',  'm',  'e',  0x00, 0x05,  // LevelName
      'm',  'i',  'd',  'd', 'l', 'e',  0x04, 0x00, 0x0A, 'L',  'a',  's',  't',  'P',   // LastPlayed
      'l',  'a',  'y',  'e', 'd', 0x00, 0x00, 0x01, 0x80, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00};
  const auto gz = tervane_nbt::testing::deflate_as(std::vector<std::uint8_t>(std::begin(tag), std::end(tag)), true);
  return std::string(gz.begin(), gz.end());
}

const Tag* field(const Tag* data, std::initializer_list<std::string_view> keys) {
  return data == nullptr ? nullptr : data->at(keys);
}

void check_world(const WorldInfo& world, const std::vector<std::uint8_t>& level) {
  if (!tervane_text::is_valid_utf8(world.name) || world.name.empty()) std::abort();
  if (world.version && !tervane_text::is_valid_utf8(*world.version)) std::abort();
  if (world.game_type && *world.game_type > 3) std::abort();
  auto tag = tervane_nbt::parse_maybe_gzip(level);
  if (world.unreadable != !tag) std::abort();
  const Tag* data = tag ? tag->at({"Data"}) : nullptr;
  if (data != nullptr && data->kind() != tervane_nbt::Kind::Compound) data = nullptr;
  const Tag* level_name = field(data, {"LevelName"});
  const auto* text = level_name ? level_name->get_if<std::string>() : nullptr;
  if (world.name != (text && !tervane_text::is_blank(*text) ? *text : world.folder)) std::abort();
  const Tag* last_played = field(data, {"LastPlayed"});
  if (world.last_played != (last_played ? last_played->integer() : std::nullopt)) std::abort();
}

int scan_one(std::uint8_t mode, std::span<const std::uint8_t> rest) {
  static const char* const folders[] = {"World", "Caf\xC3\xA9 \xF0\x9F\x98\x80", "New World (2)", "middle"};
  std::vector<std::uint8_t> level(rest.begin(), rest.end());
  if (level.size() < 2 || level[0] != 0x1F || level[1] != 0x8B)
    level = tervane_nbt::testing::deflate_as(level, true, 1);

  tervane_testkit::TempDir dir("saves-fuzz");
  const fs::path game = dir.path() / "game";
  const std::string folder = folders[(mode >> 1) % std::size(folders)];
  tervane_testkit::write_file(game / "saves" / folder / "level.dat", std::string(level.begin(), level.end()));
  tervane_testkit::write_file(game / "saves" / "Other" / "level.dat", known_level());
  // Neither a hidden folder nor a loose file nor a folder without level.dat is a world.
  tervane_testkit::write_file(game / "saves" / ".Other.copying" / "level.dat", known_level());
  tervane_testkit::write_file(game / "saves" / "loose.dat", known_level());
  fs::create_directories(game / "saves" / "empty");

  auto worlds = saves::scan(game);
  if (!worlds || worlds->size() != 2) std::abort();
  const auto other = known_level();
  for (const auto& world : *worlds) {
    if (world.folder == folder) {
      check_world(world, level);
    } else if (world.folder == "Other") {
      check_world(world, std::vector<std::uint8_t>(other.begin(), other.end()));
    } else {
      std::abort();
    }
  }
  if ((*worlds)[0].folder == (*worlds)[1].folder) std::abort();
  // The most recently played first, then by lower-cased name.
  const auto& a = (*worlds)[0];
  const auto& b = (*worlds)[1];
  if (!a.last_played && b.last_played) std::abort();
  if (a.last_played && b.last_played && *a.last_played < *b.last_played) std::abort();
  if (a.last_played == b.last_played && tervane_text::unicode_lower(b.name) < tervane_text::unicode_lower(a.name))
    std::abort();
  return 0;
}

int import_one(std::uint8_t mode, std::span<const std::uint8_t> rest) {
  static const char* const archives[] = {"Castle.zip",   "Existing.zip", " Spaced .zip",  ".hidden.zip",
                                         "\xFF\xFE.zip", "level.zip",    "tab\there.zip", "a.b.c.zip"};
  std::vector<tervane_archive::testing::ZipEntry> entries;
  const std::string_view text(reinterpret_cast<const char*>(rest.data()), rest.size());
  for (std::size_t at = 0; at < text.size() && entries.size() < 32;) {
    auto name_end = text.find('\0', at);
    if (name_end == std::string_view::npos) name_end = text.size();
    auto content_end = name_end < text.size() ? text.find('\0', name_end + 1) : text.size();
    if (content_end == std::string_view::npos) content_end = text.size();
    tervane_archive::testing::ZipEntry entry;
    entry.name = std::string(text.substr(at, name_end - at));
    if (name_end < text.size()) entry.content = std::string(text.substr(name_end + 1, content_end - name_end - 1));
    // Some archives mark every other entry as a Unix link or a folder, with the content as target.
    if ((mode & 0x10) != 0 && entries.size() % 2 == 1) {
      entry.attributes = tervane_archive::testing::Attributes::Unix;
      entry.unix_mode = (mode & 0x20) != 0 ? 0040755 : 0120777;
    }
    entries.push_back(std::move(entry));
    at = content_end + 1;
  }

  tervane_testkit::TempDir dir("saves-fuzz");
  const fs::path game = dir.path() / "game";
  const fs::path archive = dir.path() / "downloads" / archives[(mode >> 1) % std::size(archives)];
  fs::create_directories(archive.parent_path());
  // libzip writes no file at all for an archive without entries.
  if (entries.empty() || !tervane_archive::testing::write_zip(archive, entries)) return 0;
  // Names as the zip layer reads them (CP437 when not UTF-8), in the order they were added.
  std::vector<std::string> read_names;
  {
    auto reader = tervane_archive::zip::Reader::open(archive);
    if (!reader || reader->count() != entries.size()) std::abort();
    for (std::uint64_t i = 0; i < reader->count(); ++i) {
      auto entry = reader->entry(i);
      if (!entry) std::abort();
      read_names.push_back(entry->name);
    }
  }
  tervane_testkit::write_file(game / "saves" / "Existing" / "level.dat", "kept");
  tervane_testkit::write_file(game / "saves" / "Castle" / "level.dat", "kept too");
  tervane_testkit::write_file(game / "options.txt", "lang:en_us");
  tervane_testkit::write_file(dir.path() / "outside.txt", "beside the game");
  tervane_testkit::write_file(dir.path() / "level.dat", "above the game");
  const auto before = tervane_testkit::tree_snapshot(dir.path());

  auto imported = saves::import_zip(game, archive);
  auto after = tervane_testkit::tree_snapshot(dir.path());
  if (!imported) {
    if (imported.error().message().empty()) std::abort();
    if (after != before) std::abort();
    return 0;
  }
  const std::string& name = *imported;
  if (!tervane_core::instances::modpack::is_safe_file_name(name) || name.starts_with('.')) std::abort();
  if (!tervane_text::is_valid_utf8(name)) std::abort();
  const fs::path world = game / "saves" / name;
  if (world.parent_path() != game / "saves") std::abort();
  const std::string prefix = fs::path("game/saves/" + name).string() + "/";
  if (before.contains(prefix.substr(0, prefix.size() - 1))) std::abort();
  if (after[prefix.substr(0, prefix.size() - 1)] != "d") std::abort();
  if (!after.contains(prefix + "level.dat") || after[prefix + "level.dat"].front() != 'f') std::abort();
  for (const auto& [path, kind] : after) {
    if (!path.starts_with(prefix) && path != prefix.substr(0, prefix.size() - 1)) {
      const auto it = before.find(path);
      if (it == before.end() || it->second != kind) std::abort();
      continue;
    }
    if (kind == "l" || kind == "?") std::abort();
    if (kind.front() != 'f') continue;
    // Each file holds the content of an entry whose name ends in the file's path.
    const std::string relative = path.substr(prefix.size());
    bool found = false;
    for (std::size_t i = 0; i < entries.size(); ++i) {
      if (entries[i].content != std::string_view(kind).substr(1)) continue;
      const auto clean = tervane_archive::zip::relative_name(read_names[i]);
      if (clean && (*clean == relative || clean->ends_with("/" + relative))) found = true;
    }
    if (!found) std::abort();
  }
  for (const auto& [path, kind] : before) {
    if (!after.contains(path)) std::abort();
  }
  if (saves::sweep_temporary(game) != 0) std::abort();
  return 0;
}

}  // namespace saves_fuzzing

namespace fuzz_targets {

int saves_fuzz(const std::uint8_t* data, std::size_t size) {
  using namespace saves_fuzzing;
  if (size < 1) return 0;
  const std::span<const std::uint8_t> rest(data + 1, size - 1);
  return (data[0] & 1) == 0 ? scan_one(data[0], rest) : import_one(data[0], rest);
}

}  // namespace fuzz_targets
