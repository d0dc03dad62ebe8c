#include "kelvara/formats/litematic.hpp"

#include <zlib.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "kelvara/nbt.hpp"
#include "tervane_json/json.hpp"
#include "tervane_nbt/writer.hpp"
#include "tervane_text/modified_utf8.hpp"

namespace kelvara::formats::litematic {
namespace {

using tervane_nbt::Tag;
using universal_schematic::UniversalSchematic;
using Compound = Tag::Compound;

constexpr std::string_view kAir = "minecraft:air";
constexpr std::int32_t kDefaultDataVersion = 4790;
// The first data version whose entity ids are namespaced.
constexpr std::int32_t kNamespacedEntityIds = 705;

entity::IdForm entity_id_form(std::int32_t data_version) {
  return data_version < kNamespacedEntityIds ? entity::IdForm::AsStored : entity::IdForm::Namespaced;
}

// The keys the writer derives from a block entity's place and id ("Pos", "x", "y", "z", and an
// "Id" text): they are not part of its data, and a conversion must not find them there.
std::shared_ptr<const nbt::NbtMap> without_derived_keys(std::shared_ptr<const nbt::NbtMap> data) {
  constexpr std::array<std::string_view, 4> position{"x", "y", "z", "Pos"};
  const bool id_text = data->get_string("Id").has_value();
  if (!id_text && std::ranges::none_of(position, [&](std::string_view key) { return data->has_key(key); })) return data;
  auto copy = std::make_shared<nbt::NbtMap>(*data);
  for (std::string_view key : position) copy->remove(key);
  if (id_text) copy->remove("Id");
  return copy;
}

std::unexpected<FormatError> fail(std::string_view message) { return std::unexpected(FormatError::from(message)); }

// The metadata keys this library writes itself; every other one (another tool's "Software",
// Litematica's "PreviewImageData", ...) is read into `other_fields` and written back unchanged.
bool owned_metadata_key(std::string_view key) {
  static constexpr std::array<std::string_view, 12> owned{"Name",
                                                          "Description",
                                                          "Author",
                                                          "TimeCreated",
                                                          "TimeModified",
                                                          "EnclosingSize",
                                                          "TotalVolume",
                                                          "TotalBlocks",
                                                          "RegionCount",
                                                          "KelvaraProvenance",
                                                          "KelvaraTransformationHistory",
                                                          "KelvaraDefinitions"};
  return std::ranges::find(owned, key) != owned.end();
}

// A required key of the given kind, or the structure error naming it.
template <class T>
std::expected<const T*, FormatError> required(const Tag& compound, std::string_view key) {
  auto found = nbt::lookup<T>(compound, key);
  if (!found) return std::unexpected(FormatError::nbt_structure(found.error()));
  return *found;
}

// An optional key: absent and another kind both read as nothing.
template <class T>
const T* optional_key(const Tag& compound, std::string_view key) {
  const Tag* found = compound.get(key);
  return found != nullptr ? found->get_if<T>() : nullptr;
}

std::expected<bounding_box::IVec3, FormatError> read_xyz(const Tag& region, std::string_view key) {
  if (auto compound = required<Compound>(region, key); !compound) return std::unexpected(compound.error());
  const Tag& inner = *region.get(key);
  bounding_box::IVec3 out;
  std::int32_t* axes[] = {&out.x, &out.y, &out.z};
  const char* names[] = {"x", "y", "z"};
  for (int i = 0; i < 3; ++i) {
    auto value = required<std::int32_t>(inner, names[i]);
    if (!value) return std::unexpected(value.error());
    *axes[i] = **value;
  }
  return out;
}

std::uint64_t saturating_add(std::uint64_t a, std::uint64_t b) {
  return a > std::numeric_limits<std::uint64_t>::max() - b ? std::numeric_limits<std::uint64_t>::max() : a + b;
}

// Measures the file against the limits before any region is built.
std::expected<void, FormatError> pre_check(const Tag& root, const limits::DecodeLimits& limits) {
  auto regions = required<Compound>(root, "Regions");
  if (!regions) return std::unexpected(regions.error());
  if ((*regions)->size() > limits.max_regions) return fail("region limit exceeded");
  std::uint64_t total = 0, entities = 0, block_entities = 0;
  for (const auto& [name, value] : **regions) {
    if (value.kind() != tervane_nbt::Kind::Compound) continue;
    auto size = read_xyz(value, "Size");
    if (!size) return std::unexpected(size.error());
    auto volume = limits.check_dimensions(std::abs(std::int64_t{size->x}), std::abs(std::int64_t{size->y}),
                                          std::abs(std::int64_t{size->z}));
    if (!volume) return std::unexpected(volume.error());
    if (__builtin_add_overflow(total, *volume, &total)) return fail("total volume overflow");
    if (total > limits.max_volume) return fail("total volume limit exceeded");
    auto palette = required<Tag::List>(value, "BlockStatePalette");
    if (!palette) return std::unexpected(palette.error());
    if ((*palette)->size() > limits.max_palette_entries) return fail("palette limit exceeded");
    if (const auto* list = optional_key<Tag::List>(value, "Entities"))
      entities = saturating_add(entities, list->size());
    if (const auto* list = optional_key<Tag::List>(value, "TileEntities"))
      block_entities = saturating_add(block_entities, list->size());
  }
  if (entities > limits.max_entities) return fail("entity limit exceeded");
  if (block_entities > limits.max_block_entities) return fail("block-entity limit exceeded");
  return {};
}

std::expected<region::Region, FormatError> read_region(const std::string& name, const Tag& value,
                                                       std::int32_t data_version) {
  auto position = read_xyz(value, "Position");
  if (!position) return std::unexpected(position.error());
  auto size = read_xyz(value, "Size");
  if (!size) return std::unexpected(size.error());
  auto made = region::Region::try_new(name, *position, *size);
  if (!made) return fail(made.error());
  region::Region region = std::move(*made);

  auto palette = required<Tag::List>(value, "BlockStatePalette");
  if (!palette) return std::unexpected(palette.error());
  std::vector<block_state::BlockState> states;
  states.reserve((*palette)->size());
  for (const Tag& entry : **palette) {
    auto state = entry.kind() == tervane_nbt::Kind::Compound ? block_state::BlockState::from_nbt(entry)
                                                             : std::unexpected(std::string());
    states.push_back(state ? std::move(*state) : block_state::BlockState(std::string(kAir)));
  }
  if (states.empty()) states.emplace_back(std::string(kAir));
  region.palette = std::move(states);

  auto words = required<Tag::LongArray>(value, "BlockStates");
  if (!words) return std::unexpected(words.error());
  const unsigned width = region::bits_per_value(region.palette.size());
  // ceil(cells * width / 64) without forming the product, which may pass 64 bits.
  const std::uint64_t cells = region.volume();
  const std::uint64_t needed = cells / 64 * width + ((cells % 64) * width + 63) / 64;
  if ((*words)->size() < needed) {
    return fail("region " + name + ": BlockStates holds " + std::to_string((*words)->size()) + " longs, " +
                std::to_string(needed) + " needed");
  }
  region.blocks = region.unpack_block_states(**words);
  const std::uint64_t length = region.palette.size();
  if (std::any_of(region.blocks.begin(), region.blocks.end(), [length](std::uint64_t v) { return v >= length; })) {
    std::uint64_t air = region::find_air_index(region.palette);
    if (air == region::Region::kNone) {
      air = region.palette.size();
      region.palette.emplace_back(std::string(kAir));
    }
    for (std::uint64_t& v : region.blocks) {
      if (v >= length) v = air;
    }
  }
  region.rebuild_palette_index();
  region.recount_air();
  region.rebuild_tight_bounds();

  if (const auto* list = optional_key<Tag::List>(value, "Entities")) {
    for (const Tag& element : *list) {
      if (element.kind() != tervane_nbt::Kind::Compound) continue;
      auto entity = entity::Entity::from_nbt(element, entity_id_form(data_version));
      if (!entity) continue;
      entity->position[0] += position->x;
      entity->position[1] += position->y;
      entity->position[2] += position->z;
      region.entities.push_back(std::move(*entity));
    }
  }
  if (const auto* list = optional_key<Tag::List>(value, "TileEntities")) {
    const bounding_box::IVec3 min = region.bounding_box.min;
    for (const Tag& element : *list) {
      if (element.kind() != tervane_nbt::Kind::Compound) continue;
      auto block_entity = block_entity::generic::BlockEntity::from_nbt(element);
      block_entity.nbt = without_derived_keys(std::move(block_entity.nbt));
      // Wrapping adds: positions far outside the box are kept as the file states them.
      auto shift = [](std::int32_t a, std::int32_t b) {
        return static_cast<std::int32_t>(static_cast<std::uint32_t>(a) + static_cast<std::uint32_t>(b));
      };
      block_entity.position = {shift(block_entity.position.x, min.x), shift(block_entity.position.y, min.y),
                               shift(block_entity.position.z, min.z)};
      const bounding_box::IVec3 at = block_entity.position;
      region.block_entities.insert(at, std::move(block_entity));
    }
  }
  return region;
}

void read_metadata(const Tag& root, const Tag& meta, UniversalSchematic& schematic) {
  metadata::Metadata& m = schematic.metadata;
  if (const auto* version = optional_key<std::int32_t>(root, "MinecraftDataVersion")) {
    m.mc_version = *version;
    m.data_version = *version;
  }
  if (const Tag* test = root.get("KelvaraTest")) {
    if (const auto* spec = optional_key<std::string>(*test, "Spec")) m.test_spec = *spec;
  }
  auto text = [&meta](std::string_view key) -> std::optional<std::string> {
    const auto* value = optional_key<std::string>(meta, key);
    return value != nullptr ? std::optional<std::string>(*value) : std::nullopt;
  };
  auto time = [&meta](std::string_view key) -> std::optional<std::int64_t> {
    const auto* value = optional_key<std::int64_t>(meta, key);
    return value != nullptr ? std::optional<std::int64_t>(*value) : std::nullopt;
  };
  if (const auto* fields = meta.get_if<Compound>()) {
    for (const auto& [key, value] : *fields) {
      if (!owned_metadata_key(key)) m.other_fields.emplace(key, value);
    }
  }
  m.name = text("Name");
  m.description = text("Description");
  m.author = text("Author");
  m.time_created = time("TimeCreated");
  m.time_modified = time("TimeModified");
  // The extension texts are optional: one that cannot be read counts as absent.
  if (auto json = text("KelvaraProvenance")) {
    if (auto provenance = metadata::SchematicProvenance::from_json(*json)) m.provenance = std::move(*provenance);
  }
  if (auto json = text("KelvaraTransformationHistory")) {
    if (auto history = tervane_json::read<std::vector<metadata::TransformationRecord>>(*json)) {
      m.transformation_history = std::move(*history);
    }
  }
  if (auto json = text("KelvaraDefinitions")) {
    if (auto definitions = tervane_json::read<std::map<std::string, definition_region::DefinitionRegion>>(*json)) {
      schematic.definition_regions = std::move(*definitions);
    }
  }
}

// ---- writing ----

using bounding_box::BoundingBox;

// Every region is written cropped to its content, which block entities and entities far outside
// its box can stretch without limit; a region that would not read back under the default limits
// is refused before anything is allocated for it.
std::expected<void, FormatError> check_writable(const region::Region& region) {
  const std::optional<BoundingBox> content = region.get_content_bounds();
  if (!content) return {};
  auto volume = limits::DecodeLimits{}.check_dimensions(content->extent_x(), content->extent_y(), content->extent_z());
  if (!volume) return fail("region " + region.name + ": " + volume.error().message());
  return {};
}

// The cells over an entity's feet that a standing entity fills: armour stands and most mobs are
// under two blocks tall.
constexpr std::int32_t kStandingCells = 2;

std::int32_t floor_cell(double v) {
  const double f = std::floor(v);
  if (!(f >= static_cast<double>(std::numeric_limits<std::int32_t>::min()))) return std::numeric_limits<std::int32_t>::min();
  if (f > static_cast<double>(std::numeric_limits<std::int32_t>::max())) return std::numeric_limits<std::int32_t>::max();
  return static_cast<std::int32_t>(f);
}

// A region keeps its box, uncropped, where cropping it to its content would cut away the space an
// entity inside it stands in (an armour stand on a floor has only air around its body): a file
// saved again unchanged then keeps its regions, and so its fingerprint. Content outside the box
// (entities placed beyond it) is cropped as ever.
bool keeps_box(const region::Region& region) {
  if (region.entities.empty()) return false;
  const std::optional<BoundingBox> content = region.get_content_bounds();
  const BoundingBox& box = region.bounding_box;
  if (!content || !box.contains(*content)) return false;
  return std::ranges::any_of(region.entities, [&](const entity::Entity& e) {
    const std::int32_t x = floor_cell(e.position[0]);
    const std::int32_t y = floor_cell(e.position[1]);
    const std::int32_t z = floor_cell(e.position[2]);
    if (!box.contains(x, y, z)) return false;
    for (std::int32_t up = 0; up <= kStandingCells; ++up) {
      const std::int64_t cell = std::int64_t{y} + up;
      if (cell > box.max.y) break;
      if (!content->contains(x, static_cast<std::int32_t>(cell), z)) return true;
    }
    return false;
  });
}

// The box a region is written with: its own where it keeps it, else its content's.
std::optional<BoundingBox> written_bounds(const region::Region& region) {
  return keeps_box(region) ? std::optional<BoundingBox>(region.bounding_box) : region.get_content_bounds();
}

// The extent of the merged view's content. When the regions lie so far apart that their union
// box could not be held as one region, the union of their content bounds stands in for it.
std::expected<BoundingBox, FormatError> enclosing_box(const UniversalSchematic& schematic) {
  // One region is its own merged view: copying every cell only to read its bounds is skipped.
  if (schematic.other_regions.empty()) {
    const region::Region& only = schematic.default_region;
    return written_bounds(only).value_or(only.bounding_box);
  }
  // The boxes of regions written uncropped belong to the extent too.
  std::optional<BoundingBox> kept;
  for (const auto& [name, region] : schematic.get_all_regions()) {
    if (keeps_box(*region)) kept = kept ? BoundingBox::union_of(*kept, region->bounding_box) : region->bounding_box;
  }
  const auto with_kept = [&](BoundingBox box) { return kept ? BoundingBox::union_of(box, *kept) : box; };
  const BoundingBox all = schematic.get_bounding_box();
  if (limits::DecodeLimits{}.check_dimensions(all.extent_x(), all.extent_y(), all.extent_z())) {
    const region::Region merged = schematic.get_merged_region();
    if (auto content = merged.get_content_bounds()) return with_kept(*content);
    return kept.value_or(merged.bounding_box);
  }
  std::optional<BoundingBox> content;
  for (const auto& [name, region] : schematic.get_all_regions()) {
    if (auto bounds = written_bounds(*region))
      content = content ? BoundingBox::union_of(*content, *bounds) : *bounds;
  }
  return content.value_or(schematic.default_region.bounding_box);
}

struct Version {
  std::int32_t version;
  std::optional<std::int32_t> sub_version;
};

Version version_for(std::int32_t d) {
  if (d < 1631) return {4, std::nullopt};
  if (d < 2860) return {5, std::nullopt};
  if (d < 3120) return {6, std::nullopt};
  if (d < 3837) return {6, 1};
  return {7, 1};
}

Tag xyz(bounding_box::IVec3 v) { return Tag(Compound{{"x", Tag(v.x)}, {"y", Tag(v.y)}, {"z", Tag(v.z)}}); }

Tag total(std::int32_t value, bool as_long) { return as_long ? Tag(std::int64_t{value}) : Tag(value); }

std::int32_t wrapping_add(std::int32_t a, std::uint64_t b) {
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(a) + static_cast<std::uint32_t>(b));
}

std::int64_t now_millis() {
  const auto since = std::chrono::system_clock::now().time_since_epoch();
  if (since.count() < 0) return 0;
  return std::chrono::duration_cast<std::chrono::milliseconds>(since).count();
}

// A text key only when its encoded form fits the format's 16-bit length: a cut JSON text would
// not read back, so it is left out like any text that cannot be produced.
void put_extension(Compound& meta, std::string key, std::expected<std::string, tervane_json::JsonError> text) {
  if (text && tervane_text::modified_utf8_length(*text) <= 0xFFFF) meta.emplace(std::move(key), Tag(std::move(*text)));
}

// "TotalVolume" and "TotalBlocks", summed in wrapping 32-bit arithmetic over the regions as
// they are written, that is cropped: the totals never contradict the regions beside them.
struct Totals {
  std::int32_t volume = 0;
  std::int32_t blocks = 0;
};

Tag region_tag(const region::Region& source, std::int32_t data_version, Totals& totals) {
  std::optional<region::Region> compact;
  if (!keeps_box(source)) compact = source.to_compact();
  const region::Region& c = compact ? *compact : source;
  const std::uint64_t volume = static_cast<std::uint64_t>(static_cast<std::uint32_t>(c.size.x)) *
                               static_cast<std::uint32_t>(c.size.y) * static_cast<std::uint32_t>(c.size.z);
  totals.volume = wrapping_add(totals.volume, volume);
  totals.blocks = wrapping_add(totals.blocks, c.non_air_count);
  Compound out;
  out.emplace("Position", xyz(c.position));
  out.emplace("Size", xyz(c.size));

  // Air first (the first air entry as it is, or plain air), then every other entry in order.
  Tag::List palette;
  std::vector<std::uint64_t> remap(c.palette.size(), 0);
  const std::uint64_t air = region::find_air_index(c.palette);
  palette.push_back(air != region::Region::kNone ? c.palette[air].to_nbt()
                                                 : block_state::BlockState(std::string(kAir)).to_nbt());
  for (std::size_t i = 0; i < c.palette.size(); ++i) {
    if (c.palette[i].name == kAir) continue;
    remap[i] = palette.size();
    palette.push_back(c.palette[i].to_nbt());
  }
  const unsigned width = region::bits_per_value(palette.size());
  const std::uint64_t cells = c.volume();
  Tag::LongArray words(static_cast<std::size_t>((cells * width + 63) / 64), 0);
  for (std::uint64_t i = 0; i < cells; ++i) {
    const std::uint64_t cell = c.blocks[i];
    // A value that names no palette entry is written as air.
    const std::uint64_t value = cell < remap.size() ? remap[cell] : 0;
    const std::uint64_t bit = i * width;
    const std::size_t word = static_cast<std::size_t>(bit / 64);
    const unsigned offset = static_cast<unsigned>(bit % 64);
    words[word] = static_cast<std::int64_t>(static_cast<std::uint64_t>(words[word]) | (value << offset));
    if (offset + width > 64) {
      words[word + 1] =
          static_cast<std::int64_t>(static_cast<std::uint64_t>(words[word + 1]) | (value >> (64 - offset)));
    }
  }
  out.emplace("BlockStatePalette", std::move(palette));
  out.emplace("BlockStates", std::move(words));

  Tag::List entities;
  for (const entity::Entity& e : c.entities) {
    Tag tag = e.to_nbt(entity_id_form(data_version));
    (*tag.get_if<Compound>())["Pos"] = Tag(Tag::List{
        Tag(e.position[0] - c.position.x), Tag(e.position[1] - c.position.y), Tag(e.position[2] - c.position.z)});
    entities.push_back(std::move(tag));
  }
  out.emplace("Entities", std::move(entities));

  // Sorted by position so that equal documents give equal bytes whatever the index's history.
  auto stored = c.block_entities.iter();
  std::sort(stored.begin(), stored.end(), [](const auto& a, const auto& b) {
    return std::tie(a.first.y, a.first.z, a.first.x) < std::tie(b.first.y, b.first.z, b.first.x);
  });
  Tag::List tile_entities;
  for (const auto& [position, block_entity] : stored) {
    Tag tag = block_entity->to_nbt();
    auto& compound = *tag.get_if<Compound>();
    const std::int32_t x = wrapping_add(block_entity->position.x, -static_cast<std::int64_t>(c.position.x));
    const std::int32_t y = wrapping_add(block_entity->position.y, -static_cast<std::int64_t>(c.position.y));
    const std::int32_t z = wrapping_add(block_entity->position.z, -static_cast<std::int64_t>(c.position.z));
    compound["x"] = Tag(x);
    compound["y"] = Tag(y);
    compound["z"] = Tag(z);
    compound["Pos"] = Tag(Tag::IntArray{x, y, z});
    tile_entities.push_back(std::move(tag));
  }
  out.emplace("TileEntities", std::move(tile_entities));
  out.emplace("PendingBlockTicks", Tag::List{});
  if (data_version >= 1631) out.emplace("PendingFluidTicks", Tag::List{});
  return Tag(std::move(out));
}

// The tag writer takes a list's element id from its first element, so a list mixing kinds would
// be written as damaged data; such a tree is refused instead.
bool homogeneous(const Tag& tag) {
  if (const auto* list = tag.get_if<Tag::List>()) {
    for (const Tag& element : *list) {
      if (element.kind() != list->front().kind() || !homogeneous(element)) return false;
    }
  } else if (const auto* compound = tag.get_if<Compound>()) {
    for (const auto& [key, child] : *compound) {
      if (!homogeneous(child)) return false;
    }
  }
  return true;
}

// The root as the tag library writes it, except that "Regions" keeps the given order: the tag
// library's compound sorts its keys, and a reader takes the first region for the default one.
std::vector<std::uint8_t> to_bytes_with_regions(const Tag& root,
                                                const std::vector<std::pair<std::string, Tag>>& regions) {
  constexpr auto compound_id = static_cast<std::uint8_t>(tervane_nbt::Kind::Compound);
  std::vector<std::uint8_t> out{compound_id};
  tervane_nbt::write_name(out, "");
  bool written = false;
  const auto write_regions = [&] {
    out.push_back(compound_id);
    tervane_nbt::write_name(out, "Regions");
    for (const auto& [name, region] : regions) {
      out.push_back(compound_id);
      tervane_nbt::write_name(out, name);
      tervane_nbt::write_payload(out, region);
    }
    out.push_back(0);
    written = true;
  };
  for (const auto& [key, child] : *root.get_if<Compound>()) {
    if (!written && key > "Regions") write_regions();
    out.push_back(static_cast<std::uint8_t>(child.kind()));
    tervane_nbt::write_name(out, key);
    tervane_nbt::write_payload(out, child);
  }
  if (!written) write_regions();
  out.push_back(0);
  return out;
}

std::expected<std::vector<std::uint8_t>, FormatError> gzip(const std::vector<std::uint8_t>& data, int level) {
  z_stream z{};
  if (deflateInit2(&z, level, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY) != Z_OK) {
    return std::unexpected(FormatError::io("could not start the compressor"));
  }
  std::vector<std::uint8_t> out(deflateBound(&z, static_cast<uLong>(data.size())));
  z.next_in = const_cast<Bytef*>(data.data());  // zlib's API is not const-correct
  z.avail_in = static_cast<uInt>(data.size());
  z.next_out = out.data();
  z.avail_out = static_cast<uInt>(out.size());
  const int rc = deflate(&z, Z_FINISH);
  const std::size_t produced = out.size() - z.avail_out;
  deflateEnd(&z);
  if (rc != Z_STREAM_END) return std::unexpected(FormatError::io(z.msg != nullptr ? z.msg : "compression failed"));
  out.resize(produced);
  return out;
}

}  // namespace

