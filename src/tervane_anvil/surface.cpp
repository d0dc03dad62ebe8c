#include "tervane_anvil/surface.hpp"

#include <algorithm>
#include <array>
#include <cstddef>
#include <memory>
#include <memory_resource>
#include <vector>

namespace tervane_anvil::surface {
namespace {

constexpr std::int32_t kWholeColumn = 2147483647;
constexpr std::string_view kWater = "minecraft:water";

// The indices of a section without any, every block its first entry: the scan reads them like any
// other instead of asking at every block whether there are some.
constexpr std::array<std::uint16_t, 4096> kFirstEntryEverywhere{};

bool is_air(std::string_view name) {
  return name == "minecraft:air" || name == "minecraft:cave_air" || name == "minecraft:void_air";
}

// What a palette entry is to the scan, worked out the first time a column meets it: names are
// compared, and the caller's test asked, once for each entry of a chunk rather than once for
// every block of every column.
enum Class : std::uint8_t { Unknown, Air, Water, Other, Clear, Solid };

class Scan {
 public:
  Scan(const Chunk& chunk, SeeThrough see_through)
      : chunk_(chunk), see_through_(see_through), sections_(chunk.sections.size(), &memory_) {
    std::size_t entries = 0;
    for (std::size_t s = 0; s < sections_.size(); ++s) {
      const Section& section = chunk.sections[s];
      SectionState& state = sections_[s];
      state.bottom = std::int64_t{section.y} * 16;
      // Packed indices are unpacked when a column first reaches the section.
      state.indices = section.indices && section.indices->size() >= 4096 ? section.indices->data()
                      : section.packed                                  ? nullptr
                                                                        : kFirstEntryEverywhere.data();
      state.entries = section.palette_size();
      state.empty = section.is_empty();
      state.classes = entries;
      entries += state.entries;
      falling_ = falling_ && (s == 0 || state.bottom < sections_[s - 1].bottom);
      steps_ = steps_ && state.bottom == sections_[0].bottom - 16 * static_cast<std::int64_t>(s);
    }
    steps_ = steps_ && !sections_.empty();
    top_ = sections_.empty() ? 0 : sections_.front().bottom;
    classes_.assign(entries, Unknown);
    // Each filled before it is read, when a column first reaches its section.
    names_ = std::pmr::polymorphic_allocator<std::string_view>(&memory_).allocate(entries + 1);
    std::uninitialized_default_construct_n(names_, entries + 1);
    entries_ = entries;
  }

  // A column under open sky into `out`, left as it is when there is none. Nothing above hides
  // what is below, so air and see-through blocks are passed alike; a section holding nothing but
  // those, or nothing but those and water once water is met, is passed without reading its blocks:
  // the sea over the floor and the sky over the ground.
  [[gnu::always_inline]] void open_column(unsigned x, unsigned z, std::int32_t max_y, std::optional<Column>& out) {
    bool wet = false;
    std::int32_t water_top = 0;
    std::size_t water_section = 0;
    const std::size_t cell = z * 16 + x;
    const std::size_t count = sections_.size();
    for (std::size_t s = first_below(max_y); s < count; ++s) {
      SectionState& state = sections_[s];
      const std::int64_t bottom = state.bottom;
      if (bottom > max_y || state.empty) {
        continue;
      }
      if (!state.summed_up) [[unlikely]] {
        sum_up(s);
      }
      if (state.passes || (wet && state.passes_wet)) {
        continue;
      }
      const std::uint8_t* kinds = classes_.data() + state.classes;
      const std::size_t entries = state.entries;
      int local = bottom + 15 > max_y ? static_cast<int>(max_y - bottom) : 15;
      const std::uint16_t* column = state.indices + cell;
      // Past the palette is air.
      const auto kind_of = [&](int at) {
        const std::size_t entry = column[static_cast<std::size_t>(at) * 256];
        return entry < entries ? kinds[entry] : std::uint8_t{Air};
      };
      std::uint8_t kind = Air;
      if (!wet) {
        for (; local >= 0; --local) {
          kind = kind_of(local);
          if (kind == Solid || kind == Water) break;
        }
        if (local < 0) continue;
        if (kind == Water) {
          wet = true;
          water_top = static_cast<std::int32_t>(bottom + local);
          water_section = s;
          if (state.passes_wet) continue;
          --local;
        }
      }
      // Under water: only a block to stop at matters.
      if (kind != Solid) {
        for (; local >= 0; --local) {
          if (kind_of(local) == Solid) break;
        }
        if (local < 0) continue;
      }
      const auto top = static_cast<std::int32_t>(bottom + local);
      Column& found = out.emplace();
      const std::size_t entry = state.classes + column[static_cast<std::size_t>(local) * 256];
      found.block = names_[entry];
      found.entry = static_cast<std::uint32_t>(entry);
      biome(found.biome, s, x, top, z);
      found.y = top;
      found.water_depth = wet ? water_top - top : 0;
      return;
    }
    if (wet) {
      Column& found = out.emplace();
      found.block = kWater;
      found.entry = static_cast<std::uint32_t>(entries_);
      biome(found.biome, water_section, x, water_top, z);
      found.y = water_top;
    }
  }

