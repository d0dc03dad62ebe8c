// Typing into a row of the replace dialog over a million blocks: each keystroke is an edit that
// counts again. Counts must not pile up (counter `most_at_once`, target at most 2) and the last
// count must arrive soon after the last keystroke (counter `ratio`: the median over the runs of
// that wait over one count done directly right after it, target at most 1.2).
#include <QCoreApplication>
#include <QElapsedTimer>
#include <algorithm>
#include <array>

#include <benchmark/benchmark.h>

#include "tervane_ui/schematic_studio/dialogs/replace/replace_dialog.hpp"
#include "tervane_ui/schematic_studio/dialogs/replace/replace_test_support.hpp"
#include "tervane_ui/test_app.hpp"

namespace replace_dialog_bench {

using namespace tervane_ui::schematic_studio::dialogs::replace;
using kelvara::block_state::BlockState;

constexpr int side = 100;  // 100 × 100 × 100 cells

const kelvara::universal_schematic::UniversalSchematic& million() {
  static const auto schematic = [] {
    kelvara::universal_schematic::UniversalSchematic made("million");
    auto region = kelvara::region::Region::try_new("all", {0, 0, 0}, {side, side, side}).value();
    region.set_block(side - 1, side - 1, side - 1, BlockState("minecraft:stone"));
    std::vector<BlockState> states;
    for (const char* facing : {"north", "south", "east", "west"}) {
      for (const char* half : {"top", "bottom"}) states.push_back(fixture::stair(facing, half));
    }
    states.emplace_back("minecraft:stone");
    states.emplace_back("minecraft:dirt");
    for (int y = 0; y < side; ++y) {
      for (int z = 0; z < side; ++z) {
        for (int x = 0; x < side; ++x) {
          const auto mix = static_cast<std::uint32_t>(x) * 73856093U ^ static_cast<std::uint32_t>(y) * 19349663U ^
                           static_cast<std::uint32_t>(z) * 83492791U;
          region.set_block(x, y, z, states[mix % states.size()]);
        }
      }
    }
    made.add_region(std::move(region));
    return made;
  }();
  return schematic;
}

double median(std::vector<double> values) {
  std::ranges::sort(values);
  return values.empty() ? 0 : values[values.size() / 2];
}

void pump_for(int milliseconds) {
  QElapsedTimer clock;
  clock.start();
  while (clock.elapsed() < milliseconds) QCoreApplication::processEvents(QEventLoop::AllEvents, 2);
}

template <class Done>
void pump_till(Done done) {
  while (!done()) QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
}

void typing_twenty_characters(benchmark::State& state) {
  tervane_ui::testing::test_app();
  const auto& schematic = million();
  tervane_ui::runtime::Worker worker;
  worker.pool = std::make_shared<tervane_runtime::WorkerPool>(tervane_runtime::WorkerPoolOptions{.workers = 2});
  const auto setup = fixture::setup_for(schematic);

  // One count done directly: the median of nine, as the waits below are.
  Mapping mapping;
  mapping.rows.push_back(MappingRow{{fixture::stairs, {{"facing", std::string("north")}}}, "minecraft:stone", {}});
  std::vector<double> directs;
  for (int i = 0; i < 9; ++i) {
    QElapsedTimer clock;
    clock.start();
    benchmark::DoNotOptimize(tervane_schematic::replace::mapping_count(schematic, mapping, nullptr));
    directs.push_back(static_cast<double>(clock.nsecsElapsed()) / 1e6);
  }
  const double direct_ms = median(directs);

  std::vector<double> waits;
  std::vector<double> ratios;
  std::size_t most_at_once = 0;
  std::size_t started = 0;
  for (auto _ : state) {
    state.PauseTiming();
    ReplaceDialog dialog(setup, worker);
    pump_till([&] { return !dialog.document().loading(); });
    const std::uint64_t row = dialog.rows().at(0).id;
    const auto& targets = dialog.rows()[0].targets;
    dialog.choose_target(row, static_cast<std::size_t>(
                                  std::ranges::find(targets, "minecraft:stone", &BlockChoice::id) - targets.begin()));
    dialog.toggle_any(row);
    pump_till([&] { return std::holds_alternative<Counted>(dialog.preview()); });
    const std::size_t before = dialog.counts_started();
    state.ResumeTiming();

    // A keystroke every 30 ms, each changing the row's facing chip.
    for (int key = 0; key < 20; ++key) {
      dialog.choose_chip(row, 0, static_cast<std::size_t>(key % 5));
      if (key < 19) pump_for(30);
    }
    QElapsedTimer wait;
    wait.start();
    pump_till([&] { return std::holds_alternative<Counted>(dialog.preview()); });
    waits.push_back(static_cast<double>(wait.nsecsElapsed()) / 1e6);

    state.PauseTiming();
    // The same count done directly just after, so both see the same load on the machine.
    QElapsedTimer direct;
    direct.start();
    benchmark::DoNotOptimize(tervane_schematic::replace::mapping_count(schematic, mapping, nullptr));
    ratios.push_back(waits.back() / (static_cast<double>(direct.nsecsElapsed()) / 1e6));
    most_at_once = std::max(most_at_once, dialog.most_counts_at_once());
    started = dialog.counts_started() - before;
    state.ResumeTiming();
  }
  state.counters["direct_count_ms"] = direct_ms;
  const double wait_ms = median(waits);
  state.counters["last_count_wait_ms"] = wait_ms;
  state.counters["ratio"] = median(ratios);
  state.counters["most_at_once"] = static_cast<double>(most_at_once);
  state.counters["counts_started"] = static_cast<double>(started);
}
BENCHMARK(typing_twenty_characters)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(9);

}  // namespace replace_dialog_bench
