// Fuzz target of the instance-folder reader: "instance.cfg" and "mmc-pack.json" are whatever
// another launcher (or whoever made the zip) left. The first byte lays out the folder (bit 0: a
// ".minecraft" folder, bit 1: a "minecraft" folder, bit 2: ".minecraft" as a plain file instead,
// bit 3: no "mmc-pack.json", bit 4: the folder named with a trailing slash); the rest is the
// config, a NUL, then the pack. Whatever reads names a game folder inside the instance (".minecraft"
// first), a trimmed one-line name, a loader version exactly when it names a loader, and reads the
// same twice; what an export writes of it reads back as the same game; refusals have a message.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <system_error>

#include "tervane_core/instances/import_game/detection.hpp"
#include "tervane_core/instances/import_game/instance_folder.hpp"
#include "tervane_testkit/temp_dir.hpp"
#include "tervane_text/characters.hpp"
#include "tervane_text/utf8.hpp"

// Named: the unity build puts the targets of a folder into one file.
namespace instance_folder_checks {

namespace fs = std::filesystem;
namespace import_game = tervane_core::instances::import_game;
using tervane_core::instances::Loader;

void write(const fs::path& path, std::string_view text) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(text.data(), static_cast<std::streamsize>(text.size()));
}

bool is_folder(const fs::path& path) {
  std::error_code ec;
  return fs::is_directory(fs::status(path, ec));
}

void check_error(const import_game::ImportError& error) {
  if (error.message().empty()) std::abort();
}

// The promises of a game read from `folder`, whose own name is `own` and config `cfg`.
void check_game(const import_game::FoundGame& game, const fs::path& folder, std::string_view own,
                std::string_view cfg) {
  if (game.plain_folder) std::abort();
  const fs::path dot = folder / ".minecraft";
  const fs::path bare = folder / "minecraft";
  if (game.game_dir != (is_folder(dot) ? dot : bare) || !is_folder(game.game_dir)) std::abort();
  if (game.name.empty() || tervane_text::trim(game.name) != game.name) std::abort();
  if (game.name.find('\n') != std::string::npos) std::abort();
  if (game.name != own && cfg.find(game.name) == std::string_view::npos) std::abort();
  if (game.loader_version.has_value() != (game.loader != Loader::Vanilla)) std::abort();
  if (!tervane_text::is_valid_utf8(game.game_version)) std::abort();
  if (game.loader_version && !tervane_text::is_valid_utf8(*game.loader_version)) std::abort();
}

// An export of `game` written as a new instance folder, read back.
void check_round_trip(const import_game::FoundGame& game, const fs::path& scratch) {
  const auto pack = import_game::prism_pack_json(game.game_version, game.loader, game.loader_version);
  if (!pack) {
    // The one refusal: a loader whose version is empty.
    if (game.loader == Loader::Vanilla || !game.loader_version || !game.loader_version->empty()) std::abort();
    if (pack.error().empty()) std::abort();
    return;
  }
  const fs::path again = scratch / "Again";
  std::error_code ec;
  fs::create_directories(again / ".minecraft", ec);
  if (ec) return;
  write(again / "instance.cfg", import_game::prism_instance_cfg(game.name));
  write(again / "mmc-pack.json", *pack);
  const auto read = import_game::read_instance_folder(again);
  if (!read) std::abort();
  std::string name = game.name;
  for (char& c : name)
    if (c == '\r') c = ' ';
  if (read->name != name || read->game_version != game.game_version || read->loader != game.loader ||
      read->loader_version != game.loader_version)
    std::abort();
}

void check_cfg_name(std::string_view cfg) {
  const std::string fallback = "\x01 fallback";
  const std::string name = import_game::instance_cfg_name(cfg, fallback);
  if (name == fallback) return;
  if (name.empty() || tervane_text::trim(name) != name || name.find('\n') != std::string::npos) std::abort();
  if (cfg.find(name) == std::string_view::npos) std::abort();
}

}  // namespace instance_folder_checks

namespace fuzz_targets {

int instance_folder_fuzz(const std::uint8_t* data, std::size_t size) {
  using namespace instance_folder_checks;
  if (size == 0) return 0;
  const std::uint8_t layout = data[0];
  const std::string_view rest(reinterpret_cast<const char*>(data) + 1, size - 1);
  const std::size_t split = rest.find('\0');
  const std::string_view cfg = rest.substr(0, split);
  const std::string_view pack = split == std::string_view::npos ? std::string_view() : rest.substr(split + 1);

  check_cfg_name(cfg);

  // The folder of one input, removed when the input is done.
  const tervane_testkit::TempDir scratch("tervane-instance-folder-fuzz");
  std::error_code ec;
  const fs::path made = scratch.path() / "My Pack";
  fs::create_directories(made, ec);
  if (ec) return 0;
  write(made / "instance.cfg", cfg);
  if ((layout & 8) == 0) write(made / "mmc-pack.json", pack);
  if (layout & 1) fs::create_directory(made / ".minecraft", ec);
  if (layout & 2) fs::create_directory(made / "minecraft", ec);
  if ((layout & 5) == 4) write(made / ".minecraft", "not a folder");
  const fs::path folder = (layout & 16) ? made / "" : made;

  const auto first = import_game::read_instance_folder(folder);
  const auto second = import_game::read_instance_folder(folder);
  if (first.has_value() != second.has_value()) std::abort();
  if (first && *first != *second) std::abort();
  if (!first) {
    check_error(first.error());
    if (first.error().message() != second.error().message()) std::abort();
  }

  // No "versions" anywhere: the folder is an instance or not a game at all.
  const auto found = import_game::detection::detect(folder, {});
  if (import_game::is_instance_folder(folder)) {
    if (first) {
      if (!found || found->size() != 1 || found->front() != *first) std::abort();
    } else if (found || found.error().message() != first.error().message()) {
      std::abort();
    }
  } else if (found || found.error().kind() != import_game::ImportError::Kind::NotAGame) {
    std::abort();
  }
  if (!found) check_error(found.error());

  if (first) {
    check_game(*first, folder, "My Pack", cfg);
    check_round_trip(*first, scratch.path());
  }
  return 0;
}

}  // namespace fuzz_targets
