// Which game, loader and loader version one installed version of another launcher's plain game
// folder runs: its "versions/<id>/<id>.json" document and the parents it inherits from, read as
// plain JSON, then a fixed order of clues.
//
//   auto game = profile::read(root / "versions", "1.20.1-forge-47.2.0");   // forge 47.2.0 on 1.20.1
//
// Nothing reports an error: a version that cannot be understood gives nothing. Ids and jar names
// taken from documents become path parts only when each is one plain component, and documents
// over 8 MiB are not read. Blocking file work; safe to call from any number of threads.
#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tervane_core/instances/import_game/detection.hpp"
#include "tervane_json/value.hpp"

namespace tervane_core::instances::import_game::profile {

// A loaded version document is read up to this size; a larger one ends the chain.
inline constexpr std::size_t document_limit = 8'388'608;
// The part of a client jar's "version.json" that is read; a longer one is not understood.
inline constexpr std::size_t version_json_limit = 65'536;
// Documents kept from one inheritance chain.
inline constexpr std::size_t chain_limit = 8;

struct Patch {
  std::string id;
  std::string version;
};

// Maven coordinates of a library: the first three colon-separated parts of its "name".
struct Library {
  std::string group;
  std::string artifact;
  std::string version;
};

// The documents of one version and of the parents it inherits from, the requested one first.
struct Chain {
  std::vector<std::string> ids{};
  std::vector<tervane_json::Value> documents{};  // objects, as many as `ids`

  // Follows "inheritsFrom" from `id` until a document is missing, damaged or too large, a cycle
  // closes, a parent id is not one plain component, or `chain_limit` documents are loaded.
  static Chain load(const std::filesystem::path& versions, std::string_view id);

  // The launch argument that follows `name`, from the first document that has a non-empty one.
  std::optional<std::string> argument(std::string_view name) const;
  std::vector<Patch> patches() const;
  std::vector<Library> libraries() const;
  // The trimmed "id" of "version.json" in the first client jar that holds a readable one,
  // cut at " / ".
  std::optional<std::string> jar_game(const std::filesystem::path& versions) const;
};

// What the version runs; nothing when the version cannot be understood.
std::optional<detection::ProfileGame> read(const std::filesystem::path& versions, const std::string& id);

// The loader part of a Forge library version: "1.20.1-47.2.0" gives "47.2.0"; a version without
// a second dash-separated part is kept whole.
std::string forge_build(std::string_view version);

// The first game version named in `text` ("fabric-loader-0.15.7-1.20.4" gives "1.20.4").
std::optional<std::string> game_in_name(std::string_view text);

}  // namespace tervane_core::instances::import_game::profile
