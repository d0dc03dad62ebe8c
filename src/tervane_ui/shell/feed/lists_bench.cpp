// Applying one list reload on the UI thread: 2,000 games, 500 tasks (half of them finished) and
// 20 accounts turned into cards and rows and stored in the live model. It must stay within a
// quarter of a 60 Hz frame; `vs_frame` is the time over 16.7 ms.
#include <benchmark/benchmark.h>

#include <string>

#include "tervane_ui/live/live_model.hpp"
#include "tervane_ui/shell/feed/feed.hpp"

namespace lists_bench {

using namespace tervane_ui;

// Builds the input once, with ids and times derived from the loop index, so each run measures the
// same data.
shell::feed::ListsRead big_reload() {
  shell::feed::ListsRead read;
  for (int i = 0; i < 2'000; ++i) {
    tervane_core::instances::InstanceRecord record;
    record.id = "game-" + std::to_string(i);
    record.name = "Game number " + std::to_string(i);
    record.game_version = "1.21.4";
    record.created_at = 1'700'000'000 + static_cast<std::uint64_t>(i);
    // Every third game has been played, 667 of the 2,000; the others leave `last_played` unset.
    // Every fiftieth is a favourite, 40 in all.
    if (i % 3 == 0) record.last_played = 1'700'100'000 + static_cast<std::uint64_t>(i);
    record.favorite = i % 50 == 0;
    read.records.push_back(std::move(record));
  }
  // Each turn adds one active and one finished task, so 250 turns give the 500.
  for (int i = 0; i < 250; ++i) {
    tervane_core::activity::ActiveTask task;
    task.id = static_cast<std::uint64_t>(i);
    task.label = tervane_core::activity::TaskLabel::typed(tervane_core::activity::TaskAction::InstallGame, "Game");
    task.instance_id = "game-" + std::to_string(i);
    task.progress = tervane_core::activity::TaskProgress{static_cast<std::uint64_t>(i) * 1'000, 1'000'000};
    read.activity.active.push_back(std::move(task));
    tervane_core::activity::FinishedTask finished;
    finished.label = tervane_core::activity::TaskLabel::text("Done");
    finished.finished = 1'700'000'000;
    read.activity.finished.push_back(std::move(finished));
  }
  for (int i = 0; i < 20; ++i) {
    tervane_core::settings::AccountEntry account;
    account.name = "Player" + std::to_string(i);
    read.settings.accounts.push_back(std::move(account));
  }
  return read;
}

// Times the conversion and storing of cards, activity, speed and accounts. Presets, collections
// and the home refresh, which lists::apply also does, are not in the figure.
void apply_one_reload(benchmark::State& state) {
  const auto read = big_reload();
  const live::BuiltInServer built_in{"https://littleskin.cn/api/yggdrasil/", "https://littleskin.cn"};
  live::LiveModel model;
  std::uint64_t now_ms = 1'700'200'000'000;
  for (auto _ : state) {
    // The clock moves on a second per pass, so the seconds value handed to the cards and rows
    // differs each time.
    now_ms += 1'000;
    model.set_library(live::library_cards(read.records, now_ms / 1000));
    model.set_activity(live::activity_rows(read.activity, now_ms / 1000), now_ms);
    model.set_speed(read.activity.traffic, now_ms);
    model.set_accounts(live::account_rows(read.settings, built_in));
    benchmark::DoNotOptimize(model.library.data());
  }
  // The rate flag divides iterations / 60 by the elapsed time and the invert flag turns that over,
  // which leaves seconds per pass times 60. A pass of 2 ms gives 0.12; the quarter frame is 0.25,
  // about 4.2 ms.
  state.counters["vs_frame"] = benchmark::Counter(static_cast<double>(state.iterations()) * (1.0 / 60.0),
                                                  benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(apply_one_reload)->Unit(benchmark::kMillisecond);

}  // namespace lists_bench
