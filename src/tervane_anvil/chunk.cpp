#include "tervane_anvil/chunk.hpp"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <limits>
#include <tuple>
#include <type_traits>

#include "tervane_anvil/detail/packed.hpp"
#include "tervane_anvil/detail/section_biomes.hpp"
#include "tervane_anvil/detail/tag_fields.hpp"
#include "tervane_nbt/reader.hpp"
#include "tervane_nbt/view.hpp"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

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
// Room asked for sections up front: a tall world's, never what a list declares.
constexpr std::size_t kSectionRoom = 256;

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

namespace {
// Reading a palette left in the document (below, with the decoder): views into the document of its
// first `count` names, and all of its names.
void packed_names(const PackedPalette& palette, std::size_t count, std::string_view* out);
void read_packed_palette(const PackedPalette& palette, Palette& out);
}  // namespace

std::string_view Section::block(unsigned x, unsigned y, unsigned z) const {
  const std::size_t index = x + y * 256 + z * 16;
  std::size_t entry = 0;
  if (indices && index < indices->size()) {
    entry = (*indices)[index];
  } else if (packed && index < kBlocks) {
    const detail::BigEndianWords words{packed->words};
    const unsigned bits = packed->bits;
    std::uint64_t value = 0;
    if (packed->spanning) {
      const std::size_t bit = index * bits;
      const unsigned shift = bit % 64;
      value = words[bit / 64] >> shift;
      if (shift + bits > 64) value |= words[bit / 64 + 1] << (64 - shift);
    } else {
      const std::size_t per_word = 64 / bits;
      value = words[index / per_word] >> ((index % per_word) * bits);
    }
    entry = std::min<std::uint64_t>(value & ((std::uint64_t{1} << bits) - 1), palette_size() - 1);
  }
  if (packed_palette) {
    std::vector<std::string_view> names(entry + 1);
    packed_names(*packed_palette, entry + 1, names.data());
    return names[entry];
  }
  return entry < palette.size() ? palette[entry] : kAir;
}

void Section::read_names(std::string_view* out) const {
  if (packed_palette) {
    packed_names(*packed_palette, packed_palette->count, out);
    return;
  }
  for (std::size_t i = 0; i < palette.size(); ++i) out[i] = palette[i];
}

void Section::read_biome_cells(std::string_view* out) const {
  if (!packed_biomes) {
    const SectionBiomes& cells = *biomes;
    for (unsigned cell = 0; cell < 64; ++cell) {
      const std::size_t entry = cells.indices ? (*cells.indices)[cell] : 0;
      out[cell] = cells.palette[std::min(entry, cells.palette.size() - 1)];
    }
    return;
  }
  const PackedBiomes& packed = *packed_biomes;
  const std::size_t last = packed.count - 1;
  // The entries as decoding them would give, then as `biome_entry` bounds them.
  std::array<std::uint16_t, 64> entries{};
  if (packed.words != nullptr) {
    const unsigned bits = detail::bit_length(last);
    const std::size_t per_word = 64 / bits;
    // As many words as were checked to be there.
    (void)detail::unpack_indices(detail::BigEndianWords{packed.words}, (64 + per_word - 1) / per_word, bits, 64, false,
                                 last, entries.data());
  }
  std::size_t highest = 0;
  for (std::uint16_t& entry : entries) {
    entry = static_cast<std::uint16_t>(std::min<std::size_t>(entry, last));
    highest = std::max<std::size_t>(highest, entry);
  }
  // The names up to the highest one a cell takes, each a length and its text.
  std::array<std::string_view, 64> few;
  std::vector<std::string_view> many;
  std::string_view* names = few.data();
  if (highest >= few.size()) {
    many.resize(highest + 1);
    names = many.data();
  }
  const std::uint8_t* at = packed.names;
  for (std::size_t i = 0; i <= highest; ++i) {
    const std::size_t length = (std::size_t{at[0]} << 8) | at[1];
    names[i] = std::string_view(reinterpret_cast<const char*>(at + 2), length);
    at += 2 + length;
  }
  for (unsigned cell = 0; cell < 64; ++cell) out[cell] = names[entries[cell]];
}

bool Section::is_empty() const {
  return !indices && !packed && !packed_palette && (palette.empty() || is_air(palette.front()));
}

const Palette& Section::names(Palette& room) const {
  if (!packed_palette) return palette;
  room.clear();
  read_packed_palette(*packed_palette, room);
  return room;
}

void Section::read_indices(std::uint16_t* out) const {
  if (indices && indices->size() >= kBlocks) {
    std::copy_n(indices->data(), kBlocks, out);
  } else if (packed) {
    // Its size was checked when it was decoded.
    (void)detail::unpack_indices(detail::BigEndianWords{packed->words}, packed->count, packed->bits, kBlocks,
                                 packed->spanning, palette_size() - 1, out);
  } else {
    std::fill_n(out, kBlocks, std::uint16_t{0});
  }
}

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
    // A list may hold millions of elements that are no sections at all.
    chunk.sections.reserve(std::min(elements.size(), kSectionRoom));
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

