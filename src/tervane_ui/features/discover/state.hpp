// The Discover page's state: its rows, sources, query, filter model, remembered choices, the
// library it installs into, where the results stand, and the browse context's game.
//
//   DiscoverState state;                        // Idle, the modpack tab of Modrinth
//   for (auto kind : state.discover_kinds()) draw_tab(kind);
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <variant>
#include <vector>

#include "tervane_core/content/installed/content_service.hpp"
#include "tervane_core/settings/preferences.hpp"
#include "tervane_ui/features/discover/model/filters.hpp"
#include "tervane_ui/features/discover/model/query.hpp"
#include "tervane_ui/features/discover/presentation.hpp"
#include "tervane_ui/live/library.hpp"

namespace tervane_ui::features::discover {

struct SearchStatus {
  struct Idle {
    bool operator==(const Idle&) const = default;
  };
  struct Searching {
    bool operator==(const Searching&) const = default;
  };
  struct NoSource {
    bool operator==(const NoSource&) const = default;
  };
  struct Failed {
    std::string text;
    bool operator==(const Failed&) const = default;
  };
  struct Loaded {
    std::uint64_t total = 0;
    bool operator==(const Loaded&) const = default;
  };
  std::variant<Idle, Searching, NoSource, Failed, Loaded> value;

  template <class T>
  bool is() const {
    return std::holds_alternative<T>(value);
  }
  bool operator==(const SearchStatus&) const = default;
};

// The page's remembered small view values (open sections, the popover, the loader list's show
// more), by one-byte key; they last for the run of the application.
using ViewMemory = std::map<std::uint8_t, std::uint32_t>;

// What result cards and the page's own keys ask of the page.
struct DiscoverIntent {
  struct SearchAgain {};
  struct Open {
    std::string source;
    std::string project;  // the project id
    ProjectKind kind = ProjectKind::mod;
  };
  struct Install {
    std::string source;
    std::string project;  // the project id
    std::string title;
    std::optional<std::string> version;
    ProjectKind kind = ProjectKind::mod;
  };
  struct Update {
    std::string source;
    std::string project;  // the project id
    std::string title;
    std::string file_name;
    std::string version;
    ProjectKind kind = ProjectKind::mod;
  };
  struct CopyLink {
    std::string link;
    std::string message;
  };
  std::variant<SearchAgain, Open, Install, Update, CopyLink> value;
};

struct DiscoverState {
  std::vector<SearchRow> rows;
  std::vector<tervane_core::content::installed::ContentSourceInfo> sources;
  model::DiscoverQuery query;
  model::FilterModel filters;
  tervane_core::settings::DiscoverPreferences preferences;
  std::vector<live::LibraryCard> cards;
  std::optional<std::string> browse_game;
  std::optional<std::string> current_game;
  SearchStatus status;
  std::set<std::string> installing;
  std::map<std::string, tervane_core::content::installed::InstalledProject> installed;
  bool translate = false;

  // The tabs: for a browse game among the cards, mods (unless it is vanilla), resource packs
  // and shaders; otherwise all four kinds.
  std::vector<ProjectKind> discover_kinds() const;
  // The card of the current game; none without one or when it left the library.
  const live::LibraryCard* current_card() const;
  // The card of the browse game; none outside a browse context or when it left the library.
  const live::LibraryCard* browse_card() const;
  // What the browse game dictates for the query's kind; nothing without one.
  model::Provided provided() const;
  // The project ids of library games made from a modpack of the query's source.
  std::vector<std::string> installed_projects() const;
};

}  // namespace tervane_ui::features::discover
