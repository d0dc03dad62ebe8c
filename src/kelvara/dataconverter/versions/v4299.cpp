// Data version 4299 (1.21.5): the variant of a painting item and of the mob buckets leaves the
// entity data the item carries for item components of its own.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

#include "kelvara/dataconverter/registry.hpp"
#include "kelvara/dataconverter/versions/modules.hpp"

namespace kelvara::dataconverter::versions::v4299 {

namespace {

using types::EncodedVersion;
using types::NbtMap;

constexpr std::int32_t kVersion = 4299;
constexpr std::string_view kEntityData = "minecraft:entity_data";
constexpr std::string_view kBucketData = "minecraft:bucket_entity_data";
constexpr std::string_view kPattern = "minecraft:tropical_fish/pattern";
constexpr std::string_view kBaseColour = "minecraft:tropical_fish/base_color";
constexpr std::string_view kPatternColour = "minecraft:tropical_fish/pattern_color";

// The position is the older variant number, so the order must not change: 0 is "lucy" and 4 is
// "blue". The dye names below are numbered the same way, from 0 for "white" to 15 for "black".
constexpr std::array<std::string_view, 5> kAxolotls = {"lucy", "wild", "gold", "cyan", "blue"};
constexpr std::array<std::string_view, 16> kDyes = {"white", "orange", "magenta",    "light_blue", "yellow", "lime",
                                                    "pink",  "gray",   "light_gray", "cyan",       "purple", "blue",
                                                    "brown", "green",  "red",        "black"};

// Ties the number a pattern has in the packed bucket variant to its name. The codes have gaps, so
// unlike axolotls and dyes they cannot be list positions.
struct FishPattern {
  std::int32_t code;
  std::string_view name;
};
constexpr auto kPatterns = std::to_array<FishPattern>({
    {0, "kob"},
    {1, "flopper"},
    {256, "sunstreak"},
    {257, "stripey"},
    {512, "snooper"},
    {513, "glitter"},
    {768, "dasher"},
    {769, "blockfish"},
    {1024, "brinely"},
    {1025, "betty"},
    {1280, "spotty"},
    {1281, "clayfish"},
});

// An unknown name gives 0, the same as the first entry, so the callers always get a number they
// can store.
template <std::size_t N>
std::int32_t index_of(const std::array<std::string_view, N>& names, std::string_view name) {
  for (std::size_t i = 0; i < N; ++i)
    if (names[i] == name) return static_cast<std::int32_t>(i);
  return 0;
}

std::int32_t axolotl_index(std::string_view name) { return index_of(kAxolotls, name); }
std::int32_t banner_colour_id(std::string_view name) { return index_of(kDyes, name); }
std::int32_t fish_pattern_code(std::string_view name) {
  for (const auto& row : kPatterns)
    if (row.name == name) return row.code;
  return 0;
}

// Numbers past the sixteen dyes fall back to white. The argument is unsigned, so one comparison
// covers the whole range.
std::string_view dye_or_white(std::uint32_t number) { return number < kDyes.size() ? kDyes[number] : kDyes[0]; }

// Returns the compound under `key`, putting an empty one there first if there is none. `created`
// tells the caller whether it is new and still needs its own fields.
NbtMap& ensure(NbtMap& components, std::string_view key, bool* created = nullptr) {
  if (created) *created = false;
  if (!components.get_map(key)) {
    components.set_map(key, NbtMap{});
    if (created) *created = true;
  }
  return *components.get_map_mut(key);
}

void update_item(NbtMap& item, EncodedVersion, EncodedVersion) {
  NbtMap* components = item.get_map_mut("components");
  const auto id = item.get_string("id");
  if (!components || !id) return;
  if (*id == "minecraft:painting") {
    NbtMap* entity = components->get_map_mut(kEntityData);
    // Only entity data that names a painting is touched, since `variant` in the data of another
    // entity means something else.
    if (!entity || entity->get_string("id") != "minecraft:painting") return;
    auto variant = entity->remove("variant");
    // With the variant gone, a size of one means that only `id` is left, which tells nothing the
    // item does not, so the entity data goes too. `entity` must not be used after this.
    if (entity->size() == 1) components->remove(kEntityData);
    if (variant) components->insert("minecraft:painting/variant", std::move(*variant));
    return;
  }
  NbtMap* bucket = components->get_map_mut(kBucketData);
  if (!bucket) return;
  if (*id == "minecraft:salmon_bucket") {
    if (auto size = bucket->remove("type")) components->insert("minecraft:salmon/size", std::move(*size));
  } else if (*id == "minecraft:axolotl_bucket") {
    const auto variant = bucket->get_i32("Variant");
    if (!variant) return;
    bucket->remove("Variant");
    // Numbers outside 0 to 4 become "lucy". The sign is tested first, because a negative number
    // cast to an unsigned type would be huge.
    const bool known = *variant >= 0 && static_cast<std::size_t>(*variant) < kAxolotls.size();
    components->set_string("minecraft:axolotl/variant",
                           std::string(known ? kAxolotls[static_cast<std::size_t>(*variant)] : kAxolotls[0]));
  } else if (*id == "minecraft:tropical_fish_bucket") {
    const auto packed = bucket->get_i32("BucketVariantTag");
    if (!packed) return;
    bucket->remove("BucketVariantTag");
    // The number packs three parts: the pattern in the low 16 bits, then 8 bits each for the base
    // and the pattern colour. 117506305 is 0x07010101, so pattern 257 is "stripey", base 1
    // "orange" and pattern colour 7 "gray".
    const auto bits = static_cast<std::uint32_t>(*packed);
    // Stays in place when no row has the code, so an unknown pattern becomes "kob".
    std::string_view pattern = "kob";
    for (const auto& row : kPatterns)
      if (static_cast<std::uint32_t>(row.code) == (bits & 0xFFFFU)) pattern = row.name;
    components->set_string(kPattern, std::string(pattern));
    components->set_string(kBaseColour, std::string(dye_or_white((bits >> 16U) & 0xFFU)));
    components->set_string(kPatternColour, std::string(dye_or_white((bits >> 24U) & 0xFFU)));
  }
}

void revert_item(NbtMap& item, EncodedVersion, EncodedVersion) {
  NbtMap* components = item.get_map_mut("components");
  const auto id_view = item.get_string("id");
  if (!components || !id_view) return;
  // A copy, so that the id does not depend on the item's storage while its components are changed.
  const std::string id(*id_view);
  if (id == "minecraft:painting") {
    auto variant = components->remove("minecraft:painting/variant");
    if (!variant) return;
    bool created = false;
    NbtMap& entity = ensure(*components, kEntityData, &created);
    // update_item may have removed the entity data, so a new compound gets its `id` back. An id
    // already there is kept.
    if (created || !entity.get_string("id")) entity.set_string("id", "minecraft:painting");
    entity.insert("variant", std::move(*variant));
  } else if (id == "minecraft:salmon_bucket") {
    if (auto size = components->remove("minecraft:salmon/size"))
      ensure(*components, kBucketData).insert("type", std::move(*size));
  } else if (id == "minecraft:axolotl_bucket") {
    const auto variant = components->get_string("minecraft:axolotl/variant");
    if (!variant) return;
    // Looked up before the component is removed, while its text is still there to read. An unknown
    // name gives 0.
    const std::int32_t number = axolotl_index(*variant);
    components->remove("minecraft:axolotl/variant");
    ensure(*components, kBucketData).set_i32("Variant", number);
  } else if (id == "minecraft:tropical_fish_bucket") {
    auto pattern = components->remove(kPattern);
    auto base = components->remove(kBaseColour);
    auto pattern_colour = components->remove(kPatternColour);
    // One component is enough to rebuild the number, and missing ones count as 0: a base of
    // "orange" alone gives 1 << 16, or 65536. With none of them, no bucket data is made.
    if (!pattern && !base && !pattern_colour) return;
    std::uint32_t packed = 0;
    if (const auto* text = pattern ? pattern->get_if<std::string>() : nullptr)
      packed += static_cast<std::uint32_t>(fish_pattern_code(*text));
    if (const auto* text = base ? base->get_if<std::string>() : nullptr)
      packed += static_cast<std::uint32_t>(banner_colour_id(*text)) << 16U;
    if (const auto* text = pattern_colour ? pattern_colour->get_if<std::string>() : nullptr)
      packed += static_cast<std::uint32_t>(banner_colour_id(*text)) << 24U;
    ensure(*components, kBucketData).set_i32("BucketVariantTag", static_cast<std::int32_t>(packed));
  }
}

}  // namespace

void register_version(types::Registry& r) {
  const auto at = types::encode(kVersion, 0);
  r.item_stack.converters.push_back({at, update_item});
  r.item_stack.reverse_converters.push_back({at, revert_item});
}

}  // namespace kelvara::dataconverter::versions::v4299
