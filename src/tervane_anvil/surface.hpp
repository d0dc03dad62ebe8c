#pragma once
// The surface a map seen from above shows: for each column of a decoded chunk, the highest block
// that is not air and that the caller does not see through, with its biome, its y and the depth
// of water standing over it.
//
//   auto tops = surface::columns(chunk, [&](std::string_view b) { return palette.is_clear(b); });

#include <cstdint>
#include <optional>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "tervane_anvil/chunk.hpp"

namespace tervane_anvil::surface {

struct Column {
  std::string_view block;
  std::optional<std::string_view> biome;
  std::int32_t y = 0;
  std::int32_t water_depth = 0;
  // Which of the chunk's palette entries `block` is, the water of a column with nothing beneath it
  // counted as one more: among the columns of one chunk, the same number is always the same name,
  // so that a caller can look each entry's name up once.
  std::uint32_t entry = 0;

  // The same surface: `entry` only numbers names within one chunk.
  friend bool operator==(const Column& a, const Column& b) {
    return a.block == b.block && a.biome == b.biome && a.y == b.y && a.water_depth == b.water_depth;
  }
};

// The caller's see-through test, taken by reference without allocating. It never sees air, cave
// air, void air or water: the scan handles those itself. Its answer is kept for each palette entry
// of the chunk, so it should depend on the name alone.
class SeeThrough {
 public:
  template <class F>
    requires std::is_invocable_r_v<bool, const F&, std::string_view> && (!std::is_same_v<std::decay_t<F>, SeeThrough>)
  SeeThrough(const F& test)  // NOLINT: implicit so that callers pass a lambda directly
      : object_(&test),
        call_([](const void* f, std::string_view block) { return (*static_cast<const F*>(f))(block); }) {}

  bool operator()(std::string_view block) const { return call_(object_, block); }

 private:
  const void* object_;
  bool (*call_)(const void*, std::string_view);
};

// The open-sky surface of all 256 columns, index z * 16 + x, bounded by the chunk's own
// WORLD_SURFACE heightmap when it has one.
std::vector<std::optional<Column>> columns(const Chunk& chunk, SeeThrough see_through);
// The same into `out`, which is made 256 long, for a caller that scans chunk after chunk.
void columns(const Chunk& chunk, SeeThrough see_through, std::vector<std::optional<Column>>& out);

// One column at or below `max_y`. With `under_roof`, solid blocks are passed over until air is
// met, which lets a map look beneath a ceiling such as the Nether's.
std::optional<Column> column(const Chunk& chunk, unsigned x, unsigned z, std::int32_t max_y, bool under_roof,
                             SeeThrough see_through);
// All 256 columns as `column` gives them, index z * 16 + x, into `out` (made 256 long).
void columns(const Chunk& chunk, std::int32_t max_y, bool under_roof, SeeThrough see_through,
             std::vector<std::optional<Column>>& out);

}  // namespace tervane_anvil::surface
