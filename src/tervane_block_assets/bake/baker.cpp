/*
 * Bakes in two phases: `bake_layers` first merges the sources into one `Layers`, with names
 * already settled, then runs the bake steps over the merged maps. Those steps depend on their
 * order. Blockstates and item names decide the bake set, the bake set decides which models are
 * pulled from the base and baked, and the baked models help decide which textures are decoded.
 * Paintings and tints come last because they read the decoded images. Problems gather in
 * `pack.meta.skipped` in the order the steps meet them.
 */
#include "tervane_block_assets/bake/baker.hpp"

#include <set>
#include <string_view>

#include <fmt/format.h>

#include "tervane_block_assets/bake/blockstate.hpp"
#include "tervane_block_assets/bake/model.hpp"
#include "tervane_block_assets/bake/texture_renames.hpp"
#include "tervane_block_assets/detail/framed_file.hpp"
#include "tervane_block_assets/detail/png.hpp"
#include "tervane_json/json.hpp"
#include "tervane_text/utf8.hpp"

namespace tervane_block_assets::bake {

namespace {

using source::AssetKind;
using Bytes = std::vector<std::uint8_t>;

// A name without a colon comes back whole; "minecraft:block/stone" gives "block/stone". The result
// is a view into the caller's string and must not outlive it.
std::string_view after_colon(std::string_view name) {
  std::size_t colon = name.find(':');
  return colon == std::string_view::npos ? name : name.substr(colon + 1);
}

// Textures baked even when no model names them: what the mesher and the icon painter look up
// by name.
bool wanted_texture(std::string_view name) {
  // The namespace is dropped before matching, so "x:block/a" is wanted just as "minecraft:block/a"
  // is.
  std::string_view path = after_colon(name);
  for (std::string_view prefix : {"block/", "colormap/", "entity/", "painting/", "particle/"}) {
    if (path.starts_with(prefix)) return true;
  }
  return path == "gui/container/generic_54" || path == "font/ascii";
}

// Narrows by keeping the low 32 bits, so 4294967298 becomes 2 rather than nothing. A missing
// value, or one `as_u64` gives no number for, yields nothing.
std::optional<std::uint32_t> low_bits(std::optional<tervane_json::ValueRef> value) {
  if (!value) return std::nullopt;
  auto n = value->as_u64();
  if (!n) return std::nullopt;
  return static_cast<std::uint32_t>(*n);
}

// A "builtin/" parent ends the chain like a missing one, because no model document stands behind
// it. The result is namespaced so that it can be looked up directly in maps keyed by entry id.
std::optional<std::string> parent_name(tervane_json::ValueRef document) {
  auto parent = document.find("parent");
  if (!parent || !parent->is_string() || parent->as_string()->starts_with("builtin/")) return std::nullopt;
  return namespaced(*parent->as_string());
}

// The working state of one bake.
struct Layers {
  std::map<std::string, tervane_json::Value> blockstates;
  ModelDocuments models;
  std::map<std::string, tervane_json::Value> paintings;
  // Keyed by the canonical texture name, as is `texture_meta`, so `bake_textures` finds a
  // texture's animation under the same key even when the files carried an old name.
  std::map<std::string, Bytes> textures;
  std::map<std::string, Bytes> texture_meta;
  std::optional<std::uint32_t> data_version;
  std::optional<std::string> game_version;
};

// A pack's JSON file as the game reads it: a leading byte-order mark, which editors on Windows
// write and the game's reader skips, is no part of the document.
std::expected<tervane_json::Value, tervane_json::JsonError> parse_asset(std::span<const std::uint8_t> bytes) {
  return tervane_json::parse(tervane_text::without_byte_order_mark(detail::as_text(bytes)));
}

// A file that does not parse leaves both versions as they were. `bake_layers` calls this for one
// source after another until a data version is found.
void read_version(Layers& layers, const Bytes& bytes) {
  auto document = parse_asset(bytes);
  if (!document) return;
  // A data version beyond 32 bits is no version this game has had.
  if (auto world = document->find("world_version"); world && world->as_u64() && *world->as_u64() <= UINT32_MAX)
    layers.data_version = static_cast<std::uint32_t>(*world->as_u64());
  // Assigned even when there is no id: the name from an earlier file that had no data version must
  // not end up beside the data version of this one.
  auto id = document->find("id");
  layers.game_version = id && id->is_string() ? std::optional<std::string>(*id->as_string()) : std::nullopt;
}

// Called from the lowest source to the highest, since a later call overwrites names set by an
// earlier one. It moves the texture bytes out of `read`, so those entries are spent afterwards.
void layer_entries(Layers& layers, source::ReadSource& read, std::vector<std::string>& skipped) {
  // Gathered before the main loop because the check for a renamed texture must not depend on
  // whether the new name comes before or after the old one in the source.
  std::set<std::string> own_textures;
  for (const auto& entry : read.entries) {
    if (entry.kind == AssetKind::Texture) own_textures.insert(entry.id());
  }
  for (auto& entry : read.entries) {
    std::string name = entry.id();
    switch (entry.kind) {
      case AssetKind::Blockstate:
      case AssetKind::Model:
      case AssetKind::Painting: {
        auto document = parse_asset(entry.bytes);
        if (!document) {
          // The map is not touched here, so a lower source's document of the same name stays in
          // force when this one does not parse.
          skipped.push_back(fmt::format("{}: {}", name, document.error().message()));
          break;
        }
        auto& map = entry.kind == AssetKind::Blockstate ? layers.blockstates
                    : entry.kind == AssetKind::Model    ? layers.models
                                                        : layers.paintings;
        map.insert_or_assign(name, std::move(*document));
        break;
      }
      case AssetKind::Texture:
      case AssetKind::TextureMeta: {
        // Meta files are renamed by the same rule. `own_textures` holds texture ids alone, so when
        // the source has a texture under the new name, both the old texture and the old meta file
        // are dropped.
        std::string canonical = canonical_texture(name);
        // The source's own file under the new name wins over its file under an old one.
        if (canonical != name && own_textures.contains(canonical)) break;
        auto& map = entry.kind == AssetKind::Texture ? layers.textures : layers.texture_meta;
        map.insert_or_assign(std::move(canonical), std::move(entry.bytes));
        break;
      }
    }
  }
}

// A baked blockstate has either variants or multipart cases; the second branch dereferences
// `multipart()` on the strength of that. Models named several times collapse in the set.
void collect_models(const BakedBlockstate& blockstate, std::set<std::string>& bake_set) {
  if (const auto* variants = blockstate.variants()) {
    for (const auto& [key, list] : *variants) {
      for (const auto& one : list) bake_set.insert(one.model);
    }
  } else {
    for (const auto& one : *blockstate.multipart()) {
      for (const auto& variant : one.apply) bake_set.insert(variant.model);
    }
  }
}

// Puts the base's models that a chain needs and the sources lack in front of model baking.
void pull_from_base(const BakedPack& base, ModelDocuments& models, std::set<std::string>& bake_set) {
  // A source model that overrides one of the base's is baked without any source blockstate asking
  // for it, since the blockstate using it may be in the base.
  for (const auto& [name, document] : models) {
    if (base.assets.models.contains(name)) bake_set.insert(name);
  }
  for (const std::string& start : bake_set) {
    std::string current = start;
    // The bound also ends a chain that loops, such as a to b and back to a, which would otherwise
    // run forever.
    for (std::size_t looked = 0; looked < max_parent_chain; ++looked) {
      auto found = models.find(current);
      if (found == models.end()) {
        std::expected<tervane_json::Value, tervane_json::JsonError> document;
        // The parent template is tried first. A flattened model has its texture references already
        // resolved to names, which leaves a child nothing to fill in.
        if (auto parent = base.assets.parents.find(current); parent != base.assets.parents.end())
          document = tervane_json::to_value(parent->second);
        else if (auto model = base.assets.models.find(current); model != base.assets.models.end())
          document = tervane_json::to_value(from_flattened(model->second));
        else
          break;
        // A gap in the chain is not reported here; `bake_model` meets the same gap later and deals
        // with it.
        if (!document) break;
        // Storing the document among the sources' models lets `bake_model` resolve it, and lets
        // other chains through the same parent find it without asking the base again.
        found = models.insert_or_assign(current, std::move(*document)).first;
      }
      auto next = parent_name(found->second.ref());
      if (!next) break;
      current = std::move(*next);
    }
  }
}

// Needs `pack.assets.models` complete, because the names to decode are the wanted ones from the
// sources plus those the baked models mention.
void bake_textures(const Layers& layers, BakedPack& pack, std::vector<std::string>& skipped) {
  std::set<std::string> names;
  for (const auto& [name, bytes] : layers.textures) {
    if (wanted_texture(name)) names.insert(name);
  }
  for (const auto& [name, model] : pack.assets.models) {
    for (const auto& [variable, texture] : model.textures) names.insert(texture);
    for (const auto& element : model.elements) {
      for (const auto& [direction, face] : element.faces) {
        if (face.texture) names.insert(*face.texture);
      }
    }
  }
  for (const std::string& name : names) {
    auto file = layers.textures.find(name);
    // A model may name a texture the sources do not hold; it is passed over without a line in
    // `skipped`.
    if (file == layers.textures.end()) continue;
    auto image = detail::decode_png(file->second);
    if (!image) {
      skipped.push_back(fmt::format("{}: {}", name, image.error()));
      continue;
    }
    // The hash is the image's key, so textures with the same pixels share one stored image. It
    // must be taken before the image is moved into the map on the next line.
    BakedTexture texture{image->hash(), std::nullopt};
    pack.assets.images.try_emplace(texture.image, std::move(*image));
    if (auto meta = layers.texture_meta.find(name); meta != layers.texture_meta.end())
      texture.animation = animation(meta->second);
    pack.assets.textures.insert_or_assign(name, std::move(texture));
  }
}

// Takes painting sizes from the textures at 16 pixels a block: 32x16 becomes 2 wide and 1 high.
// Sides that are no multiple of 16, such as 20, are left out.
void derive_paintings(BakedPack& pack) {
  constexpr std::string_view prefix = "minecraft:painting/";
  for (const auto& [name, texture] : pack.assets.textures) {
    if (!name.starts_with(prefix)) continue;
    std::string_view rest = std::string_view(name).substr(prefix.size());
    if (rest == "back" || rest.find('/') != std::string_view::npos || rest.starts_with("paintings_")) continue;
    const Image* image = pack.assets.texture_image(name);
    if (image == nullptr || image->width % 16 != 0 || image->height % 16 != 0) continue;
    pack.assets.paintings.insert_or_assign("minecraft:" + std::string(rest),
                                           PaintingVariant{image->width / 16, image->height / 16, name});
  }
}

void sample_tints(BakedPack& pack) {
  constexpr std::string_view prefix = "minecraft:colormap/";
  // Column 50, row 173 of the 256x256 colormap: the colour the icons are tinted with.
  constexpr std::size_t offset = (173 * 256 + 50) * 4;
  for (const auto& [name, texture] : pack.assets.textures) {
    if (!name.starts_with(prefix)) continue;
    const Image* image = pack.assets.texture_image(name);
    // The size check keeps the fixed offset in range as well: it is 177352, and a 256x256 image of
    // 4 bytes a pixel holds 262144.
    if (image == nullptr || image->width != 256 || image->height != 256) continue;
    pack.assets.tint_samples.insert_or_assign(
        name.substr(prefix.size()), Rgb{image->pixels[offset], image->pixels[offset + 1], image->pixels[offset + 2]});
  }
}

}  // namespace

std::map<std::string, PaintingVariant> painting_variants(const std::map<std::string, tervane_json::Value>& documents) {
  std::map<std::string, PaintingVariant> paintings;
  for (const auto& [name, document] : documents) {
    auto asset = document.find("asset_id");
    auto width = document.find("width");
    auto height = document.find("height");
    if (!asset || !asset->is_string() || !width || !height) continue;
    auto w = width->as_u64();
    auto h = height->as_u64();
    // Compared as 64-bit numbers before the casts below, since 4294967296 would narrow to 0 and
    // pass.
    if (!w || !h || *w > max_painting_blocks || *h > max_painting_blocks) continue;
    std::string id = namespaced(*asset->as_string());
    std::size_t colon = id.find(':');
    // The key is the document's name, while the texture comes from "asset_id": "x:pic" gives
    // "x:painting/pic".
    paintings.insert_or_assign(
        name, PaintingVariant{static_cast<std::uint32_t>(*w), static_cast<std::uint32_t>(*h),
                              fmt::format("{}:painting/{}", id.substr(0, colon), id.substr(colon + 1))});
  }
  return paintings;
}

std::optional<Animation> animation(std::span<const std::uint8_t> mcmeta) {
  auto document = parse_asset(mcmeta);
  if (!document) return std::nullopt;
  auto value = document->find("animation");
  if (!value) return std::nullopt;
  Animation result;
  if (auto frames = value->find("frames"); frames && frames->is_array()) {
    // Makes the list present even if it stays empty, which differs from an animation without
    // "frames".
    result.frames.emplace();
    // A frame is either a bare index or an object with "index" and perhaps "time". Anything else
    // is dropped, and the frames after it move up.
    for (std::size_t i = 0; i < frames->size(); ++i) {
      tervane_json::ValueRef frame = frames->at(i);
      if (auto index = low_bits(frame)) {
        result.frames->push_back({*index, std::nullopt});
      } else if (auto index = low_bits(frame.find("index"))) {
        result.frames->push_back({*index, low_bits(frame.find("time"))});
      }
    }
  }
  result.frametime = low_bits(value->find("frametime")).value_or(1);
  if (auto interpolate = value->find("interpolate")) result.interpolate = interpolate->as_bool().value_or(false);
  result.width = low_bits(value->find("width"));
  result.height = low_bits(value->find("height"));
  return result;
}

std::expected<BakedPack, BakeError> bake_layers(const BakedPack* base, std::span<const source::AssetSource> sources) {
  BakedPack pack;
  std::vector<std::string>& skipped = pack.meta.skipped;
  Layers layers;
  bool version_found = false;
  for (std::size_t i = 0; i < sources.size(); ++i) {
    auto read = source::read_source(sources[i]);
    if (!read) {
      if (base == nullptr && i == 0) return std::unexpected(read.error());
      skipped.push_back(read.error().message());
      SourceStamp stamp;
      stamp.kind =
          sources[i].form == source::AssetSource::Form::Directory ? SourceKind::Directory : SourceKind::Archive;
      // An unreadable source still gets a stamp, so `meta.sources` keeps one entry per source in
      // stack order.
      stamp.unreadable = true;
      pack.meta.sources.push_back(stamp);
      continue;
    }
    read->stamp.assets = static_cast<std::uint32_t>(read->entries.size());
    read->stamp.blocks = static_cast<std::uint32_t>(std::count_if(
        read->entries.begin(), read->entries.end(), [](const auto& e) { return e.kind == AssetKind::Blockstate; }));
    pack.meta.sources.push_back(read->stamp);
    // Unlike assets, where the last source wins, the version comes from the lowest source that
    // gives a data version.
    if (!version_found && read->version) {
      read_version(layers, *read->version);
      version_found = layers.data_version.has_value();
    }
    layer_entries(layers, *read, skipped);
  }
  pack.meta.data_version = layers.data_version;
  pack.meta.game_version = layers.game_version;

  std::set<std::string> bake_set;
  for (const auto& [name, document] : layers.blockstates) {
    auto baked = bake_blockstate(document.ref());
    if (!baked) {
      skipped.push_back(fmt::format("{}: {}", name, baked.error()));
      continue;
    }
    collect_models(*baked, bake_set);
    pack.assets.blockstates.insert_or_assign(name, std::move(*baked));
  }
  for (const auto& [name, document] : layers.models) {
    // No blockstate refers to item models, so they enter the bake set by name.
    if (std::size_t colon = name.find(':'); colon != std::string::npos && name.compare(colon + 1, 5, "item/") == 0)
      bake_set.insert(name);
  }

  // Model files may use old texture names; mapping them here makes them match the keys in
  // `layers.textures`.
  TextureMapping textures = [](const std::string& name) -> std::optional<std::string> {
    return canonical_texture(name);
  };
  std::set<std::string> parent_names;
  for (const auto& [name, document] : layers.models) {
    if (auto parent = parent_name(document.ref())) parent_names.insert(std::move(*parent));
  }
  for (const std::string& name : parent_names) {
    if (auto document = layers.models.find(name); document != layers.models.end())
      pack.assets.parents.insert_or_assign(name, template_of(document->second.ref(), textures, skipped, name));
  }
  // Must come after the parents loop, or templates pulled from the base would be stored as this
  // pack's own, and before `bake_model`, which resolves against `layers.models`. It walks
  // `bake_set`, so that has to be filled by now.
  if (base != nullptr) pull_from_base(*base, layers.models, bake_set);

  for (const std::string& name : bake_set) {
    auto model = bake_model(name, layers.models, textures, skipped);
    if (!model) {
      skipped.push_back(fmt::format("{}: {}", name, model.error()));
      continue;
    }
    pack.assets.models.insert_or_assign(name, std::move(*model));
  }

  bake_textures(layers, pack, skipped);
  pack.assets.paintings = painting_variants(layers.paintings);
  // Sizes are guessed from textures just when there is no base and no painting document came
  // through. It needs the images `bake_textures` decoded.
  if (base == nullptr && pack.assets.paintings.empty()) derive_paintings(pack);
  sample_tints(pack);
  return pack;
}

std::expected<BakedPack, BakeError> bake_over(const BakedPack* base, std::span<const source::AssetSource> sources) {
  return bake_layers(base, sources);
}

}  // namespace tervane_block_assets::bake
