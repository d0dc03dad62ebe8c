/*
 * Reads a schematic's bytes into a tag tree and answers region sizes and block totals from it.
 * Parsing demands only a Metadata tag; the regions are examined when a question is asked. For the
 * totals, each region's volume, palette and array length are checked first, then the packed values
 * are counted per palette index and the counts merged under the block ids. That order matters
 * because the counting loop indexes the array without a bounds check.
 */
#include "tervane_plugin_litematica/format.hpp"

#include <bit>
#include <vector>

#include "tervane_nbt/error.hpp"
#include "tervane_nbt/reader.hpp"

namespace tervane_plugin_litematica::format {

namespace format_detail {

using tervane_nbt::Tag;

// Accepts null so that callers can pass the result of a lookup straight on; a missing tag and one
// that is not an integer both give nullopt.
std::optional<std::int64_t> integer(const Tag* tag) { return tag != nullptr ? tag->integer() : std::nullopt; }

// Negates in unsigned arithmetic: −3 gives 3, and the smallest int64 gives 2^63, where a plain −v
// would overflow.
std::uint64_t magnitude(std::int64_t v) {
  return v < 0 ? ~static_cast<std::uint64_t>(v) + 1 : static_cast<std::uint64_t>(v);
}

bool is_air(std::string_view id) {
  return id == "minecraft:air" || id == "minecraft:cave_air" || id == "minecraft:void_air";
}

// How often each palette index occurs among `volume` packed values; values span longs. One
// pass: the values are taken from a running bit buffer refilled a long at a time.
std::expected<std::vector<std::uint64_t>, std::string> count(const Tag::LongArray& states, std::uint64_t volume,
                                                              unsigned bits, std::size_t entries) {
  std::vector<std::uint64_t> counts(entries, 0);
  // With 3 bits the mask is 0b111. A shift by 64 would be undefined, so `bits` must stay below 64,
  // as it does for a palette that fits in memory.
  const std::uint64_t mask = (std::uint64_t{1} << bits) - 1;
  std::uint64_t buffer = 0;
  unsigned held = 0;  // bits still unread in `buffer`, fewer than 64
  std::size_t word = 0;
  for (std::uint64_t i = 0; i < volume; ++i) {
    std::uint64_t value = 0;
    if (held >= bits) {
      value = buffer & mask;
      buffer >>= bits;
      held -= bits;
    } else {
      // The held bits are the low part of the value and the next long supplies the rest above
      // them. At 3 bits, value 21 finds one bit held: with 1 held and a next long of 0b10 it
      // becomes 1 | 0b100 = 5, two bits are taken and 62 stay held. Above the held bits the buffer
      // is zero, which the OR relies on.
      const auto next = static_cast<std::uint64_t>(states[word++]);
      value = (buffer | (next << held)) & mask;
      const unsigned taken = bits - held;  // from `next`, 1 to bits
      // Shifting a 64-bit value by 64 is undefined, so a fully used long is handled apart.
      buffer = taken == 64 ? 0 : next >> taken;
      held = 64 - taken;
    }
    // The width can express more than the palette holds: five entries take 3 bits, which leaves 5,
    // 6 and 7 without a name. This must come before the value is used as an index.
    if (value >= entries) return std::unexpected("block index outside the palette");
    ++counts[value];
  }
  return counts;
}

}  // namespace format_detail

unsigned bits_for(std::size_t entries) {
  // For 5 entries the highest index is 4, 0b100, so 3 bits; for 17 it is 16, so 5 bits. Zero is
  // caught first because entries − 1 would wrap round.
  const auto needed = entries <= 1 ? 0U : static_cast<unsigned>(std::bit_width(entries - 1));
  return needed < 2 ? 2U : needed;
}

std::expected<Litematic, std::string> parse(std::span<const std::uint8_t> bytes) {
  auto root = tervane_nbt::parse_maybe_gzip(bytes);
  if (!root) return std::unexpected(root.error().message());
  if (root->get("Metadata") == nullptr) return std::unexpected("missing Metadata");
  return Litematic(std::move(*root));
}

// Gives nullopt when any step of the path is missing. The signs are kept, since a negative size
// extends the region the other way from its position.
std::optional<Size> Litematic::region_size(std::string_view region) const {
  const auto* regions = root_.get("Regions");
  const auto* entry = regions == nullptr ? nullptr : regions->get(region);
  const auto* size = entry == nullptr ? nullptr : entry->get("Size");
  if (size == nullptr) return std::nullopt;
  auto x = format_detail::integer(size->get("x"));
  auto y = format_detail::integer(size->get("y"));
  auto z = format_detail::integer(size->get("z"));
  if (!x || !y || !z) return std::nullopt;
  return Size{*x, *y, *z};
}

std::expected<Materials, std::string> Litematic::materials() const {
  using format_detail::magnitude;
  Materials out;
  const auto* regions = root_.get("Regions");
  const auto* compound = regions == nullptr ? nullptr : regions->get_if<tervane_nbt::Tag::Compound>();
  // A schematic without regions has an empty list, which is not an error.
  if (compound == nullptr) return out;
  for (const auto& [name, region] : *compound) {
    const auto* size = region.get("Size");
    auto x = format_detail::integer(size == nullptr ? nullptr : size->get("x"));
    auto y = format_detail::integer(size == nullptr ? nullptr : size->get("y"));
    if (!x || !y) return std::unexpected("missing region size");
    std::uint64_t area = 0;
    // Each product is checked by itself, so huge sizes cannot wrap round to a small volume and
    // slip under the limit.
    if (__builtin_mul_overflow(magnitude(*x), magnitude(*y), &area)) return std::unexpected("region is too large");
    auto z = format_detail::integer(size->get("z"));
    if (!z) return std::unexpected("missing region size");
    std::uint64_t volume = 0;
    if (__builtin_mul_overflow(area, magnitude(*z), &volume) || volume > largest_region)
      return std::unexpected("region is too large");
    const auto* palette = region.get("BlockStatePalette");
    const auto* list = palette == nullptr ? nullptr : palette->get_if<tervane_nbt::Tag::List>();
    if (list == nullptr) return std::unexpected("missing palette");
    // Points at strings inside root_, which this method does not change, so no id is copied until
    // it enters the result.
    std::vector<const std::string*> names;
    names.reserve(list->size());
    for (const auto& entry : *list) {
      const auto* id = entry.get("Name");
      const auto* text = id == nullptr ? nullptr : id->get_if<std::string>();
      if (text == nullptr) return std::unexpected("bad palette");
      names.push_back(text);
    }
    const unsigned bits = bits_for(names.size());
    const auto* states_tag = region.get("BlockStates");
    const auto* states = states_tag == nullptr ? nullptr : states_tag->get_if<tervane_nbt::Tag::LongArray>();
    if (states == nullptr) return std::unexpected("missing block states");
    // volume ≤ 2^26 and bits ≤ 64, so the product cannot overflow.
    if (states->size() < (volume * bits + 63) / 64) return std::unexpected("block states are too short");
    auto counts = format_detail::count(*states, volume, bits, names.size());
    if (!counts) return std::unexpected(counts.error());
    for (std::size_t index = 0; index < names.size(); ++index) {
      if ((*counts)[index] == 0 || format_detail::is_air(*names[index])) continue;
      // One id can fill several palette entries, one per block state, and can return in other
      // regions, so the counts are added up. An existing total is left alone by try_emplace.
      auto [at, added] = out.try_emplace(*names[index], 0);
      at->second += (*counts)[index];
    }
  }
  return out;
}

}  // namespace tervane_plugin_litematica::format
