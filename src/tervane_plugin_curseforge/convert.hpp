// CurseForge records turned into the contract's content records. Conversions never fail: a
// record the contract cannot carry (no known kind, no file name) gives nothing.
#pragma once
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tervane_plugin_api/content.hpp"
#include "tervane_plugin_curseforge/protocol.hpp"

namespace tervane_plugin_curseforge::convert {

namespace content = tervane_plugin_api::content;

// The Chinese name of a CurseForge category, unless the locale is English ("en..."); ids
// without a Chinese name keep the service's name.
std::string category_name(std::uint64_t id, const std::string& name, std::string_view locale);
std::vector<std::string> category_names(const std::vector<protocol::RawCategory>& categories, std::string_view locale);
std::vector<content::CategoryTag> categories(std::vector<protocol::RawCategory> categories, std::string_view locale);
std::vector<content::GameVersionTag> game_versions(std::vector<protocol::RawMinecraftVersion> versions);

std::optional<content::SearchHit> search_hit(protocol::RawMod mod, std::string_view locale);
std::optional<content::Project> project(protocol::RawMod mod, std::string body, std::string_view locale);
content::ProjectSummary summary(const protocol::RawMod& mod);

// `page` is the mod's https web page, from which the file's own page is made.
std::optional<content::VersionFile> version_file(const protocol::RawFile& file, const std::optional<std::string>& page);
std::optional<content::Version> version(const protocol::RawFile& file, const std::optional<std::string>& page);
std::optional<content::ResolvedFile> resolved(const protocol::RawFile& file, const protocol::RawMod* mod);

}  // namespace tervane_plugin_curseforge::convert
