// Fuzz target of the Xaero world-map base map: what it reads of the mod's folders and region
// files. The first byte chooses the reader (its value modulo two):
//   0  the rest is one region zip, drawn as the quarter the options byte chooses: the answer is a
//      valid tile whose covered pixels are exactly the whole tiles of that quarter, reporting
//      only names of the region's palette, or one of the base map's notices when the file does
//      not decode whole; only that region's file is read;
//   1  the rest is lines: the map asked for ("" for the plain map), then links ("L…") and file
//      names ("F…") in every linked folder: the folder chosen is a usable link of the dimension,
//      every read stays in it, and a tile's sources are exactly the folder's regions under it.
#include <algorithm>
#include <charconv>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "tervane_plugin_world_explorer/testing/memory_host.hpp"
#include "tervane_plugin_world_explorer/testing/tile_request.hpp"
#include "tervane_plugin_world_explorer/xaero/world_map.hpp"
#include "xaero_core/codec/reader.hpp"
#include "xaero_core/codec/zipio.hpp"

namespace xaero_map_fuzzing {

namespace world_map = tervane_plugin_world_explorer::xaero::world_map;
using tervane_plugin_api::map::Dimension;
using tervane_plugin_api::map::SourceLink;
using tervane_plugin_api::map::TileReply;
using tervane_plugin_api::map::TileRequest;
using tervane_plugin_api::map::WorldId;
using tervane_plugin_world_explorer::testing::MemoryHost;

constexpr std::string_view maps = "xaero/world-map/";

void check(bool holds) {
  if (!holds) std::abort();
}

// Splits at every slash and keeps empty parts, so that `plain` can refuse them: "a//b" gives "a",
// "" and "b", and an empty path gives one empty part.
std::vector<std::string_view> parts_of(std::string_view path) {
  std::vector<std::string_view> parts;
  while (true) {
    const auto slash = path.find('/');
    parts.push_back(path.substr(0, slash));
    if (slash == std::string_view::npos) return parts;
    path.remove_prefix(slash + 1);
  }
}

// Refuses an empty part, "." and "..", a backslash, which Windows reads as a separator, and a NUL,
// which ends a C string: with these a path could lead elsewhere than its text says.
bool plain(std::string_view part) {
  return !part.empty() && part != "." && part != ".." && part.find('\\') == std::string_view::npos &&
         part.find('\0') == std::string_view::npos;
}

// "{world}/{dimension}/mw$…", three plain names.
bool usable(std::string_view link, std::string_view dimension) {
  // For the Overworld "Server/null/mw$default" passes, while "Server/DIM1/mw$default" fails on its
  // second part. The count is tested first because the indexing needs three parts.
  const auto parts = parts_of(link);
  return parts.size() == 3 && plain(parts[0]) && plain(parts[1]) && plain(parts[2]) && parts[1] == dimension &&
         parts[2].starts_with("mw$");
}

Dimension dimension_from(std::uint8_t options) {
  switch (options % 3) {
    case 0: return Dimension{Dimension::Kind::Overworld, {}};
    case 1: return Dimension{Dimension::Kind::Nether, {}};
    default: return Dimension{Dimension::Kind::End, {}};
  }
}

std::string_view folder_name(const Dimension& dimension) {
  switch (dimension.kind) {
    case Dimension::Kind::Nether: return "DIM-1";
    case Dimension::Kind::End: return "DIM1";
    default: return "null";
  }
}

TileRequest request_for(const Dimension& dimension, std::vector<SourceLink> links, std::string map, std::uint8_t level,
                        std::int32_t x, std::int32_t z) {
  return tervane_plugin_world_explorer::testing::tile_request({WorldId::Server{"game", "play.example.org"}},
                                                              std::move(map), x, z, level, dimension, std::move(links));
}

// Decodes the same bytes a second time with the codec itself and holds the drawn tile against that
// result. Bits 0 and 1 of `options` choose the quarter and bit 4 drops the data version; the bits
// from 2 up, bit 4 among them, choose the dimension.
void region_zip(std::uint8_t options, std::span<const std::uint8_t> zip) {
  const auto dimension = dimension_from(options >> 2);
  const std::string link = "Server/" + std::string(folder_name(dimension)) + "/mw$default";
  // Two level 0 tiles lie along each side of a region, so x is -2 or -1 and z is 2 or 3. Halved
  // and rounded down they give -1 and 1, the region named in `path`, for all options.
  const std::int32_t x = -2 + (options & 1);
  const std::int32_t z = 2 + ((options >> 1) & 1);
  auto request = request_for(dimension, {SourceLink{SourceLink::Kind::XaeroWorldMap, link, 0}}, "xaero", 0, x, z);
  if ((options >> 4) & 1) request.context.data_version.reset();  // drawn without a colour table
  const std::string path = std::string(maps) + link + "/-1_1.zip";
  MemoryHost host;
  host.files[path].assign(zip.begin(), zip.end());
  const auto reply = world_map::tile(host, request);
  for (const auto& asked : host.asked) check(asked == path);

  auto data = xaero_core::codec::read_region_container(zip);
  // A container that cannot be read passes its error on, so one test below covers both decoding
  // steps.
  auto decoded = data ? xaero_core::codec::decode_region(*data) : std::unexpected(data.error());
  // Truncated data and bytes left over count as failures too: the file must be refused with a
  // notice, not drawn as far as it decoded.
  if (!decoded || decoded->truncated || decoded->remaining != 0) {
    check(!reply &&
          (reply.error().message() == "map-xaero-unreadable" || reply.error().message() == "map-xaero-unsupported"));
    return;
  }
  check(reply.has_value() && reply->is_valid());

  // The whole tiles of the quarter: 16 x 16 pixels each.
  const auto& region = decoded->region;
  std::size_t whole = 0;
  // The low bit picks the half of the region, for negative numbers too: -2 & 1 is 0 and takes
  // chunks 0 to 3, -1 & 1 is 1 and takes chunks 4 to 7.
  const unsigned first_x = static_cast<unsigned>(x & 1) * 4;
  const unsigned first_z = static_cast<unsigned>(z & 1) * 4;
  for (unsigned cx = first_x; cx < first_x + 4; ++cx) {
    for (unsigned cz = first_z; cz < first_z + 4; ++cz) {
      const auto* chunk = region.chunk(cx, cz);
      if (chunk == nullptr) continue;
      // A tile that is absent or does not have exactly 256 pixels is not counted, so its square
      // must stay uncovered.
      for (const auto& tile : chunk->tiles) whole += tile && tile->pixels.size() == 256 ? 1 : 0;
    }
  }
  const auto* partial = std::get_if<TileReply::Partial>(&reply->value);
  // Without a whole tile the answer must be `Empty`, not a `Partial` that covers nothing.
  if (whole == 0) {
    check(std::holds_alternative<TileReply::Empty>(reply->value));
    return;
  }
  check(partial != nullptr);
  std::size_t covered = 0;
  for (std::size_t at = 0; at < partial->coverage.size(); ++at) {
    // Coverage has one byte for a pixel, the image four. An uncovered pixel must be zero in all
    // four and a covered one opaque; coverage between 0 and 255 is refused.
    const auto* rgba = &partial->image.rgba[at * 4];
    if (partial->coverage[at] == 0) {
      check(rgba[0] == 0 && rgba[1] == 0 && rgba[2] == 0 && rgba[3] == 0);
    } else {
      check(partial->coverage[at] == 255 && rgba[3] == 255);
      ++covered;
    }
  }
  check(covered == whole * 256);
  const std::set<std::string> names(partial->unknown.begin(), partial->unknown.end());
  // Equal sizes prove that no name is reported twice.
  check(names.size() == partial->unknown.size());
  const auto& states = region.palettes.state_names;
  for (const auto& name : names) {
    check(name == "minecraft:grass_block" || std::find(states.begin(), states.end(), name) != states.end());
  }
}

// "{x}_{z}.zip" with whole numbers, split at the first underscore.
std::optional<std::pair<std::int64_t, std::int64_t>> region_name(std::string_view name) {
  if (!name.ends_with(".zip")) return std::nullopt;
  name.remove_suffix(4);
  const auto underscore = name.find('_');
  if (underscore == std::string_view::npos) return std::nullopt;
  const auto number = [](std::string_view text) -> std::optional<std::int64_t> {
    const auto digits = text.starts_with('-') ? text.substr(1) : text;
    // `from_chars` stops at the first character it cannot read and would take "12a" as 12, so the
    // digits are checked first. This also refuses "1_2_3.zip", whose second number would be "2_3".
    if (digits.empty() || digits.find_first_not_of("0123456789") != std::string_view::npos) return std::nullopt;
    std::int64_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc{}) return std::nullopt;
    return value;
  };
  const auto x = number(name.substr(0, underscore));
  const auto z = number(name.substr(underscore + 1));
  if (!x || !z) return std::nullopt;
  return std::pair{*x, *z};
}

