// A keystroke in the file switcher over 5,000 schematics against a bare QSortFilterProxyModel
// over the same paths (target: at most 1.5 times), and the switcher's rows rebuilt only when
// the file tree moved (counter `rows_built` stays at 5,000 over every keystroke).
#include <QSortFilterProxyModel>
#include <QStringListModel>
#include <fmt/format.h>

#include <benchmark/benchmark.h>

#include "tervane_ui/schematic_studio/studio_view.hpp"
#include "tervane_ui/schematic_studio/switcher.hpp"
#include "tervane_ui/test_app.hpp"

namespace {

using namespace tervane_ui::schematic_studio;

constexpr int kSwitcherFiles = 5000;

std::vector<std::string> switcher_paths() {
  std::vector<std::string> paths;
  paths.reserve(kSwitcherFiles);
  for (int i = 0; i < kSwitcherFiles; ++i) {
    paths.push_back(fmt::format("/g/schematics/folder {}/build {} tower.litematic", i % 37, i));
  }
  return paths;
}

// Typing "tower" and taking it back again, one key at a time.
constexpr std::array<const char*, 10> kKeystrokes = {"t", "to", "tow", "towe", "tower", "towe", "tow", "to", "t", ""};

void BM_switcher_keystroke(benchmark::State& state) {
  tervane_ui::testing::test_app();
  tervane_ui::runtime::Worker worker;
  worker.pool = std::make_shared<tervane_runtime::WorkerPool>(tervane_runtime::WorkerPoolOptions{.workers = 1});
  StudioView view(worker, "game", "/g/schematics", /*windowed=*/true, {});
  view.event(event::Files{switcher_paths()});
  SwitcherModel model(view);
  model.refresh();
  SwitcherFilter filter(model);
  std::size_t key = 0;
  for (auto _ : state) {
    filter.set_query(kKeystrokes[key++ % kKeystrokes.size()]);
    model.refresh();  // what every change of the view does
    benchmark::DoNotOptimize(filter.rowCount());
  }
  state.counters["rows_built"] = static_cast<double>(model.rebuilds());
}
BENCHMARK(BM_switcher_keystroke)->Unit(benchmark::kMicrosecond);

void BM_bare_proxy_keystroke(benchmark::State& state) {
  tervane_ui::testing::test_app();
  QStringList list;
  for (const auto& path : switcher_paths()) list.push_back(QString::fromStdString(path));
  QStringListModel model(list);
  QSortFilterProxyModel filter;
  filter.setSourceModel(&model);
  filter.setFilterCaseSensitivity(Qt::CaseInsensitive);
  std::size_t key = 0;
  for (auto _ : state) {
    filter.setFilterFixedString(QString::fromUtf8(kKeystrokes[key++ % kKeystrokes.size()]));
    benchmark::DoNotOptimize(filter.rowCount());
  }
}
BENCHMARK(BM_bare_proxy_keystroke)->Unit(benchmark::kMicrosecond);

}  // namespace
