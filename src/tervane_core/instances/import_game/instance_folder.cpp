/*
 * Reads another launcher's instance folder into a `FoundGame` and writes the two texts an export
 * needs. Reading loads `instance.cfg` and `mmc-pack.json` whole within a size limit, parses the
 * pack, takes the game version and loader from its components, then picks the game folder and the
 * name; the first failure ends it. Writing goes through separate structs that fix the key order.
 * Both directions share `loader_uids`, so a loader written by `prism_pack_json` is found again by
 * `read_instance_folder`.
 */
#include "tervane_core/instances/import_game/instance_folder.hpp"

#include <algorithm>
#include <cerrno>
#include <fstream>
#include <system_error>

#include <fmt/format.h>

#include "tervane_core/display.hpp"
#include "tervane_json/json.hpp"
#include "tervane_text/characters.hpp"

namespace tervane_core::instances::import_game {

namespace fs = std::filesystem;
using tervane_json::Record;
using tervane_json::Tag;

std::string ImportError::message() const {
  switch (kind_) {
    case Kind::Io: return fmt::format("could not read the folder: {}", detail_);
    case Kind::NotAGame: return "this folder is not a game from a known launcher";
    case Kind::Unrecognized: return fmt::format("could not tell which game this is: {}", detail_);
  }
  return {};
}

namespace detection {

// `version` is optional so that an entry without one can still be read; a missing `uid` fails the
// whole pack.
Record<Component> json_record(Tag<Component>) {
  return Record<Component>("struct Component", tervane_json::ObjectOnly)
      .field("uid", &Component::uid)
      .field("version", &Component::version);
}

Record<PackFile> json_record(Tag<PackFile>) {
  return Record<PackFile>("struct PackFile", tervane_json::ObjectOnly).field("components", &PackFile::components);
}

}  // namespace detection

namespace {

constexpr std::string_view game_uid = "net.minecraft";

// The written form: keys in this order, "important" on the game component only.
struct WrittenComponent {
  std::string uid;
  std::string version;
  std::optional<bool> important;
};
struct WrittenPack {
  std::vector<WrittenComponent> components;
  std::uint32_t format_version = 1;
};

Record<WrittenComponent> json_record(Tag<WrittenComponent>) {
  return Record<WrittenComponent>("struct WrittenComponent")
      .field("uid", &WrittenComponent::uid)
      .field("version", &WrittenComponent::version)
      .field("important", &WrittenComponent::important);
}

Record<WrittenPack> json_record(Tag<WrittenPack>) {
  return Record<WrittenPack>("struct WrittenPack")
      .field("components", &WrittenPack::components)
      .field("formatVersion", &WrittenPack::format_version);
}

// Ties a component uid to a loader for both reading and writing; `prism_pack_json` relies on a row
// for each loader other than vanilla.
struct LoaderUid {
  std::string_view uid;
  Loader loader;
};
// The search order when a folder names several loaders.
constexpr LoaderUid loader_uids[] = {{"net.fabricmc.fabric-loader", Loader::Fabric},
                                     {"org.quiltmc.quilt-loader", Loader::Quilt},
                                     {"net.neoforged", Loader::NeoForge},
                                     {"net.minecraftforge", Loader::Forge}};

// The `error_code` form makes a missing or unreadable path answer false instead of throwing; a
// link counts as what it points to.
bool is_regular(const fs::path& path) {
  std::error_code ec;
  return fs::is_regular_file(fs::status(path, ec));
}

bool is_folder(const fs::path& path) {
  std::error_code ec;
  return fs::is_directory(fs::status(path, ec));
}

// An instance's two files are a few hundred bytes; a larger one is not read into memory.
std::expected<std::string, ImportError> read_whole(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    // Taken first, before the calls that build the message can change `errno`.
    const std::error_code ec(errno, std::generic_category());
    return std::unexpected(ImportError::io(fmt::format("{}: {}", display(path), ec.message()), ec));
  }
  std::string text;
  char chunk[65536];
  // The last, short read sets the stream's fail state but still delivers bytes, so the loop runs
  // on `gcount`: 70000 bytes come as 65536, then 4464, then 0.
  while (in.read(chunk, sizeof chunk), in.gcount() > 0) {
    // Checked before appending, so `text` never grows past the limit; exactly 8388608 bytes still
    // pass.
    if (text.size() + static_cast<std::size_t>(in.gcount()) > file_limit)
      return std::unexpected(ImportError::unrecognized(fmt::format("{} is larger than 8 MiB", display(path))));
    text.append(chunk, static_cast<std::size_t>(in.gcount()));
  }
  // Reaching the end sets only the eof and fail bits; `bad` means a real read error.
  if (in.bad()) return std::unexpected(ImportError::io(fmt::format("{}: read failed", display(path))));
  return text;
}

// Null when no component has the uid; otherwise a pointer into `components`, valid while that
// vector lives unchanged. The first match counts even without a version.
const detection::Component* first_with(const std::vector<detection::Component>& components, std::string_view uid) {
  const auto found = std::find_if(components.begin(), components.end(),
                                  [&](const detection::Component& component) { return component.uid == uid; });
  return found == components.end() ? nullptr : &*found;
}

}  // namespace

