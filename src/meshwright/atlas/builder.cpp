/*
 * Packs textures into one square RGBA image whose edge is a power of two from 64 upwards. Textures
 * are sorted, widened by their padding into tiles, and laid out in rows; the layout alone decides
 * whether a size works, and pixels are copied only once it does. A build first drops optional
 * textures if even the largest size cannot hold them all, then tries growing sizes until one fits.
 * The layout depends on list order, so the check made beforehand has to sort the same way as the
 * build to give the same answer.
 */
#include "meshwright/atlas/builder.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>
#include <unordered_map>

namespace meshwright::atlas::builder {
namespace {

using Entry = std::pair<std::string, resource_pack::TextureData>;
using Corner = std::array<std::uint64_t, 2>;

// Sizes are kept in 64 bits so that adding them up along a row or down the rows does not wrap.
struct Tile {
  std::uint64_t width = 0;  // with the padding
  std::uint64_t height = 0;
};

Tile tile_of(const resource_pack::TextureData& texture, std::uint32_t p) {
  return {std::uint64_t{texture.width} + 2 * p, std::uint64_t{texture.height} + 2 * p};
}

// Top-left corners of the tiles shelf-packed in list order into a size × size square; none when
// they do not fit.
std::optional<std::vector<Corner>> shelve(const std::vector<Tile>& tiles, std::uint64_t size) {
  std::vector<Corner> corners;
  corners.reserve(tiles.size());
  std::uint64_t x = 0, y = 0, shelf = 0;
  for (const auto& [pw, ph] : tiles) {
    // A tile that would cross the right edge closes the row: the next one starts below the tallest
    // tile so far, and its height restarts from this tile. With size 64 and 18 x 18 tiles, x runs
    // 0, 18, 36, and the fourth tile would end at 72, so it goes to x = 0, y = 18.
    if (x + pw > size) {
      y += shelf;
      x = 0;
      shelf = ph;
    } else {
      shelf = std::max(shelf, ph);
    }
    // The width test catches a tile wider than a whole row, which starting a new row cannot help.
    // Rows are never revisited, so the first tile that fails ends the attempt.
    if (y + ph > size || pw > size) return std::nullopt;
    corners.push_back({x, y});
    x += pw;
  }
  return corners;
}

std::vector<Tile> tiles_of(const std::vector<Entry>& textures, std::uint32_t p) {
  std::vector<Tile> tiles;
  tiles.reserve(textures.size());
  for (const auto& [name, texture] : textures) tiles.push_back(tile_of(texture, p));
  return tiles;
}

std::optional<TextureAtlas> pack_at(const std::vector<Entry>& textures, std::uint32_t size, std::uint32_t p) {
  // Corners come back in the order of the textures, so index k below refers to the same texture in
  // both lists.
  auto corners = shelve(tiles_of(textures, p), size);
  if (!corners) return std::nullopt;
  TextureAtlas atlas{.data = std::vector<std::uint8_t>(std::size_t{size} * size * 4, 0), .width = size, .height = size};
  for (std::size_t k = 0; k < textures.size(); ++k) {
    const auto& [name, texture] = textures[k];
    const auto [x, y] = (*corners)[k];
    const auto [pw, ph] = tile_of(texture, p);
    // A texture with no width or height has no edge pixel to repeat, so its tile stays zero, but
    // it still gets a region.
    if (texture.width > 0 && texture.height > 0) {
      for (std::uint64_t j = 0; j < ph; ++j) {
        // Clamping is what repeats the edges. With padding 1 and height 16, j = 0 gives -1 and so
        // row 0, j = 1 gives row 0 as well, and j = 17 gives 16 and so row 15.
        auto ty = static_cast<std::uint64_t>(
            std::clamp<std::int64_t>(static_cast<std::int64_t>(j) - p, 0, texture.height - 1));
        for (std::uint64_t i = 0; i < pw; ++i) {
          auto tx = static_cast<std::uint64_t>(
              std::clamp<std::int64_t>(static_cast<std::int64_t>(i) - p, 0, texture.width - 1));
          std::size_t from = (ty * texture.width + tx) * 4;
          std::size_t to = ((y + j) * size + x + i) * 4;
          // A pixel buffer shorter than width * height * 4 leaves the uncovered atlas pixels at
          // zero instead of being read past its end.
          if (from + 4 > texture.pixels.size()) continue;
          std::copy_n(texture.pixels.begin() + static_cast<std::ptrdiff_t>(from), 4,
                      atlas.data.begin() + static_cast<std::ptrdiff_t>(to));
        }
      }
    }
    // Regions leave the padding out: a 16 x 16 texture at the corner of a 64 atlas with padding 1
    // spans 1/64 to 17/64.
    auto s = static_cast<float>(size);
    atlas.regions[name] =
        AtlasRegion{static_cast<float>(x + p) / s, static_cast<float>(y + p) / s,
                    static_cast<float>(x + p + texture.width) / s, static_cast<float>(y + p + texture.height) / s};
  }
  return atlas;
}

// The largest edge a build tries: sizes run through powers of two from 64; 0 when none is allowed.
std::uint64_t largest_size(std::uint32_t max_size) {
  if (max_size < 64) return 0;
  // 64 bits keep the doubling from wrapping when max_size is near the 32-bit limit. A max_size of
  // 3000 gives 2048.
  std::uint64_t size = 64;
  while (size * 2 <= max_size) size *= 2;
  return size;
}

// Leaves out the optional textures the largest atlas cannot hold with the rest: first those too
// large for it on their own, then the fewest from the back of the list.
void leave_out_optional(std::vector<Entry>& sorted, const std::vector<std::string>& optional, std::uint32_t p,
                        std::uint64_t largest) {
  std::unordered_map<std::string, std::size_t> rank;
  // A name listed twice keeps its first, better rank, and a listed name with no texture just
  // leaves its rank unused.
  for (std::size_t i = 0; i < optional.size(); ++i) rank.try_emplace(optional[i], i);
  constexpr std::size_t required_rank = static_cast<std::size_t>(-1);
  // A texture too large on its own gets the rank optional.size(). No count tried below exceeds
  // that, so it is never kept in a trial and is erased at the end, without costing the other
  // optional textures their place.
  std::vector<std::size_t> ranks;  // by place in `sorted`
  ranks.reserve(sorted.size());
  for (const auto& [name, texture] : sorted) {
    auto found = rank.find(name);
    Tile tile = tile_of(texture, p);
    if (found == rank.end())
      ranks.push_back(required_rank);
    else
      ranks.push_back(tile.width > largest || tile.height > largest ? optional.size() : found->second);
  }
  const auto tiles = tiles_of(sorted, p);
  auto fits_keeping = [&](std::size_t count) {
    std::vector<Tile> kept;
    for (std::size_t k = 0; k < tiles.size(); ++k)
      if (ranks[k] == required_rank || ranks[k] < count) kept.push_back(tiles[k]);
    return shelve(kept, largest).has_value();
  };
  // Invariant: keeping `low` of them fits (or nothing does), keeping `high` does not.
  std::size_t low = 0, high = optional.size();
  if (fits_keeping(high)) low = high;
  // With nine places, seven required textures and three optional ones, keeping 3 fails, then 1
  // fits, then 2 fits, so low ends at 2 and the texture of rank 2 goes. If the required ones do
  // not fit by themselves, low stays 0, all optional ones go, and the build still fails later.
  while (low + 1 < high) {
    std::size_t middle = low + (high - low) / 2;
    (fits_keeping(middle) ? low : high) = middle;
  }
  // ranks is indexed by the old places in sorted, so k must advance once per element from front to
  // back. It is captured by reference so that copies of the predicate share it.
  std::size_t k = 0;
  std::erase_if(sorted, [&](const Entry&) {
    std::size_t r = ranks[k++];
    return r != required_rank && r >= low;
  });
}

}  // namespace

resource_pack::TextureData missing_texture() {
  std::vector<std::uint8_t> pixels;
  pixels.reserve(16 * 16 * 4);
  for (int row = 0; row < 16; ++row)
    for (int column = 0; column < 16; ++column) {
      // A pixel is magenta when its row and column lie in the same half, so (0, 0) is magenta and
      // row 0, column 8 is black.
      bool magenta = (row < 8) == (column < 8);
      pixels.insert(pixels.end(), {static_cast<std::uint8_t>(magenta ? 248 : 0), 0,
                                   static_cast<std::uint8_t>(magenta ? 248 : 0), 255});
    }
  return resource_pack::TextureData::make(16, 16, std::move(pixels));
}

bool AtlasBuilder::fits() const {
  const std::uint64_t largest = largest_size(max_size);
  // With no size allowed, only an empty set passes, because build answers that one without
  // packing.
  if (largest == 0) return textures.empty();
  // Pointers spare copying the pixels, since only the sizes matter here.
  std::vector<std::pair<std::string, const resource_pack::TextureData*>> sorted;
  sorted.reserve(textures.size());
  for (const auto& [name, texture] : textures) sorted.emplace_back(name, &texture);
  // The map is in name order already: a stable sort by height gives the atlas order.
  std::ranges::stable_sort(sorted, [](const auto& a, const auto& b) { return a.second->height > b.second->height; });
  std::vector<Tile> tiles;
  tiles.reserve(sorted.size());
  for (const auto& [name, texture] : sorted) tiles.push_back(tile_of(*texture, padding));
  return shelve(tiles, largest).has_value();
}

Result<TextureAtlas> AtlasBuilder::build() && {
  if (textures.empty())
    return TextureAtlas{.data = std::vector<std::uint8_t>(16 * 16 * 4, 255), .width = 16, .height = 16};
  std::vector<Entry> sorted(std::make_move_iterator(textures.begin()), std::make_move_iterator(textures.end()));
  resource_pack::sort_for_atlas(sorted);
  // Counted before anything is left out, so the failure message gives the number of textures
  // handed in.
  const std::size_t count = sorted.size();
  const std::uint64_t largest = largest_size(max_size);
  // Must come before the area is summed, so that the starting size reflects only the textures that
  // stay.
  if (largest != 0 && !optional.empty() && !shelve(tiles_of(sorted, padding), largest))
    leave_out_optional(sorted, optional, padding, largest);
  long double area = 0;
  for (const auto& [name, t] : sorted)
    area += static_cast<long double>(std::uint64_t{t.width} + 2 * padding) * (std::uint64_t{t.height} + 2 * padding);
  // Tiles cannot overlap, so an edge shorter than the root of their total area cannot hold them,
  // and smaller sizes are skipped. One 66 x 34 tile covers 2244 pixels, giving 48 and a start of
  // 64; it is too wide for that, and 128 succeeds.
  auto side = static_cast<std::uint64_t>(std::ceil(std::sqrt(area)));
  std::uint64_t want = std::min<std::uint64_t>(side, max_size);
  std::uint64_t start = 64;
  while (start < want) start *= 2;
  // When max_size is below 64 the loop does not run at all, and the build ends in the error below.
  for (std::uint64_t size = start; size <= max_size; size *= 2)
    if (auto atlas = pack_at(sorted, static_cast<std::uint32_t>(size), padding)) return std::move(*atlas);
  return std::unexpected(MesherError{MesherError::Kind::AtlasBuild, "Failed to pack " + std::to_string(count) +
                                                                        " textures into " + std::to_string(max_size) +
                                                                        "x" + std::to_string(max_size) + " atlas"});
}

}  // namespace meshwright::atlas::builder
