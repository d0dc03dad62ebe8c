// The filter choices Modrinth offers: its categories, game versions and loaders, each in the
// API's order, with entries that lack a name (or a known project type) or hold a backquote
// (which a search cannot quote) left out.
//
//   auto choices = filter_choices(host, origins);   // three requests, one after another
//
// The loader list is a nicety: when it cannot be had, the choices come without loaders.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "tervane_json/record.hpp"
#include "tervane_plugin_modrinth/modrinth.hpp"

namespace tervane_plugin_modrinth::tags {

using namespace modrinth;

struct RawCategory {
  std::optional<std::string> name;
  std::string header;
  std::optional<std::string> project_type;
};

struct RawGameVersion {
  std::optional<std::string> version;
  std::string version_type;
  std::string date;
};

struct RawLoader {
  std::optional<std::string> name;
  std::vector<std::string> supported_project_types;
};

tervane_json::Record<RawCategory> json_record(tervane_json::Tag<RawCategory>);
tervane_json::Record<RawGameVersion> json_record(tervane_json::Tag<RawGameVersion>);
tervane_json::Record<RawLoader> json_record(tervane_json::Tag<RawLoader>);

std::vector<content::CategoryTag> decode_categories(std::vector<RawCategory> raw);
std::vector<content::GameVersionTag> decode_game_versions(std::vector<RawGameVersion> raw);
std::vector<content::LoaderTag> decode_loaders(std::vector<RawLoader> raw);

PluginResult<content::FilterChoices> filter_choices(HostContext& host, const Origins& origins);

}  // namespace tervane_plugin_modrinth::tags