// Works out from the lines which links and files should count, then compares `region_dir` and
// `sources` with that.
void links_and_folders(std::uint8_t options, std::string_view text) {
  std::vector<std::string_view> lines;
  while (!text.empty()) {
    const auto end = text.find('\n');
    lines.push_back(text.substr(0, end));
    // A newline at the end adds no further line, but a text of just one newline gives one empty
    // line, which asks for the plain map.
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
  }
  if (lines.empty()) return;
  const auto dimension = dimension_from(options);
  const std::string map = lines[0].empty() ? std::string("xaero") : "xaero@" + std::string(lines[0]);
  std::vector<SourceLink> links;
  std::vector<std::string_view> names;
  for (std::size_t i = 1; i < lines.size(); ++i) {
    if (lines[i].starts_with('L'))
      links.push_back(SourceLink{SourceLink::Kind::XaeroWorldMap, std::string(lines[i].substr(1)), 0});
    // A slash would put the file in a deeper folder, where it is no longer a direct entry of the
    // link's folder.
    if (lines[i].starts_with('F') && lines[i].size() > 1 && lines[i].find('/') == std::string_view::npos) {
      names.push_back(lines[i].substr(1));
    }
  }
  MemoryHost host;
  for (const auto& link : links) {
    // Indexing creates the file with no contents, since the names are what counts here. Unusable
    // links get the same files, so a wrong choice of folder would have something to find.
    for (const auto name : names) host.files[std::string(maps) + link.text + "/" + std::string(name)];
  }
  // With options 255, bits 2 to 4 give 7 and so level 2, bits 5 and 6 give 3 and so x = 1, and bit
  // 7 gives z = 0.
  const std::uint8_t level = ((options >> 2) & 7) % 5;
  const std::int32_t x = static_cast<std::int32_t>((options >> 5) & 3) - 2;
  const std::int32_t z = 1 - static_cast<std::int32_t>((options >> 7) & 1);
  const auto request = request_for(dimension, links, map, level, x, z);

  // There are three outcomes to tell apart below: a folder, no folder, and an error.
  const auto dir = world_map::region_dir(request);
  if (!dir) check(!dir.error().message().empty());
  // The views point into `links`, which must therefore stay unchanged; the request was given a
  // copy. Repeated links fall together into one choice.
  std::set<std::string_view> choices;
  for (const auto& link : links) {
    if (usable(link.text, folder_name(dimension))) choices.insert(link.text);
  }
  const std::optional<std::string> chosen = dir ? *dir : std::nullopt;
  if (chosen) {
    const std::string_view folder = *chosen;
    check(folder.starts_with(maps));
    const auto link = folder.substr(maps.size());
    check(choices.contains(link));
    if (map != "xaero") check(link == lines[0]);
  } else if (dir) {
    // Having no folder without an error is right only for the plain map when no link is usable.
    check(map == "xaero" && choices.empty());
  } else if (map != "xaero") {
    // A map asked for by its link may be refused only if that link is not among the usable ones.
    check(!choices.contains(lines[0]));
  }

  // Listing a folder fails only where choosing it did.
  const auto sources = world_map::sources(host, request);
  if (!sources) {
    check(!sources.error().message().empty() && !dir);
    return;
  }
  check(dir && sources->size() <= world_map::most_sources);
  if (!chosen) {
    check(sources->empty());
    return;
  }
  const std::string& folder = *chosen;
  for (const auto& asked : host.asked) check(asked == folder);
  // Blocks along one side of the tile: 256 at level 0, 1024 at level 1, 65536 at level 4.
  const std::int64_t span = std::int64_t{256} << (2 * level);
  // A region this far out lies under no tile; nearer ones multiply without overflow.
  const auto under = [&](std::int64_t region, std::int32_t tile) {
    if (region < -(std::int64_t{1} << 40) || region > (std::int64_t{1} << 40)) return false;
    // Tests whether two block ranges overlap. At level 1 tile -1 covers -1024 to -1: region -2
    // (-1024 to -513) and region -1 (-512 to -1) lie under it, region 0 begins just past it.
    return region * 512 + 511 >= tile * span && region * 512 < (tile + 1) * span;
  };
  if (level == 0) {
    // At level 0 the one region is named whether or not `names` has such a file. The shift rounds
    // down, so tile -1 belongs to region -1, not 0.
    check(sources->size() == 1 &&
          sources->front() == folder + "/" + std::to_string(x >> 1) + "_" + std::to_string(z >> 1) + ".zip");
    return;
  }
  std::set<std::string> expected;
  for (const auto name : names) {
    const auto coords = region_name(name);
    // The file's own spelling is kept, so "0_0.zip" and "00_0.zip" are two sources although both
    // name region 0, 0.
    if (coords && under(coords->first, x) && under(coords->second, z))
      expected.insert(folder + "/" + std::string(name));
  }
  const std::set<std::string> got(sources->begin(), sources->end());
  check(got.size() == sources->size() && got == expected);
}

}  // namespace xaero_map_fuzzing

namespace fuzz_targets {

int xaero_map_fuzz(const std::uint8_t* data, std::size_t size) {
  using namespace xaero_map_fuzzing;
  // Both readers need the chooser and the options byte; the rest may be empty.
  if (size < 2) return 0;
  const std::span<const std::uint8_t> rest(data + 2, size - 2);
  if (data[0] % 2 == 0) {
    region_zip(data[1], rest);
  } else {
    links_and_folders(data[1], std::string_view(reinterpret_cast<const char*>(rest.data()), rest.size()));
  }
  return 0;
}

}  // namespace fuzz_targets