  // The column into `out`, left as it is when there is none. Written field by field: a column
  // built whole and copied out stalls on the narrow stores that built it, once for every column.
  void column(unsigned x, unsigned z, std::int32_t max_y, bool under_roof, std::optional<Column>& out) {
    bool open = !under_roof;
    std::optional<std::int32_t> water_top;
    std::size_t water_section = 0;
    const std::size_t cell = z * 16 + x;
    const std::size_t count = sections_.size();
    const SectionState* states = sections_.data();
    std::uint8_t* classes = classes_.data();
    std::string_view* names = names_;
    std::size_t s = first_below(max_y);
    for (; s < count; ++s) {
      const SectionState& state = states[s];
      const std::int64_t bottom = state.bottom;
      if (bottom > max_y) {
        continue;
      }
      if (state.empty) {
        open = true;
        continue;
      }
      if (state.indices == nullptr) [[unlikely]] {
        unpack(s);
      }
      if (!state.named) [[unlikely]] {
        name(s);
      }
      std::uint8_t* kinds = classes + state.classes;
      std::string_view* kind_names = names + state.classes;
      const int top_local = bottom + 15 > max_y ? static_cast<int>(max_y - bottom) : 15;
      for (int local = top_local; local >= 0; --local) {
        const std::size_t entry = state.indices[static_cast<std::size_t>(local) * 256 + cell];
        if (entry >= state.entries) {
          open = true;  // past the palette: air
          continue;
        }
        std::uint8_t kind = kinds[entry];
        if (kind == Unknown) {
          kind = kinds[entry] = class_of(kind_names[entry]);
        }
        if (kind == Air) {
          open = true;
        } else if (!open) {
          // still inside the roof
        } else if (kind == Water) {
          if (!water_top) {
            water_top = static_cast<std::int32_t>(bottom + local);
            water_section = s;
          }
        } else {
          if (kind == Other) {
            kind = kinds[entry] = see_through_(kind_names[entry]) ? Clear : Solid;
          }
          if (kind == Solid) {
            const auto top = static_cast<std::int32_t>(bottom + local);
            Column& found = out.emplace();
            found.block = kind_names[entry];
            found.entry = static_cast<std::uint32_t>(state.classes + entry);
            biome(found.biome, s, x, top, z);
            found.y = top;
            found.water_depth = water_top ? *water_top - top : 0;
            return;
          }
        }
      }
    }
    if (water_top) {
      Column& found = out.emplace();
      found.block = kWater;
      found.entry = static_cast<std::uint32_t>(entries_);
      biome(found.biome, water_section, x, *water_top, z);
      found.y = *water_top;
    }
  }

