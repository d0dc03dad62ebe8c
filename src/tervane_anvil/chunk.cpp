#include "tervane_anvil/chunk.hpp"

#include <algorithm>
#include <array>
#include <limits>

#include "tervane_anvil/detail/packed.hpp"
#include "tervane_anvil/detail/section_biomes.hpp"
#include "tervane_anvil/detail/tag_fields.hpp"
#include "tervane_nbt/view.hpp"

namespace tervane_anvil {
namespace {

using detail::TagRef;
using tervane_nbt::Kind;
using tervane_nbt::Tag;
using tervane_nbt::TagView;

constexpr std::int32_t kFlattening = 1451;  // first data version with named block states
constexpr std::int32_t kNoSpanning = 2529;  // packed values stop crossing words here
constexpr std::size_t kBlocks = 4096;
constexpr std::size_t kColumns = 256;

constexpr std::string_view kAir = "minecraft:air";

bool is_air(std::string_view name) {
  return name == "minecraft:air" || name == "minecraft:cave_air" || name == "minecraft:void_air";
}

std::int32_t saturate(std::int64_t value) {
  return static_cast<std::int32_t>(std::clamp<std::int64_t>(value, std::numeric_limits<std::int32_t>::min(),
                                                            std::numeric_limits<std::int32_t>::max()));
}

// Bits per heightmap value from the number of words holding 256 values.
std::optional<unsigned> heightmap_bits(std::size_t words, bool spanning) {
  if (spanning) {
    if (words % 4 == 0 && words >= 4 && words <= 64) {
      return static_cast<unsigned>(words / 4);
    }
    return std::nullopt;
  }
  switch (words) {
    case 4: return 1;
    case 8: return 2;
    case 13: return 3;
    case 16: return 4;
    case 22: return 5;
    case 26: return 6;
    case 29: return 7;
    case 32: return 8;
    case 37: return 9;
    case 43: return 10;
    case 52: return 11;
    case 64: return 13;
    default: return std::nullopt;
  }
}

std::string_view heightmap_key(Heightmap kind) {
  return kind == Heightmap::WorldSurface ? "WORLD_SURFACE" : "MOTION_BLOCKING";
}

// Blocks of 4,096 indices given back on this thread, for the next sections decoded. Trivially
// destructible, so that it is still there for chunks freed while the thread ends; `Reaper` gives
// the blocks back to the heap then, and from that point nothing more is kept.
struct IndexBlocks {
  static constexpr std::size_t kKept = 64;
  static constexpr std::size_t kBytes = kBlocks * sizeof(std::uint16_t);
  // Section lists: one per chunk, of the few sizes the game's heights give.
  static constexpr std::size_t kListsKept = 4;
  static constexpr std::size_t kListBytesFrom = 1024;  // below this glibc's small bins serve well
  static constexpr std::size_t kListBytesUpTo = 64 * 1024;
  void* blocks[kKept];
  std::size_t count;
  void* lists[kListsKept];
  std::size_t list_bytes[kListsKept];
  std::size_t list_count;
  bool closed;
};
constinit thread_local IndexBlocks index_blocks{};

struct Reaper {
  ~Reaper() {
    while (index_blocks.count > 0) ::operator delete(index_blocks.blocks[--index_blocks.count]);
    while (index_blocks.list_count > 0) ::operator delete(index_blocks.lists[--index_blocks.list_count]);
    index_blocks.closed = true;
  }
};

}  // namespace

template <class T>
void* BlockIndexAllocator<T>::allocate_bytes(std::size_t bytes) {
  auto& kept = index_blocks;
  if (bytes == IndexBlocks::kBytes && kept.count > 0) {
    return kept.blocks[--kept.count];
  }
  for (std::size_t i = kept.list_count; i-- > 0;) {
    if (kept.list_bytes[i] == bytes) {
      void* p = kept.lists[i];
      --kept.list_count;
      kept.lists[i] = kept.lists[kept.list_count];
      kept.list_bytes[i] = kept.list_bytes[kept.list_count];
      return p;
    }
  }
  return ::operator new(bytes);
}

template <class T>
void BlockIndexAllocator<T>::deallocate_bytes(void* p, std::size_t bytes) {
  auto& kept = index_blocks;
  if (kept.closed) {
    ::operator delete(p);
    return;
  }
  const bool block = bytes == IndexBlocks::kBytes && kept.count < IndexBlocks::kKept;
  const bool list = !block && bytes >= IndexBlocks::kListBytesFrom && bytes <= IndexBlocks::kListBytesUpTo &&
                    kept.list_count < IndexBlocks::kListsKept;
  if (!block && !list) {
    ::operator delete(p);
    return;
  }
  thread_local Reaper reaper;  // set up on first use, so that its end empties the blocks kept
  (void)reaper;
  if (block) {
    kept.blocks[kept.count++] = p;
  } else {
    kept.lists[kept.list_count] = p;
    kept.list_bytes[kept.list_count++] = bytes;
  }
}

template struct BlockIndexAllocator<std::uint16_t>;
template struct BlockIndexAllocator<Section>;

std::string_view Section::block(unsigned x, unsigned y, unsigned z) const {
  const std::size_t index = x + y * 256 + z * 16;
  std::size_t entry = 0;
  if (indices && index < indices->size()) {
    entry = (*indices)[index];
  }
  return entry < palette.size() ? palette[entry] : kAir;
}

bool Section::is_empty() const { return !indices && (palette.empty() || is_air(palette.front())); }

std::expected<std::vector<std::uint64_t>, Error> unpack_bits(std::span<const std::int64_t> words, unsigned bits,
                                                             std::size_t count, bool spanning) {
  if (bits == 0 || bits > 64) {
    return std::unexpected(Error::corrupt("block states are too short"));
  }
  const std::uint64_t mask = bits == 64 ? ~std::uint64_t{0} : (std::uint64_t{1} << bits) - 1;
  std::vector<std::uint64_t> values(count);
  auto word = [&](std::size_t i) { return static_cast<std::uint64_t>(words[i]); };
  if (spanning) {
    if (words.size() * 64 / bits < count) {
      return std::unexpected(Error::corrupt("block states are too short"));
    }
    for (std::size_t i = 0; i < count; ++i) {
      const std::size_t bit = i * bits;
      const std::size_t w = bit / 64;
      const unsigned shift = bit % 64;
      std::uint64_t value = word(w) >> shift;
      if (shift + bits > 64) {
        value |= word(w + 1) << (64 - shift);
      }
      values[i] = value & mask;
    }
    return values;
  }
  const std::size_t per_word = 64 / bits;
  if (words.size() < (count + per_word - 1) / per_word) {
    return std::unexpected(Error::corrupt("block states are too short"));
  }
  // Word by word: a division per value would dominate decoding.
  for (std::size_t w = 0, i = 0; i < count; ++w) {
    std::uint64_t packed = word(w);
    for (std::size_t k = 0; k < per_word && i < count; ++k, ++i) {
      values[i] = packed & mask;
      packed = bits < 64 ? packed >> bits : 0;
    }
  }
  return values;
}

namespace {

// One decoder for a parsed tree (`TagRef`) and for a document read in place (`TagView`).
template <class Node>
std::expected<Chunk, Error> decode(const Node& root) {
  Chunk chunk;
  // A chunk's root holds many entries; the fields are found in two passes over them.
  static constexpr std::string_view kRootFields[] = {"DataVersion", "Level", "yPos"};
  Node root_fields[3];
  root.get_each(kRootFields, root_fields);
  if (auto version = detail::number(root_fields[0]); version && *version >= std::numeric_limits<std::int32_t>::min() &&
                                                     *version <= std::numeric_limits<std::int32_t>::max()) {
    chunk.data_version = static_cast<std::int32_t>(*version);
  }
  const Node level = root_fields[1];
  const bool older = static_cast<bool>(level);
  const Node& base = older ? level : root;
  static constexpr std::string_view kOlderBaseFields[] = {"Status", "Sections", "Heightmaps", "Biomes"};
  static constexpr std::string_view kNewerBaseFields[] = {"Status", "sections", "Heightmaps", "Biomes"};
  Node base_fields[4];
  base.get_each(older ? kOlderBaseFields : kNewerBaseFields, base_fields);
  chunk.status = base_fields[0].string();

  std::optional<std::int32_t> lowest_y;
  bool from_top = false;  // sections decoded from the list's end
  std::string scratch;  // a palette name that had to be decoded
  const Node elements = base_fields[1];
  if (elements && elements.kind() == Kind::List) {
    const bool spanning = chunk.data_version < kNoSpanning;
    chunk.sections.reserve(elements.size());
    // Each element's fields are looked up in one pass over its entries.
    static constexpr std::string_view kOlderFields[] = {"Y", "Blocks", "Palette", "BlockStates"};
    static constexpr std::string_view kNewerFields[] = {"Y", "Blocks", "block_states", "biomes"};
    static constexpr std::string_view kStatesFields[] = {"palette", "data"};
    // One element's section; an error ends the decoding.
    auto decode_section = [&](const Node& element) -> std::expected<void, Error> {
      Node fields[4];
      element.get_each(older ? kOlderFields : kNewerFields, fields);
      const std::int32_t y = detail::low_i32(fields[0]).value_or(0);
      lowest_y = std::min(lowest_y.value_or(y), y);
      Node palette = fields[2];
      Node states = fields[3];
      if (!older) {
        Node found[2];
        fields[2].get_each(kStatesFields, found);
        palette = found[0];
        states = found[1];
      }
      if (!palette || palette.kind() != Kind::List) {
        if (fields[1] || (chunk.data_version >= 1 && chunk.data_version < kFlattening)) {
          return std::unexpected(Error::legacy_format(chunk.data_version));
        }
        return {};
      }
      // Built in its place in the list, and taken out again when it is skipped.
      Section& section = chunk.sections.emplace_back();
      section.y = y;
      if (!older) {
        if (const Node biomes = fields[3]) {
          auto decoded = detail::section_biomes(biomes);
          if (!decoded) {
            return std::unexpected(decoded.error());
          }
          section.biomes = std::move(*decoded);
        }
      }
      section.palette.reserve(palette.size(), detail::name_room(palette.size()));
      for (const Node entry : palette.elements()) {
        section.palette.push_back(detail::palette_name(entry, scratch).value_or(kAir));
      }
      if (section.palette.empty()) {
        chunk.sections.pop_back();
        return {};
      }
      if (section.palette.size() > 1) {
        const std::uint64_t last = section.palette.size() - 1;
        const unsigned bits = std::max(4u, detail::bit_length(last));
        std::expected<void, Error> unpacked;
        detail::with_long_array(states, [&](auto words, std::size_t count) {
          auto& indices = section.indices.emplace(kBlocks);
          unpacked = detail::unpack_indices(words, count, bits, kBlocks, spanning, last, indices.data());
        });
        if (!unpacked) {
          return std::unexpected(unpacked.error());
        }
      }
      return {};
    };
    // The game stores sections from the bottom up and the chunk keeps them from the top down:
    // a short list is decoded from its end, so that they land in place instead of being turned
    // over. The first error in file order is the one answered, as it would be going forward.
    constexpr std::size_t room_at_hand = 64;
    if (const std::size_t count = elements.size(); count <= room_at_hand) {
      std::array<Node, room_at_hand> at_hand;
      std::size_t n = 0;
      for (const Node element : elements.elements()) {
        if (n == room_at_hand) break;
        at_hand[n++] = element;
      }
      std::optional<Error> failed;
      for (std::size_t i = n; i-- > 0;) {
        if (auto decoded = decode_section(at_hand[i]); !decoded) failed = decoded.error();
      }
      if (failed) {
        return std::unexpected(*failed);
      }
      from_top = true;
    } else {
      for (const Node element : elements.elements()) {
        if (auto decoded = decode_section(element); !decoded) {
          return std::unexpected(decoded.error());
        }
      }
    }
  }
  // Highest first: a list decoded from its end is in place when its y fell strictly; otherwise
  // the file order is restored and sorted, which keeps the order of equal y.
  auto& sections = chunk.sections;
  if (!from_top) {
    std::reverse(sections.begin(), sections.end());
  }
  if (std::adjacent_find(sections.begin(), sections.end(),
                         [](const Section& a, const Section& b) { return a.y <= b.y; }) != sections.end()) {
    std::reverse(sections.begin(), sections.end());
    std::stable_sort(sections.begin(), sections.end(), [](const Section& a, const Section& b) { return a.y > b.y; });
  }

  if (!older) {
    if (auto y_pos = detail::low_i32(root_fields[2])) {
      chunk.min_y = saturate(std::int64_t{*y_pos} * 16);
    } else {
      chunk.min_y = saturate(std::int64_t{lowest_y.value_or(0)} * 16);
    }
  }

  for (Heightmap kind : {Heightmap::WorldSurface, Heightmap::MotionBlocking}) {
    detail::with_long_array(base_fields[2].get(heightmap_key(kind)), [&](auto words, std::size_t count) {
      std::vector<std::int64_t> copy(count);
      for (std::size_t i = 0; i < count; ++i) copy[i] = static_cast<std::int64_t>(words[i]);
      chunk.heightmaps.emplace_back(kind, std::move(copy));
    });
  }

  if (older) {
    chunk.biomes = detail::int_or_byte_array(base_fields[3]);
  }
  return chunk;
}

}  // namespace

std::expected<Chunk, Error> Chunk::from_nbt(const Tag& root) { return decode(TagRef(&root)); }

std::expected<Chunk, Error> Chunk::from_document(std::span<const std::uint8_t> document) {
  // The index of an ordinary chunk is kept from call to call on each thread; a huge document gets
  // one of its own, so that no thread holds on to its size.
  constexpr std::size_t kReusedUpTo = 512 * 1024;
  thread_local tervane_nbt::DocumentView reused;
  tervane_nbt::DocumentView own;
  tervane_nbt::DocumentView& view = document.size() <= kReusedUpTo ? reused : own;
  // Only what `decode` reads is indexed; entities, ticks and structures are checked and passed.
  static constexpr std::string_view kRead[] = {"DataVersion", "Level",      "yPos",  "Status",
                                               "sections",    "Heightmaps", "Biomes"};
  if (auto indexed = view.index(document, kRead); !indexed) {
    return std::unexpected(Error::decode(indexed.error().message()));
  }
  return decode(view.root());
}

bool Chunk::is_complete() const {
  if (!status) {
    return true;
  }
  std::string_view s = *status;
  if (s.starts_with("minecraft:")) {
    s.remove_prefix(10);
  }
  for (std::string_view done :
       {"full", "spawn", "light", "fullchunk", "finalized", "mobs_spawned", "postprocessed", "initialize_light"}) {
    if (s == done) {
      return true;
    }
  }
  return false;
}

std::optional<std::array<std::optional<std::int32_t>, 256>> Chunk::heightmap(Heightmap kind) const {
  auto stored = std::find_if(heightmaps.begin(), heightmaps.end(), [&](const auto& p) { return p.first == kind; });
  if (stored == heightmaps.end()) {
    return std::nullopt;
  }
  auto bits = heightmap_bits(stored->second.size(), data_version < kNoSpanning);
  if (!bits) {
    return std::nullopt;
  }
  auto values = unpack_bits(stored->second, *bits, kColumns, data_version < kNoSpanning);
  if (!values) {
    return std::nullopt;
  }
  std::array<std::optional<std::int32_t>, 256> heights{};
  for (std::size_t i = 0; i < kColumns; ++i) {
    if ((*values)[i] != 0) {
      heights[i] = saturate(std::int64_t{min_y} + static_cast<std::int64_t>((*values)[i]) - 1);
    }
  }
  return heights;
}

std::optional<std::string_view> Chunk::biome(unsigned x, std::int32_t y, unsigned z) const {
  if (x > 15 || z > 15) {
    return std::nullopt;
  }
  if (biomes) {
    std::size_t index = 0;
    if (biomes->size() == 1024) {
      index = static_cast<std::size_t>(std::clamp(y, 0, 255) / 4) * 16 + (z / 4) * 4 + x / 4;
    } else if (biomes->size() == 256) {
      index = z * 16 + x;
    } else {
      return std::nullopt;
    }
    return legacy_name(static_cast<std::uint32_t>((*biomes)[index]));
  }
  const std::int32_t section_y = y >> 4;  // arithmetic shift: rounds toward negative infinity
  auto section = std::find_if(sections.begin(), sections.end(), [&](const Section& s) { return s.y == section_y; });
  if (section == sections.end() || !section->biomes) {
    return std::nullopt;
  }
  const SectionBiomes& cells = *section->biomes;
  const std::size_t cell = static_cast<std::size_t>((y >> 2) & 3) * 16 + (z / 4) * 4 + x / 4;
  std::size_t entry = 0;
  if (cells.indices && cell < cells.indices->size()) {
    entry = (*cells.indices)[cell];
  }
  return cells.palette[std::min(entry, cells.palette.size() - 1)];
}

}  // namespace tervane_anvil