// The road for the layout the game writes since 1.18: one pass over the document that checks it as
// `parse` would and decodes the fields a chunk keeps where it meets them, passing everything else
// with `skip_payload`, instead of indexing the sections and looking them up after. What it is not
// sure of (the older layout, a name met twice, text that is not plain ASCII, anything that fails)
// it leaves to the indexed road, which answers those as before: a bad chunk costs two passes, and
// every error keeps coming from one place.
class OnePass {
 public:
  explicit OnePass(std::span<const std::uint8_t> document, Indices indices)
      : at_(document.data()), end_(document.data() + document.size()), packed_(indices == Indices::Packed) {}

  // The names of a palette `block_palette` left in the document.
  static void read(const PackedPalette& packed, Palette& out) {
    OnePass reader({packed.list, packed.end}, Indices::Unpacked);
    (void)reader.palette(packed.depth, out, kAir);  // checked when the chunk was decoded
  }
  // Views into the document of its first `count` names. Its entries were checked to be laid out
  // as `written_entry` passes them: each is walked without checking again.
  static void names(const PackedPalette& packed, std::size_t count, std::string_view* out) {
    constexpr std::size_t kName = 7;         // 8, 0, 4, "Name"
    constexpr std::size_t kProperties = 13;  // 10, 0, 10, "Properties"
    const std::uint8_t* at = packed.list + 5;  // past the list's element id and count
    for (std::size_t i = 0; i < count; ++i) {
      at += kName;
      const std::size_t length = u16(at);
      out[i] = std::string_view(reinterpret_cast<const char*>(at + 2), length);
      at += 2 + length;
      if (*at != 0) {
        at += kProperties;
        for (std::uint8_t id = *at++; id != 0; id = *at++) {
          at += 2 + u16(at);
          if (id == static_cast<std::uint8_t>(Kind::String)) {
            at += 2 + u16(at);
          } else {
            at = *tervane_nbt::skip_payload(id, packed.depth + 3, at, packed.end);  // as `skip_texts` passed it
          }
        }
      }
      ++at;  // the entry's end
    }
  }

  // Nothing where the indexed road has to answer.
  std::optional<Chunk> decode();

 private:
  // The pieces of one section held until the chunk's version is known.
  struct Pending {
    std::size_t section;
    const std::uint8_t* words;
    std::size_t count;
  };

  std::size_t left() const { return static_cast<std::size_t>(end_ - at_); }
  static std::uint16_t u16(const std::uint8_t* at) { return static_cast<std::uint16_t>((at[0] << 8) | at[1]); }
  static std::int32_t i32(const std::uint8_t* at) {
    return static_cast<std::int32_t>((std::uint32_t{at[0]} << 24) | (std::uint32_t{at[1]} << 16) |
                                     (std::uint32_t{at[2]} << 8) | std::uint32_t{at[3]});
  }
  // Whether the `length` bytes at `at` are all below 0x80. Names and texts are short: where the
  // document has the room, one load of eight bytes covers them, and a longer one ends with a load
  // that overlaps the one before instead of a loop over its last bytes.
  bool ascii(const std::uint8_t* at, std::size_t length) const {
#if defined(__SSE2__)
    // Up to 32 bytes, nearly every key and name, in two loads whose high bits are masked to the
    // length: no branch on the length, which varies from one name to the next.
    if (length <= 32 && end_ - at >= 32) [[likely]] {
      const auto high = static_cast<std::uint32_t>(
          _mm_movemask_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(at))) |
          (_mm_movemask_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(at + 16))) << 16));
      return (high & ((std::uint64_t{1} << length) - 1)) == 0;
    }
#endif
    constexpr std::uint64_t kHigh = 0x8080808080808080;
    auto load = [](const std::uint8_t* from) {
      std::uint64_t word;
      std::memcpy(&word, from, 8);
      return word;
    };
    if (length >= 8) {
      // Up to 32 bytes, the length of most names, in four loads that may overlap.
      if (length <= 32) {
        const std::size_t middle = length > 16 ? 8 : 0;
        return ((load(at) | load(at + middle) | load(at + length - 8 - middle) | load(at + length - 8)) & kHigh) == 0;
      }
      std::uint64_t high = load(at + length - 8);
      for (std::size_t i = 0; i + 8 <= length; i += 8) high |= load(at + i);
      return (high & kHigh) == 0;
    }
    if (length == 0) return true;
    if (std::endian::native != std::endian::little || end_ - at < 8) {
      std::uint8_t high = 0;
      for (std::size_t i = 0; i < length; ++i) high |= at[i];
      return (high & 0x80) == 0;
    }
    return (load(at) & ((std::uint64_t{1} << (8 * length)) - 1) & kHigh) == 0;  // its bytes are the low ones
  }
  // Whether a run of any length is all below 0x80, 32 bytes at a time where it can.
  static bool ascii_run(const std::uint8_t* at, std::size_t length) {
    std::size_t i = 0;
#if defined(__SSE2__)
    __m128i high = _mm_setzero_si128();
    for (; length - i >= 32; i += 32) {
      high = _mm_or_si128(high, _mm_or_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(at + i)),
                                             _mm_loadu_si128(reinterpret_cast<const __m128i*>(at + i + 16))));
    }
    if (_mm_movemask_epi8(high) != 0) return false;