 private:
  struct SectionState {
    std::int64_t bottom = 0;
    const std::uint16_t* indices = nullptr;  // 4,096 of them
    std::size_t entries = 0;
    std::size_t classes = 0;                 // where the section's entries start in `classes_` and `names_`
    const std::string_view* cells = nullptr;  // the biome of each cell, once found, if they differ
    std::string_view biome;                   // the biome of all its cells, when it has only one
    bool biomes_found = false;
    bool one_biome = false;
    bool empty = false;
    bool named = false;       // once every entry has its name in `names_`
    bool summed_up = false;   // once every entry has its class
    bool passes = false;      // every entry air or see-through
    bool passes_wet = false;  // or water
  };

  // The indices of section `s`, when they are still packed.
  void unpack(std::size_t s) {
    SectionState& state = sections_[s];
    if (state.indices != nullptr) {
      return;
    }
    BlockIndices& indices = unpacked_.emplace_back(4096);
    chunk_.sections[s].read_indices(indices.data());
    state.indices = indices.data();
  }

  // The names of section `s`'s entries, read once a column reaches it: most sections' names are
  // never read.
  void name(std::size_t s) {
    SectionState& state = sections_[s];
    if (state.named) {
      return;
    }
    state.named = true;
    chunk_.sections[s].read_names(names_ + state.classes);
  }

  // Every entry of section `s` its class at once, and whether the section stops a column.
  [[gnu::noinline]] void sum_up(std::size_t s) {
    SectionState& state = sections_[s];
    state.summed_up = true;
    unpack(s);
    name(s);
    std::uint8_t* kinds = classes_.data() + state.classes;
    std::string_view* kind_names = names_ + state.classes;
    bool passes = true;
    bool passes_wet = true;
    for (std::size_t entry = 0; entry < state.entries; ++entry) {
      std::uint8_t kind = kinds[entry];
      if (kind == Unknown) {
        kind = class_of(kind_names[entry]);
      }
      if (kind == Other) {
        kind = see_through_(kind_names[entry]) ? Clear : Solid;
      }
      kinds[entry] = kind;
      passes = passes && (kind == Air || kind == Clear);
      passes_wet = passes_wet && (kind == Air || kind == Clear || kind == Water);
    }
    state.passes = passes;
    state.passes_wet = passes_wet;
  }

  static Class class_of(std::string_view name) { return is_air(name) ? Air : name == kWater ? Water : Other; }

  // The first section that can hold a block at or below `max_y`, found at once where the
  // sections come from the top down without gaps, as a decoded chunk's do, else by halves, else
  // from the first. The sections passed are those the scan would pass.
  std::size_t first_below(std::int32_t max_y) const {
    if (steps_) [[likely]] {
      const std::int64_t floor = std::int64_t{max_y} & ~std::int64_t{15};  // toward minus infinity
      return floor >= top_ ? 0 : std::min(sections_.size(), static_cast<std::size_t>((top_ - floor) >> 4));
    }
    if (sections_.empty() || !falling_) {
      return 0;
    }
    return static_cast<std::size_t>(
        std::partition_point(sections_.begin(), sections_.end(),
                             [&](const SectionState& state) { return state.bottom > max_y; }) -
        sections_.begin());
  }

