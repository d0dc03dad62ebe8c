#include "tervane_ui/features/discover/search.hpp"

#include <algorithm>
#include <utility>

#include "tervane_core/launcher_service/launcher_service.hpp"

namespace tervane_ui::features::discover {

tervane_core::Result<tervane_core::content::SearchPage> search_body(tervane_core::launcher_service::LauncherService& service,
                                                                    SearchInputs inputs) {
  auto& content = service.content();
  std::vector<std::string> hidden;
  if (inputs.hide) {
    if (inputs.hidden_current || !inputs.browse_game) {
      hidden = std::move(inputs.hidden);
    } else if (auto installed = content.installed_projects(*inputs.browse_game, inputs.query.source, inputs.kind)) {
      for (auto& entry : *installed) hidden.push_back(entry.first);
    }
  }
  auto request = model::to_search(inputs.query, inputs.provided, inputs.model, std::move(hidden));
  auto client = content.content_client(inputs.query.source);
  if (!client) return std::unexpected(std::move(client.error()));
  auto page = client->search(request);
  if (!page) return std::unexpected(tervane_core::ServiceError(page.error()));
  return std::move(*page);
}

FilterBundle filter_body(tervane_core::launcher_service::LauncherService& service, const std::string& requested) {
  auto& content = service.content();
  FilterBundle bundle{.sources = content.content_sources(), .chosen = requested, .changed = false, .filters = {}};
  const bool listed = std::ranges::any_of(
      bundle.sources, [&](const tervane_core::content::installed::ContentSourceInfo& info) { return info.id == requested; });
  if (!listed && !bundle.sources.empty()) bundle.chosen = bundle.sources.front().id;
  bundle.changed = bundle.chosen != requested;
  bundle.filters = content.discover_filters(bundle.chosen);
  return bundle;
}

}  // namespace tervane_ui::features::discover