#endif
    std::uint8_t rest = 0;
    for (; i < length; ++i) rest |= at[i];
    return (rest & 0x80) == 0;
  }
  // A key compared at its known length, without a call: keys of 4 to 16 bytes, some of which the
  // compiler leaves to `memcmp`, in two loads that may overlap.
  template <std::size_t N>
  static bool is(std::string_view name, const char (&key)[N]) {
    constexpr std::size_t n = N - 1;
    if (name.size() != n) return false;
    if constexpr (n >= 4 && n <= 16) {
      using Word = std::conditional_t<(n > 8), std::uint64_t, std::uint32_t>;
      auto load = [](const char* from) {
        Word word;
        std::memcpy(&word, from, sizeof word);
        return word;
      };
      constexpr std::size_t last = n - sizeof(Word);
      return ((load(name.data()) ^ load(key)) | (load(name.data() + last) ^ load(key + last))) == 0;
    } else {
      return std::memcmp(name.data(), key, n) == 0;
    }
  }

  // The next entry of a compound: its id, 0 at the compound's end, and its name, which must be
  // plain ASCII for a name compared with keys to mean what it says. Inlined into each loop over
  // entries, as the index's walk is.
  [[gnu::always_inline]] bool entry(std::uint8_t& id, std::string_view& name) {
    if (at_ == end_) return false;
    id = *at_++;
    if (id == 0) return true;
    if (left() < 2 || left() - 2 < u16(at_)) return false;
    const std::size_t length = u16(at_);
    if (!ascii(at_ + 2, length)) return false;
    name = std::string_view(reinterpret_cast<const char*>(at_ + 2), length);
    at_ += 2 + length;
    return true;
  }
  bool skip(std::uint8_t id, unsigned depth) {
    if (id == static_cast<std::uint8_t>(Kind::ByteArray) && depth <= tervane_nbt::kMaxDepth) {
      // A section's light, passed here as `skip_payload` would pass it, without the call.
      if (left() < 4) return false;
      const std::int32_t n = i32(at_);
      const std::size_t count = n < 0 ? 0 : static_cast<std::size_t>(n);
      if (count > left() - 4) return false;
      at_ += 4 + count;
      return true;
    }
    auto after = tervane_nbt::skip_payload(id, depth, at_, end_);
    if (!after) return false;
    at_ = *after;
    return true;
  }
  // A compound's entries after its id, as `skip` passes them, with texts (a block's properties)
  // passed here and anything else handed to `skip`.
  bool skip_texts(unsigned depth) {
    if (depth > tervane_nbt::kMaxDepth) return false;
    for (;;) {
      if (at_ == end_) return false;
      const std::uint8_t id = *at_++;
      if (id == 0) return true;
      if (left() < 2 || left() - 2 < u16(at_)) return false;
      at_ += 2 + u16(at_);
      if (id != static_cast<std::uint8_t>(Kind::String) || depth + 1 > tervane_nbt::kMaxDepth) {
        if (!skip(id, depth + 1)) return false;
        continue;
      }
      if (left() < 2 || left() - 2 < u16(at_)) return false;
      at_ += 2 + u16(at_);
    }
  }
  // A Byte, Short, Int or Long (ids 1 to 4).
  bool number(std::uint8_t id, std::int64_t& value) {
    const std::size_t width = std::size_t{1} << (id - 1);
    if (left() < width) return false;
    std::uint64_t bits = 0;
    for (std::size_t i = 0; i < width; ++i) bits = (bits << 8) | at_[i];
    const unsigned unused = 64 - 8 * static_cast<unsigned>(width);
    value = static_cast<std::int64_t>(bits << unused) >> unused;
    at_ += width;
    return true;
  }
  [[gnu::always_inline]] bool text(std::string_view& out) {
    if (left() < 2 || left() - 2 < u16(at_)) return false;
    const std::size_t length = u16(at_);
    if (!ascii(at_ + 2, length)) return false;
    out = std::string_view(reinterpret_cast<const char*>(at_ + 2), length);
    at_ += 2 + length;
    return true;
  }
  bool long_array(const std::uint8_t*& words, std::size_t& count) {
    if (left() < 4) return false;
    const std::int32_t n = i32(at_);
    count = n < 0 ? 0 : static_cast<std::size_t>(n);
    if (count > (left() - 4) / 8) return false;
    words = at_ + 4;
    at_ += 4 + 8 * count;
    return true;
  }
  // A List's element id and count; a count below one reads as none.
  bool list(std::uint8_t& element, std::size_t& count) {
    if (left() < 5) return false;
    element = at_[0];
    const std::int32_t n = i32(at_ + 1);
    count = n < 0 ? 0 : static_cast<std::size_t>(n);
    at_ += 5;
    return true;
  }
  // Marks `bit` in `seen`; false when it was already there (the later entry would win).
  static bool first(std::uint32_t& seen, std::uint32_t bit) {
    if ((seen & bit) != 0) return false;
    seen |= bit;
    return true;
  }

  // A palette entry that is a compound, at `depth`: its "Name", else "id", else "" text.
  bool entry_name(unsigned depth, std::optional<std::string_view>& name);
  // The same for an entry laid out as the game writes one, its name and then perhaps its
  // properties and nothing else, matched on its bytes; false, with nothing passed, for any other.
  bool written_entry_name(unsigned depth, std::string_view& name);
  // Passes an entry laid out so, its name unchecked: false, with nothing passed, for any other.
  bool written_entry(unsigned depth);
  // The names of a palette list at `depth`, as `palette_name` gives them; an entry without one is
  // `missing`, or dropped without it.
  bool palette(unsigned depth, Palette& out, std::optional<std::string_view> missing);
  // A section's palette at `depth`: with packed indices, one of many entries laid out as the game
  // writes them and in plain ASCII is passed and left in the document for `names`.
  bool block_palette(unsigned depth, Section& section);
  // A section's biomes at `depth`: with packed indices, a palette of many names is passed and left
  // in the document with the cells' words.
  bool biomes(unsigned depth, Section& section);
  // The element of the sections list that goes to `chunk_.sections[at]`.
  bool section(unsigned depth, std::size_t at);
  bool sections(unsigned depth);
  bool heightmaps(unsigned depth);
  bool unpack(const Pending& pending);

  const std::uint8_t* at_;
  const std::uint8_t* end_;
  bool packed_;
  Chunk chunk_;
  bool version_known_ = false;  // once DataVersion is read; a second one sends the chunk away
  bool version_checks_ = false;  // a section without a palette, an error for a legacy version
  std::optional<std::int32_t> lowest_y_;
  std::vector<Pending> pending_;
  // Sections decoded into their places from the list's end, and which of those places stay empty.
  bool in_place_ = false;
  bool holes_ = false;
  std::array<std::uint64_t, kSectionRoom / 64> hole_{};
  const std::uint8_t* world_surface_ = nullptr;
  std::size_t world_surface_count_ = 0;
  const std::uint8_t* motion_blocking_ = nullptr;
  std::size_t motion_blocking_count_ = 0;
};

