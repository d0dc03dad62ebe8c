// Fuzz target of what the save map and its positions layer read of a save beyond each chunk. The
// first byte chooses the reader (its value modulo three):
//   0  the rest is level.dat: the spawn and the player come out finite, in their own dimension
//      and rectangle, spawn first, with a height detail of a whole number; a dimension the file
//      names never leads its region folders out of the save;
//   1  a tile of one region file, with every external chunk file it asks for: the answer is a
//      valid tile, the same as drawing the region read from memory, and every read stays in the
//      save in pieces of at most 8 MiB;
//   2  a custom dimension id and the names in its region folder: the region folders stay in the
//      save, and the sources of a tile are exactly the region files the folder holds for it.
// The options byte of readers 1 and 2 chooses the dimension, the tile and its level.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "tervane_anvil/region.hpp"
#include "tervane_nbt/reader.hpp"
#include "tervane_plugin_world_explorer/save/colors.hpp"
#include "tervane_plugin_world_explorer/save/positions.hpp"
#include "tervane_plugin_world_explorer/save/render.hpp"
#include "tervane_plugin_world_explorer/save/saved_world.hpp"
#include "tervane_plugin_world_explorer/testing/memory_host.hpp"
#include "tervane_plugin_world_explorer/testing/tile_request.hpp"