std::expected<UniversalSchematic, FormatError> from_litematic(std::span<const std::uint8_t> bytes) {
  return from_litematic_bounded(bytes, limits::DecodeLimits{});
}

std::expected<UniversalSchematic, FormatError> from_litematic_bounded(std::span<const std::uint8_t> bytes,
                                                                      const limits::DecodeLimits& limits) {
  auto document = limits::parse_gzip_nbt_in_order(bytes, limits, "Regions");
  if (!document) return std::unexpected(document.error());
  const Tag* root = &document->root;
  if (auto checked = pre_check(*root, limits); !checked) return std::unexpected(checked.error());

  UniversalSchematic schematic("Unnamed");
  if (auto meta = required<Compound>(*root, "Metadata"); !meta) return std::unexpected(meta.error());
  read_metadata(*root, *root->get("Metadata"), schematic);

  auto regions = required<Compound>(*root, "Regions");
  if (!regions) return std::unexpected(regions.error());
  // In the file's order: its first region is the default one, and the others are written back
  // in the order they came.
  bool first = true;
  for (const std::string& name : document->order) {
    const auto entry = (*regions)->find(name);
    if (entry == (*regions)->end()) continue;
    if (first) schematic.default_region_name = name;
    first = false;
    if (entry->second.kind() != tervane_nbt::Kind::Compound) continue;
    auto region = read_region(name, entry->second, schematic.metadata.data_version.value_or(kDefaultDataVersion));
    if (!region) return std::unexpected(region.error());
    schematic.add_region(std::move(*region));
  }
  if (auto valid = limits.validate_schematic(schematic); !valid) return std::unexpected(valid.error());
  return schematic;
}

