/*
 * Turns three JSON tag lists into the choices a search filter can show. filter_choices fetches
 * them in turn through read_list, which decodes a body into raw records, and the decode functions
 * then keep the usable entries in the order received. Names are checked before anything is moved
 * out of a record, so an unusable entry is skipped whole and its neighbours stay. A failed
 * category or game version list ends the call with its error, while a failed loader list is
 * tolerated.
 */
#include "tervane_plugin_modrinth/tags.hpp"

#include "tervane_plugin_modrinth/protocol.hpp"
#include "tervane_plugin_modrinth/query.hpp"

namespace tervane_plugin_modrinth::tags {

// An entry without a name or project type still decodes and is dropped later by decode_categories.
// A missing header becomes an empty string, but an explicit null there fails the whole list.
tervane_json::Record<RawCategory> json_record(tervane_json::Tag<RawCategory>) {
  using namespace tervane_json;
  return Record<RawCategory>("struct RawCategory", ObjectOnly)
      .field("name", &RawCategory::name)
      .field("header", &RawCategory::header, Default)
      .field("project_type", &RawCategory::project_type);
}

tervane_json::Record<RawGameVersion> json_record(tervane_json::Tag<RawGameVersion>) {
  using namespace tervane_json;
  return Record<RawGameVersion>("struct RawGameVersion", ObjectOnly)
      .field("version", &RawGameVersion::version)
      .field("version_type", &RawGameVersion::version_type, Default)
      .field("date", &RawGameVersion::date, Default);
}

tervane_json::Record<RawLoader> json_record(tervane_json::Tag<RawLoader>) {
  using namespace tervane_json;
  return Record<RawLoader>("struct RawLoader", ObjectOnly)
      .field("name", &RawLoader::name)
      .field("supported_project_types", &RawLoader::supported_project_types, Default);
}

namespace {

// A value a search cannot quote would match nothing wherever it is picked: such a choice is
// never offered.
bool offered(std::string_view value) { return !value.empty() && query::quotable(value); }

}  // namespace

std::vector<content::CategoryTag> decode_categories(std::vector<RawCategory> raw) {
  std::vector<content::CategoryTag> out;
  for (auto& entry : raw) {
    if (!entry.name || !offered(*entry.name) || !entry.project_type) continue;
    auto kind = kind_from_name(*entry.project_type);
    if (!kind) continue;
    // The name fills the first two members, copied first and moved second. Braced initialisers run
    // left to right, so swapping the two would copy from a moved-from string.
    out.push_back(content::CategoryTag{*entry.name, std::move(*entry.name), std::move(entry.header), *kind});
  }
  return out;
}

std::vector<content::GameVersionTag> decode_game_versions(std::vector<RawGameVersion> raw) {
  std::vector<content::GameVersionTag> out;
  for (auto& entry : raw) {
    if (!entry.version || !offered(*entry.version)) continue;
    // The two flags are independent comparisons: "release" gives true and false, "snapshot" false
    // and true, and another type such as "alpha" false for both.
    out.push_back(content::GameVersionTag{std::move(*entry.version), std::move(entry.date),
                                          entry.version_type == "release", entry.version_type == "snapshot"});
  }
  return out;
}

std::vector<content::LoaderTag> decode_loaders(std::vector<RawLoader> raw) {
  std::vector<content::LoaderTag> out;
  for (auto& entry : raw) {
    if (!entry.name || !offered(*entry.name)) continue;
    content::LoaderTag tag{.name = std::move(*entry.name), .kinds = {}, .other_kinds = {}};
    for (auto& type : entry.supported_project_types) {
      // Repeats are kept and unknown types go to other_kinds: "mod", "plugin", "mod" gives two Mod
      // kinds and one other kind, "plugin".
      if (auto kind = kind_from_name(type))
        tag.kinds.push_back(*kind);
      else
        tag.other_kinds.push_back(std::move(type));
    }
    out.push_back(std::move(tag));
  }
  return out;
}

namespace {

template <class Raw>
PluginResult<std::vector<Raw>> read_list(HostContext& host, const Origins& origins, std::string_view path) {
  auto body = get(host, v2_url(origins, path));
  if (!body) return std::unexpected(body.error());
  return protocol::decode<std::vector<Raw>>(*body);
}

}  // namespace

PluginResult<content::FilterChoices> filter_choices(HostContext& host, const Origins& origins) {
  auto categories = read_list<RawCategory>(host, origins, "tag/category");
  if (!categories) return std::unexpected(categories.error());
  content::FilterChoices out;
  out.categories = decode_categories(std::move(*categories));
  auto game_versions = read_list<RawGameVersion>(host, origins, "tag/game_version");
  if (!game_versions) return std::unexpected(game_versions.error());
  out.game_versions = decode_game_versions(std::move(*game_versions));
  // The error is dropped here on purpose of the flow: out.loaders simply stays empty and the call
  // still succeeds.
  if (auto loaders = read_list<RawLoader>(host, origins, "tag/loader"))
    out.loaders = decode_loaders(std::move(*loaders));
  return out;
}

}  // namespace tervane_plugin_modrinth::tags
