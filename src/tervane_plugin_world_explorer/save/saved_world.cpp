/*
 * Draws tiles of a single-player save and lists the files they depend on, reading through the
 * host. World and dimension become candidate region folders, after the world's folder and a custom
 * dimension id are checked name by name. Drawing takes the first folder that has the tile's region
 * file, opens it over a HostRegion that fetches bytes in pieces, and hands one quarter of the
 * region to the renderer. Listing gathers paths from every candidate folder. A world that is no
 * save gives an empty tile or list, not an error.
 */
#include "tervane_plugin_world_explorer/save/saved_world.hpp"

#include <limits>
#include <memory>

#include <fmt/format.h>

#include "tervane_plugin_world_explorer/answers.hpp"
#include "tervane_plugin_world_explorer/save/colors.hpp"
#include "tervane_plugin_world_explorer/save/render.hpp"

namespace tervane_plugin_world_explorer::save::saved_world {
namespace {

using tervane_anvil::Error;
using tervane_plugin_api::plugin::DirPage;

// May return fewer bytes than asked when the file ends early, so callers must look at the size of
// the result.
std::expected<std::vector<std::uint8_t>, Error> read_pieces(HostContext& host, const std::string& path,
                                                            std::uint64_t offset, std::uint64_t length) {
  std::vector<std::uint8_t> out;
  while (out.size() < length) {
    // A cancel can leave here only as a read error, the error type a Source has; tile() asks the
    // host again to tell it from a damaged file.
    if (host.cancelled()) return std::unexpected(Error::read(std::string(answers::cancelled_text)));
    // A length of 20,000,000 is asked for as 8,388,608, 8,388,608 and 3,222,784 bytes.
    const std::uint64_t asked = std::min<std::uint64_t>(read_piece, length - out.size());
    auto piece = host.read_range(path, offset + out.size(), asked);
    if (!piece) return std::unexpected(Error::read(piece.error().message()));
    out.insert(out.end(), piece->begin(), piece->end());
    // Also ends the loop on an empty piece, which would otherwise be asked for forever.
    if (piece->size() < asked) break;  // the file ended
  }
  return out;
}

// Fits every region coordinate a tile of levels 0 to 4 can name, or says it does not.
std::optional<std::pair<std::int32_t, std::int32_t>> region_range(std::int32_t tile, std::uint8_t level) {
  // A tile is 256 blocks wide at level 0 and four times wider with each level, 65,536 at level 4.
  // In 64 bits the product with any 32-bit tile number still fits.
  const std::int64_t span = std::int64_t{256} << (2 * level);
  const std::int64_t first = std::int64_t{tile} * span;
  // Shifting by 9 divides by the 512 blocks of a region and rounds down for negatives too: tile -1
  // at level 1 covers blocks -1024 to -1, regions -2 to -1.
  const std::int64_t low = first >> 9;
  const std::int64_t high = (first + span - 1) >> 9;
  constexpr std::int64_t least = std::numeric_limits<std::int32_t>::min();
  constexpr std::int64_t most = std::numeric_limits<std::int32_t>::max();
  if (low < least || high > most) return std::nullopt;
  return std::pair{static_cast<std::int32_t>(low), static_cast<std::int32_t>(high)};
}

// Folder names joined by "/", none empty, "." or "..": a dimension id cannot lead out of its save.
bool plain_folders(std::string_view path) {
  while (true) {
    const auto slash = path.find('/');
    const auto part = path.substr(0, slash);
    // An empty part covers an empty path, a leading or trailing slash and a doubled one.
    if (part.empty() || part == "." || part == ".." || part.find('\\') != std::string_view::npos) return false;
    if (slash == std::string_view::npos) return true;
    path.remove_prefix(slash + 1);
  }
}

std::string region_file(std::string_view folder, std::int32_t x, std::int32_t z) {
  return fmt::format("{}/r.{}.{}.mca", folder, x, z);
}

}  // namespace

BaseMapInfo info() {
  return BaseMapInfo{"save",
                     "map-base-save",
                     {Dimension{Dimension::Kind::Overworld, {}}, Dimension{Dimension::Kind::Nether, {}},
                      Dimension{Dimension::Kind::End, {}}},
                     {0}};
}

std::optional<std::string> save_base(const WorldId& world) {
  const auto* save = std::get_if<WorldId::Save>(&world.value);
  if (save == nullptr) return std::nullopt;
  const std::string_view folder = save->folder;
  // The world id names one folder under "saves"; anything that could walk elsewhere is no save.
  if (folder.empty() || folder == "." || folder == ".." || folder.find_first_of("/\\") != std::string_view::npos ||
      folder.find('\0') != std::string_view::npos) {
    return std::nullopt;
  }
  return fmt::format("saves/{}", folder);
}

// Built-in dimensions have two candidates, the "dimensions" layout before the older one. A custom
// dimension has one, or none if its id is refused, and callers then find no files.
std::vector<std::string> region_dirs(std::string_view save_base, const Dimension& dimension) {
  const auto modern = [&](std::string_view space, std::string_view path) {
    return fmt::format("{}/dimensions/{}/{}/region", save_base, space, path);
  };
  switch (dimension.kind) {
    case Dimension::Kind::Overworld: return {modern("minecraft", "overworld"), fmt::format("{}/region", save_base)};
    case Dimension::Kind::Nether: return {modern("minecraft", "the_nether"), fmt::format("{}/DIM-1/region", save_base)};
    case Dimension::Kind::End: return {modern("minecraft", "the_end"), fmt::format("{}/DIM1/region", save_base)};
    case Dimension::Kind::Custom: break;
  }
  const std::string_view id = dimension.custom;
  const auto colon = id.find(':');
  // An id without a colon belongs to "minecraft". Only the first colon splits: "mod:sky/deep"
  // leads to dimensions/mod/sky/deep/region, while ":sky" is refused for its empty first half.
  const std::string_view space = colon == std::string_view::npos ? "minecraft" : id.substr(0, colon);
  const std::string_view path = colon == std::string_view::npos ? id : id.substr(colon + 1);
  if (!plain_folders(space) || !plain_folders(path)) return {};
  return {modern(space, path)};
}

HostRegion::HostRegion(HostContext& host, std::string path) : host_(&host), path_(std::move(path)) {
  // The folder, without its last slash, is where external() looks for chunk files lying beside the
  // region.
  const auto slash = path_.rfind('/');
  if (slash != std::string::npos) folder_ = path_.substr(0, slash);
}

std::expected<std::vector<std::uint8_t>, Error> HostRegion::read(std::uint64_t offset, std::size_t length) {
  return read_pieces(*host_, path_, offset, length);
}

std::expected<std::optional<std::vector<std::uint8_t>>, Error> HostRegion::external(std::string_view name) {
  const auto path = fmt::format("{}/{}", folder_, name);
  auto stat = host_->file_stat(path);
  if (!stat) return std::unexpected(Error::read(stat.error().message()));
  const std::optional<tervane_plugin_api::plugin::FileStat>& found = *stat;
  // An absent file is a successful answer with nothing in it; errors are kept for files that
  // cannot be asked about or read, or are too large.
  if (!found) return std::optional<std::vector<std::uint8_t>>();
  const auto too_large = std::unexpected(Error::corrupt("external chunk is too large"));
  if (found->len > largest_external_chunk) return too_large;  // refused before reading
  // One byte over the limit is asked for, so a file that grew shows itself by its size instead of
  // being cut off at the limit unnoticed.
  auto bytes = read_pieces(*host_, path, 0, largest_external_chunk + 1);
  if (!bytes) return std::unexpected(bytes.error());
  if (bytes->size() > largest_external_chunk) return too_large;  // grew since its size was asked
  return std::optional(std::move(*bytes));
}

PluginResult<TileReply> tile(HostContext& host, const TileRequest& request) {
  // Only level 0 is drawn here, whereas sources() accepts levels 0 to 4.
  if (request.key.level != 0) return std::unexpected(answers::failure("map-save-level"));
  const auto base = save_base(request.context.world);
  if (!base) return TileReply{TileReply::Empty{}};
  const auto& context = request.context;
  const colors::Table* table = colors::pick(colors::tables(), context.data_version, context.game_version);
  if (table == nullptr) return std::unexpected(answers::failure(colors::no_tables));

  // A region is two tiles wide. The shift rounds down and the lowest bit below names the half:
  // tile -3 gives region -2 and, through -3 & 1 = 1, first chunk 16.
  const std::int32_t region_x = request.key.x >> 1;
  const std::int32_t region_z = request.key.z >> 1;
  for (const auto& folder : region_dirs(*base, context.dimension)) {
    auto path = region_file(folder, region_x, region_z);
    auto stat = host.file_stat(path);
    if (!stat) return std::unexpected(stat.error());
    // Only an absent file leads on to the next folder. One that exists but does not open ends the
    // search with a notice, so older land is not drawn in its place.
    if (!*stat) continue;
    auto region = tervane_anvil::Region::open(std::make_unique<HostRegion>(host, std::move(path)), region_x, region_z);
    if (!region) {
      // Asked first, because a cancel during opening also arrives as a failed open.
      if (host.cancelled()) return std::unexpected(answers::cancelled());
      return std::unexpected(answers::notice("map-save-unreadable"));
    }
    // Only the Nether is drawn from under a roof; custom dimensions are drawn open to the sky,
    // whatever they look like.
    const bool nether = context.dimension.kind == Dimension::Kind::Nether;
    const auto first_x = static_cast<unsigned>(request.key.x & 1) * 16;
    const auto first_z = static_cast<unsigned>(request.key.z & 1) * 16;
    return render::draw(*region, first_x, first_z, *table, nether, nether ? render::nether_top : render::open_sky,
                        [&host] { return host.cancelled(); });
  }
  return TileReply{TileReply::Empty{}};
}

PluginResult<std::vector<std::string>> sources(HostContext& host, const TileRequest& request) {
  const auto base = save_base(request.context.world);
  if (!base) return std::vector<std::string>{};
  const auto level = request.key.level;
  if (level > 4) return std::unexpected(answers::failure("invalid save tile"));
  const auto xs = region_range(request.key.x, level);
  const auto zs = region_range(request.key.z, level);
  if (!xs || !zs) return std::unexpected(answers::failure("invalid save tile"));

  const auto folders = region_dirs(*base, request.context.dimension);
  std::vector<std::string> out;
  if (level == 0) {
    // A level 0 tile lies within one region, so one path per folder is named without asking the
    // host whether the file exists.
    for (const auto& folder : folders) out.push_back(region_file(folder, xs->first, zs->first));
    return out;
  }
  for (const auto& folder : folders) {
    std::optional<std::string> cursor;
    std::size_t listed = 0;
    // At least one page is read for each folder. The limit is tested between pages and counts
    // every entry, subfolders and other files included, so the last page may carry the count past
    // it.
    do {
      if (host.cancelled()) return std::unexpected(answers::cancelled());
      auto page = host.list_dir(folder, cursor, listing_page);
      if (!page) return std::unexpected(page.error());
      for (const auto& entry : page->entries) {
        if (entry.is_dir) continue;
        const auto coords = tervane_anvil::region_coords(entry.name);
        if (!coords) continue;
        const auto [x, z] = *coords;
        if (x >= xs->first && x <= xs->second && z >= zs->first && z <= zs->second) {
          out.push_back(fmt::format("{}/{}", folder, entry.name));
        }
      }
      listed += page->entries.size();
      cursor = page->next;
    } while (cursor && listed < listed_per_folder);
  }
  // Folders were gathered in the order they are tried, so the cut falls on the later ones first.
  if (out.size() > most_sources) out.resize(most_sources);
  return out;
}

}  // namespace tervane_plugin_world_explorer::save::saved_world