std::expected<std::vector<std::uint8_t>, FormatError> to_litematic(const UniversalSchematic& schematic) {
  return to_litematic_with_compression(schematic, 3);
}

std::expected<std::vector<std::uint8_t>, FormatError> to_litematic_with_compression(const UniversalSchematic& schematic,
                                                                                    std::uint32_t level) {
  for (const auto& [name, region] : schematic.get_all_regions()) {
    if (auto writable = check_writable(*region); !writable) return std::unexpected(writable.error());
  }
  const metadata::Metadata& m = schematic.metadata;
  // A conversion moves the data version; the one read from the file is only a fallback.
  const std::int32_t d = m.data_version.value_or(m.mc_version.value_or(kDefaultDataVersion));
  const Version version = version_for(d);
  const bool legacy_totals = d < 1631;
  Compound root;
  root.emplace("Version", Tag(version.version));
  if (version.sub_version) root.emplace("SubVersion", Tag(*version.sub_version));
  root.emplace("MinecraftDataVersion", Tag(d));

  Compound meta;
  for (const auto& [key, value] : m.other_fields) {
    if (!owned_metadata_key(key)) meta.emplace(key, value);
  }
  meta.emplace("Name", Tag(m.name.value_or("")));
  meta.emplace("Description", Tag(m.description.value_or("")));
  meta.emplace("Author", Tag(m.author.value_or("")));
  const std::int64_t created = m.time_created ? *m.time_created : now_millis();
  meta.emplace("TimeCreated", Tag(created));
  meta.emplace("TimeModified", Tag(m.time_modified.value_or(created)));
  auto enclosing = enclosing_box(schematic);
  if (!enclosing) return std::unexpected(enclosing.error());
  meta.emplace("EnclosingSize",
               xyz({static_cast<std::int32_t>(enclosing->extent_x()), static_cast<std::int32_t>(enclosing->extent_y()),
                    static_cast<std::int32_t>(enclosing->extent_z())}));
  // Regions are built first: the totals describe them as written.
  Totals totals;
  std::vector<std::pair<std::string, Tag>> regions;
  for (const region::Region* region : schematic.regions_in_added_order()) {
    const std::string& name = region == &schematic.default_region ? schematic.default_region_name : region->name;
    regions.emplace_back(name, region_tag(*region, d, totals));
  }
  meta.emplace("TotalVolume", total(totals.volume, legacy_totals));
  meta.emplace("TotalBlocks", total(totals.blocks, legacy_totals));
  meta.emplace("RegionCount", Tag(static_cast<std::int32_t>(schematic.other_regions.size() + 1)));
  if (!schematic.definition_regions.empty()) {
    put_extension(meta, "KelvaraDefinitions", tervane_json::write_compact(schematic.definition_regions));
  }
  if (m.provenance) {
    if (auto json = m.provenance->to_json()) put_extension(meta, "KelvaraProvenance", std::move(*json));
  }
  if (!m.transformation_history.empty()) {
    put_extension(meta, "KelvaraTransformationHistory", tervane_json::write_compact(m.transformation_history));
  }
  root.emplace("Metadata", std::move(meta));
  if (m.test_spec) {
    root.emplace("KelvaraTest", Tag(Compound{{"Format", Tag(std::int32_t{1})}, {"Spec", Tag(*m.test_spec)}}));
  }

  const Tag tree(std::move(root));
  if (!homogeneous(tree) || !std::ranges::all_of(regions, [](const auto& entry) { return homogeneous(entry.second); }))
    return std::unexpected(FormatError::nbt_io("a list holds tags of different kinds"));
  return gzip(to_bytes_with_regions(tree, regions), static_cast<int>(std::min<std::uint32_t>(level, 9)));
}

}  // namespace kelvara::formats::litematic
