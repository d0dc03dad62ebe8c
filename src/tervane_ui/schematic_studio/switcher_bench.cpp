// A keystroke in the file switcher over 5,000 schematics against a bare QSortFilterProxyModel
// over the same paths (target: at most 1.5 times), and the switcher's rows rebuilt only when
// the file tree moved (counter `rows_built` stays at 5,000 over every keystroke).
//
// Scrolling the catalogue and the switcher end to end over 5,000 listed, read and pictured
// schematics: no file is read and no picture asked or decoded again (counters
// `reads_while_scrolling`, `pictures_asked_while_scrolling` and `pictures_replaced` stay 0), and
// the switcher scales each picture at most once (`scaled_per_picture` at most 1).
//
// Listing, reading and picturing 5,000 schematics with the catalogue shown against without it:
// the UI thread's processor time over three interleaved runs of each (`bare_min`, `bare_median`,
// `shown_min`, `shown_median`, in seconds) and `ratio` of the medians; every read and picture
// changes the cards in place, so the ratio stays near 1.
#include <QBuffer>
#include <QImage>
#include <QListView>
#include <QScrollBar>
#include <QSortFilterProxyModel>
#include <QStringListModel>
#include <QTimer>
#include <algorithm>
#include <array>
#include <atomic>
#include <ctime>
#include <fmt/format.h>
#include <optional>
#include <thread>
#include <unordered_map>
#include <utility>

#include <benchmark/benchmark.h>

#include "tervane_schematic/document.hpp"
#include "tervane_ui/schematic_studio/pane.hpp"
#include "tervane_ui/schematic_studio/studio_view.hpp"
#include "tervane_ui/schematic_studio/switcher.hpp"
#include "tervane_ui/test_app.hpp"

namespace switcher_bench {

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

// A back end on its own thread that lists the paths, answers every read with a small schematic
// (the last hundred repeat the first hundred's blocks) and every picture with one small PNG,
// counting what it was asked.
class CountingBackEnd {
 public:
  CountingBackEnd(StudioView& view, std::vector<std::string> paths) {
    for (std::size_t i = 0; i < paths.size(); ++i) {
      schematics_.push_back(schematic(i % (paths.size() - 100)));
    }
    QImage picture(80, 60, QImage::Format_ARGB32);
    picture.fill(Qt::transparent);
    for (int y = 20; y < 50; ++y) {
      for (int x = 20; x < 60; ++x) picture.setPixel(x, y, qRgba(90, 140, 70, 255));
    }
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    picture.save(&buffer, "PNG");
    png_.assign(png.begin(), png.end());

    auto [connection, ends] = make_connection();
    commands_ = ends.commands;
    thread_ = std::thread([this, events = ends.events, paths = std::move(paths)] {
      std::unordered_map<std::string, std::size_t> index;
      for (std::size_t i = 0; i < paths.size(); ++i) index.emplace(paths[i], i);
      while (auto command = commands_->recv()) {
        if (std::holds_alternative<command::Files>(*command)) {
          events.send(event::Files{paths});
        } else if (const auto* read = std::get_if<command::Read>(&*command)) {
          ++reads;
          const Bytes& bytes = schematics_[index.at(read->file)];
          events.send(event::Read{read->file, FileRead{bytes, FileInfo{"00", bytes.size(), 1}}});
        } else if (const auto* thumbnail = std::get_if<command::Thumbnail>(&*command)) {
          ++pictures;
          events.send(event::Thumbnail{png_, thumbnail->file});
        }
      }
    });
    view.connect(std::move(connection));
  }
  ~CountingBackEnd() {
    commands_->close();
    thread_.join();
  }
  CountingBackEnd(const CountingBackEnd&) = delete;
  CountingBackEnd& operator=(const CountingBackEnd&) = delete;

  std::atomic<int> reads = 0;
  std::atomic<int> pictures = 0;

 private:
  // A row of `1 + n / 40` blocks of one of forty kinds: each n its own fingerprint.
  static Bytes schematic(std::size_t n) {
    kelvara::universal_schematic::UniversalSchematic made("s");
    const int length = 1 + static_cast<int>(n / 40);
    auto region = kelvara::region::Region::try_new("s", {0, 0, 0}, {length, 1, 1}).value();
    const kelvara::block_state::BlockState block(fmt::format("minecraft:kind_{}", n % 40));
    for (int x = 0; x < length; ++x) region.set_block(x, 0, 0, block);
    made.add_region(std::move(region));
    return tervane_schematic::document::to_litematic_bytes(made).value();
  }

