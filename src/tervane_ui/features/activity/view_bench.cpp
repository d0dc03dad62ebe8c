// The Activity page under load: applying inputs of 500 rows (20 opened onto 8 files each) and
// painting the page off screen must fit in one 60 Hz frame (`vs_frame`: the time over 16.7 ms);
// a scroll step over those rows may cost at most twice the same step of a bare QListView of
// 500 rows (`vs_list_view`).
#include <QImage>
#include <QListView>
#include <QScrollArea>
#include <QScrollBar>
#include <QStringListModel>
#include <chrono>

#include <benchmark/benchmark.h>

#include "tervane_ui/assets/fonts.hpp"
#include "tervane_ui/features/activity/view.hpp"
#include "tervane_ui/test_app.hpp"

namespace view_bench {

using namespace tervane_ui;
using features::activity::Activity;
using features::activity::ActivityInputs;
using features::activity::ActivityPage;

ActivityInputs many_rows(std::uint64_t round) {
  ActivityInputs inputs;
  for (std::uint64_t i = 0; i < 500; ++i) {
    live::ActivityRow row;
    row.running_id = i + 1;
    row.cancel = i + 1;
    row.pause = i + 1;
    row.label = "Install game number " + std::to_string(i);
    row.game = "Game " + std::to_string(i);
    row.in_bytes = true;
    row.progress = std::pair<std::uint64_t, std::uint64_t>{round * 1'000 + i, 50'000'000};
    row.fraction = static_cast<float>(row.progress->first) / 50'000'000.0f;
    row.rate = 1'000'000.0;
    if (i < 20) {
      live::RowDownloads downloads;
      for (int f = 0; f < 8; ++f) {
        tervane_core::activity::FileDownload file;
        file.id = std::to_string(i) + "-" + std::to_string(f);
        file.name = "library-" + std::to_string(f) + ".jar";
        file.total = 1'000'000;
        file.received = round * 10 + static_cast<std::uint64_t>(f);
        file.source = "https://mirror.example/lib/" + file.name;
        file.attempt = 1;
        downloads.files.push_back(std::move(file));
      }
      row.downloads = std::move(downloads);
    }
    inputs.rows.push_back(std::move(row));
  }
  inputs.speed = 2'000'000.0 + static_cast<double>(round);
  inputs.connections = 12;
  inputs.connection_limit = 16;
  return inputs;
}

void open_twenty(Activity& activity) {
  for (std::uint64_t i = 1; i <= 20; ++i) activity.apply_view_intent({2, i});
}

void activity_apply_500_rows_and_paint(benchmark::State& state) {
  testing::test_app();
  assets::register_fonts();
  Activity activity;
  open_twenty(activity);
  ActivityPage page(activity, {});
  page.resize(1280, 800);
  page.show();
  QImage target(page.size(), QImage::Format_ARGB32_Premultiplied);
  std::uint64_t round = 0;
  activity.set_inputs(many_rows(round));  // the page as it stands between two reloads
  page.render(&target);
  for (auto _ : state) {
    activity.set_inputs(many_rows(++round));  // every row changed
    page.render(&target);
    benchmark::DoNotOptimize(target.constBits());
  }
  state.counters["vs_frame"] = benchmark::Counter(static_cast<double>(state.iterations()) * (1.0 / 60.0),
                                                  benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(activity_apply_500_rows_and_paint)->Unit(benchmark::kMillisecond)->MinTime(2.0);

void activity_scroll_step_vs_list_view(benchmark::State& state) {
  testing::test_app();
  assets::register_fonts();
  Activity activity;
  open_twenty(activity);
  activity.set_inputs(many_rows(1));
  ActivityPage page(activity, {});
  page.resize(1280, 800);
  page.show();
  auto* scroller = page.findChild<QScrollArea*>();
  QStringList texts;
  for (int i = 0; i < 500; ++i) texts << QStringLiteral("Install game number %1").arg(i);
  QStringListModel model(texts);
  QListView list;
  list.setModel(&model);
  list.resize(1280, 800);
  list.show();
  QImage target(1280, 800, QImage::Format_ARGB32_Premultiplied);
  auto step = [&target](QAbstractScrollArea& area) {
    QScrollBar* bar = area.verticalScrollBar();
    const int next = bar->value() + 3 * bar->singleStep();
    bar->setValue(next > bar->maximum() ? 0 : next);
    area.viewport()->render(&target);
    benchmark::DoNotOptimize(target.constBits());
  };
  double page_seconds = 0;
  double list_seconds = 0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    step(*scroller);
    const auto middle = std::chrono::steady_clock::now();
    step(list);
    const auto end = std::chrono::steady_clock::now();
    const double page_step = std::chrono::duration<double>(middle - start).count();
    page_seconds += page_step;
    list_seconds += std::chrono::duration<double>(end - middle).count();
    state.SetIterationTime(page_step);
  }
  state.counters["vs_list_view"] = list_seconds > 0 ? page_seconds / list_seconds : 0.0;
}
BENCHMARK(activity_scroll_step_vs_list_view)->UseManualTime()->Unit(benchmark::kMicrosecond);

}  // namespace view_bench