bool is_instance_folder(const fs::path& folder) {
  return is_regular(folder / "instance.cfg") && is_regular(folder / "mmc-pack.json");
}

std::string instance_cfg_name(std::string_view text, std::string fallback) {
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(start, end - start);
    start = end + 1;
    if (line.ends_with('\r')) line.remove_suffix(1);
    // Only the first `=` splits, so "name=a=b" gives "a=b".
    const std::size_t equals = line.find('=');
    if (equals == std::string_view::npos) continue;
    if (tervane_text::trim(line.substr(0, equals)) != "name") continue;
    const std::string_view value = tervane_text::trim(line.substr(equals + 1));
    // The first `name` line decides, even with an empty value: a later `name=Later` is not tried
    // and the fallback is used.
    return value.empty() ? fallback : std::string(value);
  }
  return fallback;
}

std::expected<FoundGame, ImportError> read_instance_folder(const fs::path& folder) {
  auto cfg = read_whole(folder / "instance.cfg");
  if (!cfg) return std::unexpected(std::move(cfg.error()));
  auto pack_text = read_whole(folder / "mmc-pack.json");
  if (!pack_text) return std::unexpected(std::move(pack_text.error()));
  auto pack = tervane_json::read<detection::PackFile>(*pack_text);
  if (!pack) return std::unexpected(ImportError::unrecognized(pack.error().message()));

  FoundGame game;
  const auto* minecraft = first_with(pack->components, game_uid);
  if (minecraft == nullptr || !minecraft->version)
    return std::unexpected(ImportError::unrecognized("no Minecraft version"));
  game.game_version = *minecraft->version;
  // The table's order decides, not the pack's: with Forge listed before Fabric, Fabric is taken. A
  // loader without a version is passed over for the next, and if none is left the game stays
  // vanilla.
  for (const auto& [uid, loader] : loader_uids) {
    const auto* component = first_with(pack->components, uid);
    if (component == nullptr || !component->version) continue;
    game.loader = loader;
    game.loader_version = component->version;
    break;
  }
  // `.minecraft` wins when both exist; a plain file of that name does not count.
  if (is_folder(folder / ".minecraft")) {
    game.game_dir = folder / ".minecraft";
  } else if (is_folder(folder / "minecraft")) {
    game.game_dir = folder / "minecraft";
  } else {
    return std::unexpected(ImportError::unrecognized("the instance has no game folder"));
  }
  // "dir/" has an empty file name; the folder's own name is the one before the slash.
  fs::path own = folder.filename().empty() ? folder.parent_path().filename() : folder.filename();
  // A root path such as "/" has no name of its own, hence the fixed fallback.
  game.name = instance_cfg_name(*cfg, own.empty() ? std::string("Imported game") : display(own));
  return game;
}

std::expected<std::string, std::string> prism_pack_json(std::string_view game_version, Loader loader,
                                                        const std::optional<std::string>& loader_version) {
  WrittenPack pack;
  pack.components.push_back({std::string(game_uid), std::string(game_version), true});
  if (loader != Loader::Vanilla) {
    if (!loader_version || loader_version->empty())
      return std::unexpected("the game has no loader version to put in the pack");
    const auto found = std::find_if(std::begin(loader_uids), std::end(loader_uids),
                                    [&](const LoaderUid& row) { return row.loader == loader; });
    pack.components.push_back({std::string(found->uid), *loader_version, std::nullopt});
  }
  auto text = tervane_json::write_pretty(pack);
  if (!text) return std::unexpected(text.error().message());
  return std::move(*text);
}

std::string prism_instance_cfg(std::string_view name) {
  // A break inside the name would end the `name=` line early, and reading would return only the
  // first part. Each break character becomes one space, so a CR and LF pair leaves two.
  std::string one_line(name);
  std::replace_if(
      one_line.begin(), one_line.end(), [](char c) { return c == '\r' || c == '\n'; }, ' ');
  return fmt::format("InstanceType=OneSix\nname={}\n", one_line);
}

}  // namespace tervane_core::instances::import_game
