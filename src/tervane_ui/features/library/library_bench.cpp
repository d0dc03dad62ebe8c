// The library page with 2,000 games against a bare `QListView` in icon mode over the same
// 2,000 titles, off screen: one scroll step (scrolled and painted), and one search keystroke
// (filtered and painted; the bare list filters through a `QSortFilterProxyModel`). The time
// reported is the page's; `vs_bare` is the page's time over the bare list's, which must stay
// at or below 2.
#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QListView>
#include <QScrollArea>
#include <QScrollBar>
#include <QSortFilterProxyModel>
#include <QStringListModel>
#include <memory>
#include <string>

#include <benchmark/benchmark.h>

#include "tervane_ui/features/library/library_actions.hpp"
#include "tervane_ui/features/library/view.hpp"
#include "tervane_ui/kit/frame.hpp"

namespace library_bench {

using namespace tervane_ui;

QApplication& app() {
  static QApplication* made = [] {
    // Set before the constructor below runs, because Qt picks its platform plugin there and would
    // not notice a later change.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // Qt keeps a reference to argc and the argv pointer for the application's whole life, so these
    // are static, not locals of the lambda.
    static int argc = 1;
    static char name[] = "library_bench";
    static char* argv[] = {name, nullptr};
    return new QApplication(argc, argv);
  }();
  return *made;
}

constexpr int games = 2'000;

std::string title(int i) { return "Game number " + std::to_string(i); }

features::library::LibraryInputs inputs() {
  features::library::LibraryInputs made;
  made.loaded = true;
  for (int i = 0; i < games; ++i) {
    live::LibraryCard card;
    card.id = "game-" + std::to_string(i);
    card.name = title(i);
    card.game_version = "1.21.4";
    card.created_at = static_cast<std::uint64_t>(i);
    card.loader = static_cast<tervane_core::instances::Loader>(i % 5);
    made.cards.push_back(std::move(card));
  }
  return made;
}

// Members are built in declaration order, so the application exists before the window and the
// list. They are destroyed in reverse, so the list goes before the models it reads.
struct Pages {
  QApplication& application = app();  // before any widget
  std::unique_ptr<features::library::Library> library = std::make_unique<features::library::Library>();
  std::unique_ptr<QWidget> window = std::make_unique<QWidget>();
  QScrollArea* scroll = nullptr;
  QStringListModel titles;
  QSortFilterProxyModel filter;
  QListView list;

  Pages() {
    library->set_inputs(inputs());
    QWidget* page = library->page();
    page->setParent(window.get());
    window->resize(1280, 800);
    page->resize(1280, 800);
    window->show();
    scroll = page->findChild<kit::ScrollFrame*>();
    QStringList names;
    for (int i = 0; i < games; ++i) names << QString::fromStdString(title(i));
    titles.setStringList(names);
    filter.setSourceModel(&titles);
    filter.setFilterCaseSensitivity(Qt::CaseInsensitive);
    list.setViewMode(QListView::IconMode);
    list.setModel(&filter);
    list.resize(1280, 800);
    list.show();
    QCoreApplication::processEvents();
  }
};

// Times the page step, then the bare step, in every iteration, but reports only the page's time.
// The counter divides the two sums, so 30 ms against 20 ms gives 1.5; it is 0 when the bare list's
// sum is 0.
template <class Page, class Bare>
void versus(benchmark::State& state, Page page_step, Bare bare_step) {
  double page_total = 0;
  double bare_total = 0;
  QElapsedTimer clock;
  for (auto _ : state) {
    clock.start();
    page_step();
    const double page_time = static_cast<double>(clock.nsecsElapsed()) * 1e-9;
    clock.start();
    bare_step();
    bare_total += static_cast<double>(clock.nsecsElapsed()) * 1e-9;
    page_total += page_time;
    state.SetIterationTime(page_time);
  }
  state.counters["vs_bare"] = bare_total > 0 ? page_total / bare_total : 0;
}

void library_scroll_step(benchmark::State& state) {
  Pages pages;
  int step = 0;
  versus(
      state,
      [&] {
        QScrollBar* bar = pages.scroll->verticalScrollBar();
        // Walks the values 120, 240 and so on to 4,680, then 0 at step 40. The bare step reads the
        // counter without advancing it, so the page step must run first for both to share a
        // position.
        bar->setValue((++step % 40) * 120);
        // Painting happens before repaint() returns and so counts in the timed step; update()
        // would leave it to a later event.
        pages.scroll->viewport()->repaint();
      },
      [&] {
        QScrollBar* bar = pages.list.verticalScrollBar();
        bar->setValue((step % 40) * 120);
        pages.list.viewport()->repaint();
      });
}
BENCHMARK(library_scroll_step)->UseManualTime()->Unit(benchmark::kMillisecond);

void library_search_keystroke(benchmark::State& state) {
  Pages pages;
  QLineEdit* search = pages.library->view()->controls().search();
  int key = 0;
  const QString queries[] = {"number 19", "number 199"};  // 111 and 11 games
  versus(
      state,
      [&] {
        // Alternates the queries, since setting the text a line edit already holds signals no
        // change. The longer query keeps 199 and 1990 to 1999, which is 11 games; the shorter adds
        // 19, 190 to 198 and 1900 to 1989.
        search->setText(queries[++key % 2]);
        pages.scroll->viewport()->repaint();
      },
      [&] {
        pages.filter.setFilterFixedString(queries[key % 2]);
        pages.list.viewport()->repaint();
      });
}
BENCHMARK(library_search_keystroke)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace library_bench