  std::vector<Bytes> schematics_;
  Bytes png_;
  std::shared_ptr<CommandChannel> commands_;
  std::thread thread_;
};

// Steps the scroll bar from top to bottom a page at a time, painting the view at each stop;
// gives the number of stops.
int scroll_end_to_end(QAbstractScrollArea& area) {
  QScrollBar& bar = *area.verticalScrollBar();
  int stops = 0;
  for (int value = 0;; value = std::min(bar.maximum(), value + bar.pageStep())) {
    bar.setValue(value);
    area.viewport()->repaint();
    ++stops;
    if (value == bar.maximum()) break;
  }
  return stops;
}

void BM_scroll_catalogue_and_switcher(benchmark::State& state) {
  tervane_ui::testing::test_app();
  tervane_ui::runtime::Worker worker;
  worker.pool = std::make_shared<tervane_runtime::WorkerPool>(tervane_runtime::WorkerPoolOptions{.workers = 2});
  StudioView view(worker, "game", "/g/schematics", /*windowed=*/false, {});
  CountingBackEnd back_end(view, switcher_paths());
  const bool settled = tervane_ui::testing::pump_until(
      [&] {
        return std::cmp_equal(view.tree().fingerprints.size(), kSwitcherFiles) &&
               std::cmp_equal(view.thumbnails().size(), kSwitcherFiles) &&
               !view.thumbnail_asked() && view.decoding() == 0;
      },
      std::chrono::minutes(5));
  if (!settled) {
    state.SkipWithError("the files were not all read and pictured");
    return;
  }
  CataloguePane pane(view);
  pane.resize(1120, 760);
  pane.show();
  QWidget host;
  host.resize(600, 120);
  auto* key = new SwitcherKey(view, &host);
  host.show();
  key->open();
  QCoreApplication::processEvents();  // the windows shown, so a repaint paints
  auto& delegate = dynamic_cast<SwitcherDelegate&>(*key->list()->itemDelegate());
  if (key->filter().rowCount() != kSwitcherFiles || !key->list()->isVisible()) {
    state.SkipWithError("the switcher does not list every file");
    return;
  }
  std::unordered_map<std::string, qint64> decoded;
  for (const auto& [file, image] : view.thumbnails()) decoded.emplace(file, image.cacheKey());
  const int reads = back_end.reads;
  const int pictures = back_end.pictures;

  int stops = 0;
  for (auto _ : state) {
    stops = scroll_end_to_end(pane.grid()) + scroll_end_to_end(*key->list());
  }

  QCoreApplication::processEvents();
  int replaced = 0;
  for (const auto& [file, image] : view.thumbnails()) replaced += decoded.at(file) != image.cacheKey() ? 1 : 0;
  state.counters["stops"] = stops;
  state.counters["files_read"] = reads;
  state.counters["pictures_decoded"] = pictures;
  state.counters["reads_while_scrolling"] = back_end.reads - reads;
  state.counters["pictures_asked_while_scrolling"] = back_end.pictures - pictures;
  state.counters["pictures_replaced"] = replaced;
  state.counters["scaled_per_picture"] = static_cast<double>(delegate.scaled()) / kSwitcherFiles;
  if (pane.grid().painted_cards() == 0 || delegate.scaled() == 0) {
    state.SkipWithError("nothing was painted");
  } else if (back_end.reads != reads || back_end.pictures != pictures || replaced != 0 ||
      delegate.scaled() > static_cast<std::uint64_t>(kSwitcherFiles)) {
    state.SkipWithError("scrolling read a file or decoded a picture again");
  }
}
BENCHMARK(BM_scroll_catalogue_and_switcher)->Unit(benchmark::kMillisecond)->Iterations(3);

// Processor time of the calling thread, in seconds.
double thread_seconds() {
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

struct Scan {
  double seconds = -1;
  int changes = 0;
  int paints = 0;
};

// Counts the paints of the widget it watches.
class PaintCounter : public QObject {
 public:
  using QObject::QObject;
  int paints = 0;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Paint) ++paints;
    return QObject::eventFilter(watched, event);
  }
};

// One scan from the listing to the last picture, with or without the catalogue on screen: the
// UI thread's processor time (negative when the scan did not end), the view's changes and the
// catalogue's paints.
Scan scan(bool shown) {
  tervane_ui::runtime::Worker worker;
  worker.pool = std::make_shared<tervane_runtime::WorkerPool>(tervane_runtime::WorkerPoolOptions{.workers = 2});
  StudioView view(worker, "game", "/g/schematics", /*windowed=*/false, {});
  Scan out;
  QObject::connect(&view, &StudioView::changed, [&] { ++out.changes; });
  PaintCounter counter;
  std::optional<CataloguePane> pane;
  if (shown) {
    pane.emplace(view);
    pane->resize(1120, 760);
    pane->grid().viewport()->installEventFilter(&counter);
    pane->show();
    QCoreApplication::processEvents();
  }
  // Waits for events instead of polling, so the time counted is the work they bring; the timer
  // only looks at the clock now and then.
  QTimer tick;
  tick.start(20);
  CountingBackEnd back_end(view, switcher_paths());  // its answers wait for the loop below
  QElapsedTimer clock;
  clock.start();
  const double start = thread_seconds();
  while (!(std::cmp_equal(view.tree().fingerprints.size(), kSwitcherFiles) &&
           std::cmp_equal(view.thumbnails().size(), kSwitcherFiles) && !view.thumbnail_asked() &&
           view.decoding() == 0)) {
    if (clock.elapsed() > std::chrono::milliseconds(std::chrono::minutes(10)).count()) return out;
    QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
  }
  QCoreApplication::processEvents();  // the last repaint
  out.seconds = thread_seconds() - start;
  out.paints = counter.paints;
  return out;
}

double median_of(std::array<double, 3> runs) {
  std::ranges::sort(runs);
  return runs[1];
}

void BM_scan_with_catalogue_shown(benchmark::State& state) {
  tervane_ui::testing::test_app();
  std::array<double, 3> bare{};
  std::array<double, 3> shown{};
  Scan last;
  for (auto _ : state) {
    for (std::size_t run = 0; run < 3; ++run) {
      bare[run] = scan(false).seconds;
      last = scan(true);
      shown[run] = last.seconds;
    }
  }
  if (std::ranges::min(bare) < 0 || std::ranges::min(shown) < 0) {
    state.SkipWithError("a scan did not end");
    return;
  }
  state.counters["bare_min"] = std::ranges::min(bare);
  state.counters["bare_median"] = median_of(bare);
  state.counters["shown_min"] = std::ranges::min(shown);
  state.counters["shown_median"] = median_of(shown);
  state.counters["ratio"] = median_of(shown) / median_of(bare);
  state.counters["changes"] = last.changes;
  state.counters["paints"] = last.paints;
}
BENCHMARK(BM_scan_with_catalogue_shown)->Unit(benchmark::kSecond)->Iterations(1);

}  // namespace switcher_bench
