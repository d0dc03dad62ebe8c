// What the CurseForge source asks of the API: the search path with its form-encoded filters,
// the fixed loader filters, and the choice of an update from a mod's latest-file index.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tervane_plugin_api/content.hpp"
#include "tervane_plugin_curseforge/protocol.hpp"

namespace tervane_plugin_curseforge::query {

namespace content = tervane_plugin_api::content;

std::string search_path(const content::SearchQuery& query, std::uint64_t index, std::uint64_t page_size);
std::vector<content::LoaderTag> loader_tags();

struct Compatibility {
  std::string game_version;
  std::optional<std::string> loader;
};

// The greatest file id of the mod's index that fits the game, is no less stable than the
// installed file and is newer than it.
std::optional<std::uint64_t> newest_compatible(const protocol::RawMod& mod, const protocol::RawFile& installed,
                                               const Compatibility& compatibility);

}  // namespace tervane_plugin_curseforge::query
