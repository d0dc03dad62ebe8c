// The log viewer's two costly moments, each beside its yardstick:
// - a search keystroke over a 64 MiB log (filtering, then a repaint of the rows in view)
//   against `grep -c -i -F` of the same query over the whole file, its count read back;
//   `ratio` is ours over grep's (at most 4);
// - scrolling a 500,000-line log to its end and repainting, against a bare QListView of the
//   same lines; `ratio` is ours over the bare list's, `of_frame` ours over a 60 Hz frame.
#include <QApplication>
#include <QListView>
#include <QScrollBar>
#include <QStringListModel>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "tervane_ui/instance_detail/diagnostics/logs.hpp"
#include "tervane_ui/instance_detail/diagnostics/panel.hpp"
#include "tervane_ui/kit/style.hpp"
#include "tervane_ui/test_app.hpp"

namespace diagnostics_bench {

namespace logs = tervane_ui::instance_detail::diagnostics::logs;
using tervane_ui::instance_detail::diagnostics::LogList;
using Clock = std::chrono::steady_clock;

// The program's one application, shared with its other benchmarks: a second one of its own
// would be destroyed at exit after the first and crash.
QApplication& app() { return tervane_ui::testing::test_app(); }

// A game log of about `bytes`: timed lines of four levels, some of them long.
std::string game_log(std::size_t bytes) {
  static const char* const levels[] = {"INFO", "WARN", "ERROR", "DEBUG"};
  std::string text;
  text.reserve(bytes + 256);
  for (std::size_t i = 0; text.size() < bytes; ++i) {
    text += "[12:";
    text += std::to_string(10 + i % 50);
    text += ":00] [Render thread/";
    text += levels[i % 4];
    text += "]: Loaded chunk section ";
    text += std::to_string(i);
    text += i % 97 == 0 ? " with a Mixin apply failure in net.minecraft.client.renderer.LevelRenderer"
                        : " of the overworld from region storage";
    text += '\n';
  }
  return text;
}

double seconds_of(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

void search_keystroke_64mib(benchmark::State& state) {
  app();
  const auto text = std::make_shared<const std::string>(game_log(64u << 20));
  const auto file = std::filesystem::temp_directory_path() / "tervane-diagnostics-bench.log";
  std::ofstream(file, std::ios::binary) << *text;
  const char* queries[] = {"mixin", "mixin apply", "overworld", "chunk section 12"};
  // grep's best of three for each query, as the yardstick.
  double grep_total = 0;
  for (const char* query : queries) {
    double best = 1e9;
    for (int i = 0; i < 3; ++i) {
      // The count is read back through a pipe: with its output on /dev/null, GNU grep stops at
      // the first match instead of reading the whole file.
      const std::string command = "grep -c -i -F '" + std::string(query) + "' '" + file.string() + "'";
      const auto start = Clock::now();
      FILE* pipe = popen(command.c_str(), "r");
      if (pipe == nullptr) return state.SkipWithError("grep did not run");
      char count[32] = {};
      const bool answered = std::fgets(count, sizeof count, pipe) != nullptr;
      if (pclose(pipe) != 0 || !answered) return state.SkipWithError("grep did not count");
      best = std::min(best, seconds_of(Clock::now() - start));
    }
    grep_total += best;
  }
  logs::LineCache cache;
  (void)cache.rows(text, "", logs::all_levels, false);  // the split is made when the log is read
  std::size_t key = 0;
  double ours_total = 0;
  std::size_t counted = 0;
  for (auto _ : state) {
    const char* query = queries[key++ % std::size(queries)];
    const auto start = Clock::now();
    auto rows = cache.rows(text, query, logs::all_levels, false);
    LogList list(rows, tervane_ui::kit::body());
    list.resize(900, 600);
    list.grab();  // the rows in view, painted
    ours_total += seconds_of(Clock::now() - start);
    ++counted;
  }
  std::filesystem::remove(file);
  const double ours = ours_total / static_cast<double>(counted);
  const double grep = grep_total / static_cast<double>(std::size(queries));
  state.counters["ratio"] = ours / grep;
  std::printf("search keystroke over 64 MiB: %.1f ms, grep -c -i -F %.1f ms, ratio %.2f (at most 4)\n", ours * 1e3,
              grep * 1e3, ours / grep);
  if (ours / grep > 4) state.SkipWithError("above its target: a keystroke costs more than 4 whole-file greps");
}
BENCHMARK(search_keystroke_64mib)->Unit(benchmark::kMillisecond)->Iterations(8);

void scroll_to_end_500k(benchmark::State& state) {
  app();
  std::string text;
  for (int i = 0; i < 500'000; ++i) text += "[12:00:00] [main/INFO]: line " + std::to_string(i) + " of the log\n";
  const auto shared = std::make_shared<const std::string>(std::move(text));
  logs::LineCache cache;
  auto rows = cache.rows(shared, "", logs::all_levels, false);
  LogList ours(rows, tervane_ui::kit::body());
  QStringList lines;
  lines.reserve(static_cast<qsizetype>(rows->lines.size()));
  for (std::size_t i = 0; i < rows->lines.size(); ++i) {
    const auto line = rows->lines[i].text;
    lines << QString::fromUtf8(line.data(), static_cast<qsizetype>(line.size()));
  }
  QStringListModel model(lines);
  QListView bare;
  bare.setUniformItemSizes(true);
  bare.setModel(&model);
  for (QListView* view : {static_cast<QListView*>(&ours), &bare}) {
    view->resize(900, 600);
    view->show();
  }
  QApplication::processEvents();
  auto scroll = [](QListView& view) {
    view.verticalScrollBar()->setValue(0);
    view.viewport()->repaint();
    const auto start = Clock::now();
    view.scrollToBottom();
    view.viewport()->repaint();
    return Clock::now() - start;
  };
  double ours_total = 0;
  double bare_total = 0;
  std::size_t counted = 0;
  for (auto _ : state) {
    ours_total += seconds_of(scroll(ours));
    bare_total += seconds_of(scroll(bare));
    ++counted;
  }
  const double mine = ours_total / static_cast<double>(counted);
  const double theirs = bare_total / static_cast<double>(counted);
  state.counters["ratio"] = mine / theirs;
  state.counters["of_frame"] = mine * 60.0;
  std::printf("scroll to the end of 500,000 lines: %.2f ms (%.2f of a 60 Hz frame, at most 0.25), bare list %.2f ms, "
              "ratio %.2f (at most 1.5)\n",
              mine * 1e3, mine * 60.0, theirs * 1e3, mine / theirs);
}
BENCHMARK(scroll_to_end_500k)->Unit(benchmark::kMillisecond)->Iterations(50);

}  // namespace diagnostics_bench