bool OnePass::written_entry_name(unsigned depth, std::string_view& name) {
  // The entries' ids, name lengths and names: a String "Name", a Compound "Properties".
  static constexpr std::uint8_t kName[] = {8, 0, 4, 'N', 'a', 'm', 'e'};
  static constexpr std::uint8_t kProperties[] = {10, 0, 10, 'P', 'r', 'o', 'p', 'e', 'r', 't', 'i', 'e', 's'};
  const std::uint8_t* const start = at_;
  if (left() < sizeof kName + 2 || std::memcmp(at_, kName, sizeof kName) != 0) return false;
  const std::size_t length = u16(at_ + sizeof kName);
  const std::uint8_t* const text = at_ + sizeof kName + 2;
  // Room for the text and at least the byte that ends the entry.
  if (static_cast<std::size_t>(end_ - text) <= length || !ascii(text, length)) return false;
  const std::uint8_t* after = text + length;
  if (static_cast<std::size_t>(end_ - after) > sizeof kProperties &&
      std::memcmp(after, kProperties, sizeof kProperties) == 0) {
    at_ = after + sizeof kProperties;
    const bool passed = skip_texts(depth + 1) && at_ != end_;
    after = at_;
    at_ = start;
    if (!passed) return false;
  }
  if (*after != 0) return false;
  at_ = after + 1;
  name = std::string_view(reinterpret_cast<const char*>(text), length);
  return true;
}

bool OnePass::written_entry(unsigned depth) {
  static constexpr std::uint8_t kName[] = {8, 0, 4, 'N', 'a', 'm', 'e'};
  static constexpr std::uint8_t kProperties[] = {10, 0, 10, 'P', 'r', 'o', 'p', 'e', 'r', 't', 'i', 'e', 's'};
  // Fixed runs of bytes compared in two loads that overlap, not a call.
  const auto same = []<std::size_t N>(const std::uint8_t* at, const std::uint8_t(&bytes)[N]) {
    using Word = std::conditional_t<(N > 8), std::uint64_t, std::uint32_t>;
    Word a, b, c, d;
    std::memcpy(&a, at, sizeof a);
    std::memcpy(&b, bytes, sizeof b);
    std::memcpy(&c, at + N - sizeof c, sizeof c);
    std::memcpy(&d, bytes + N - sizeof d, sizeof d);
    return ((a ^ b) | (c ^ d)) == 0;
  };
  const std::uint8_t* const start = at_;
  if (left() < sizeof kName + 2 || !same(at_, kName)) return false;
  const std::size_t length = u16(at_ + sizeof kName);
  const std::uint8_t* const text = at_ + sizeof kName + 2;
  if (static_cast<std::size_t>(end_ - text) <= length) return false;
  const std::uint8_t* after = text + length;
  if (static_cast<std::size_t>(end_ - after) > sizeof kProperties && same(after, kProperties)) {
    at_ = after + sizeof kProperties;
    const bool passed = skip_texts(depth + 1) && at_ != end_;
    after = at_;
    at_ = start;
    if (!passed) return false;
  }
  if (*after != 0) return false;
  at_ = after + 1;
  return true;
}