namespace saved_world_fuzzing {

namespace save = tervane_plugin_world_explorer::save;
namespace saved_world = save::saved_world;
using tervane_plugin_api::map::Dimension;
using tervane_plugin_api::map::MapObjectKind;
using tervane_plugin_api::map::OverlayRequest;
using tervane_plugin_api::map::TileReply;
using tervane_plugin_api::map::TileRequest;
using tervane_plugin_api::map::WorldId;
using tervane_plugin_world_explorer::testing::MemoryHost;

// What save_base gives for the world named in every request here, so paths can be checked against
// it.
constexpr std::string_view base = "saves/World";

// Aborts instead of using assert, which would vanish from a build with NDEBUG and leave the rules
// unchecked.
void check(bool holds) {
  if (!holds) std::abort();
}

// A refusal is an allowed answer as long as it says something; a successful result passes through
// unchecked.
template <class T>
void check_error(const tervane_plugin_api::plugin::PluginResult<T>& result) {
  if (!result) check(!result.error().message().empty());
}

// Inside "saves/World/", one plain name after another.
bool inside_save(std::string_view path) {
  // The character after the base must be a slash, so "saves/World" itself and
  // "saves/Worldly/region" both fail.
  if (!path.starts_with(base) || path.size() <= base.size() || path[base.size()] != '/') return false;
  path.remove_prefix(base.size() + 1);
  // The rule is restated here and not borrowed from the save code, so a slip in that code cannot
  // excuse itself.
  while (true) {
    const auto slash = path.find('/');
    const auto part = path.substr(0, slash);
    if (part.empty() || part == "." || part == ".." || part.find('\\') != std::string_view::npos) return false;
    if (slash == std::string_view::npos) return true;
    path.remove_prefix(slash + 1);
  }
}

void check_folders(const Dimension& dimension) {
  const auto folders = saved_world::region_dirs(base, dimension);
  // A custom id may be refused and yield no folder at all, so only the built-in dimensions have a
  // count to hold.
  if (dimension.kind != Dimension::Kind::Custom) check(folders.size() == 2);
  for (const auto& folder : folders) check(inside_save(folder) && folder.ends_with("/region"));
}

Dimension dimension_from(std::uint8_t options, std::string custom) {
  // The two lowest bits choose the dimension; the custom id is used for the value 3 and dropped
  // otherwise.
  switch (options % 4) {
    case 0: return Dimension{Dimension::Kind::Overworld, {}};
    case 1: return Dimension{Dimension::Kind::Nether, {}};
    case 2: return Dimension{Dimension::Kind::End, {}};
    default: return Dimension{Dimension::Kind::Custom, std::move(custom)};
  }
}

TileRequest request_for(const Dimension& dimension, std::uint8_t level, std::int32_t x, std::int32_t z) {
  return tervane_plugin_world_explorer::testing::tile_request({WorldId::Save{"game", "World"}}, "save", x, z, level,
                                                              dimension);
}

void level_dat(std::span<const std::uint8_t> bytes) {
  const auto root = tervane_nbt::parse_maybe_gzip(bytes);
  // Bytes that do not parse leave both places empty, and the loop over dimensions then expects a
  // refusal.
  const auto spawn = root ? save::positions::spawn(*root) : std::nullopt;
  const auto player = root ? save::positions::player(*root) : std::nullopt;
  for (const auto& place : {spawn, player}) {
    if (!place) continue;
    check(std::isfinite(place->x) && std::isfinite(place->y) && std::isfinite(place->z));
    if (place->dimension.kind == Dimension::Kind::Custom) {
      std::string_view id = place->dimension.custom;
      // A built-in dimension must come out as its own kind. As a custom id, with or without
      // "minecraft:", it would not compare equal to the dimension the map asks for, and the place
      // would be missing there.
      if (id.starts_with("minecraft:")) id.remove_prefix(10);
      check(id != "overworld" && id != "the_nether" && id != "the_end");
    }
    check_folders(place->dimension);
  }

  std::vector<Dimension> dimensions{Dimension{Dimension::Kind::Overworld, {}}, Dimension{Dimension::Kind::Nether, {}},
                                    Dimension{Dimension::Kind::End, {}}};
  // The player's own dimension is asked for too, or a player in a custom one would never be
  // expected in an answer.
  if (player && player->dimension.kind == Dimension::Kind::Custom) dimensions.push_back(player->dimension);
  for (const auto& dimension : dimensions) {
    MemoryHost host;
    host.files["saves/World/level.dat"].assign(bytes.begin(), bytes.end());
    OverlayRequest request;
    request.context.world = {WorldId::Save{"game", "World"}};
    request.context.dimension = dimension;
    request.layer = "save.positions";
    request.min_x = -30'000'000;
    request.min_z = -30'000'000;
    request.max_x = 30'000'000;
    request.max_z = 30'000'000;
    const auto objects = save::positions::objects(host, request);
    check_error(objects);
    // The objects are read again from the host's copy of the same bytes, so both parses must
    // agree: what fails here has to be refused there, with this message and for every dimension.
    if (!root) {
      check(!objects && objects.error().message() == "map-save-unreadable");
      continue;
    }
    check(objects.has_value() && objects->size() <= 2);
    std::vector<std::string_view> expected;
    // The filter told a second time: same dimension, and inside the rectangle with the lower edges
    // included and the upper ones not. A place at x = 30,000,000 is left out.
    const auto shown = [&](const std::optional<save::positions::Place>& place) {
      return place && place->dimension == dimension && -30'000'000 <= place->x && place->x < 30'000'000 &&
             -30'000'000 <= place->z && place->z < 30'000'000;
    };
    if (shown(spawn)) expected.push_back("spawn");
    if (shown(player)) expected.push_back("player");
    check(objects->size() == expected.size());
    // Compared index by index, which also holds the order, spawn before player.
    for (std::size_t i = 0; i < expected.size(); ++i) {
      const auto& object = (*objects)[i];
      const auto& place = expected[i] == "spawn" ? *spawn : *player;
      check(object.id == "save.positions:" + std::string(expected[i]));
      check(object.dimension == dimension && object.world == request.context.world);
      const auto* point = std::get_if<MapObjectKind::Point>(&object.kind.value);
      check(point != nullptr && point->position.x == place.x && point->position.z == place.z);
      // "Y " and a whole number, never "-0".
      check(object.detail && object.detail->starts_with("Y ") && *object.detail != "Y -0");
      std::string_view number = std::string_view(*object.detail).substr(2);
      if (number.starts_with('-')) number.remove_prefix(1);
      check(!number.empty() && number.find_first_not_of("0123456789") == std::string_view::npos);
      // The height is rounded down, not toward zero: 64.9 reads "Y 64" and -0.5 reads "Y -1". Zero
      // and negative zero compare equal here, which is why "Y -0" has its own check above.
      check(std::stod(object.detail->substr(2)) == std::floor(place.y));
    }
  }
}

// The region and every external chunk file anyone asks for, from memory.
class Remembered final : public tervane_anvil::Source {
 public:
  Remembered(std::vector<std::uint8_t> region, std::vector<std::uint8_t> external)
      : region_(std::move(region)), external_(std::move(external)) {}
  std::expected<std::vector<std::uint8_t>, tervane_anvil::Error> read(std::uint64_t offset,
                                                                      std::size_t length) override {
    // Reading past the end gives no bytes and no error, and a read across it is cut short, as the
    // host-backed source does when a file ends.
    if (offset >= region_.size()) return std::vector<std::uint8_t>{};
    const auto end = offset + std::min<std::uint64_t>(length, region_.size() - offset);
    return std::vector<std::uint8_t>(region_.begin() + static_cast<std::ptrdiff_t>(offset),
                                     region_.begin() + static_cast<std::ptrdiff_t>(end));
  }
  std::expected<std::optional<std::vector<std::uint8_t>>, tervane_anvil::Error> external(std::string_view) override {
    // Every name gets the same bytes, matching what region_tile lets the host answer for external
    // chunk files; the two drawings could not be compared otherwise.
    return std::optional(external_);
  }
  // In place, unlike the host's reads, which are copied.
  std::expected<std::span<const std::uint8_t>, tervane_anvil::Error> read_into(std::uint64_t offset, std::size_t length,
                                                                               std::vector<std::uint8_t>&) override {
    // The span points into region_ and the caller's buffer stays untouched, so the result is good
    // only while this object lives.
    if (offset >= region_.size()) return std::span<const std::uint8_t>();
    return std::span<const std::uint8_t>(region_).subspan(offset,
                                                          std::min<std::uint64_t>(length, region_.size() - offset));
  }

