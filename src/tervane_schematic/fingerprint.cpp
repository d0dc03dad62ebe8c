/*
 * Serialises a schematic into a fixed byte stream and reduces it to one SHA-256 digest.
 * fingerprint hashes each listed region on its own through region_hash, sorts those digests and
 * hashes them together under a tag. The write functions append to the Hasher they are given and
 * keep no other state, so the order of calls is itself the format. Strings, arrays and maps carry
 * a length or count in front, which keeps neighbouring fields from running into each other.
 * Block-entity data and entity data use two separate value models that share write_payload.
 */
#include "tervane_schematic/fingerprint.hpp"

#include <algorithm>
#include <bit>
#include <cstring>
#include <tuple>
#include <type_traits>
#include <variant>
#include <vector>

#include "tervane_io/hex.hpp"
#include "tervane_schematic/document.hpp"
#include "tervane_schematic/stats.hpp"

namespace tervane_schematic::fingerprint {

namespace {

using kelvara::region::Region;
using tervane_io::Hasher;

// Opens the outer hash only; region digests do not contain it. It needs no length in front because
// its text is constant.
constexpr std::string_view kDomainTag = "tervane-schematic/fingerprint/1";

// Writes the lowest byte first whatever the host's byte order, so digests agree across machines.
// The int32 value -2 becomes FE FF FF FF.
template <class T>
void write_le(Hasher& hasher, T value) {
  using U = std::make_unsigned_t<T>;
  auto bits = static_cast<U>(value);
  std::uint8_t bytes[sizeof(T)];
  for (std::size_t i = 0; i < sizeof(T); ++i) bytes[i] = static_cast<std::uint8_t>(bits >> (8 * i));
  hasher.update(std::span<const std::uint8_t>(bytes, sizeof(T)));
}

void write_u64(Hasher& hasher, std::uint64_t value) { write_le(hasher, value); }
void write_u8(Hasher& hasher, std::uint8_t value) { hasher.update(std::span<const std::uint8_t>(&value, 1)); }
// Floats enter by bit pattern: 0.0 and -0.0 give different bytes, and a NaN keeps its payload.
void write_f32(Hasher& hasher, float value) { write_le(hasher, std::bit_cast<std::uint32_t>(value)); }
void write_f64(Hasher& hasher, double value) { write_le(hasher, std::bit_cast<std::uint64_t>(value)); }

// Returns pointers into the map, ordered by key so that the map's own iteration order has no
// influence. The map must stay alive and unchanged while the result is in use.
template <class Map>
auto sorted_entries(const Map& map, std::span<const std::string_view> skipped) {
  std::vector<const std::remove_reference_t<decltype(*map.begin())>*> entries;
  for (const auto& entry : map)
    if (std::find(skipped.begin(), skipped.end(), std::string_view(entry.first)) == skipped.end())
      entries.push_back(&entry);
  std::sort(entries.begin(), entries.end(), [](auto* a, auto* b) { return a->first < b->first; });
  return entries;
}

// The twelve shared kinds; `recurse` writes list elements and compounds of the caller's model.
template <class Value, class Recurse>
void write_payload(Hasher& hasher, const Value& value, Recurse&& recurse) {
  // A kind byte comes before the data, so equal numbers of different kinds stay apart: the int8
  // value 1 is 01 01, the int32 value 1 is 03 01 00 00 00.
  std::visit(
      [&](const auto& v) {
        using T = std::decay_t<decltype(v)>;
        // bool shares kind 1 with int8, so true hashes exactly like the byte 1.
        if constexpr (std::is_same_v<T, bool>) {
          write_u8(hasher, 1);
          write_u8(hasher, v ? 1 : 0);
        } else if constexpr (std::is_same_v<T, std::int8_t>) {
          write_u8(hasher, 1);
          write_le(hasher, v);
        } else if constexpr (std::is_same_v<T, std::int16_t>) {
          write_u8(hasher, 2);
          write_le(hasher, v);
        } else if constexpr (std::is_same_v<T, std::int32_t>) {
          write_u8(hasher, 3);
          write_le(hasher, v);
        } else if constexpr (std::is_same_v<T, std::int64_t>) {
          write_u8(hasher, 4);
          write_le(hasher, v);
        } else if constexpr (std::is_same_v<T, float>) {
          write_u8(hasher, 5);
          write_f32(hasher, v);
        } else if constexpr (std::is_same_v<T, double>) {
          write_u8(hasher, 6);
          write_f64(hasher, v);
        } else if constexpr (std::is_same_v<T, std::vector<std::int8_t>>) {
          write_u8(hasher, 7);
          write_u64(hasher, v.size());
          for (auto b : v) write_le(hasher, b);
        } else if constexpr (std::is_same_v<T, std::string>) {
          write_u8(hasher, 8);
          write_str(hasher, v);
        } else if constexpr (std::is_same_v<T, std::vector<Value>>) {
          // List elements go back through the full value writer and each carries its own kind
          // byte, unlike the elements of the three array kinds. An empty list is just the kind and
          // a zero count.
          write_u8(hasher, 9);
          write_u64(hasher, v.size());
          for (const auto& element : v) recurse.value(element);
        } else if constexpr (std::is_same_v<T, std::vector<std::int32_t>>) {
          write_u8(hasher, 11);
          write_u64(hasher, v.size());
          for (auto element : v) write_le(hasher, element);
        } else if constexpr (std::is_same_v<T, std::vector<std::int64_t>>) {
          write_u8(hasher, 12);
          write_u64(hasher, v.size());
          for (auto element : v) write_le(hasher, element);
        } else {  // compound
          // No size is written here because the map writer starts with its entry count. The holder
          // v is dereferenced unchecked and must not be null.
          write_u8(hasher, 10);
          recurse.map(*v);
        }
      },
      value.payload());
}

// Links write_payload back to the block-entity model. The empty skip list means that nested
// compounds keep keys such as x or id.
struct NbtRecurse {
  Hasher& hasher;
  void value(const kelvara::nbt::NbtValue& v) const { write_value(hasher, v); }
  void map(const kelvara::nbt::NbtMap& m) const { write_map(hasher, m, {}); }
};

// The same link for the entity model, again with nothing skipped below the top level.
struct EntityRecurse {
  Hasher& hasher;
  void value(const kelvara::entity::NbtValue& v) const { write_entity_value(hasher, v); }
  void map(const kelvara::entity::EntityMap& m) const { write_entity_map(hasher, m, {}); }
};

// Consumes the hasher, which must not be written to afterwards. The copy takes 32 bytes, the
// length of a SHA-256 digest.
Digest finish(Hasher&& hasher) {
  auto bytes = std::move(hasher).finish();
  Digest out{};
  std::copy_n(bytes.begin(), out.size(), out.begin());
  return out;
}

}  // namespace

std::string Fingerprint::text() const { return tervane_io::encode_lower_hex(bytes); }

// The leading digest bytes are already well spread, so they serve as the bucket hash directly. The
// result depends on the host's byte order and word size; use it in memory only.
std::size_t FingerprintHash::operator()(const Fingerprint& value) const {
  std::size_t out = 0;
  std::memcpy(&out, value.bytes.data(), sizeof(out));
  return out;
}

std::string canonical_state(const kelvara::block_state::BlockState& state) {
  std::string out = state.name;
  // A state without properties is the bare name, with no empty brackets.
  if (state.properties.empty()) return out;
  out += '[';
  bool first = true;
  for (const auto& [key, value] : stats::sorted_properties(state)) {
    if (!first) out += ',';
    first = false;
    out += key;
    out += '=';
    out += value;
  }
  out += ']';
  return out;
}

// The length counts bytes and marks where the text ends: without it, "ab" then "c" would hash like
// "a" then "bc".
void write_str(Hasher& hasher, std::string_view text) {
  write_u64(hasher, text.size());
  hasher.update(text);
}

void write_value(Hasher& hasher, const kelvara::nbt::NbtValue& value) {
  write_payload(hasher, value, NbtRecurse{hasher});
}

void write_entity_value(Hasher& hasher, const kelvara::entity::NbtValue& value) {
  write_payload(hasher, value, EntityRecurse{hasher});
}

// The skip list applies to this level only, since nested maps come back here through NbtRecurse
// with an empty one. The count is taken after skipping, so {x, Lock} with x skipped writes the
// same bytes as {Lock}.
void write_map(Hasher& hasher, const kelvara::nbt::NbtMap& map, std::span<const std::string_view> skipped) {
  auto entries = sorted_entries(map, skipped);
  write_u64(hasher, entries.size());
  for (const auto* entry : entries) {
    write_str(hasher, entry->first);
    write_value(hasher, entry->second);
  }
}

// Twin of write_map for the entity model; both must keep the same layout of count, then key and
// value pairs.
void write_entity_map(Hasher& hasher, const kelvara::entity::EntityMap& map,
                      std::span<const std::string_view> skipped) {
  auto entries = sorted_entries(map, skipped);
  write_u64(hasher, entries.size());
  for (const auto* entry : entries) {
    write_str(hasher, entry->first);
    write_entity_value(hasher, entry->second);
  }
}

Digest region_hash(const Region& region) {
  Hasher hasher(tervane_io::DigestKind::Sha256);
  const auto& box = region.bounding_box;
  // Six int32 values make a fixed 24 bytes, so no count is needed. The corners are part of the
  // hash, so moving a region changes its digest.
  for (std::int32_t v : {box.min.x, box.min.y, box.min.z, box.max.x, box.max.y, box.max.z}) write_le(hasher, v);

  const auto& palette = region.palette;
  std::vector<std::string> texts;
  texts.reserve(palette.size());
  for (const auto& state : palette) texts.push_back(canonical_state(state));
  // Marks the palette entries that some cell refers to. An entry no cell uses must not affect the
  // digest.
  std::vector<bool> used(palette.size(), false);
  for (std::uint64_t index : region.blocks)
    if (index < palette.size()) used[index] = true;
  // The table replaces the palette with sorted, distinct texts. For a palette of unused, stone,
  // oak_stairs where cells use the last two, it is oak_stairs, stone, and palette indices 1 and 2
  // become 1 and 0.
  std::vector<std::string> table;
  for (std::size_t i = 0; i < palette.size(); ++i)
    if (used[i]) table.push_back(texts[i]);
  std::sort(table.begin(), table.end());
  // Two palette entries with the same canonical text collapse into one here, so cells using either
  // get the same number.
  table.erase(std::unique(table.begin(), table.end()), table.end());
  write_u64(hasher, table.size());
  for (const auto& text : table) write_str(hasher, text);

  // Maps palette index to table position. lower_bound finds an exact match because each used text
  // is in the table; unused entries stay 0 and are not read by the cell loop.
  std::vector<std::uint32_t> entry_index(palette.size());
  for (std::size_t i = 0; i < palette.size(); ++i)
    if (used[i])
      entry_index[i] =
          static_cast<std::uint32_t>(std::lower_bound(table.begin(), table.end(), texts[i]) - table.begin());
  write_u64(hasher, region.blocks.size());
  std::vector<std::uint8_t> chunk;
  chunk.reserve(4096);
  for (std::uint64_t index : region.blocks) {
    // A cell whose index lies outside the palette gets a marker of its own instead of being
    // dropped, so the number of cells written still matches the count above.
    std::uint32_t value = index < palette.size() ? entry_index[index] : 0xFFFFFFFFu;
    for (int i = 0; i < 4; ++i) chunk.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
    // Batching only saves update calls and leaves the digest unchanged. 4096 is a multiple of the
    // four bytes per cell, so no cell is split.
    if (chunk.size() >= 4096) {
      hasher.update(chunk);
      chunk.clear();
    }
  }
  hasher.update(chunk);

  auto block_entities = region.block_entities.iter();
  // Sorting by x, then y, then z removes the order in which the container hands out its entries.
  std::sort(block_entities.begin(), block_entities.end(), [](const auto& a, const auto& b) {
    return std::tie(a.first.x, a.first.y, a.first.z) < std::tie(b.first.x, b.first.y, b.first.z);
  });
  write_u64(hasher, block_entities.size());
  for (const auto& [position, block_entity] : block_entities) {
    write_le(hasher, position.x);
    write_le(hasher, position.y);
    write_le(hasher, position.z);
    write_str(hasher, block_entity->id);
    // Position and id were just written from the entry itself, so their copies at the top of the
    // data are skipped. The nbt pointer must not be null.
    write_map(hasher, *block_entity->nbt, kSkippedKeys);
  }

  std::vector<const kelvara::entity::Entity*> entities;
  for (const auto& entity : region.entities) entities.push_back(&entity);
  // Bit patterns, not numbers: negative components sort after non-negative ones.
  std::stable_sort(entities.begin(), entities.end(), [](const auto* a, const auto* b) {
    // Integer keys order even NaN positions consistently, which comparing doubles would not, and
    // the sort needs a consistent order. Entities equal in position and id keep their list order,
    // so that order does affect the digest.
    auto key = [](const kelvara::entity::Entity* e) {
      return std::make_tuple(std::bit_cast<std::uint64_t>(e->position[0]), std::bit_cast<std::uint64_t>(e->position[1]),
                             std::bit_cast<std::uint64_t>(e->position[2]), std::string_view(e->id));
    };
    return key(a) < key(b);
  });
  write_u64(hasher, entities.size());
  for (const auto* entity : entities) {
    for (double v : entity->position) write_f64(hasher, v);
    write_str(hasher, entity->id);
    write_entity_map(hasher, entity->nbt, kSkippedKeys);
  }
  return finish(std::move(hasher));
}

Fingerprint fingerprint(const kelvara::universal_schematic::UniversalSchematic& schematic) {
  std::vector<Digest> hashes;
  for (const Region* region : document::regions_in_precedence(schematic)) hashes.push_back(region_hash(*region));
  // Sorting the digests removes region order. Duplicates are kept, so two identical regions differ
  // from one.
  std::sort(hashes.begin(), hashes.end());
  Hasher hasher(tervane_io::DigestKind::Sha256);
  hasher.update(kDomainTag);
  write_u64(hasher, hashes.size());
  // Digests have a fixed length and follow the count directly. With no regions the stream is the
  // tag and eight zero bytes.
  for (const auto& hash : hashes) hasher.update(hash);
  return Fingerprint{finish(std::move(hasher))};
}

}  // namespace tervane_schematic::fingerprint