bool OnePass::block_palette(unsigned depth, Section& section) {
  if (!packed_) return palette(depth, section.palette, kAir);
  const std::uint8_t* const start = at_;
  std::uint8_t element = 0;
  std::size_t count = 0;
  if (!list(element, count)) return false;
  if (count > 1 && count <= kBlocks && element == static_cast<std::uint8_t>(Kind::Compound)) {
    const std::uint8_t* const first = at_;
    bool written = true;
    for (std::size_t i = 0; i < count && written; ++i) written = written_entry(depth + 1);
    // Every byte of the entries below 0x80: the names are plain ASCII, as `palette` would check.
    if (written && ascii_run(first, static_cast<std::size_t>(at_ - first))) {
      section.packed_palette = PackedPalette{start, end_, count, depth};
      return true;
    }
  }
  at_ = start;
  return palette(depth, section.palette, kAir);
}

bool OnePass::entry_name(unsigned depth, std::optional<std::string_view>& name) {
  if (std::string_view written; written_entry_name(depth, written)) {
    name = written;
    return true;
  }
  std::optional<std::string_view> found[3];  // "Name", "id", ""
  std::uint32_t seen = 0;
  for (;;) {
    std::uint8_t id = 0;
    std::string_view key;
    if (!entry(id, key)) return false;
    if (id == 0) break;
    const int k = is(key, "Name") ? 0 : is(key, "id") ? 1 : key.empty() ? 2 : -1;
    if (k < 0) {
      if (!(id == static_cast<std::uint8_t>(Kind::Compound) ? skip_texts(depth + 1) : skip(id, depth + 1))) return false;
      continue;
    }
    if (!first(seen, 1u << k)) return false;
    if (id == static_cast<std::uint8_t>(Kind::String)) {
      std::string_view value;
      if (!text(value)) return false;
      found[k] = value;
    } else if (!skip(id, depth + 1)) {
      return false;
    }
  }
  name = found[0] ? found[0] : found[1] ? found[1] : found[2];
  return true;
}

bool OnePass::palette(unsigned depth, Palette& out, std::optional<std::string_view> missing) {
  std::uint8_t element = 0;
  std::size_t count = 0;
  if (!list(element, count)) return false;
  if (count == 0) return true;
  if (element != static_cast<std::uint8_t>(Kind::String) && element != static_cast<std::uint8_t>(Kind::Compound)) {
    return false;
  }
  // The count is not trusted with more storage than a real palette needs before its names are read.
  // Past one name, the room has the slack of a last name copied in one move.
  out.reserve(std::min<std::size_t>(count, kBlocks), detail::name_room(count) + (count > 1 ? 32 : 0));
  for (std::size_t i = 0; i < count; ++i) {
    std::optional<std::string_view> name;
    if (element == static_cast<std::uint8_t>(Kind::String)) {
      std::string_view value;
      if (!text(value)) return false;
      name = value;
    } else if (!entry_name(depth + 1, name)) {
      return false;
    }
    if (name) {
      out.push_back(*name, static_cast<std::size_t>(end_ - reinterpret_cast<const std::uint8_t*>(name->data())));
    } else if (missing) {
      out.push_back(*missing);
    }
  }
  return true;
}

