// The switches file of a game (`Layout::schematic_sources`): per folder of schematics, the
// sources switched on for the schematics in it (at any depth).
//
//   {"folders": {"schematics/houses": ["/games/a/resourcepacks/x.zip"]}}
//
//   switches::switch_source(file, "schematics/houses", pack, true);
//   auto on = switched_on(file, "schematics/houses/a.litematic");   // [pack]
//
// Each change reads, changes and writes the file under the game's choice lock, so two quick
// toggles never lose one another. Reading never fails (a missing or damaged file is empty).
#pragma once

#include <expected>
#include <filesystem>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "tervane_core/error.hpp"
#include "tervane_json/record.hpp"

namespace tervane_core::worlds::schematic_assets {

namespace switches {

struct Switches {
  // Folder text to its switched-on sources; written in name order, empty lists removed.
  std::map<std::string, std::vector<std::filesystem::path>> folders;
  bool operator==(const Switches&) const = default;
};

Switches read(const std::filesystem::path& file);
std::expected<void, ServiceError> write(const std::filesystem::path& file, const Switches& switches);

// Adds the source to the folder's list (once) or removes it; the file is written either way.
std::expected<void, ServiceError> switch_source(const std::filesystem::path& file, const std::string& folder,
                                                const std::filesystem::path& source, bool on);
// Removes the source from every folder and drops folders left empty.
std::expected<void, ServiceError> forget(const std::filesystem::path& file, const std::filesystem::path& source);

tervane_json::Record<Switches> json_record(tervane_json::Tag<Switches>);

}  // namespace switches

using switches::Switches;

// The list of the deepest folder member that contains the schematic (a slash right after the
// member's name, trailing slashes stripped); empty when none does.
std::vector<std::filesystem::path> switched_on(const std::filesystem::path& file, std::string_view schematic);

}  // namespace tervane_core::worlds::schematic_assets