 private:
  std::vector<std::uint8_t> region_;
  std::vector<std::uint8_t> external_;
};

void check_tile(const TileReply& reply) {
  check(reply.is_valid());
  const auto* partial = std::get_if<TileReply::Partial>(&reply.value);
  if (partial == nullptr) return;
  // Coverage is all or nothing: 0 with four zero bytes, or 255 with an opaque pixel.
  for (std::size_t at = 0; at < partial->coverage.size(); ++at) {
    const auto* rgba = &partial->image.rgba[at * 4];
    if (partial->coverage[at] == 0) {
      check(rgba[0] == 0 && rgba[1] == 0 && rgba[2] == 0 && rgba[3] == 0);
    } else {
      check(partial->coverage[at] == 255 && rgba[3] == 255);
    }
  }
  // The set drops repeats, so equal sizes mean no unlisted name is reported twice.
  const std::set<std::string> names(partial->unknown.begin(), partial->unknown.end());
  check(names.size() == partial->unknown.size());
}

void region_tile(std::uint8_t options, std::span<const std::uint8_t> rest) {
  if (rest.size() < 3) return;
  // Three bytes, lowest first, give the length of the region, and what follows it becomes the
  // external chunk file. Bytes 0x10, 0x20, 0x00 mean 8,208. A length beyond the input is cut to
  // what is there, leaving the external file empty.
  const std::size_t length = std::min<std::size_t>(rest[0] | rest[1] << 8 | rest[2] << 16, rest.size() - 3);
  std::vector<std::uint8_t> region(rest.begin() + 3, rest.begin() + 3 + static_cast<std::ptrdiff_t>(length));
  std::vector<std::uint8_t> external(rest.begin() + 3 + static_cast<std::ptrdiff_t>(length), rest.end());

  const auto dimension = dimension_from(options, "mod:sky");
  // Bits 2 and 3 pick x from -2 and -1 and z from 1 and 0: the four tiles of region -1, 0, the one
  // file the host is given.
  const auto request = request_for(dimension, 0, -2 + ((options >> 2) & 1), 1 - ((options >> 3) & 1));
  const auto& folders = saved_world::region_dirs(base, dimension);
  // Bit 4 puts the file in the first or the second candidate folder. In the second, drawing has to
  // pass over the missing first one. A custom dimension has a single folder, so its index must
  // stay 0.
  const std::string where = folders[dimension.kind == Dimension::Kind::Custom ? 0 : ((options >> 4) & 1)];
  MemoryHost host;
  host.files[where + "/r.-1.0.mca"] = region;
  host.more = [&](std::string_view path) -> std::optional<std::vector<std::uint8_t>> {
    if (path.starts_with(where + "/c.") && path.ends_with(".mcc")) return external;
    return std::nullopt;
  };
  const auto reply = saved_world::tile(host, request);
  check_error(reply);
  // Looks at every path the host was asked for, so the rule holds for refused tiles as well as
  // drawn ones.
  for (const auto& path : host.asked) check(inside_save(path));
  check(host.largest_range <= saved_world::read_piece);
  // Bytes the save code turned down end here. Once it has drawn a tile, the same bytes must also
  // open from memory.
  if (!reply) return;
  check_tile(*reply);

  auto opened = tervane_anvil::Region::open(std::make_unique<Remembered>(region, external), -1, 0);
  check(opened.has_value());
  const bool nether = dimension.kind == Dimension::Kind::Nether;
  // Has to land on the table that tile() picks from the request's context, or the colours of the
  // two drawings would differ.
  const auto* table = save::colors::pick(save::colors::tables(), 4189, std::nullopt);
  const auto again = save::render::draw(
      *opened, static_cast<unsigned>(request.key.x & 1) * 16, static_cast<unsigned>(request.key.z & 1) * 16, *table,
      nether, nether ? save::render::nether_top : save::render::open_sky, [] { return false; });
  // Whole replies are compared. This holds reading in pieces through the host against reading in
  // place, where both should give the renderer the same bytes.
  check(again.has_value() && *again == *reply);
}

void region_sources(std::uint8_t options, std::string_view rest) {
  // The first line is the custom id and each further line a file name. With no newline the whole
  // input is the id and the folder holds nothing.
  const auto newline = rest.find('\n');
  const auto dimension = dimension_from(options, std::string(rest.substr(0, newline)));
  check_folders(dimension);
  const auto folders = saved_world::region_dirs(base, dimension);
  if (folders.empty()) return;
  // For a built-in dimension this is the older folder, so listing has to go on past the first
  // candidate, in which no file was placed.
  const std::string& folder = folders.back();

  MemoryHost host;
  std::set<std::string> names;
  std::string_view listing = newline == std::string_view::npos ? std::string_view() : rest.substr(newline + 1);
  while (!listing.empty()) {
    const auto end = listing.find('\n');
    const auto name = listing.substr(0, end);
    listing.remove_prefix(end == std::string_view::npos ? listing.size() : end + 1);
    // A name with a slash would land in a subfolder, where the listing of this folder does not
    // reach.
    if (name.empty() || name.find('/') != std::string_view::npos) continue;
    // Indexing alone creates the file, left empty: listing goes by names and needs no content.
    host.files[folder + "/" + std::string(name)];
    names.emplace(name);
  }
  // Gives levels 0 to 5, of which 5 is one more than sources() accepts; the bit values 6 and 7
  // wrap to 0 and 1.
  const std::uint8_t level = ((options >> 2) & 7) % 6;
  // Bits 5 and 6 give x from -2 to 1, and bit 7 gives z as 1 or 0, so negative tiles and their
  // rounding are tried along x.
  const std::int32_t x = static_cast<std::int32_t>((options >> 5) & 3) - 2;
  const std::int32_t z = 1 - static_cast<std::int32_t>((options >> 7) & 1);
  const auto sources = saved_world::sources(host, request_for(dimension, level, x, z));
  check_error(sources);
  for (const auto& path : host.asked) check(inside_save(path));
  if (level > 4) {
    check(!sources);
    return;
  }
  check(sources.has_value() && sources->size() <= saved_world::most_sources);
  if (level == 0) {
    // At level 0 the answer does not depend on the listed names: one path for each folder, in the
    // order they are tried.
    check(sources->size() == folders.size());
    for (std::size_t i = 0; i < folders.size(); ++i) {
      check((*sources)[i] == folders[i] + "/r." + std::to_string(x >> 1) + "." + std::to_string(z >> 1) + ".mca");
    }
    return;
  }
  // Exactly the region files of the folder under the tile's blocks.
  const std::int64_t span = std::int64_t{256} << (2 * level);
  std::set<std::string> expected;
  for (const auto& name : names) {
    const auto coords = tervane_anvil::region_coords(name);
    if (!coords) continue;
    const auto inside = [&](std::int32_t region, std::int32_t tile) {
      // True when the 512 blocks of the region and the blocks of the tile overlap. Tile -1 at
      // level 1 covers -1024 to -1: region -2 starts at -1024 and counts, region -3 ends at -1025
      // and does not. Counting blocks avoids leaning on the shifts the save code uses.
      return std::int64_t{region} * 512 + 511 >= tile * span && std::int64_t{region} * 512 < (tile + 1) * span;
    };
    if (inside(coords->first, x) && inside(coords->second, z))
      expected.insert(std::string(folder).append("/").append(name));
  }
  const std::set<std::string> got(sources->begin(), sources->end());
  // The sizes are compared as well, since the set alone would hide a path listed twice.
  check(got.size() == sources->size() && got == expected);
}

}  // namespace saved_world_fuzzing

namespace fuzz_targets {

int saved_world_fuzz(const std::uint8_t* data, std::size_t size) {
  using namespace saved_world_fuzzing;
  // Two bytes are the least that readers 1 and 2 need, the choice and the options. Reader 0 has no
  // options, so its data starts at the second byte.
  if (size < 2) return 0;
  const std::span<const std::uint8_t> rest(data + 2, size - 2);
  switch (data[0] % 3) {
    case 0: level_dat(std::span<const std::uint8_t>(data + 1, size - 1)); break;
    case 1: region_tile(data[1], rest); break;
    default: region_sources(data[1], std::string_view(reinterpret_cast<const char*>(rest.data()), rest.size()));
  }
  // Returned for every input, refused ones included; a broken rule has already aborted in check().
  return 0;
}

}  // namespace fuzz_targets
