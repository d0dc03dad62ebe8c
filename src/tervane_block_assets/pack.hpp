// The baked pack: the one record that carries baked block assets from the baker to every
// consumer, with its meta (versions, one stamp per source, what was left out) and its assets.
// Every map is ordered by key, so equal content gives equal bytes.
//
//   BakedPack pack = ...;                                         // from bake_over or a bundle
//   if (const Image* image = pack.assets.texture_image("minecraft:block/stone")) draw(*image);
//   std::string model = namespaced("block/stone");                // "minecraft:block/stone"
//
#pragma once

#include <array>
#include <cstdint>
#include <expected>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "tervane_block_assets/blockstate_record.hpp"
#include "tervane_block_assets/error.hpp"
#include "tervane_block_assets/model_record.hpp"
#include "tervane_block_assets/texture.hpp"
#include "tervane_json/record.hpp"

namespace tervane_block_assets {

enum class SourceKind : std::uint8_t { Archive, Directory };

struct SourceStamp {
  SourceKind kind = SourceKind::Archive;
  std::optional<std::string> sha1;  // hex SHA-1 of an archive source
  std::uint32_t blocks = 0;         // blockstate files the source held
  std::uint32_t assets = 0;         // files of the five baked kinds it held
  bool unreadable = false;          // contributed nothing; the reason stands in `skipped`
  bool operator==(const SourceStamp&) const = default;
};

struct PackMeta {
  std::optional<std::uint32_t> data_version;
  std::optional<std::string> game_version;
  std::vector<SourceStamp> sources;  // in layering order, later overriding earlier
  std::vector<std::string> skipped;  // "{name}: {problem}" lines
  bool operator==(const PackMeta&) const = default;
};

// The longest side, in blocks, of a painting the game accepts. The mesher draws a back for every
// block, so a variant of 100,000 x 100,000 from a pack or a bundle would need tens of billions of
// faces.
inline constexpr std::uint32_t max_painting_blocks = 16;

struct PaintingVariant {
  std::uint32_t width = 0;  // blocks
  std::uint32_t height = 0;
  std::string texture;  // "{namespace}:painting/{path}"
  bool operator==(const PaintingVariant&) const = default;
};

using Rgb = std::array<std::uint8_t, 3>;

struct BakedAssets {
  std::map<std::string, BakedBlockstate> blockstates;
  std::map<std::string, BakedModel> models;
  std::map<std::string, BakedTexture> textures;
  // Invariant expected by readers: every texture's hash is a key here.
  std::map<ContentHash, Image> images;
  std::map<std::string, Rgb> tint_samples;  // colormap name ("grass") to one sampled colour
  std::map<std::string, ParentModel> parents;
  std::map<std::string, PaintingVariant> paintings;

  // The image of the texture of exactly this name; nothing when the texture or its image is
  // missing.
  const Image* texture_image(std::string_view texture) const;
  bool operator==(const BakedAssets&) const = default;
};

struct BakedPack {
  PackMeta meta;
  BakedAssets assets;

  // A bundle holding this pack alone, named "pack" (container.cpp), and back. Only the images
  // that textures name come back.
  std::expected<std::vector<std::uint8_t>, ContainerError> to_bytes() const;
  static std::expected<BakedPack, ContainerError> from_bytes(std::span<const std::uint8_t> bytes);
  bool operator==(const BakedPack&) const = default;
};

// The name itself when it holds a colon anywhere, else "minecraft:" + name.
std::string namespaced(std::string_view name);

tervane_json::Enumeration<SourceKind> json_enum(tervane_json::Tag<SourceKind>);
tervane_json::Record<SourceStamp> json_record(tervane_json::Tag<SourceStamp>);
tervane_json::Record<PackMeta> json_record(tervane_json::Tag<PackMeta>);
tervane_json::Record<PaintingVariant> json_record(tervane_json::Tag<PaintingVariant>);

}  // namespace tervane_block_assets