bool OnePass::biomes(unsigned depth, Section& section) {
  std::optional<SectionBiomes>& out = section.biomes;
  bool listed = false;
  // A list of many texts left in the document: where its first name starts and how many.
  const std::uint8_t* left_names = nullptr;
  std::size_t left_count = 0;
  const std::uint8_t* words = nullptr;
  std::size_t count = 0;
  std::uint32_t seen = 0;
  for (;;) {
    std::uint8_t id = 0;
    std::string_view key;
    if (!entry(id, key)) return false;
    if (id == 0) break;
    if (is(key, "palette")) {
      if (!first(seen, 1)) return false;
      if (id == static_cast<std::uint8_t>(Kind::List)) {
        listed = true;
        if (packed_ && left() >= 5 && at_[0] == static_cast<std::uint8_t>(Kind::String) && i32(at_ + 1) > 1) {
          // Checked as `palette` reads them, and passed.
          left_count = static_cast<std::size_t>(i32(at_ + 1));
          at_ += 5;
          left_names = at_;
          for (std::size_t i = 0; i < left_count; ++i) {
            std::string_view name;
            if (!text(name)) return false;
          }
          continue;
        }
        if (!palette(depth + 1, out.emplace().palette, std::nullopt)) return false;
        continue;
      }
    } else if (is(key, "data")) {
      if (!first(seen, 2)) return false;
      if (id == static_cast<std::uint8_t>(Kind::LongArray)) {
        if (!long_array(words, count)) return false;
        continue;
      }
    }
    if (!skip(id, depth + 1)) return false;
  }
  if (left_names != nullptr) {
    if (words != nullptr) {
      // The check unpacking the cells would make.
      const std::size_t per_word = 64 / detail::bit_length(left_count - 1);
      if (count < (64 + per_word - 1) / per_word) return false;
    }
    section.packed_biomes = PackedBiomes{left_names, words, left_count};
    return true;
  }
  if (!listed || !out || out->palette.empty()) {
    out.reset();
    return true;
  }
  SectionBiomes& biomes = *out;
  if (biomes.palette.size() > 1 && words != nullptr) {
    const std::uint64_t last = biomes.palette.size() - 1;
    std::array<std::uint16_t, 64> cells;  // each one written: an array emplaced would be zeroed first
    if (!detail::unpack_indices(detail::BigEndianWords{words}, count, detail::bit_length(last), cells.size(), false,
                                last, cells.data())) {
      return false;
    }
    biomes.indices = cells;
  }
  return true;
}

bool OnePass::unpack(const Pending& pending) {
  Section& section = chunk_.sections[pending.section];
  const std::uint64_t last = section.palette_size() - 1;
  const unsigned bits = std::max(4u, detail::bit_length(last));
  const bool spanning = chunk_.data_version < kNoSpanning;
  if (packed_ && bits <= 16) {
    // Left packed, with the check unpacking would make.
    const std::size_t per_word = 64 / bits;
    if (spanning ? pending.count * 64 / bits < kBlocks : pending.count < (kBlocks + per_word - 1) / per_word) {
      return false;
    }
    section.packed = PackedIndices{pending.words, pending.count, bits, spanning};
    return true;
  }
  auto& indices = section.indices.emplace(kBlocks);
  return detail::unpack_indices(detail::BigEndianWords{pending.words}, pending.count, bits, kBlocks,
                                chunk_.data_version < kNoSpanning, last, indices.data())
      .has_value();
}

bool OnePass::section(unsigned depth, std::size_t at) {
  Section& section = chunk_.sections[at];
  // Not a section after all: left out.
  const auto leave_out = [&] {
    if (!in_place_) {
      chunk_.sections.pop_back();
      return;
    }
    holes_ = true;
    hole_[at / 64] |= std::uint64_t{1} << (at % 64);
  };
  std::int32_t y = 0;
  bool blocks = false;
  bool listed = false;
  const std::uint8_t* words = nullptr;
  std::size_t count = 0;
  std::uint32_t seen = 0;
  for (;;) {
    std::uint8_t id = 0;
    std::string_view key;
    if (!entry(id, key)) return false;
    if (id == 0) break;
    // Keys told apart by their length first, in one branch: which ones a section has varies.
    constexpr std::uint32_t key_lengths = (1u << 1) | (1u << 6) | (1u << 12);  // "Y", "biomes", "block_states"
    if (const std::size_t length = key.size(); length > 12 || ((key_lengths >> length) & 1) == 0) {
      // none of them: light, most often
    } else if (is(key, "Y")) {
      if (!first(seen, 1)) return false;
      if (id >= 1 && id <= 4) {
        std::int64_t value = 0;
        if (!number(id, value)) return false;
        y = static_cast<std::int32_t>(static_cast<std::uint32_t>(static_cast<std::uint64_t>(value)));
        continue;
      }
    } else if (is(key, "Blocks")) {
      if (!first(seen, 2)) return false;
      blocks = true;
    } else if (is(key, "biomes")) {
      if (!first(seen, 4)) return false;
      if (id == static_cast<std::uint8_t>(Kind::Compound)) {
        if (!biomes(depth + 1, section)) return false;
        continue;
      }
    } else if (is(key, "block_states")) {
      if (!first(seen, 8)) return false;
      if (id == static_cast<std::uint8_t>(Kind::Compound)) {
        std::uint32_t inner = 0;
        for (;;) {
          if (!entry(id, key)) return false;
          if (id == 0) break;
          if (is(key, "palette")) {
            if (!first(inner, 1)) return false;
            if (id == static_cast<std::uint8_t>(Kind::List)) {
              listed = true;
              if (!block_palette(depth + 2, section)) return false;
              continue;
            }
          } else if (is(key, "data")) {
            if (!first(inner, 2)) return false;
            if (id == static_cast<std::uint8_t>(Kind::LongArray)) {
              if (!long_array(words, count)) return false;
              continue;
            }
          }
          if (!skip(id, depth + 2)) return false;
        }
        continue;
      }
    }
    if (!skip(id, depth + 1)) return false;
  }
  lowest_y_ = std::min(lowest_y_.value_or(y), y);
  section.y = y;
  if (!listed) {
    if (blocks) return false;  // numeric block ids: the indexed road names the error
    version_checks_ = true;
    leave_out();
    return true;
  }
  if (section.palette_size() == 0) {
    leave_out();
    return true;
  }
  if (section.packed_palette && words == nullptr) {
    // Every block its first entry, which `is_empty` asks about: read now.
    read(*std::exchange(section.packed_palette, std::nullopt), section.palette);
  }
  if (section.palette_size() > 1 && words != nullptr) {
    const Pending piece{at, words, count};
    if (version_known_) return unpack(piece);
    pending_.push_back(piece);
  }
  return true;
}

