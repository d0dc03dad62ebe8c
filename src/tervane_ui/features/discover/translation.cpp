// The Discover page's translation requests: the result rows' summaries, each open detail's
// summary, and a detail's body on demand. Each is a plain background task whose answer is
// checked where it arrives (the search generation, the view's summary query, the view's body
// generation); only the body is stopped, by its watch, once nobody waits for it.
#include <QPointer>
#include <chrono>
#include <map>
#include <utility>

#include "tervane_core/launcher_service/launcher_service.hpp"
#include "tervane_transfer/cancel.hpp"
#include "tervane_ui/features/discover/page.hpp"
#include "tervane_ui/runtime/answer.hpp"

namespace tervane_ui::features::discover {
namespace {

using project_detail::ProjectDetailView;
using BodyAnswer = std::expected<project_detail::TranslatedDocument, project_detail::TranslationError>;

constexpr std::chrono::milliseconds body_watch{600};

// One body translation between its start and its end: the task, the view it answers (held
// strongly until then) and the token that stops it.
struct BodyRun {
  runtime::Task<BodyAnswer> task;
  std::shared_ptr<ProjectDetailView> view;
  std::uint64_t generation = 0;
  tervane_transfer::CancellationToken token;
  QPointer<Discover> page;
  // The worker's own timers (none: the program's). Held weakly: the timers hold the watch's
  // callbacks, which hold this run.
  std::weak_ptr<runtime::Timers> timers;
  bool own_timers = false;
  bool over = false;

  void finished() {
    if (over) return;  // stopped by the watch: whatever came back is dropped
    over = true;
    auto outcome = task.take();
    if (!outcome) {
      if (auto toast = runtime::stopped_toast(outcome.error())) toast::post(std::move(*toast));
      view->translation_stopped(generation);
    } else {
      view->set_translation(generation, std::move(*outcome));
    }
    view.reset();
  }

  // Still wanted: the page is there, shows this view, and the view waits for this answer.
  bool wanted() const { return page && page->shown_detail() == view.get() && view->awaits_body(generation); }

  static void watch(const std::shared_ptr<BodyRun>& run) {
    const auto own = run->timers.lock();
    if (run->own_timers && !own) return;  // the worker has gone
    runtime::Timers& timers = own ? *own : runtime::default_timers();
    timers.after(body_watch, [run] {
      if (run->over) return;
      if (run->wanted()) {
        watch(run);
        return;
      }
      run->over = true;
      run->token.cancel();
      // The key is free again; a view that moved on to another request keeps its own state.
      run->view->translation_stopped(run->generation);
      run->view.reset();
    });
  }
};

}  // namespace

void Discover::request_summaries(std::uint64_t generation, const std::string& source,
                                 std::vector<std::pair<std::string, std::string>> items) {
  if (items.empty() || !has_worker()) return;
  ++summary_requests_;
  auto task = worker().spawn([service = worker().service, source, items = std::move(items)] {
    return service->content().translate_summaries(source, items);
  });
  runtime::answer<std::map<std::string, std::string>>(
      std::move(task), this,
      [this, generation, source, offs = translation_offs_](std::optional<std::map<std::string, std::string>> answer) {
        // The rows were replaced since when the generation moved on, even back to this source;
        // a switch turned off meanwhile cleared the rows' translations, and they stay cleared.
        if (!answer || answer->empty() || generation != search_generation_ || offs != translation_offs_) return;
        for (auto& row : state_.rows) {
          if (row.source != source) continue;
          if (auto found = answer->find(row.project_id); found != answer->end())
            row.summary_translation = found->second;
        }
        state_changed();
      });
}

void Discover::request_shown_summaries() {
  std::vector<std::pair<std::string, std::string>> items;
  for (const auto& row : state_.rows) {
    if (row.source == state_.query.source) items.emplace_back(row.project_id, row.summary);
  }
  request_summaries(search_generation_, state_.query.source, std::move(items));
}

void Discover::request_detail_summary(const std::shared_ptr<ProjectDetailView>& view) {
  auto query = view ? view->summary_query() : std::nullopt;
  if (!query || !has_worker()) return;
  ++detail_summary_requests_;
  auto task = worker().spawn([service = worker().service, query = *query] {
    auto answer = service->content().translate_summaries(query.source, {{query.project_id, query.summary}});
    auto found = answer.find(query.project_id);
    return found == answer.end() ? std::optional<std::string>() : std::optional<std::string>(std::move(found->second));
  });
  std::weak_ptr<ProjectDetailView> weak = view;
  runtime::answer<std::optional<std::string>>(std::move(task), nullptr,
                                              [weak, query = *query](std::optional<std::optional<std::string>> answer) {
                                                auto alive = weak.lock();
                                                if (alive && answer)
                                                  alive->set_summary_translation(query, std::move(*answer));
                                              });
}

void Discover::request_detail_summaries() {
  // A copy: a request may prune nothing, but the list must not change under the loop.
  const auto entries = details_;
  for (const auto& [weak, id] : entries) {
    if (auto view = weak.lock()) request_detail_summary(view);
  }
}

void Discover::translate_body(const project_detail::DetailIntent::Translate& ask,
                              const std::weak_ptr<ProjectDetailView>& asking) {
  // The answer belongs to the view that asked, never to another one with the same number.
  auto view = asking.lock();
  if (!view || !view->awaits_body(ask.generation)) return;
  if (!has_worker()) {
    view->translation_stopped(ask.generation);  // nothing was sent: the key must not stay busy
    return;
  }
  ++body_requests_;
  tervane_transfer::CancellationToken token;
  auto task = worker().spawn([service = worker().service, ask, token] {
    return service->content().translate_body(ask.source, ask.project_id, ask.text, ask.format, token);
  });
  auto run = std::make_shared<BodyRun>(BodyRun{.task = task,
                                               .view = std::move(view),
                                               .generation = ask.generation,
                                               .token = token,
                                               .page = QPointer<Discover>(this),
                                               .timers = worker().timers,
                                               .own_timers = worker().timers != nullptr,
                                               .over = false});
  task.when_finished([run] { run->finished(); });
  BodyRun::watch(run);
}

}  // namespace tervane_ui::features::discover
