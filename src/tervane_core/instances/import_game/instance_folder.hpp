// Instance folders of the MultiMC/Prism family: "instance.cfg" (key=value lines), the component
// list "mmc-pack.json" and the game folder ".minecraft" (or "minecraft" when reading).
//
//   if (import_game::is_instance_folder(folder)) auto game = import_game::read_instance_folder(folder);
//   auto pack = import_game::prism_pack_json("1.20.1", Loader::Fabric, "0.15.0");   // for an export
//   auto cfg = import_game::prism_instance_cfg("My pack");
#pragma once

#include <cstddef>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "tervane_core/instances/instance_record.hpp"
#include "tervane_json/record.hpp"

namespace tervane_core::instances::import_game {

class ImportError {
 public:
  enum class Kind : std::uint8_t {
    Io,            // "could not read the folder: {}"
    NotAGame,      // "this folder is not a game from a known launcher"
    Unrecognized,  // "could not tell which game this is: {}"
  };

  static ImportError io(std::string text, std::error_code code = {}) {
    ImportError error(Kind::Io, std::move(text));
    error.code_ = code;
    return error;
  }
  static ImportError not_a_game() { return ImportError(Kind::NotAGame, {}); }
  static ImportError unrecognized(std::string text) { return ImportError(Kind::Unrecognized, std::move(text)); }

  Kind kind() const noexcept { return kind_; }
  // The file-system error of `Io`; `std::errc::interrupted` for a cancelled copy.
  std::error_code code() const noexcept { return code_; }
  std::string message() const;

 private:
  ImportError(Kind kind, std::string detail) : kind_(kind), detail_(std::move(detail)) {}
  Kind kind_;
  std::string detail_;
  std::error_code code_{};
};

namespace detection {

struct Component {
  std::string uid{};
  std::optional<std::string> version{};
};
tervane_json::Record<Component> json_record(tervane_json::Tag<Component>);

// "mmc-pack.json" as read.
struct PackFile {
  std::vector<Component> components{};
};
tervane_json::Record<PackFile> json_record(tervane_json::Tag<PackFile>);

}  // namespace detection

// The most read of an instance's "instance.cfg" or "mmc-pack.json".
inline constexpr std::size_t file_limit = 8'388'608;

// A game found in another launcher's folder.
struct FoundGame {
  std::string name{};
  std::string game_version{};
  Loader loader = Loader::Vanilla;
  std::optional<std::string> loader_version{};
  std::filesystem::path game_dir{};
  // Found in a plain game folder's "versions" rather than another launcher's instance folder.
  bool plain_folder = false;

  bool operator==(const FoundGame&) const = default;
};

// True when both "instance.cfg" and "mmc-pack.json" are regular files in `folder`.
bool is_instance_folder(const std::filesystem::path& folder);

std::expected<FoundGame, ImportError> read_instance_folder(const std::filesystem::path& folder);

// The "name" of "instance.cfg" text: the first line whose trimmed key is exactly "name" and whose
// trimmed value is not empty; `fallback` otherwise.
std::string instance_cfg_name(std::string_view text, std::string fallback);

// "mmc-pack.json" of an exported game: the game component, then the loader's. A loader other
// than vanilla needs a version: "the game has no loader version to put in the pack".
std::expected<std::string, std::string> prism_pack_json(std::string_view game_version, Loader loader,
                                                        const std::optional<std::string>& loader_version);

// "instance.cfg" of an exported game; line breaks in the name become spaces.
std::string prism_instance_cfg(std::string_view name);

}  // namespace tervane_core::instances::import_game
