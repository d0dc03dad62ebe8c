#include "tervane_anvil/surface.hpp"

#include <algorithm>
#include <cstddef>

namespace tervane_anvil::surface {
namespace {

constexpr std::int32_t kWholeColumn = 2147483647;
constexpr std::string_view kWater = "minecraft:water";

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
      : chunk_(chunk), see_through_(see_through), sections_(chunk.sections.size()) {
    for (std::size_t s = 0; s < chunk.sections.size(); ++s) {
      sections_[s].bottom = std::int64_t{chunk.sections[s].y} * 16;
      falling_ = falling_ && (s == 0 || sections_[s].bottom < sections_[s - 1].bottom);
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
    std::size_t s = 0;
    if (falling_) {
      // Sections from the top down, as a decoded chunk holds them: the first one to look at is found
      // by halves instead of passing each one above the limit for every column.
      s = static_cast<std::size_t>(
          std::partition_point(states, states + count, [&](const SectionState& state) { return state.bottom > max_y; }) -
          states);
    }
    for (; s < count; ++s) {
      const std::int64_t bottom = states[s].bottom;
      if (bottom > max_y) {
        continue;
      }
      const Section& section = chunk_.sections[s];
      SectionState& state = state_of(s);
      if (state.empty) {
        open = true;
        continue;
      }
      const std::uint16_t* indices = section.indices && section.indices->size() >= 4096 ? section.indices->data()
                                                                                         : nullptr;
      const std::uint8_t* classes = classes_.data() + state.classes;
      const std::size_t palette = section.palette.size();
      int local = 15;
      if (bottom + local > max_y) {
        local = static_cast<int>(max_y - bottom);
      }
      for (; local >= 0; --local) {
        const std::size_t entry = indices != nullptr ? indices[static_cast<std::size_t>(local) * 256 + cell] : 0;
        std::uint8_t kind = entry < palette ? classes[entry] : std::uint8_t{Air};
        if (kind == Unknown) {
          kind = classes_[state.classes + entry] = class_of(section.palette[entry]);
          classes = classes_.data() + state.classes;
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
            kind = classes_[state.classes + entry] = see_through_(section.palette[entry]) ? Clear : Solid;
          }
          if (kind == Solid) {
            const auto top = static_cast<std::int32_t>(bottom + local);
            Column& found = out.emplace();
            found.block = section.palette[entry];
            found.biome = biome(s, x, top, z);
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
      found.biome = biome(water_section, x, *water_top, z);
      found.y = *water_top;
    }
  }

 private:
  struct SectionState {
    std::int64_t bottom = 0;
    bool seen = false;
    bool empty = false;
    std::size_t classes = 0;  // where the section's entries start in `classes_`
    std::optional<std::size_t> first_of_y;
  };

  static Class class_of(std::string_view name) {
    return is_air(name) ? Air : name == kWater ? Water : Other;
  }

  SectionState& state_of(std::size_t s) {
    SectionState& state = sections_[s];
    if (!state.seen) {
      const Section& section = chunk_.sections[s];
      state.seen = true;
      state.empty = section.is_empty();
      state.classes = classes_.size();
      classes_.resize(classes_.size() + section.palette.size(), Unknown);
    }
    return state;
  }

  // `Chunk::biome` of a block of section `s`: the first section of its y answers for it.
  std::optional<std::string_view> biome(std::size_t s, unsigned x, std::int32_t y, unsigned z) {
    if (chunk_.biomes) {
      return chunk_.biome(x, y, z);
    }
    SectionState& state = sections_[s];
    if (!state.first_of_y) {
      const auto& sections = chunk_.sections;
      std::size_t first = 0;
      while (sections[first].y != sections[s].y) ++first;
      state.first_of_y = first;
    }
    return chunk_.sections[*state.first_of_y].biome(x, static_cast<unsigned>(y & 15), z);
  }

  const Chunk& chunk_;
  SeeThrough see_through_;
  std::vector<SectionState> sections_;
  bool falling_ = true;  // each section lower than the one before
  std::vector<std::uint8_t> classes_;
};

}  // namespace

std::optional<Column> column(const Chunk& chunk, unsigned x, unsigned z, std::int32_t max_y, bool under_roof,
                             SeeThrough see_through) {
  std::optional<Column> out;
  Scan(chunk, see_through).column(x, z, max_y, under_roof, out);
  return out;
}

std::vector<std::optional<Column>> columns(const Chunk& chunk, SeeThrough see_through) {
  const auto heights = chunk.heightmap(Heightmap::WorldSurface);
  Scan scan(chunk, see_through);
  std::vector<std::optional<Column>> out(256);
  for (unsigned i = 0; i < 256; ++i) {
    const unsigned x = i % 16;
    const unsigned z = i / 16;
    if (!heights) {
      scan.column(x, z, kWholeColumn, false, out[i]);
    } else if ((*heights)[i]) {
      scan.column(x, z, *(*heights)[i], false, out[i]);
    }
  }
  return out;
}

}  // namespace tervane_anvil::surface