  // `Chunk::biome` of a block of section `s` into `out`, which is empty: the first section of its
  // y answers for it. Written in place, for the same reason as the column.
  // Inlined: it runs for nearly every column, most often in a section of one biome.
  [[gnu::always_inline]] void biome(std::optional<std::string_view>& out, std::size_t s, unsigned x, std::int32_t y,
                                    unsigned z) {
    SectionState& state = sections_[s];
    if (!state.biomes_found) [[unlikely]] {
      find_biomes(state, s);
    }
    if (state.one_biome) [[likely]] {
      out.emplace(state.biome);
    } else if (state.cells != nullptr) {
      out.emplace(state.cells[biome_cell(x, static_cast<unsigned>(y), z)]);
    } else if (chunk_.biomes) {
      out = chunk_.biome(x, y, z);
    }
  }
  // Where the biomes of section `s` come from: the chunk's older numbers, else the first section
  // of its y, with the name of each of its cells unless it has one biome throughout.
  [[gnu::noinline]] void find_biomes(SectionState& state, std::size_t s) {
    state.biomes_found = true;
    if (chunk_.biomes) {
      return;
    }
    const auto& sections = chunk_.sections;
    std::size_t first = 0;
    while (sections[first].y != sections[s].y) ++first;
    const Section& section = sections[first];
    if (const auto& biomes = section.biomes; biomes && (!biomes->indices || biomes->palette.size() == 1)) {
      state.one_biome = true;
      state.biome = biomes->palette[0];
      return;
    }
    if (!section.has_biomes()) {
      return;
    }
    std::string_view* cells = std::pmr::polymorphic_allocator<std::string_view>(&memory_).allocate(64);
    std::uninitialized_value_construct_n(cells, 64);
    section.read_biome_cells(cells);
    // The same entry gives the same view: the text is compared only between different ones.
    const auto same = [&](std::string_view name) {
      return (name.data() == cells[0].data() && name.size() == cells[0].size()) || name == cells[0];
    };
    if (std::all_of(cells + 1, cells + 64, same)) {
      state.one_biome = true;
      state.biome = cells[0];
      return;
    }
    state.cells = cells;
  }

  const Chunk& chunk_;
  SeeThrough see_through_;
  // The tables below live here unless the chunk is very tall or its palettes very long: a map
  // scans every chunk it draws, and the heap's large blocks are slow to come by.
  std::array<std::byte, 12288> room_;
  std::pmr::monotonic_buffer_resource memory_{room_.data(), room_.size()};
  std::pmr::vector<SectionState> sections_;
  std::pmr::vector<std::uint8_t> classes_{&memory_};
  // Each entry's name, read when a column first reaches its section: what a column found is named
  // from here, without going through its section's palette (which may still be in the document).
  std::string_view* names_ = nullptr;
  std::size_t entries_ = 0;  // of all sections, the number a column of water alone is given
  std::vector<BlockIndices> unpacked_;  // of the sections decoded packed that a column reached
  bool falling_ = true;  // each section lower than the one before
  bool steps_ = true;    // and each right below it, and there are some
  std::int64_t top_ = 0;  // the bottom of the first section
};

}  // namespace

std::optional<Column> column(const Chunk& chunk, unsigned x, unsigned z, std::int32_t max_y, bool under_roof,
                             SeeThrough see_through) {
  std::optional<Column> out;
  Scan(chunk, see_through).column(x, z, max_y, under_roof, out);
  return out;
}

void columns(const Chunk& chunk, std::int32_t max_y, bool under_roof, SeeThrough see_through,
             std::vector<std::optional<Column>>& out) {
  Scan scan(chunk, see_through);
  out.resize(256);
  for (unsigned i = 0; i < 256; ++i) {
    out[i].reset();
    scan.column(i % 16, i / 16, max_y, under_roof, out[i]);
  }
}

std::vector<std::optional<Column>> columns(const Chunk& chunk, SeeThrough see_through) {
  std::vector<std::optional<Column>> out;
  columns(chunk, see_through, out);
  return out;
}

void columns(const Chunk& chunk, SeeThrough see_through, std::vector<std::optional<Column>>& out) {
  // The heights as stored, turned into a y for each column as `Chunk::heightmap` would give it.
  std::array<std::uint16_t, 256> heights;
  const bool bounded = chunk.heightmap_values(Heightmap::WorldSurface, heights.data());
  const std::int64_t below = std::int64_t{chunk.min_y} - 1;
  Scan scan(chunk, see_through);
  out.resize(256);
  for (unsigned i = 0; i < 256; ++i) {
    out[i].reset();
    if (!bounded) {
      scan.open_column(i % 16, i / 16, kWholeColumn, out[i]);
    } else if (heights[i] != 0) {
      const std::int64_t max_y = std::min<std::int64_t>(below + heights[i], kWholeColumn);  // never below min_y - 1
      scan.open_column(i % 16, i / 16, static_cast<std::int32_t>(max_y), out[i]);
    }
  }
}

}  // namespace tervane_anvil::surface