bool OnePass::sections(unsigned depth) {
  std::uint8_t element = 0;
  std::size_t count = 0;
  if (!list(element, count)) return false;
  if (count == 0) return true;
  if (element != static_cast<std::uint8_t>(Kind::Compound)) return false;
  if (count <= kSectionRoom) {
    // The game writes them from the bottom up and the chunk keeps them from the top down: each is
    // decoded into its place from the end, not moved there after (a section is large to move).
    in_place_ = true;
    chunk_.sections.resize(count);
    for (std::size_t i = 0; i < count; ++i) {
      if (!section(depth + 1, count - 1 - i)) return false;
    }
    return true;
  }
  // A count that lies gets no more room than the game's tallest worlds before it is read.
  chunk_.sections.reserve(kSectionRoom);
  for (std::size_t i = 0; i < count; ++i) {
    chunk_.sections.emplace_back();
    if (!section(depth + 1, chunk_.sections.size() - 1)) return false;
  }
  return true;
}

bool OnePass::heightmaps(unsigned depth) {
  std::uint32_t seen = 0;
  for (;;) {
    std::uint8_t id = 0;
    std::string_view key;
    if (!entry(id, key)) return false;
    if (id == 0) return true;
    const int k = is(key, "WORLD_SURFACE") ? 0 : is(key, "MOTION_BLOCKING") ? 1 : -1;
    if (k >= 0) {
      if (!first(seen, 1u << k)) return false;
      if (id == static_cast<std::uint8_t>(Kind::LongArray)) {
        if (!long_array(k == 0 ? world_surface_ : motion_blocking_,
                        k == 0 ? world_surface_count_ : motion_blocking_count_)) {
          return false;
        }
        continue;
      }
    }
    if (!skip(id, depth + 1)) return false;
  }
}

