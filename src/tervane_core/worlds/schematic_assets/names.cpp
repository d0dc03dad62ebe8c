/*
 * Collects block names from each installed client in turn, taking English out of the jar and
 * Chinese from the shared assets folder. Both lookups return nothing at the first step that fails,
 * and `add_language` then leaves the table as it was, so a damaged client costs its own names and
 * no one else's. Documents and language files are read under the same size cap.
 */
#include "tervane_core/worlds/schematic_assets/names.hpp"

#include <algorithm>
#include <optional>
#include <string>

#include "tervane_archive/zip.hpp"
#include "tervane_core/worlds/schematic_assets/detail/files.hpp"
#include "tervane_io/hex.hpp"
#include "tervane_json/json.hpp"

namespace tervane_core::worlds::schematic_assets {

namespace fs = std::filesystem;
namespace release = tervane_minecraft::release;

namespace {

std::optional<std::string> english_of(const fs::path& jar) {
  auto archive = tervane_archive::zip::Reader::open(jar);
  if (!archive) return std::nullopt;
  auto index = archive->find("assets/minecraft/lang/en_us.json");
  if (!index) return std::nullopt;
  // Read in pieces up to the cap, whatever size the entry declares.
  auto bytes = archive->read_prefix(*index, max_document_bytes + 1);
  // The read asks for one byte past the cap: a result of exactly `max_document_bytes` is a whole
  // file and is kept, one byte more means the file is too large.
  if (!bytes || bytes->size() > max_document_bytes) return std::nullopt;
  return std::move(*bytes);
}

// The hash becomes a folder and a file name, so hex digits alone keep separators and dots out of
// the path, and more than two are needed for the two-digit folder prefix.
bool is_hex_hash(std::string_view hash) {
  return hash.size() > 2 && std::ranges::all_of(hash, [](char c) { return tervane_io::hex_digit_value(c) >= 0; });
}

std::optional<std::string> chinese_of(const fs::path& jar, const fs::path& assets) {
  fs::path document_path = jar;
  // Only the last extension changes: 1.21.4/1.21.4.jar leads to 1.21.4/1.21.4.json.
  document_path.replace_extension(".json");
  auto text = detail::read_capped(document_path, max_document_bytes);
  if (!text) return std::nullopt;
  auto document = release::ReleaseManifest::decode_json(*text);
  if (!document || !document->asset_index) return std::nullopt;
  const std::string& id = document->asset_index->id;
  // The id becomes a file name under the indexes folder: one plain part only.
  if (!storage::is_plain_component(id)) return std::nullopt;
  auto index_text = detail::read_capped(assets / "indexes" / (id + ".json"), max_document_bytes);
  if (!index_text) return std::nullopt;
  auto index = tervane_json::parse(*index_text);
  if (!index) return std::nullopt;
  auto objects = index->ref().find("objects");
  if (!objects) return std::nullopt;
  auto entry = objects->find("minecraft/lang/zh_cn.json");
  if (!entry) return std::nullopt;
  auto hash_value = entry->find("hash");
  if (!hash_value) return std::nullopt;
  auto hash = hash_value->as_string();
  if (!hash || !is_hex_hash(*hash)) return std::nullopt;
  const std::string name(*hash);
  // Objects are filed under the first two digits of their hash, so ab12... is read from
  // objects/ab/ab12...
  return detail::read_capped(assets / "objects" / name.substr(0, 2) / name, max_document_bytes);
}

void add_language(tervane_block_assets::BlockNames& names, const std::string& language,
                  const std::optional<std::string>& bytes) {
  if (!bytes) return;
  auto entries = tervane_block_assets::names_in_lang_file(
      std::span(reinterpret_cast<const std::uint8_t*>(bytes->data()), bytes->size()));
  // Bytes that do not parse as a language file are skipped just like absent ones.
  if (entries) names.add(language, *entries);
}

}  // namespace

tervane_block_assets::BlockNames installed_names(std::span<const InstalledClient> clients, const fs::path& assets) {
  tervane_block_assets::BlockNames names;
  // Clients must be added in the given order, because precedence between them depends on it.
  for (const InstalledClient& client : clients) {
    add_language(names, "en_us", english_of(client.jar));
    add_language(names, "zh_cn", chinese_of(client.jar, assets));
  }
  return names;
}

}  // namespace tervane_core::worlds::schematic_assets
