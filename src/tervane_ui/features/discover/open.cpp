// The Discover page's opened projects: one new view per opening, its detail loaded in the
// background, the page's marks pushed into every live view, and the views' requests carried out.
#include <QPointer>
#include <charconv>
#include <cstdlib>
#include <string_view>
#include <utility>

#include "tervane_core/launcher_service/launcher_service.hpp"
#include "tervane_ui/features/discover/page.hpp"
#include "tervane_ui/runtime/task.hpp"

namespace tervane_ui::features::discover {
namespace {

// An unsigned decimal with an optional leading "+"; anything else (a sign, a word, an
// overflow) is no number.
std::optional<std::size_t> detail_tab_switch() {
  const char* raw = std::getenv("TERVANE_DETAIL_TAB");
  if (raw == nullptr) return std::nullopt;
  std::string_view text(raw);
  if (text.starts_with('+')) text.remove_prefix(1);
  if (text.empty() || text.front() == '+' || text.front() == '-') return std::nullopt;
  std::size_t value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

// The key of a view's marks and installs: the project's id once its detail has loaded (a view
// may be opened by a slug), until then the text it was opened by.
const std::string& project_key(const project_detail::ProjectDetailView& view, const std::string& opened) {
  const auto* loaded = view.state().loaded();
  return loaded != nullptr && !loaded->project.id.empty() ? loaded->project.id : opened;
}

}  // namespace

std::optional<project_detail::InstallTarget> Discover::detail_target() const {
  const auto* card = state_.current_card();
  if (card == nullptr) return std::nullopt;
  return project_detail::InstallTarget{.name = card->name,
                               .game_version = card->game_version,
                               .browsing = state_.browse_game == card->id,
                               .loader = card->loader};
}

void Discover::retarget_details() {
  const auto target = detail_target();
  for (const auto& [weak, id] : details_) {
    if (auto view = weak.lock()) view->set_target(target);
  }
}

void Discover::sync_details() {
  std::erase_if(details_, [](const auto& entry) { return entry.first.expired(); });
  for (const auto& [weak, id] : details_) {
    auto view = weak.lock();
    view->set_installed(state_.installed);
    view->set_installing(state_.installing.contains(project_key(*view, id)));
    view->set_game_tags(state_.filters.game_versions);
    view->set_translate(state_.translate);
  }
}

OpenedProject Discover::open_project(model::ProjectKind kind, const std::string& source, const std::string& project) {
  QPointer<Discover> page(this);
  // The sink knows its own view, so a body answer goes back to the view that asked.
  auto self = std::make_shared<std::weak_ptr<project_detail::ProjectDetailView>>();
  auto sink = [page, source, project, kind, self](const project_detail::DetailIntent& intent, QWidget* window) {
    if (!page) return;
    if (const auto* ask = std::get_if<project_detail::DetailIntent::Translate>(&intent.value)) {
      page->translate_body(*ask, *self);
    } else if (auto shown = self->lock()) {
      page->handle_detail(intent, source, project_key(*shown, project), kind, window);
    }
  };
  auto view = std::make_shared<project_detail::ProjectDetailView>(project, std::string(), std::move(sink));
  *self = view;
  view->set_target(detail_target());
  view->set_game_tags(state_.filters.game_versions);
  view->set_translate(state_.translate);
  details_.emplace_back(view, project);
  OpenedProject opened{.source = source, .project_id = project, .view = view, .kind = kind};
  if (!has_worker()) return opened;

  auto task = worker().spawn([service = worker().service, source, project] {
    return service->content().project_detail(source, project);
  });
  std::weak_ptr<project_detail::ProjectDetailView> weak = view;
  task.when_finished([task, weak, page, project]() mutable {
    auto outcome = task.take();
    project_detail::DetailState state;
    if (!outcome) {
      state.value = project_detail::DetailState::Failed{std::string(runtime::from_join(outcome.error()).message())};
    } else if (!*outcome) {
      state.value = project_detail::DetailState::Failed{std::string(outcome->error().message())};
    } else {
      state.value = project_detail::DetailState::Loaded{
          std::make_shared<const tervane_core::content::installed::ProjectDetail>(std::move(**outcome))};
    }
    auto shown = weak.lock();
    if (!shown) return;  // released before the answer: it leaves no trace
    shown->set_state(std::move(state));
    // The loaded id may differ from the slug it was opened by: an install of it may be running.
    if (page) shown->set_installing(page->state_.installing.contains(project_key(*shown, project)));
    if (auto tab = detail_tab_switch()) shown->select_tab(*tab);
    if (page) page->request_detail_summary(shown);
  });
  return opened;
}

void Discover::handle_detail(const project_detail::DetailIntent& intent, const std::string& source,
                             const std::string& project, model::ProjectKind kind, QWidget* window) {
  using project_detail::DetailIntent;
  if (const auto* install = std::get_if<DetailIntent::Install>(&intent.value)) {
    this->install(kind, source, project, install->title, install->version, window);
  } else if (const auto* save = std::get_if<DetailIntent::SaveAs>(&intent.value)) {
    if (!has_worker()) return;
    save_version_as(source, project, save->version, save->file_name, save->title);
  } else if (const auto* change = std::get_if<DetailIntent::Switch>(&intent.value)) {
    update_installed(kind, source, project, change->title, change->file, change->version);
  }
  // Body translations go to `translate_body` with the view that asked.
}

}  // namespace tervane_ui::features::discover
