#include "tervane_anvil/chunk.hpp"

#include <algorithm>
#include <limits>

#include "tervane_anvil/detail/tag_fields.hpp"

namespace tervane_anvil {
namespace {

using tervane_nbt::Tag;

constexpr std::int32_t kFlattening = 1451;      // first data version with named block states
constexpr std::int32_t kNoSpanning = 2529;      // packed values stop crossing words here
constexpr std::size_t kBlocks = 4096;
constexpr std::size_t kColumns = 256;

constexpr std::string_view kAir = "minecraft:air";

bool is_air(std::string_view name) {
  return name == "minecraft:air" || name == "minecraft:cave_air" || name == "minecraft:void_air";
}

const Tag::List* as_list(const Tag* tag) { return tag == nullptr ? nullptr : tag->get_if<Tag::List>(); }
const Tag::LongArray* as_longs(const Tag* tag) { return tag == nullptr ? nullptr : tag->get_if<Tag::LongArray>(); }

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

}  // namespace

std::string_view Section::block(unsigned x, unsigned y, unsigned z) const {
  const std::size_t index = x + y * 256 + z * 16;
  std::size_t entry = 0;
  if (indices && index < indices->size()) {
    entry = (*indices)[index];
  }
  return entry < palette.size() ? std::string_view(palette[entry]) : kAir;
}

bool Section::is_empty() const {
  return !indices && (palette.empty() || is_air(palette.front()));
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

std::expected<Chunk, Error> Chunk::from_nbt(const Tag& root) {
  Chunk chunk;
  if (auto version = detail::number(root.get("DataVersion"));
      version && *version >= std::numeric_limits<std::int32_t>::min() &&
      *version <= std::numeric_limits<std::int32_t>::max()) {
    chunk.data_version = static_cast<std::int32_t>(*version);
  }
  const Tag* level = root.get("Level");
  const bool older = level != nullptr;
  const Tag& base = older ? *level : root;
  if (const std::string* status = detail::text(base.get("Status"))) {
    chunk.status = *status;
  }

  std::optional<std::int32_t> lowest_y;
  const Tag::List* elements = as_list(base.get(older ? "Sections" : "sections"));
  if (elements != nullptr) {
    const bool spanning = chunk.data_version < kNoSpanning;
    for (const Tag& element : *elements) {
      const std::int32_t y = detail::low_i32(element.get("Y")).value_or(0);
      lowest_y = std::min(lowest_y.value_or(y), y);
      const Tag* palette_tag = older ? element.get("Palette") : element.at({"block_states", "palette"});
      const Tag* states = older ? element.get("BlockStates") : element.at({"block_states", "data"});
      const Tag::List* palette = as_list(palette_tag);
      if (palette == nullptr) {
        if (element.get("Blocks") != nullptr || (chunk.data_version >= 1 && chunk.data_version < kFlattening)) {
          return std::unexpected(Error::legacy_format(chunk.data_version));
        }
        continue;
      }
      Section section;
      section.y = y;
      if (!older) {
        if (const Tag* biomes = element.get("biomes")) {
          auto decoded = SectionBiomes::from_nbt(*biomes);
          if (!decoded) {
            return std::unexpected(decoded.error());
          }
          section.biomes = std::move(*decoded);
        }
      }
      section.palette.reserve(palette->size());
      for (const Tag& entry : *palette) {
        const std::string* name = detail::palette_name(entry);
        section.palette.emplace_back(name != nullptr ? std::string_view(*name) : kAir);
      }
      if (section.palette.empty()) {
        continue;
      }
      const Tag::LongArray* packed = as_longs(states);
      if (section.palette.size() > 1 && packed != nullptr) {
        const std::uint64_t last = section.palette.size() - 1;
        const unsigned bits = std::max(4u, detail::bit_length(last));
        auto values = unpack_bits(*packed, bits, kBlocks, spanning);
        if (!values) {
          return std::unexpected(values.error());
        }
        auto& indices = section.indices.emplace(kBlocks);
        for (std::size_t i = 0; i < kBlocks; ++i) {
          indices[i] = static_cast<std::uint16_t>(std::min((*values)[i], last));
        }
      }
      chunk.sections.push_back(std::move(section));
    }
  }
  std::stable_sort(chunk.sections.begin(), chunk.sections.end(),
                   [](const Section& a, const Section& b) { return a.y > b.y; });

  if (!older) {
    if (auto y_pos = detail::low_i32(root.get("yPos"))) {
      chunk.min_y = saturate(std::int64_t{*y_pos} * 16);
    } else {
      chunk.min_y = saturate(std::int64_t{lowest_y.value_or(0)} * 16);
    }
  }

  for (Heightmap kind : {Heightmap::WorldSurface, Heightmap::MotionBlocking}) {
    if (const Tag::LongArray* words = as_longs(base.at({"Heightmaps", heightmap_key(kind)}))) {
      chunk.heightmaps.emplace_back(kind, *words);
    }
  }

  if (older) {
    if (const Tag* biomes = base.get("Biomes")) {
      if (const auto* ints = biomes->get_if<Tag::IntArray>()) {
        chunk.biomes = *ints;
      } else if (const auto* bytes = biomes->get_if<Tag::ByteArray>()) {
        auto& widened = chunk.biomes.emplace();
        widened.reserve(bytes->size());
        for (std::int8_t b : *bytes) widened.push_back(static_cast<std::uint8_t>(b));
      }
    }
  }
  return chunk;
}

bool Chunk::is_complete() const {
  if (!status) {
    return true;
  }
  std::string_view s = *status;
  if (s.starts_with("minecraft:")) {
    s.remove_prefix(10);
  }
  for (std::string_view done : {"full", "spawn", "light", "fullchunk", "finalized", "mobs_spawned", "postprocessed",
                                "initialize_light"}) {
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
  return std::string_view(cells.palette[std::min(entry, cells.palette.size() - 1)]);
}

}  // namespace tervane_anvil