std::optional<Chunk> OnePass::decode() {
  // The root's id and name, as `parse` reads them; a document of 4 GiB or more is the index's
  // to refuse.
  if (left() < 3 || *at_ != static_cast<std::uint8_t>(Kind::Compound) ||
      left() > std::numeric_limits<std::uint32_t>::max()) {
    return std::nullopt;
  }
  ++at_;
  if (left() < 2 || left() - 2 < u16(at_)) return std::nullopt;
  at_ += 2 + u16(at_);
  pending_.clear();
  std::optional<std::int32_t> y_pos;
  std::uint32_t seen = 0;
  for (;;) {
    std::uint8_t id = 0;
    std::string_view key;
    if (!entry(id, key)) return std::nullopt;
    if (id == 0) break;
    bool read = false;
    if (is(key, "Level")) {
      return std::nullopt;
    } else if (is(key, "DataVersion")) {
      if (!first(seen, 1)) return std::nullopt;
      version_known_ = true;
      if (id >= 1 && id <= 4) {
        std::int64_t version = 0;
        if (!number(id, version)) return std::nullopt;
        if (version >= std::numeric_limits<std::int32_t>::min() && version <= std::numeric_limits<std::int32_t>::max()) {
          chunk_.data_version = static_cast<std::int32_t>(version);
        }
        read = true;
      }
    } else if (is(key, "yPos")) {
      if (!first(seen, 2)) return std::nullopt;
      if (id >= 1 && id <= 4) {
        std::int64_t value = 0;
        if (!number(id, value)) return std::nullopt;
        y_pos = static_cast<std::int32_t>(static_cast<std::uint32_t>(static_cast<std::uint64_t>(value)));
        read = true;
      }
    } else if (is(key, "Status")) {
      if (!first(seen, 4)) return std::nullopt;
      if (id == static_cast<std::uint8_t>(Kind::String)) {
        std::string_view status;
        if (!text(status)) return std::nullopt;
        chunk_.status = std::string(status);
        read = true;
      }
    } else if (is(key, "sections")) {
      if (!first(seen, 8)) return std::nullopt;
      if (id == static_cast<std::uint8_t>(Kind::List)) {
        if (!sections(1)) return std::nullopt;
        read = true;
      }
    } else if (is(key, "Heightmaps")) {
      if (!first(seen, 16)) return std::nullopt;
      if (id == static_cast<std::uint8_t>(Kind::Compound)) {
        if (!heightmaps(1)) return std::nullopt;
        read = true;
      }
    }
    if (!read && !skip(id, 1)) return std::nullopt;
  }
  if (version_checks_ && chunk_.data_version >= 1 && chunk_.data_version < kFlattening) {
    return std::nullopt;  // a legacy chunk: the indexed road names the error
  }
  for (const Pending& piece : pending_) {
    if (!unpack(piece)) return std::nullopt;
  }

  // Highest first, as `decode` orders them: a list that rises, as the game writes it, is in place
  // once decoded from its end (or moved over from its end once, a section being large to swap),
  // anything else sorted keeping file order.
  auto& list = chunk_.sections;
  if (in_place_) {
    if (holes_) {
      std::size_t kept = 0;
      for (std::size_t i = 0; i < list.size(); ++i) {
        if ((hole_[i / 64] >> (i % 64) & 1) != 0) continue;
        if (kept != i) list[kept] = std::move(list[i]);
        ++kept;
      }
      list.erase(list.begin() + static_cast<std::ptrdiff_t>(kept), list.end());
    }
    if (std::adjacent_find(list.begin(), list.end(), [](const Section& a, const Section& b) { return a.y <= b.y; }) !=
        list.end()) {
      std::reverse(list.begin(), list.end());
      std::stable_sort(list.begin(), list.end(), [](const Section& a, const Section& b) { return a.y > b.y; });
    }
  } else if (std::adjacent_find(list.begin(), list.end(), [](const Section& a, const Section& b) { return a.y >= b.y; }) ==
      list.end()) {
    std::vector<Section, BlockIndexAllocator<Section>> falling;
    falling.reserve(list.size());
    for (auto section = list.rbegin(); section != list.rend(); ++section) falling.push_back(std::move(*section));
    list = std::move(falling);
  } else {
    std::stable_sort(list.begin(), list.end(), [](const Section& a, const Section& b) { return a.y > b.y; });
  }
  chunk_.min_y = saturate(std::int64_t{y_pos ? *y_pos : lowest_y_.value_or(0)} * 16);
  chunk_.heightmaps.reserve(2);  // at once, not grown for the second
  for (auto [words, count, kind] : {std::tuple(world_surface_, world_surface_count_, Heightmap::WorldSurface),
                                    std::tuple(motion_blocking_, motion_blocking_count_, Heightmap::MotionBlocking)}) {
    if (words == nullptr) continue;
    std::vector<std::int64_t> copy(count);
    const detail::BigEndianWords stored{words};
    for (std::size_t i = 0; i < count; ++i) copy[i] = static_cast<std::int64_t>(stored[i]);
    chunk_.heightmaps.emplace_back(kind, std::move(copy));
  }
  return std::move(chunk_);
}

}  // namespace

namespace {
void packed_names(const PackedPalette& palette, std::size_t count, std::string_view* out) {
  OnePass::names(palette, count, out);
}
void read_packed_palette(const PackedPalette& palette, Palette& out) { OnePass::read(palette, out); }
}  // namespace

std::expected<Chunk, Error> Chunk::from_nbt(const Tag& root) { return decode(TagRef(&root)); }

std::expected<Chunk, Error> Chunk::from_document(std::span<const std::uint8_t> document, Indices indices) {
  // The index of an ordinary chunk is kept from call to call on each thread; a huge document gets
  // one of its own, so that no thread holds on to its size.
  constexpr std::size_t kReusedUpTo = 512 * 1024;
  if (auto decoded = OnePass(document, indices).decode()) {
    return std::move(*decoded);
  }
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

bool Chunk::heightmap_values(Heightmap kind, std::uint16_t* out) const {
  auto stored = std::find_if(heightmaps.begin(), heightmaps.end(), [&](const auto& p) { return p.first == kind; });
  auto bits =
      stored == heightmaps.end() ? std::nullopt : heightmap_bits(stored->second.size(), data_version < kNoSpanning);
  // At most 16 bits each, as `unpack_bits` would give them.
  return bits && detail::unpack_indices(detail::NativeWords{stored->second.data()}, stored->second.size(), *bits,
                                        kColumns, data_version < kNoSpanning, 0xFFFF, out);
}

std::optional<std::array<std::optional<std::int32_t>, 256>> Chunk::heightmap(Heightmap kind) const {
  // Every path returns this one object, so that it is filled where it is returned instead of
  // being built on the stack and copied out, 2 KiB for each call.
  std::optional<std::array<std::optional<std::int32_t>, 256>> heights(std::in_place);
  std::array<std::uint16_t, kColumns> values;
  if (!heightmap_values(kind, values.data())) {
    heights.reset();
    return heights;
  }
  const std::int64_t below = std::int64_t{min_y} - 1;  // read once: the heights written could alias it
  for (std::size_t i = 0; i < kColumns; ++i) {
    if (values[i] != 0) {
      (*heights)[i] = saturate(below + std::int64_t{values[i]});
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
  if (section == sections.end()) {
    return std::nullopt;
  }
  return section->biome(x, static_cast<unsigned>(y & 15), z);
}

}  // namespace tervane_anvil
