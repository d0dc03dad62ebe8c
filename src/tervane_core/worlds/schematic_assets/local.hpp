// The local block-asset cache (`cache/block-assets/local`): what each of a game's resource
// sources holds, kept per source under its identity so listing sources does not reopen
// unchanged packs, and the overlay layers baked from those sources (layers.hpp).
//
//   LocalCache cache(layout.model_cache());
//   Scan held = cache.scan(pack_folder);          // counted once, then read back by its stamp
//   auto overlay = cache.bake_over(base_key, base, {{pack_folder}, {mod_jar}});
//   std::string suffix = look(sources);           // "-" and 16 hex digits, "" for none
//
// A source's identity is a SHA-1 over the paths, sizes and nanosecond modification times of
// its files (never their contents), so a touched file is a changed source. Everything here is
// blocking file work without locks; callers run it on the blocking pool.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <map>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "tervane_block_assets/pack.hpp"
#include "tervane_core/worlds/schematic_assets/error.hpp"
#include "tervane_json/record.hpp"

namespace tervane_core::worlds::schematic_assets {

using Identity = std::array<std::uint8_t, 20>;

// Fails with `Io` when the source, or anything in a source folder, cannot be listed or examined.
std::expected<Identity, SchematicAssetsError> identity(const std::filesystem::path& source);
std::string identity_hex(const Identity& id);
// The path as text, invalid UTF-8 replaced: what identities, keys and scan names are made of.
std::string path_text(const std::filesystem::path& path);

std::string look(std::span<const std::filesystem::path> sources);

namespace scan {

// A model file larger than this is not read for the custom-loader test and counts as plain.
inline constexpr std::size_t max_model_bytes = 8u << 20;

struct Scan {
  std::uint32_t blocks = 0;
  std::uint32_t assets = 0;
  std::uint32_t custom_models = 0;
  bool unreadable = false;
  bool operator==(const Scan&) const = default;
};

struct Kept {
  std::string stamp;
  Scan scan;
  bool operator==(const Kept&) const = default;
};

enum class Counted : std::uint8_t { Nothing, Blockstate, Asset, Model };

// What a file of a source counts as, by its name relative to the source (slashes between
// parts): "assets/<namespace>/<category>/...", exact and case-sensitive.
Counted classify(std::string_view name);
// True when the model's top level has a "loader" key; only text holding the quoted word is
// parsed at all.
bool names_custom_loader(std::string_view model);

// Adds one file to the counts; `content` is called only for a model and gives its bytes, or
// nothing when they cannot be read or pass `max_model_bytes`.
template <class Content>
void read(std::string_view name, Scan& counts, Content&& content) {
  switch (classify(name)) {
    case Counted::Blockstate:
      ++counts.blocks;
      ++counts.assets;
      break;
    case Counted::Asset:
      ++counts.assets;
      break;
    case Counted::Model:
      ++counts.assets;
      if (auto bytes = content(); bytes && names_custom_loader(*bytes)) ++counts.custom_models;
      break;
    case Counted::Nothing:
      break;
  }
}

// Counts an archive's entries; `unreadable` when it is not a readable zip.
Scan count_archive(const std::filesystem::path& archive);
Scan count_archive_bytes(std::span<const std::uint8_t> bytes);

tervane_json::Record<Scan> json_record(tervane_json::Tag<Scan>);
tervane_json::Record<Kept> json_record(tervane_json::Tag<Kept>);

}  // namespace scan

using scan::Scan;

// One overlay source of a bake: a resource-pack folder, or a zip or jar file.
struct Keyed {
  std::filesystem::path path;
};

class LocalCache {
 public:
  // The cache lives in "local" inside `block_asset_cache`; nothing is touched until a write.
  explicit LocalCache(const std::filesystem::path& block_asset_cache) : dir_(block_asset_cache / "local") {}

  const std::filesystem::path& dir() const noexcept { return dir_; }

  // Never fails: a source that cannot be examined is unreadable and nothing is stored for it.
  Scan scan(const std::filesystem::path& source) const;

  // The overlay baked from `sources` over `base`, from a stored layer when one was made from
  // exactly these sources at their present identities. `base_key` names the base. Stale
  // layers are swept and at most eight stay after a store. Callers pass at least one source.
  std::expected<tervane_block_assets::BakedPack, SchematicAssetsError> bake_over(
      std::string_view base_key, const tervane_block_assets::BakedPack& base, std::span<const Keyed> sources) const;
  // Removes every layer made from this source; never fails.
  void forget(const std::filesystem::path& source) const;

 private:
  void sweep(const std::map<std::string, std::string>& known) const;
  void store(const std::filesystem::path& layer, std::span<const Keyed> sources,
             const tervane_block_assets::BakedPack& baked) const;
  void trim() const;

  std::filesystem::path dir_;
};

}  // namespace tervane_core::worlds::schematic_assets
