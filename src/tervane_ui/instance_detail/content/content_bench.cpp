// A search keystroke over 1,000 mods: the content tab's filtering next to a bare QListView
// filtering the same names through a proxy model. `ratio` is the tab's time over the list's;
// `search_keystroke` times the filtering alone, `search_keystroke_drawn` the tab drawn again with
// its rows (kept by file name) as well.
#include <QApplication>
#include <QListView>
#include <QSortFilterProxyModel>
#include <QStringListModel>
#include <chrono>
#include <string>
#include <utility>
#include <vector>

#include <benchmark/benchmark.h>

#include "tervane_ui/instance_detail/content/model.hpp"
#include "tervane_ui/instance_detail/content/panel.hpp"
#include "tervane_ui/instance_detail/instance_detail_view.hpp"
#include "tervane_ui/instance_detail/content/rows_view.hpp"
#include "tervane_ui/kit/style.hpp"
#include "tervane_ui/test_app.hpp"

namespace content_bench {

namespace content = tervane_ui::instance_detail::content;
using Clock = std::chrono::steady_clock;

// Builds a fixed mix of entries. Indexes divisible by 7 are disabled, and even ones have a source
// title while odd ones have no source. Index 7 becomes "mod-7.jar.disabled" without a source, and
// index 8 "mod-8.jar" titled "Mod number 8".
std::vector<content::ContentEntry> mods(std::size_t count) {
  std::vector<content::ContentEntry> out(count);
  for (std::size_t i = 0; i < count; ++i) {
    out[i].item.file_name = "mod-" + std::to_string(i) + (i % 7 == 0 ? ".jar.disabled" : ".jar");
    out[i].item.name = "mod-" + std::to_string(i) + ".jar";
    out[i].item.enabled = i % 7 != 0;
    if (i % 2 == 0) {
      tervane_core::content::installed::sources::ContentSource source;
      source.title = "Mod number " + std::to_string(i);
      out[i].source = std::move(source);
    }
  }
  return out;
}

// The program's one application, shared with its other benchmarks: a second one of its own
// would be destroyed at exit after the first and crash.
QApplication& app() { return tervane_ui::testing::test_app(); }

void search_keystroke(benchmark::State& state) {
  // Widgets need a QApplication, so this comes before the QListView is built.
  app();
  const auto entries = mods(1000);
  QStringList names;
  for (const auto& entry : entries) names << QString::fromStdString(content::title_of(entry));
  QStringListModel model(names);
  QSortFilterProxyModel proxy;
  proxy.setSourceModel(&model);
  proxy.setFilterCaseSensitivity(Qt::CaseInsensitive);
  QListView view;
  view.setModel(&proxy);
  // Types up to "mod-12" and then deletes one character, so the filter both narrows and widens.
  // Neighbouring keys differ, also when the loop wraps from "mod-1" to "m", so no pass repeats the
  // filter it already has.
  const char* keys[] = {"m", "mo", "mod", "mod-1", "mod-12", "mod-1"};
  Clock::duration tab{};
  Clock::duration list{};
  std::size_t key = 0;
  for (auto _ : state) {
    const char* typed = keys[key++ % std::size(keys)];
    auto start = Clock::now();
    benchmark::DoNotOptimize(content::visible(entries, typed, content::filter::all));
    // One clock reading ends the tab's span and starts the list's, so both are measured on the
    // same key in the same pass.
    auto middle = Clock::now();
    proxy.setFilterFixedString(QString::fromUtf8(typed));
    // Asking for the row count makes the proxy have its filtered rows ready before the clock is
    // read again.
    benchmark::DoNotOptimize(proxy.rowCount());
    auto end = Clock::now();
    tab += middle - start;
    list += end - middle;
  }
  // Compares the sums over all passes: 2 ms for the tab and 4 ms for the list give 0.5. The check
  // avoids dividing by zero if the list's sum is zero.
  state.counters["ratio"] = list.count() > 0 ? static_cast<double>(tab.count()) / static_cast<double>(list.count()) : 0;
}
BENCHMARK(search_keystroke);

void search_keystroke_drawn(benchmark::State& state) {
  app();
  using namespace tervane_ui::instance_detail;
  const auto entries = mods(1000);
  // Intents go to an empty callback, so nothing outside the page acts on them. The page is
  // declared before the window and so outlives the tab that was built on it.
  InstanceDetailView page("bench", [](const InstanceIntent&, QWidget*) {});
  tervane_core::game_page::PageRecord record;
  record.record.id = "bench";
  record.record.name = "Bench";
  record.record.game_version = "1.20.1";
  page.loaded(record);
  page.open_tab(static_cast<std::size_t>(Tab::Content), nullptr);
  page.arrived(arrived::Content{
      .list = tervane_core::content::installed::ContentList{.entries = entries, .failures = {}, .partial = false}, .kind = 1});
  QWidget window;
  window.resize(1100, 800);
  // The window owns the tab as its Qt parent and deletes it, so there is no delete here.
  auto* tab = new content::ContentTab(page, &window, tervane_ui::kit::body());
  tab->setParent(&window);
  window.show();
  QStringList names;
  for (const auto& entry : entries) names << QString::fromStdString(content::title_of(entry));
  QStringListModel model(names);
  QSortFilterProxyModel proxy;
  proxy.setSourceModel(&model);
  proxy.setFilterCaseSensitivity(Qt::CaseInsensitive);
  QListView view;
  view.setModel(&proxy);
  view.resize(400, 800);
  view.show();
  const char* keys[] = {"m", "mo", "mod", "mod-1", "mod-12", "mod-1"};
  Clock::duration drawn{};
  Clock::duration list{};
  std::size_t key = 0;
  for (auto _ : state) {
    const char* typed = keys[key++ % std::size(keys)];
    auto start = Clock::now();
    page.set_content_search(typed);
    tab->refresh();
    // Layout requests are posted, not run at once. Sending them here puts the tab's layout work
    // inside its measured span; the list gets the same call below to keep the comparison even.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    auto middle = Clock::now();
    proxy.setFilterFixedString(QString::fromUtf8(typed));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    benchmark::DoNotOptimize(proxy.rowCount());
    auto end = Clock::now();
    drawn += middle - start;
    list += end - middle;
  }
  // Counts the rows left by the last key typed, so the value depends on where in `keys` the passes
  // stopped.
  state.counters["rows"] = static_cast<double>(tab->rows()->keys().size());
  state.counters["ratio"] = list.count() > 0 ? static_cast<double>(drawn.count()) / static_cast<double>(list.count()) : 0;
}
BENCHMARK(search_keystroke_drawn)->Unit(benchmark::kMillisecond);

}  // namespace content_bench
