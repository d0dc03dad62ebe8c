/*
 * Fetches search results, filters and installed projects through the launcher service. search_body
 * and filter_body take what they need as arguments and return a value, so they need no access to
 * the page. reload_installed instead starts its own lookup on the worker, and the callback writes
 * to the page's state only while the game, kind and source are still the ones it asked for.
 */
#include "tervane_ui/features/discover/search.hpp"

#include <algorithm>
#include <utility>

#include <QPointer>

#include "tervane_core/launcher_service/launcher_service.hpp"
#include "tervane_ui/features/discover/page.hpp"
#include "tervane_ui/i18n/texts.hpp"
#include "tervane_ui/runtime/task.hpp"
#include "tervane_ui/toast/toast.hpp"

namespace tervane_ui::features::discover {

tervane_core::Result<tervane_core::content::SearchPage> search_body(tervane_core::launcher_service::LauncherService& service,
                                                                    SearchInputs inputs) {
  auto& content = service.content();
  std::vector<std::string> hidden;
  if (inputs.hide) {
    // Without a browse game there is nothing to read afresh, so the caller's list is used even
    // when it is not marked current.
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
  // Asks for the chosen source rather than the requested one, so after a fallback the filters
  // belong to the source the page goes on with.
  bundle.filters = content.discover_filters(bundle.chosen);
  return bundle;
}

void Discover::reload_installed() {
  ++installed_reloads_;
  if (!state_.current_game) return;
  if (state_.query.kind == model::ProjectKind::modpack) {
    // Modpacks become games of their own: no game holds one.
    installed_key_.reset();
    // With the key cleared above, going back to another kind starts a new lookup instead of taking
    // the emptied map for current. The page is told only if entries were actually removed.
    if (!state_.installed.empty()) {
      state_.installed.clear();
      state_changed();
    }
    return;
  }
  InstalledKey key{.game = *state_.current_game, .kind = state_.query.kind, .source = state_.query.source};
  if (installed_key_ == key) return;
  // Stored before the lookup starts, so further calls with the same game, kind and source return
  // early while it is still running.
  installed_key_ = key;
  if (!has_worker()) return;
  ++installed_lookups_;
  // The service and key are captured by value, so the worker never reaches into the page, which
  // may change or go away meanwhile.
  auto lookup = worker().spawn([service = worker().service, key] {
    return service->content().installed_projects(key.game, key.source, key.kind);
  });
  lookup.when_finished([lookup, page = QPointer<Discover>(this), key]() mutable {
    auto outcome = lookup.take();
    std::map<std::string, tervane_core::content::installed::InstalledProject> answer;
    if (!outcome) {
      if (outcome.error().kind == runtime::JoinError::Kind::Panicked) {
        toast::post(toast::Toast::error(i18n::said("common-work-stopped"))
                        .technical(runtime::from_join(outcome.error()).message()));
      }
    } else if (*outcome) {
      answer = std::move(**outcome);
    }
    // The QPointer reads null once the page is destroyed. Checking it only here lets a panicked
    // lookup still post its toast.
    if (!page) return;
    auto& state = page->state_;
    // An answer for a game, kind or source no longer shown is someone else's.
    if (state.current_game != key.game || state.query.kind != key.kind || state.query.source != key.source) return;
    state.installed = std::move(answer);
    page->state_changed();
  });
}

}  // namespace tervane_ui::features::discover
