// The worker halves of the Discover page's searches and filter loads: each runs on the worker
// pool with the shared launcher service, touches nothing of the page and answers one value.
//
//   auto page = search_body(*service, inputs);           // Result<SearchPage>
//   auto bundle = filter_body(*service, "tervane.modrinth");
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "tervane_core/content/installed/content_service.hpp"
#include "tervane_core/error.hpp"
#include "tervane_ui/features/discover/model/filters.hpp"
#include "tervane_ui/features/discover/model/query.hpp"

namespace tervane_core::launcher_service {
class LauncherService;
}

namespace tervane_ui::features::discover {

struct SearchInputs {
  model::DiscoverQuery query;
  model::Provided provided;
  model::FilterModel model;
  std::vector<std::string> hidden;  // project ids to leave out
  bool hide = false;
  bool hidden_current = false;  // `hidden` needs no fresh read of the browse game
  std::optional<std::string> browse_game;
  model::ProjectKind kind = model::ProjectKind::modpack;
};

struct FilterBundle {
  std::vector<tervane_core::content::installed::ContentSourceInfo> sources;
  std::string chosen;    // the source the page uses from now on
  bool changed = false;  // `chosen` is not the requested one
  tervane_core::Result<tervane_core::content::installed::DiscoverFilters> filters;
};

// Installed projects that cannot be read only stop the hiding; the search goes on.
tervane_core::Result<tervane_core::content::SearchPage> search_body(tervane_core::launcher_service::LauncherService& service,
                                                                    SearchInputs inputs);
// The requested source when enabled, else the first enabled one, else the requested id.
FilterBundle filter_body(tervane_core::launcher_service::LauncherService& service, const std::string& requested);

}  // namespace tervane_ui::features::discover
