// The Discover page's query and the changes the sidebar, controls, pager and tabs ask of it,
// the values a browsed game dictates (`Provided`), and the conversion into the core's search
// request. Plain values: every change gives a new query.
//
//   auto next = apply(query, DiscoverChange{DiscoverChange::Kind{ProjectKind::shader}});
//   auto request = to_search(next, Provided::for_game(next.kind, "1.20.1", Loader::Fabric), model, {});
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "tervane_core/content/model.hpp"
#include "tervane_core/instances/instance_record.hpp"
#include "tervane_ui/features/discover/model/filters.hpp"

namespace tervane_ui::features::discover::model {

using tervane_core::content::Pick;

inline constexpr std::string_view default_source = "tervane.modrinth";

// A value of the browse context the user unlocked.
enum class Lock : std::uint8_t { GameVersion, Loader };
enum class PickList : std::uint8_t { Loaders, Categories };

struct DiscoverQuery {
  std::string source{default_source};
  std::string text;
  std::vector<std::string> game_versions;
  std::vector<Pick> loaders;  // `any` is always false here; only `to_search` sets it
  std::vector<Pick> categories;
  std::vector<std::string> exclusions;  // advanced exclusion keys
  std::vector<Lock> unlocked;
  std::uint32_t page = 0;
  std::uint32_t page_size = 20;
  bool client = false;
  bool server = false;
  bool all_versions = false;
  bool hide_installed = false;
  std::optional<bool> open_source;  // passes unchanged to the source
  ProjectKind kind = ProjectKind::modpack;
  SortIndex sort = 0;

  // The same source, page size, game versions, open-source choice, version-list flag, hide flag
  // and unlocks; exclusions the kind offers; everything else at its start.
  DiscoverQuery for_kind(ProjectKind next) const;
  bool operator==(const DiscoverQuery&) const = default;
};

struct DiscoverChange {
  struct Source {
    std::string id;
  };
  struct Kind {
    ProjectKind kind;
  };
  struct Sort {
    SortIndex sort;
  };
  struct PageSize {
    std::uint32_t size;
  };
  struct Page {
    std::uint32_t page;
  };
  struct ToggleGameVersion {
    std::string version;
  };
  struct AllVersions {
    bool all;
  };
  struct TogglePick {
    PickList list;
    std::string value;
  };
  struct ExcludePick {
    PickList list;
    std::string value;
  };
  struct ToggleEnvironment {
    bool server;  // false: the client
  };
  struct OpenSource {
    bool value;
  };
  struct ToggleExclusion {
    std::string key;
  };
  struct HideInstalled {
    bool hide;
  };
  struct Unlock {
    Lock lock;
  };
  struct Sync {
    Lock lock;
  };
  struct AdvancedOpen {
    bool open;
  };
  struct ClearFilters {};

  std::variant<Source, Kind, Sort, PageSize, Page, ToggleGameVersion, AllVersions, TogglePick, ExcludePick,
               ToggleEnvironment, OpenSource, ToggleExclusion, HideInstalled, Unlock, Sync, AdvancedOpen, ClearFilters>
      value;
};

// What the browsed game dictates to the query.
struct Provided {
  std::optional<std::string> game_version;
  std::optional<std::string> loader;

  static Provided for_game(ProjectKind kind, std::string_view game_version, tervane_core::instances::Loader loader);
  bool operator==(const Provided&) const = default;
};

DiscoverQuery apply(DiscoverQuery query, const DiscoverChange& change);
// A page size within 1 to 100.
std::uint32_t clamp_page_size(std::uint32_t size) noexcept;
// Locked values replace the user's own unless unlocked; resolutions are alternatives.
tervane_core::content::SearchRequest to_search(const DiscoverQuery& query, const Provided& provided,
                                               const FilterModel& model, std::vector<std::string> excluded_projects);

}  // namespace tervane_ui::features::discover::model
