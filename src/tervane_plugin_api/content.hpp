// The content-source role: a catalogue (Modrinth, CurseForge) offered to the application, the
// search request and the check of a request against what the source supports.
//
//   if (auto ok = query.validate(capabilities()); !ok) return std::unexpected(ok.error());
//
// ProjectKind JSON (the activity log's stored form): "mod", "modpack", "resource_pack", "shader".
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "tervane_json/record.hpp"
#include "tervane_plugin_api/plugin.hpp"

namespace tervane_plugin_api::content {

using plugin::HostContext;
using plugin::PluginResult;

enum class ProjectKind : std::uint8_t { Mod, Modpack, ResourcePack, Shader };
enum class Sort : std::uint8_t { Relevance, Downloads, Follows, Newest, Updated, Title, Author };
enum class Catalog : std::uint8_t { Modrinth, CurseForge };
enum class FingerprintKind : std::uint8_t { Sha1, Murmur2 };

// One chosen filter value. Blank values (only white space) count as not picked.
struct Pick {
  std::string value;
  bool exclude = false;
  bool any = false;
  bool operator==(const Pick&) const = default;
};

struct PickSupport {
  std::uint32_t max_picks = 0;
  bool exclusions = false;
  bool match_any = false;
  bool match_all = false;
  bool operator==(const PickSupport&) const = default;
};

struct KindSupport {
  std::vector<Sort> sorts;
  std::string web_base;
  std::optional<PickSupport> categories;
  std::optional<PickSupport> loaders;
  std::uint32_t max_game_versions = 0;
  bool environment = false;
  bool open_source = false;
  bool exclude_projects = false;
  bool exclude_disclosures = false;
  bool exclude_kinds = false;
  ProjectKind kind = ProjectKind::Mod;
  bool operator==(const KindSupport&) const = default;
};

struct Capabilities {
  std::vector<KindSupport> kinds;
  std::vector<FingerprintKind> fingerprints;
  std::uint8_t flavour = 0;  // 0 Modrinth, 1 CurseForge
  std::optional<Catalog> catalog;
  bool operator==(const Capabilities&) const = default;
};

struct SearchQuery {
  std::string text;
  std::vector<std::string> game_versions;
  std::vector<Pick> loaders;
  std::vector<Pick> categories;
  std::vector<std::string> excluded_projects;
  std::vector<std::string> excluded_disclosures;
  std::vector<std::string> excluded_kinds;
  std::uint32_t page = 0;
  std::uint32_t page_size = 20;
  bool client_side = false;
  bool server_side = false;
  std::optional<bool> open_source;
  ProjectKind kind = ProjectKind::Mod;
  Sort sort = Sort::Relevance;

  // Invalid "unsupported content search selection" when the source cannot serve the query.
  PluginResult<> validate(const Capabilities& capabilities) const;
  bool operator==(const SearchQuery&) const = default;
};

bool picks_supported(const std::vector<Pick>& picks, const std::optional<PickSupport>& support);

struct SearchHit {
  std::string id;
  std::string title;
  std::string summary;
  std::string author;
  std::string icon_url;
  std::uint64_t downloads = 0;
  ProjectKind kind = ProjectKind::Mod;
  std::vector<std::string> categories;
  bool operator==(const SearchHit&) const = default;
};

struct SearchPage {
  std::vector<SearchHit> hits;
  std::uint64_t total = 0;
  bool operator==(const SearchPage&) const = default;
};

// The role. The project, version, identification and summary operations join it with the
// catalogue plug-ins that answer them.
class ContentSource {
 public:
  virtual ~ContentSource() = default;
  virtual Capabilities capabilities() const = 0;
  virtual PluginResult<SearchPage> search(HostContext& host, const SearchQuery& query) const = 0;
};

tervane_json::Enumeration<ProjectKind> json_enum(tervane_json::Tag<ProjectKind>);

}  // namespace tervane_plugin_api::content
