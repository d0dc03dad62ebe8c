// The Discover page applying a search answer of 100 hits off screen, as the program does it:
// the rows made from the hits, the page drawn again (the cards near the view showing the new
// rows with their tags and icons), then the events that drawing posted delivered: layouts, the
// new page's results shown and the window's next frame, which paints what changed (a new page
// starts its entrance unseen, at no opacity). The page has shown an answer before,
// as it has after its first search. `frame_ratio` is the mean time over a 60 Hz frame (16.7 ms)
// and must stay at or below 0.25, for another answer and for each page while paging through
// 100 pages of 100 hits; above it the benchmark fails. `paints` counts the first card's paints
// per answer (1).
#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QWindow>
#include <memory>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "tervane_ui/features/discover/discover_view.hpp"
#include "tervane_ui/features/discover/page.hpp"
#include "tervane_ui/features/discover/view/card.hpp"
#include "tervane_ui/i18n/texts.hpp"
#include "tervane_ui/kit/frame.hpp"

namespace discover_view_bench {

using namespace tervane_ui::features::discover;

QApplication& app() {
  static QApplication* made = [] {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static int argc = 1;
    static char name[] = "discover_bench";
    static char* argv[] = {name, nullptr};
    return new QApplication(argc, argv);
  }();
  return *made;
}

constexpr double frame_seconds = 1.0 / 60.0;
constexpr double target_ratio = 0.25;
constexpr int hits_per_page = 100;

std::vector<SearchHit> hits_of(int page) {
  std::vector<SearchHit> hits;
  hits.reserve(hits_per_page);
  for (int i = 0; i < hits_per_page; ++i) {
    const std::string id = "project-" + std::to_string(page) + "-" + std::to_string(i);
    hits.push_back({.id = id,
                    .title = "Project " + std::to_string(i),
                    .summary = "A summary long enough to be cut at the card's edge on a narrow window",
                    .author = "someone",
                    .icon_url = {},
                    .downloads = 1'234'567u + static_cast<std::uint64_t>(i),
                    .kind = ProjectKind::mod,
                    .categories = {"technology", "adventure", "magic", "storage"},
                    .slug = id,
                    .loaders = {"fabric", "forge", "quilt"},
                    .published = "2024-05-01T10:00:00Z",
                    .updated = "2025-01-10T10:00:00Z",
                    .page_url = "https://example.org/" + id,
                    .followers = std::nullopt,
                    .website_only = false,
                    .environment = tervane_core::content::Environment::Client});
  }
  return hits;
}

// Counts the paints of the window it watches.
class PaintCount final : public QObject {
 public:
  std::uint64_t paints = 0;

 protected:
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::Paint) ++paints;
    return false;
  }
};

// Runs the event loop, timers too, until the window is exposed and the results' entrance has
// played (10 s at most).
void settle(QWidget& view) {
  QElapsedTimer clock;
  clock.start();
  auto waiting = [&view] {
    if (view.windowHandle() == nullptr || !view.windowHandle()->isExposed()) return true;
    for (auto* child : view.findChildren<QWidget*>()) {
      const auto* entrance = dynamic_cast<const tervane_ui::kit::Entrance*>(child);
      if (entrance != nullptr && entrance->playing()) return true;
    }
    return false;
  };
  do {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
  } while (clock.elapsed() < 10'000 && waiting());
}

struct Scene {
  QApplication& application = app();
  Discover page;
  std::unique_ptr<DiscoverView> view;
  DiscoverState base;
  PaintCount painted;

  Scene() {
    tervane_ui::i18n::apply_language(tervane_ui::i18n::Language::English);
    base.sources = {{.id = "tervane.modrinth", .name = "Modrinth", .catalog = std::nullopt}};
    base.query.kind = ProjectKind::mod;
    base.query.page_size = hits_per_page;
    page.replace_state(base);
    view = std::make_unique<DiscoverView>(page);
    view->resize(1280, 800);
    view->show();
    settle(*view);
    apply(0, hits_of(hits_per_page));
    settle(*view);
    view->cards().front()->installEventFilter(&painted);
  }

  // One answer applied: the rows made, the page drawn again and painted.
  void apply(int page_index, const std::vector<SearchHit>& hits) {
    DiscoverState next = base;
    next.query.page = static_cast<std::uint32_t>(page_index);
    next.status = {SearchStatus::Loaded{std::uint64_t{hits_per_page} * 100}};
    next.rows.reserve(hits.size());
    for (const auto& hit : hits) next.rows.push_back(search_row(hit, 1'760'000'000, next.query, next.filters));
    page.replace_state(std::move(next));
    view->refresh();
    QCoreApplication::sendPostedEvents();
  }
};

void measure(benchmark::State& state, Scene& scene, const std::vector<std::vector<SearchHit>>& answers, bool paging) {
  QElapsedTimer clock;
  double total = 0;
  std::size_t turn = 0;
  const auto paints = scene.painted.paints;
  for (auto _ : state) {
    const std::size_t at = turn++ % answers.size();
    clock.start();
    scene.apply(paging ? static_cast<int>(at) : 0, answers[at]);
    const double seconds = static_cast<double>(clock.nsecsElapsed()) * 1e-9;
    total += seconds;
    state.SetIterationTime(seconds);
  }
  const double ratio = total / static_cast<double>(state.iterations()) / frame_seconds;
  state.counters["frame_ratio"] = ratio;
  state.counters["paints"] =
      static_cast<double>(scene.painted.paints - paints) / static_cast<double>(state.iterations());
  state.counters["cards_made"] = static_cast<double>(scene.view->cards_made());
  if (ratio > target_ratio) {
    const std::string why = "above its target: frame_ratio " + std::to_string(ratio) + " > " + std::to_string(target_ratio);
    state.SkipWithError(why.c_str());
  }
}

void discover_apply_answer(benchmark::State& state) {
  Scene scene;
  // Two answers in turn, so every card shows another row each time.
  measure(state, scene, {hits_of(0), hits_of(1)}, false);
}
BENCHMARK(discover_apply_answer)->UseManualTime()->Unit(benchmark::kMillisecond);

void discover_paging(benchmark::State& state) {
  Scene scene;
  std::vector<std::vector<SearchHit>> pages;
  pages.reserve(100);
  for (int p = 0; p < 100; ++p) pages.push_back(hits_of(p));
  measure(state, scene, pages, true);
}
BENCHMARK(discover_paging)->UseManualTime()->Iterations(100)->Unit(benchmark::kMillisecond);

}  // namespace discover_view_bench
