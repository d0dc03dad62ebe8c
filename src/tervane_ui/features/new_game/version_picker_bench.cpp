// The version picker with 1,000 versions against a bare `QListView` over a
// `QSortFilterProxyModel` (fixed string, any case) of the same 1,000 ids, off screen: one search
// keystroke, filtered and painted. The time reported is the picker's; `vs_bare` is the picker's
// time over the bare list's, which must stay at or below 1.5.
#include <QApplication>
#include <QElapsedTimer>
#include <QListView>
#include <QSortFilterProxyModel>
#include <QStringListModel>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "tervane_ui/features/new_game/version_picker.hpp"

namespace version_picker_bench {

using namespace tervane_ui::features::new_game;

QApplication& app() {
  static QApplication* made = [] {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static int argc = 1;
    static char name[] = "version_picker_bench";
    static char* argv[] = {name, nullptr};
    return new QApplication(argc, argv);
  }();
  return *made;
}

constexpr int versions = 1'000;

// Releases, snapshots and pre-releases, as a catalogue has them.
std::vector<Choice> choices() {
  std::vector<Choice> out;
  for (int i = 0; i < versions; ++i) {
    switch (i % 4) {
      case 0: out.push_back({"1." + std::to_string(i / 40) + "." + std::to_string(i % 40), {}, true}); break;
      case 1: out.push_back({std::to_string(20 + i / 100) + "w" + std::to_string(i % 52) + "a", "Snapshot", false}); break;
      case 2: out.push_back({"1." + std::to_string(i / 40) + "-pre" + std::to_string(i % 7), "Pre-release", false}); break;
      default: out.push_back({"1." + std::to_string(i / 40) + "." + std::to_string(i % 40) + "-rc1", "Release candidate", false});
    }
  }
  return out;
}

void version_picker_keystroke(benchmark::State& state) {
  app();
  const std::vector<Choice> all = choices();
  VersionPicker picker;
  PickerState picker_state{.id = "bench", .offers_all = true, .placeholder = "Choose"};
  picker_state.set_choices(all, std::nullopt);
  picker.show_state(picker_state);
  picker.show();
  picker.open_popup();

  QStringList ids;
  for (const auto& c : all) ids << QString::fromStdString(c.version);
  QStringListModel rows(ids);
  QSortFilterProxyModel filter;
  filter.setSourceModel(&rows);
  filter.setFilterCaseSensitivity(Qt::CaseInsensitive);
  QListView list;
  list.setModel(&filter);
  list.resize(424, 300);
  list.show();
  QCoreApplication::processEvents();

  // Typing "1.2" one character after another, then clearing, again and again.
  const QString typed[] = {"1", "1.", "1.2", ""};
  std::size_t at = 0;
  double picker_total = 0;
  double bare_total = 0;
  QElapsedTimer clock;
  for (auto _ : state) {
    const QString& text = typed[at++ % 4];
    clock.start();
    picker.set_search(text);
    QCoreApplication::processEvents();
    const double picker_time = static_cast<double>(clock.nsecsElapsed()) * 1e-9;
    clock.start();
    filter.setFilterFixedString(text);
    QCoreApplication::processEvents();
    bare_total += static_cast<double>(clock.nsecsElapsed()) * 1e-9;
    picker_total += picker_time;
    state.SetIterationTime(picker_time);
  }
  state.counters["vs_bare"] = bare_total > 0 ? picker_total / bare_total : 0;
}
BENCHMARK(version_picker_keystroke)->UseManualTime()->Unit(benchmark::kMicrosecond);

}  // namespace version_picker_bench
