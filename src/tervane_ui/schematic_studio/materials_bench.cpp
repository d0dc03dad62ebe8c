// One keystroke in the block search over 2,000 block kinds against a bare QSortFilterProxyModel
// over the same rows (target: at most 1.5 times), and the grid's rows built once for all the
// keystrokes (counter `rows_built`).
#include <QSortFilterProxyModel>
#include <QStringListModel>
#include <fmt/format.h>

#include <benchmark/benchmark.h>

#include "tervane_ui/schematic_studio/materials.hpp"
#include "tervane_ui/test_app.hpp"

namespace materials_bench {

// NOLINTBEGIN(readability-identifier-naming): Google Benchmark's naming.

using namespace tervane_ui::schematic_studio;

constexpr int kKinds = 2000;

std::vector<materials::Material> bench_kinds() {
  std::vector<materials::Material> kinds;
  kinds.reserve(kKinds);
  for (int i = 0; i < kKinds; ++i) {
    kinds.push_back({fmt::format("minecraft:{}_{}_block", i % 3 == 0 ? "oak" : "stone", i),
                     static_cast<std::uint64_t>(kKinds - i)});
  }
  return kinds;
}

// Typing "oak" and taking it back again, one key at a time.
constexpr std::array<const char*, 6> kBenchKeys = {"o", "oa", "oak", "oa", "o", ""};

void BM_materials_keystroke(benchmark::State& state) {
  tervane_ui::testing::test_app();
  const tervane_block_assets::BlockNames names;
  const auto kinds = bench_kinds();
  MaterialsModel model;
  MaterialsFilter filter(model);
  std::size_t key = 0;
  for (auto _ : state) {
    model.set(kinds, {}, names, {});  // what every change of the view does
    filter.set_query(materials::query_of(kBenchKeys[key++ % kBenchKeys.size()]));
    benchmark::DoNotOptimize(filter.rowCount());
  }
  state.counters["rows_built"] = static_cast<double>(model.rebuilds());
}
BENCHMARK(BM_materials_keystroke)->Unit(benchmark::kMicrosecond);

void BM_bare_proxy_materials_keystroke(benchmark::State& state) {
  tervane_ui::testing::test_app();
  QStringList list;
  for (const auto& kind : bench_kinds()) list.push_back(QString::fromStdString(kind.id));
  QStringListModel model(list);
  QSortFilterProxyModel filter;
  filter.setSourceModel(&model);
  filter.setFilterCaseSensitivity(Qt::CaseInsensitive);
  std::size_t key = 0;
  for (auto _ : state) {
    filter.setFilterFixedString(QString::fromUtf8(kBenchKeys[key++ % kBenchKeys.size()]));
    benchmark::DoNotOptimize(filter.rowCount());
  }
}
BENCHMARK(BM_bare_proxy_materials_keystroke)->Unit(benchmark::kMicrosecond);

// NOLINTEND(readability-identifier-naming)

}  // namespace materials_bench
