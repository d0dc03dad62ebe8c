// BundleStore: this machine's side of the block-asset service. It keeps the last fetched
// `blocks.json` and the files the index names in `cache/block-assets/bundle/1`, says whether a
// file is present (name and size), downloads files with their SHA-256 checked, and opens stored
// files for the block-asset readers after checking their digest again (a file that no longer
// matches is deleted, so the next request fetches it anew).
//
//   BundleStore store = BundleStore::from_environment(layout.model_cache());
//   auto index = store.cached_index();                             // blocking
//   auto path = store.download(engine, chain, index->file_of(v), token);
//   auto pack = store.slice(index->file_of(v), v.id);              // blocking
//
// The service's address comes from TERVANE_BLOCK_ASSETS_URL and has no default: no public
// service exists. Without one every fetch finds no source. Plain http is taken only for a
// loopback host, since the index is what vouches for every file's digest.
#pragma once

#include <cstdint>
#include <expected>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "tervane_block_assets/block_names.hpp"
#include "tervane_block_assets/catalog.hpp"
#include "tervane_block_assets/entity/entity_bundle.hpp"
#include "tervane_block_assets/pack.hpp"
#include "tervane_core/worlds/schematic_assets/error.hpp"
#include "tervane_core/worlds/schematic_assets/index.hpp"
#include "tervane_transfer/cancel.hpp"
#include "tervane_transfer/engine.hpp"
#include "tervane_transfer/sources.hpp"

namespace tervane_core::worlds::schematic_assets {

inline constexpr std::string_view base_variable = "TERVANE_BLOCK_ASSETS_URL";
inline constexpr std::string_view index_name = "blocks.json";

// SHA-256 as 64 lower-case hex digits.
std::string sha256_hex(std::span<const std::uint8_t> bytes);

// The service's base address from the variable's value: valid UTF-8, ending with "/", and either
// https or http to a loopback host (localhost, 127.0.0.0/8, ::1); nothing otherwise.
std::optional<std::string> base_from_env(std::optional<std::string_view> value);

template <class T>
using AssetsResult = std::expected<T, SchematicAssetsError>;

class BundleStore {
 public:
  // `cache_folder`: the block-asset cache folder; the store lives in its "bundle/1".
  BundleStore(const std::filesystem::path& cache_folder, std::optional<std::string> base);
  // The base address read from TERVANE_BLOCK_ASSETS_URL now.
  static BundleStore from_environment(const std::filesystem::path& cache_folder);

  const std::filesystem::path& folder() const noexcept { return folder_; }
  const std::optional<std::string>& base() const noexcept { return base_; }

  // Present: the file exists and, when the index gives a size, has that size.
  bool has(const BundleFile& file) const;
  std::filesystem::path path_of(const BundleFile& file) const { return folder_ / file.file; }

  // Blocking. The stored index, or nothing when it is missing or does not parse.
  std::optional<BundleIndex> cached_index() const;
  // Blocking. The stored file's bytes once their digest matches; a mismatch deletes the file.
  AssetsResult<std::vector<std::uint8_t>> checked(const BundleFile& file) const;
  AssetsResult<tervane_block_assets::BakedPack> slice(const BundleFile& file, std::string_view pack) const;
  AssetsResult<tervane_block_assets::BlockNames> names(const BundleFile& file) const;
  AssetsResult<tervane_block_assets::entity::EntityLayers> entity_layers(const BundleFile& file,
                                                                         std::string_view version) const;
  // One catalogue per pack name, in order; the first failing name fails the whole call.
  AssetsResult<std::vector<tervane_block_assets::BlockCatalog>> catalogs(const BundleFile& file,
                                                                         std::span<const std::string> packs) const;

  // Downloads a bundle file through the engine (which checks digest and size and publishes it
  // in one step); a failed transfer leaves no file behind.
  AssetsResult<std::filesystem::path> download(const tervane_transfer::TransferEngine& engine,
                                               const tervane_transfer::SourceChain& chain, const BundleFile& file,
                                               const tervane_transfer::CancellationToken& token) const;
  // Fetches the index from the first candidate whose answer parses and stores it as
  // `blocks.json` (a failed store is ignored). `NotOnServer` when a candidate answered.
  AssetsResult<BundleIndex> fetch_index(const tervane_transfer::TransferEngine& engine,
                                        const tervane_transfer::SourceChain& chain,
                                        const tervane_transfer::CancellationToken& token = {}) const;
  // Fetches a small file (the names file) into memory, takes the first answer whose digest
  // matches, and stores it.
  AssetsResult<std::filesystem::path> fetch_small(const tervane_transfer::TransferEngine& engine,
                                                  const tervane_transfer::SourceChain& chain, const BundleFile& file,
                                                  const tervane_transfer::CancellationToken& token = {}) const;

 private:
  std::vector<std::string> candidates(const tervane_transfer::SourceChain& chain, std::string_view name) const;
  std::vector<std::string> local_candidates(const tervane_transfer::SourceChain& chain, std::string_view name) const;

  std::filesystem::path folder_;
  std::optional<std::string> base_;
};

}  // namespace tervane_core::worlds::schematic_assets
