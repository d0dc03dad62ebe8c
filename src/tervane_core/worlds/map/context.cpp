/*
 * Turns the saves of a game folder into map contexts by reading seed, spawn and data version from
 * their tag files. The save scan supplies the list, and a scan error is passed on as the result.
 * File access goes through one guarded reader that answers nothing on failure, so a damaged file
 * costs a save its details but not its place in the list.
 */
#include "tervane_core/worlds/map/context.hpp"

#include <limits>
#include <span>
#include <vector>

#include "tervane_io/descriptor.hpp"
#include "tervane_nbt/reader.hpp"

namespace tervane_core::worlds::map::context {

namespace fs = std::filesystem;
using tervane_nbt::Tag;
using tervane_plugin_api::map::SourceLink;

namespace {

std::optional<std::int64_t> integer(const Tag* tag) { return tag != nullptr ? tag->integer() : std::nullopt; }

SourceLink origin(SeedOrigin from) {
  return {.kind = SourceLink::Kind::Generator, .text = {}, .value = static_cast<std::uint8_t>(from)};
}

}  // namespace

std::optional<Tag> read(const fs::path& root, const fs::path& file) {
  // Compares path text without touching the disk: a file outside the root comes out starting with
  // "..".
  const auto relative = file.lexically_relative(root);
  if (relative.empty() || *relative.begin() == "..") return std::nullopt;
  auto step = root;
  for (const auto& part : relative) {
    // Inner ".." parts survive the relative path, so "saves/A/../../../x" passes the check above
    // and is stopped here. A file equal to the root gives ".".
    if (part == "." || part == "..") return std::nullopt;
    step /= part;
    std::error_code ec;
    // Looks at the link itself, not its target. The root is not checked, as the first step tested
    // is already below it.
    const auto status = fs::symlink_status(step, ec);
    if (ec || !fs::exists(status) || fs::is_symlink(status)) return std::nullopt;
  }
  // A FIFO or device planted in a save would hold the whole world list on its open or read.
  const auto read = tervane_io::read_small_file(step, save_file_limit);
  if (!read) return std::nullopt;
  const std::optional<std::string>& text = *read;
  if (!text) return std::nullopt;
  const std::string& bytes = *text;
  auto tag =
      tervane_nbt::parse_maybe_gzip(std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
  if (!tag) return std::nullopt;
  return std::move(*tag);
}

std::expected<std::vector<WorldMapContext>, WorldError> contexts(std::string_view instance, const fs::path& game) {
  auto scanned = saves::scan(game);
  if (!scanned) return std::unexpected(scanned.error());
  std::vector<WorldMapContext> worlds;
  worlds.reserve(scanned->size());
  for (const auto& info : *scanned) {
    WorldMapContext world;
    auto& context = world.context;
    context.world = {WorldId::Save{std::string(instance), info.folder}};
    context.links.push_back({.kind = SourceLink::Kind::SaveFolder, .text = info.folder, .value = 0});
    const auto save = game / "saves" / info.folder;
    const auto level = read(game, save / "level.dat");
    if (level) {
      // The first path that is present decides, even when it holds no integer.
      const Tag* seed = level->at({"Data", "WorldGenSettings", "seed"});
      if (seed == nullptr) seed = level->at({"Data", "RandomSeed"});
      context.seed = integer(seed);
      if (context.seed) context.links.push_back(origin(SeedOrigin::LevelDat));
      const auto x = integer(level->at({"Data", "SpawnX"}));
      const auto y = integer(level->at({"Data", "SpawnY"}));
      const auto z = integer(level->at({"Data", "SpawnZ"}));
      // A spawn needs all three coordinates; a partial one is dropped.
      if (x && y && z) world.spawn = std::array{*x, *y, *z};
      const auto data_version = integer(level->at({"Data", "DataVersion"}));
      // Checked before narrowing: 2147483648 leaves the version unset instead of wrapping to a
      // negative number.
      if (data_version && *data_version >= std::numeric_limits<std::int32_t>::min() &&
          *data_version <= std::numeric_limits<std::int32_t>::max())
        context.data_version = static_cast<std::int32_t>(*data_version);
    }
    // Also reached when "level.dat" could not be read at all.
    if (!context.seed) {
      if (const auto settings = read(game, save / "data" / "minecraft" / "world_gen_settings.dat")) {
        const Tag* seed = settings->get("seed");
        // The seed may sit at the top level or inside "data".
        if (seed == nullptr) seed = settings->at({"data", "seed"});
        context.seed = integer(seed);
        if (context.seed) context.links.push_back(origin(SeedOrigin::GenSettings));
      }
    }
    context.game_version = info.version;
    world.name = info.name;
    worlds.push_back(std::move(world));
  }
  return worlds;
}

}  // namespace tervane_core::worlds::map::context
