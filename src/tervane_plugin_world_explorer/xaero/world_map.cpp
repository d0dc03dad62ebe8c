/*
 * Turns recorded region zips into map tiles and names the files a tile depends on. Both entry
 * points first check the request and let the world's links choose a folder. A tile is then drawn
 * by checking the region file's size, reading it in pieces, decoding it and painting one quarter
 * of its 512 by 512 blocks. Absent maps and files give empty answers; a request that makes no
 * sense is a failure, and data that can't be used is a notice. Nothing is kept here between calls.
 */
#include "tervane_plugin_world_explorer/xaero/world_map.hpp"

#include <algorithm>
#include <array>
#include <charconv>
#include <set>

#include <fmt/format.h>

#include "tervane_plugin_world_explorer/answers.hpp"
#include "tervane_plugin_world_explorer/save/colors.hpp"
#include "tervane_plugin_world_explorer/save/render.hpp"
#include "xaero_core/codec/reader.hpp"
#include "xaero_core/codec/zipio.hpp"

namespace tervane_plugin_world_explorer::xaero::world_map {
namespace {

using tervane_plugin_api::map::Dimension;
using tervane_plugin_api::map::ImageData;
using tervane_plugin_api::map::SourceLink;
using tervane_plugin_api::map::WorldId;
using xaero_core::model::Pixel;
using xaero_core::model::Region;
using xaero_core::model::TileChunk;

constexpr std::string_view pinned = "xaero@";
constexpr std::string_view unreadable = "map-xaero-unreadable";
constexpr std::string_view invalid_tile = "invalid Xaero tile";
constexpr std::size_t side = 256;

// The folder name expected as the second part of a link. A custom dimension has none, which
// callers turn into an empty answer rather than an error.
std::optional<std::string_view> dimension_folder(const Dimension& dimension) {
  switch (dimension.kind) {
    case Dimension::Kind::Overworld: return "null";
    case Dimension::Kind::Nether: return "DIM-1";
    case Dimension::Kind::End: return "DIM1";
    case Dimension::Kind::Custom: break;
  }
  return std::nullopt;
}

// "{world}/{dimension}/mw$…", each part one plain folder name.
bool usable(const SourceLink& link, std::string_view dimension) {
  if (link.kind != SourceLink::Kind::XaeroWorldMap) return false;
  std::array<std::string_view, 3> parts;
  std::string_view rest = link.text;
  for (std::size_t i = 0; i < parts.size(); ++i) {
    const auto slash = rest.find('/');
    // The first two parts must be followed by a slash and the third must not, so both "a/b" and
    // "a/b/mw$c/d" are refused.
    if ((slash == std::string_view::npos) != (i == parts.size() - 1)) return false;
    parts[i] = rest.substr(0, slash);
    // The link text becomes part of a host path, so a part must not step out of its folder. The
    // explicit length 2 keeps the NUL in the search set; a plain literal would end before it.
    if (parts[i].empty() || parts[i] == "." || parts[i] == ".." ||
        parts[i].find_first_of(std::string_view("\\\0", 2)) != std::string_view::npos) {
      return false;
    }
    if (slash != std::string_view::npos) rest.remove_prefix(slash + 1);
  }
  return parts[1] == dimension && parts[2].starts_with("mw$");
}

std::string folder_of(std::string_view link) { return fmt::format("xaero/world-map/{}", link); }

// The first and last region, both inclusive, that a tile touches along one axis. A tile spans 256
// blocks at level 0 and four times more per level. Tile -3 at level 0 covers blocks -768 to -513,
// and the shift rounds down, giving region -2 for both ends. At level 1, tile 0 covers blocks 0 to
// 1023, so regions 0 to 1. The 64-bit type keeps the product from overflowing.
std::pair<std::int64_t, std::int64_t> region_range(std::int32_t tile, std::uint8_t level) {
  const std::int64_t span = std::int64_t{256} << (2 * level);
  const std::int64_t first = std::int64_t{tile} * span;
  return {first >> 9, (first + span - 1) >> 9};
}

std::optional<std::int64_t> signed_decimal(std::string_view text) {
  std::int64_t value = 0;
  const auto* end = text.data() + text.size();
  const auto [at, error] = std::from_chars(text.data(), end, value);
  // The whole text must be used up, so "1_2" is no number although it starts with one. A minus
  // sign is accepted, a plus sign is not.
  if (text.empty() || error != std::errc{} || at != end) return std::nullopt;
  return value;
}

// "{x}_{z}.zip", split at the first underscore.
std::optional<std::pair<std::int64_t, std::int64_t>> region_of(std::string_view name) {
  constexpr std::string_view suffix = ".zip";
  if (!name.ends_with(suffix)) return std::nullopt;
  name.remove_suffix(suffix.size());
  const auto underscore = name.find('_');
  if (underscore == std::string_view::npos) return std::nullopt;
  auto x = signed_decimal(name.substr(0, underscore));
  auto z = signed_decimal(name.substr(underscore + 1));
  if (!x || !z) return std::nullopt;
  return std::pair{*x, *z};
}

// Collects the file piece by piece, each starting where the bytes so far end, so a short piece is
// simply followed by another request. The caller must have limited the size, because it is
// reserved up front. Size 0 returns an empty buffer without a read.
PluginResult<std::vector<std::uint8_t>> read_whole(HostContext& host, const std::string& path, std::uint64_t size) {
  std::vector<std::uint8_t> out;
  out.reserve(size);
  while (out.size() < size) {
    if (host.cancelled()) return std::unexpected(answers::cancelled());
    const std::uint64_t asked = std::min<std::uint64_t>(read_piece, size - out.size());
    auto piece = host.read_range(path, out.size(), asked);
    // An empty piece before the expected end must stop the loop, which would otherwise ask for the
    // same offset forever.
    if (!piece || piece->empty()) return std::unexpected(answers::notice(unreadable));
    out.insert(out.end(), piece->begin(), piece->end());
  }
  return out;
}

// The region's tile chunks by position, the last stored under a key winning.
using ChunkGrid = std::array<const TileChunk*, 64>;

// Finds a block of the region by three nested lookups, each with x as the major index; bx and bz
// must be below 512. Block (300, 511) lies in chunk 4 * 8 + 7 = 39, tile 2 * 4 + 3 = 11 and pixel
// 12 * 16 + 15 = 207. Null means nothing was recorded there. The pointer leads into the region and
// lives no longer than it.
const Pixel* pixel_at(const ChunkGrid& grid, unsigned bx, unsigned bz) {
  const TileChunk* chunk = grid[(bx >> 6) * 8 + (bz >> 6)];
  if (chunk == nullptr) return nullptr;
  const auto& tile = chunk->tiles[((bx >> 4) & 3) * 4 + ((bz >> 4) & 3)];
  if (!tile || tile->pixels.size() != 256) return nullptr;
  return &tile->pixels[(bx & 15) * 16 + (bz & 15)];
}

// Opacity runs from 0, all under, to 15, all over; a larger value would wrap the unsigned
// subtraction. With 217 over 126 at opacity 5 the result is 2345 / 15, cut to 156.
std::uint8_t mixed(std::uint8_t over, std::uint8_t under, unsigned opacity) {
  return static_cast<std::uint8_t>((over * opacity + under * (15 - opacity)) / 15);
}

}  // namespace

BaseMapInfo info() {
  return BaseMapInfo{"xaero",
                     "map-base-xaero",
                     {Dimension{Dimension::Kind::Overworld, {}}, Dimension{Dimension::Kind::Nether, {}},
                      Dimension{Dimension::Kind::End, {}}},
                     {0}};
}

bool valid_request(const TileRequest& request) {
  const auto& key = request.key;
  const bool xaero = key.map == "xaero" || (key.map.size() > pinned.size() && key.map.starts_with(pinned));
  // Levels above 0 pass here because sources answers them; tile refuses them itself. The key has
  // to repeat the world and dimension of the context, so that both describe the same map.
  return xaero && key.plugin == answers::plugin_id && key.level <= 4 && request.size == 256 &&
         key.world == request.context.world && key.dimension == request.context.dimension &&
         !std::holds_alternative<WorldId::Seed>(request.context.world.value);
}

PluginResult<std::optional<std::string>> region_dir(const TileRequest& request) {
  const auto dimension = dimension_folder(request.context.dimension);
  if (!dimension) return std::optional<std::string>();
  std::vector<std::string_view> links;
  for (const auto& link : request.context.links) {
    if (usable(link, *dimension)) links.push_back(link.text);
  }
  const std::string_view map = request.key.map;
  if (map.starts_with(pinned)) {
    const auto wanted = map.substr(pinned.size());
    // A pinned path is used only if it equals one of the usable links, so the key alone can't open
    // a folder the world is not linked to.
    if (std::ranges::find(links, wanted) == links.end()) return std::unexpected(answers::failure("unlinked Xaero map"));
    return std::optional(folder_of(wanted));
  }
  if (links.empty()) return std::optional<std::string>();
  // With several maps for one dimension there is no ground to prefer one, so the answer asks for a
  // choice, which then arrives as a pinned map.
  if (links.size() > 1) return std::unexpected(answers::notice("map-xaero-choose-map"));
  return std::optional(folder_of(links.front()));
}

PluginResult<TileReply> tile(HostContext& host, const TileRequest& request) {
  if (!valid_request(request) || request.key.level != 0) return std::unexpected(answers::failure(invalid_tile));
  auto dir = region_dir(request);
  if (!dir) return std::unexpected(dir.error());
  const std::optional<std::string>& folder = *dir;
  if (!folder) return TileReply{TileReply::Empty{}};

  // Two tiles share a region along each axis. The shift rounds down, so tiles -2 and -1 both
  // belong to region -1, where a division by 2 would send -1 to region 0.
  const auto path = fmt::format("{}/{}_{}.zip", *folder, request.key.x >> 1, request.key.z >> 1);
  auto stat = host.file_stat(path);
  if (!stat) return std::unexpected(stat.error());
  const std::optional<tervane_plugin_api::plugin::FileStat>& found = *stat;
  if (!found) return TileReply{TileReply::Empty{}};
  // Checked before the first read, because read_whole reserves memory for the full length.
  if (found->len > largest_region_file) return std::unexpected(answers::notice("map-xaero-region-too-large"));
  auto bytes = read_whole(host, path, found->len);
  if (!bytes) return std::unexpected(bytes.error());

  auto data = xaero_core::codec::read_region_container(*bytes);
  if (!data) return std::unexpected(answers::notice(unreadable));
  // The file's bytes are no longer needed and may be tens of megabytes, so they are given up
  // before the decoder builds the region.
  bytes->clear();
  bytes->shrink_to_fit();
  auto decoded = xaero_core::codec::decode_region(*data);
  if (!decoded) {
    const bool unsupported = decoded.error().kind == xaero_core::codec::CodecError::Kind::UnsupportedVersion;
    return std::unexpected(answers::notice(unsupported ? "map-xaero-unsupported" : unreadable));
  }
  // Decoding can succeed on data that was cut short or has bytes left over; neither is drawn, not
  // even in part.
  if (decoded->truncated || decoded->remaining != 0) return std::unexpected(answers::notice(unreadable));
  return render_quarter(decoded->region, request);
}

TileReply render_quarter(const Region& region, const TileRequest& request) {
  const auto& context = request.context;
  // May be null; then every block takes the unlisted colour and is reported as unknown.
  const save::colors::Table* table = save::colors::pick(save::colors::tables(), context.data_version,
                                                        context.game_version);
  ChunkGrid grid{};
  for (unsigned cx = 0; cx < 8; ++cx) {
    for (unsigned cz = 0; cz < 8; ++cz) grid[cx * 8 + cz] = region.chunk(cx, cz);
  }
  const auto& palettes = region.palettes;
  // A missing state and an index beyond the palette both mean the given default: grass for the
  // ground, water for an overlay.
  const auto state_name = [&](const std::optional<std::uint32_t>& state, std::string_view absent) {
    return state && *state < palettes.state_names.size() ? std::string_view(palettes.state_names[*state]) : absent;
  };
  const auto colour_of = [&](std::string_view name, std::optional<std::string_view> biome, bool& listed) {
    const save::colors::Block* block = table != nullptr ? table->block(name) : nullptr;
    listed = block != nullptr;
    return block != nullptr ? table->color(*block, biome) : save::render::unlisted_color;
  };

  TileReply::Partial out;
  // Starts fully transparent and uncovered, so blocks without a recorded pixel need no further
  // work.
  out.image = ImageData{side, side, std::vector<std::uint8_t>(side * side * 4, 0)};
  out.coverage.assign(side * side, 0);
  // A set, so each unknown name is reported once and in sorted order.
  std::set<std::string, std::less<>> unlisted;
  bool any = false;
  // The low bit picks the half of the region, also for negative tiles: tile -3 is in region -2,
  // which starts at block -1024, and its offset of 256 gives block -768, which is -3 * 256.
  const unsigned offset_x = static_cast<unsigned>(request.key.x & 1) * 256;
  const unsigned offset_z = static_cast<unsigned>(request.key.z & 1) * 256;

  // Rows of the image run along z and columns along x, while the region's own arrays put x first.
  for (unsigned r = 0; r < side; ++r) {
    for (unsigned c = 0; c < side; ++c) {
      const unsigned bx = c + offset_x;
      const unsigned bz = r + offset_z;
      const Pixel* pixel = pixel_at(grid, bx, bz);
      if (pixel == nullptr) continue;
      std::optional<std::string_view> biome;
      if (pixel->biome && *pixel->biome < palettes.biome_names.size()) biome = palettes.biome_names[*pixel->biome];
      const auto block = state_name(pixel->state, "minecraft:grass_block");
      bool listed = false;
      auto rgb = colour_of(block, biome, listed);
      if (!listed) save::render::note_unlisted(unlisted, block);
      // Overlays apply in stored order, each over the result of those before, so the last one ends
      // on top.
      for (std::size_t i = 0; i < pixel->overlays.size(); ++i) {
        const auto& overlay = pixel->overlays[i];
        const auto over = colour_of(state_name(overlay.state, "minecraft:water"), biome, listed);
        // An opacity stored as a number is clamped to what mixed can take. Otherwise four bits of
        // the parameters, from bit 11 up, hold it and can't exceed 15.
        const unsigned opacity = overlay.opacity ? static_cast<unsigned>(std::clamp(*overlay.opacity, 0, 15))
                                                 : (overlay.params >> 11) & 15;
        rgb = {mixed(over.red, rgb.red, opacity), mixed(over.green, rgb.green, opacity),
               mixed(over.blue, rgb.blue, opacity)};
      }
      // Relief: 255 when higher than the block to the north, 180 when lower, and 220 when level or
      // when that block is unknown.
      unsigned factor = 220;
      // The row is counted within the region, so the first row of a southern tile still compares
      // with row 255 of the northern one. Row 0 has no neighbour in this file, and subtracting 1
      // would wrap.
      if (bz > 0) {
        if (const Pixel* north = pixel_at(grid, bx, bz - 1)) {
          if (pixel->height > north->height) factor = 255;
          if (pixel->height < north->height) factor = 180;
        }
      }
      const std::size_t at = r * side + c;
      auto* rgba = &out.image.rgba[at * 4];
      rgba[0] = static_cast<std::uint8_t>(rgb.red * factor / 255);
      rgba[1] = static_cast<std::uint8_t>(rgb.green * factor / 255);
      rgba[2] = static_cast<std::uint8_t>(rgb.blue * factor / 255);
      rgba[3] = 255;
      out.coverage[at] = 255;
      any = true;
    }
  }
  // A region can exist and still hold nothing in this quarter.
  if (!any) return TileReply{TileReply::Empty{}};
  out.unknown.assign(unlisted.begin(), unlisted.end());
  return TileReply{std::move(out)};
}

PluginResult<std::vector<std::string>> sources(HostContext& host, const TileRequest& request) {
  if (!valid_request(request)) return std::unexpected(answers::failure(invalid_tile));
  auto dir = region_dir(request);
  if (!dir) return std::unexpected(dir.error());
  const std::optional<std::string>& folder = *dir;
  if (!folder) return std::vector<std::string>{};
  const auto [x0, x1] = region_range(request.key.x, request.key.level);
  const auto [z0, z1] = region_range(request.key.z, request.key.level);
  // At level 0 a single region covers the tile, so its name is computed without asking whether the
  // file exists.
  if (request.key.level == 0) return std::vector{fmt::format("{}/{}_{}.zip", *folder, x0, z0)};

  std::vector<std::string> out;
  std::optional<std::string> cursor;
  // The first page is asked for without a cursor; the loop ends when a page brings no next one.
  do {
    if (host.cancelled()) return std::unexpected(answers::cancelled());
    auto page = host.list_dir(*folder, cursor, 1'000);
    if (!page) return std::unexpected(page.error());
    for (const auto& entry : page->entries) {
      if (entry.is_dir) continue;
      const auto region = region_of(entry.name);
      if (region && region->first >= x0 && region->first <= x1 && region->second >= z0 && region->second <= z1) {
        out.push_back(fmt::format("{}/{}", *folder, entry.name));
      }
    }
    // Tested after each page, so the list can overshoot and is cut back to the limit. The
    // remaining pages are not requested.
    if (out.size() >= most_sources) {
      out.resize(most_sources);
      break;
    }
    cursor = page->next;
  } while (cursor);
  return out;
}

}  // namespace tervane_plugin_world_explorer::xaero::world_map
