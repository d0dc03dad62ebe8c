/*
 * Checks the render thread from both ends: the mailbox by itself, then whole MapView objects whose
 * frames come back from the thread, and the text of the statistics line. The view tests talk to a
 * fake backend and wait with pump_until, because results arrive from another thread. GatedScene
 * takes the GL scene's place where a test must know which request the thread is holding.
 */
#include "tervane_ui/world_explorer/worker.hpp"

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <atomic>
#include <condition_variable>
#include <map>
#include <mutex>

#include "tervane_testkit/fake_map_backend.hpp"
#include "tervane_ui/i18n/texts.hpp"
#include "tervane_ui/test_app.hpp"
#include "tervane_ui/world_explorer/map_view.hpp"
#include "tervane_ui/world_explorer/notices.hpp"

namespace tervane_ui::world_explorer::worker_test {
namespace {

using tervane_map_render::frame::Error;
using tervane_map_render::frame::MapFrame;
using tervane_plugin_api::map::BaseMapInfo;
using Backend = tervane_testkit::FakeMapBackend<Command, Event>;
using worker::Mailbox;
using worker::Request;

// The lookup owns the map, so it can outlive this call. It tells a variable that is set but empty
// from one that is absent.
EnvLookup env_of(std::map<std::string, std::string> values) {
  return [values = std::move(values)](const char* name) -> std::optional<std::string> {
    const auto found = values.find(name);
    if (found == values.end()) return std::nullopt;
    return found->second;
  };
}

Request numbered(std::uint64_t frame_no) {
  Request request;
  request.frame_no = frame_no;
  return request;
}

// No thread runs here, so a take on an empty, open mailbox would block for good. A put or a close
// therefore comes before each take.
TEST(MapMailbox, APutWhileOneWaitsReplacesItAndClosingEndsTakes) {
  auto stats = std::make_shared<Stats>();
  Mailbox mailbox(stats);
  mailbox.put(numbered(1));
  mailbox.put(numbered(2));
  EXPECT_EQ(stats->get(Counter::Requested), 2u);
  EXPECT_EQ(stats->get(Counter::Coalesced), 1u);
  const auto taken = mailbox.take();
  EXPECT_EQ(taken.value_or(numbered(0)).frame_no, 2u);

  mailbox.close();
  mailbox.put(numbered(3));
  EXPECT_EQ(stats->get(Counter::Requested), 2u);
  EXPECT_FALSE(mailbox.take());
}

// Renders a grey frame of the asked size, each one only once the test lets it.
class GatedScene final : public worker::SceneRenderer {
 public:
  // Shared by the test and the scene. Once opened it stays open, so later frames pass straight
  // through; `started` is atomic because the test reads it without the mutex.
  struct Gate {
    std::mutex mutex;
    std::condition_variable opened;
    bool open = false;
    std::atomic<int> started{0};

    void release() {
      {
        // The flag changes under the mutex so that a render which has just found the gate shut
        // cannot miss the wake before it starts to wait.
        std::lock_guard lock(mutex);
        open = true;
      }
      opened.notify_all();
    }
  };

  explicit GatedScene(std::shared_ptr<Gate> gate) : gate_(std::move(gate)) {}
  std::string adapter() const override { return "gated"; }
  std::expected<MapFrame, Error> render(const Request& request) override {
    // Counted before the wait, so a count of 1 tells the test that the thread has taken a request
    // out of the mailbox and is held on it.
    ++gate_->started;
    std::unique_lock lock(gate_->mutex);
    gate_->opened.wait(lock, [&] { return gate_->open; });
    MapFrame frame;
    frame.width = request.width;
    frame.height = request.height;
    frame.pixels.assign(std::size_t{request.width} * request.height * 4, 0x80);
    return frame;
  }

 private:
  std::shared_ptr<Gate> gate_;
};

class MapRenderThread : public ::testing::Test {
 protected:
  MapRenderThread() {
    testing::test_app();
    i18n::apply_language(i18n::Language::English);
  }
  // The test's local views are destroyed before this runs. The join waits for a frame in progress,
  // so a gated render must have been released by then.
  ~MapRenderThread() override {
    i18n::apply_language(i18n::Language::SimplifiedChinese);
    worker::join_render_threads();
  }

  void connect(MapView& view) {
    auto [connection, ends] = make_connection();
    events_ = connection.events;
    backend_ = std::make_unique<Backend>(std::move(ends.commands), std::move(ends.events));
    view.connect(std::move(connection));
  }

  std::shared_ptr<EventChannel> events_;
  std::unique_ptr<Backend> backend_;
};

// Follows four requests. The thread is held on the first, the third replaces the second in the
// mailbox, and the reset makes both survivors stale: 3 requested, 1 coalesced, 2 rendered, 0
// shown. The fourth, asked for after the reset, is shown.
TEST_F(MapRenderThread, LatestRequestWinsAndAFrameAskedForBeforeAResetIsDiscarded) {
  auto gate = std::make_shared<GatedScene::Gate>();
  MapView view({}, env_of({{"TERVANE_MAP_BACKEND", "gl"}}));
  view.make_scene = [gate]() -> std::expected<std::unique_ptr<worker::SceneRenderer>, Error> {
    return std::make_unique<GatedScene>(gate);
  };
  connect(view);
  view.layout({0, 0, 64, 48});
  view.frame();
  // Without this wait the next request could replace the first while it is still in the mailbox,
  // and Coalesced would come to 2.
  ASSERT_TRUE(testing::pump_until([&] { return gate->started.load() == 1; }));
  view.frame();
  view.frame();  // replaces the one before while the thread is busy
  view.reset_view();
  gate->release();

  ASSERT_TRUE(testing::pump_until([&] { return view.stats->get(Counter::Discarded) == 2; }));
  EXPECT_EQ(view.stats->get(Counter::Requested), 3u);
  EXPECT_EQ(view.stats->get(Counter::Coalesced), 1u);
  EXPECT_EQ(view.stats->get(Counter::Rendered), 2u);
  EXPECT_EQ(view.stats->get(Counter::Shown), 0u);
  EXPECT_TRUE(view.image.isNull());

  view.frame();
  ASSERT_TRUE(testing::pump_until([&] { return !view.image.isNull(); }));
  EXPECT_EQ(view.shown_frame_no, view.frame_no);
  EXPECT_EQ(view.image.size(), QSize(64, 48));
  EXPECT_EQ(view.stats->get(Counter::Shown), 1u);
  // Bytes are counted for dropped frames too: 3 rendered frames of 12,288 bytes make 36,864.
  EXPECT_EQ(view.stats->get(Counter::FrameBytes), 3u * 64 * 48 * 4);
}

// Connecting is enough to start the thread and report the failure; no layout or frame is asked
// for.
TEST_F(MapRenderThread, ASceneThatCannotStartShowsNoGraphicsAdapter) {
  MapView view({}, env_of({{"TERVANE_MAP_BACKEND", "gl"}}));
  view.make_scene = []() -> std::expected<std::unique_ptr<worker::SceneRenderer>, Error> {
    return std::unexpected(Error::no_gpu());
  };
  connect(view);
  ASSERT_TRUE(testing::pump_until([&] { return view.no_gpu; }));
  EXPECT_EQ(view.notice, "NoGpu");
  EXPECT_EQ(problem_line(view),
            "No graphics adapter is available to draw the map. Try updating the graphics driver.");
}

// Leaves make_scene alone, so the frame comes from the view's own scene. Each tile gets one flat
// colour, and sampling at its centre stays clear of blending at the edges.
TEST_F(MapRenderThread, AGlFrameMatchesTheCpuPainterAtTileCentres) {
  MapView view({}, env_of({{"TERVANE_MAP_BACKEND", "gl"}}));
  connect(view);
  view.layout({0, 0, 640, 480});
  WorldContext world;
  world.world = WorldId{WorldId::Save{"game", "w"}};
  ASSERT_TRUE(backend_->send(event::Catalog{event::CatalogAnswer{
      {WorldMapContext{.context = world, .name = "w", .spawn = {}, .xaero_suggestion = {}}},
      MapProviders{.base_maps = {{"p", BaseMapInfo{.id = "seed", .title = "t", .dimensions = {}, .levels = {}}}},
                   .overlays = {}}}}));
  ASSERT_TRUE(testing::pump_until([&] { return view.world.has_value(); }));
  // Red follows x and green follows z through 60, 100, 140 and 180, so neighbouring tiles differ
  // and a shifted or mirrored map shows up.
  const auto shade = [](const TileKey& key) {
    return std::array<std::uint8_t, 3>{static_cast<std::uint8_t>(60 + (key.x & 3) * 40),
                                       static_cast<std::uint8_t>(60 + (key.z & 3) * 40), 170};
  };
  // Twelve requests are in flight at a time: answer round by round until every wanted tile is in.
  for (int round = 0; round < 20 && view.loaded.size() < view.wanted.size(); ++round) {
    backend_->pump();
    for (const auto& tile : backend_->seen_of<command::Tile>()) {
      if (view.loaded.contains(tile.request.key)) continue;
      std::vector<std::uint8_t> rgba(tervane_map_render::frame::tile_bytes);
      const auto colour = shade(tile.request.key);
      for (std::size_t i = 0; i < rgba.size(); i += 4) {
        rgba[i] = colour[0];
        rgba[i + 1] = colour[1];
        rgba[i + 2] = colour[2];
        rgba[i + 3] = 255;
      }
      view.event(event::Tile{
          tile.request.key, tile.generation,
          TileReply{TileReply::Image{tervane_plugin_api::map::ImageData{.width = 256, .height = 256, .rgba = rgba}}}});
    }
  }
  // Checked first because two empty sets would satisfy the size comparison below without one tile
  // being drawn.
  ASSERT_FALSE(view.wanted.empty());
  ASSERT_EQ(view.loaded.size(), view.wanted.size());
  view.frame();
  // Frames asked for while tiles were arriving may be shown first, so the wait is for this number.
  // It also ends on a render failure.
  const auto last = view.frame_no;
  ASSERT_TRUE(testing::pump_until([&] { return view.shown_frame_no == last || view.render_failure; }));
  ASSERT_FALSE(view.render_failure) << view.render_failure.value_or("");

  QImage cpu(640, 480, QImage::Format_ARGB32_Premultiplied);
  cpu.fill(Qt::black);
  {
    QPainter painter(&cpu);
    Frame frame{.tiles = view.scene_tiles(), .sprites = {}, .rectangles = {}, .centre_x = view.camera.x,
                .centre_z = view.camera.z, .scale = view.camera.scale, .chunk_grid = false, .region_lines = false};
    Painter cpu_painter;
    Stats stats;
    cpu_painter.paint(painter, frame, QRectF(0, 0, 640, 480), 1.0, stats);
  }
  int compared = 0;
  for (const auto& key : view.wanted) {
    // Puts the tile's centre, in blocks, on the image, whose middle (320, 240) looks at the
    // camera. With a span of 256, a camera at 0 and a scale of 1 block per pixel, tile 0 lands at
    // x = 128 + 320 = 448.
    const double span = tervane_core::worlds::map::tile_blocks(key.level);
    const double x = (key.x * span + span / 2 - view.camera.x) / view.camera.scale + 320;
    const double y = (key.z * span + span / 2 - view.camera.z) / view.camera.scale + 240;
    if (x < 0 || y < 0 || x >= 640 || y >= 480) continue;
    const QPoint at(static_cast<int>(x), static_cast<int>(y));
    const QColor gpu = view.image.pixelColor(at);
    const QColor painted = cpu.pixelColor(at);
    const auto colour = shade(key);
    EXPECT_NEAR(gpu.red(), painted.red(), 2) << key.x << "," << key.z;
    EXPECT_NEAR(gpu.green(), painted.green(), 2) << key.x << "," << key.z;
    EXPECT_NEAR(gpu.blue(), painted.blue(), 2) << key.x << "," << key.z;
    // Ties the painter to the known colour as well, so the two images cannot agree by both being
    // blank.
    EXPECT_EQ(painted.red(), colour[0]);
    ++compared;
  }
  EXPECT_GE(compared, 2);
}

// Times go in as microseconds and are printed as mean milliseconds. Render time divides by
// Rendered (10,000 / 4 is 2.50 ms), request-to-shown time by Shown (30,000 / 3 is 10.00 ms).
TEST(MapStatsLine, FixedDecimalsAndZerosWhenNothingWasDrawn) {
  Snapshot nothing;
  Snapshot frames;
  for (auto [counter, value] : std::initializer_list<std::pair<Counter, std::uint64_t>>{
           {Counter::Requested, 10}, {Counter::Coalesced, 3}, {Counter::Rendered, 4}, {Counter::Shown, 3},
           {Counter::Discarded, 1}, {Counter::RenderTime, 10'000}, {Counter::EncodeTime, 1'000},
           {Counter::WaitTime, 2'000}, {Counter::CopyTime, 3'000}, {Counter::QueueTime, 600},
           {Counter::RequestToShownTime, 30'000}, {Counter::ImageTime, 1'500}, {Counter::ShownToPaintTime, 900},
           {Counter::PaintsOfShownFrames, 3}, {Counter::RefreshTime, 100}, {Counter::Refreshes, 4},
           {Counter::FrameBytes, 8'192'000}}) {
    frames.counts[static_cast<std::size_t>(counter)] = value;
  }
  // With canvas counters set and no requests the line takes its other form: 40 tiles over 3 paints
  // round to 13, 5 sprites to 2, while new images stay a total.
  Snapshot canvas;
  canvas.counts[static_cast<std::size_t>(Counter::CanvasPaints)] = 3;
  canvas.counts[static_cast<std::size_t>(Counter::CanvasCpuTime)] = 10'000;
  canvas.counts[static_cast<std::size_t>(Counter::CanvasTiles)] = 40;
  canvas.counts[static_cast<std::size_t>(Counter::CanvasSprites)] = 5;
  canvas.counts[static_cast<std::size_t>(Counter::CanvasNewImages)] = 7;
  canvas.counts[static_cast<std::size_t>(Counter::RefreshTime)] = 1'000;
  canvas.counts[static_cast<std::size_t>(Counter::Refreshes)] = 2;

  EXPECT_EQ(nothing.line(),
            "requested 0 (coalesced 0) rendered 0 shown 0 discarded 0 (0%) | render 0.00 ms [encode 0.00 wait 0.00 "
            "copy 0.00] queue 0.00 | request->shown 0.00 ms, image 0.00 ms, shown->paint 0.00 ms, refresh 0.000 ms x0 "
            "| 0.0 MB/frame");
  EXPECT_EQ(frames.line(),
            "requested 10 (coalesced 3) rendered 4 shown 3 discarded 1 (25%) | render 2.50 ms [encode 0.25 wait 0.50 "
            "copy 0.75] queue 0.15 | request->shown 10.00 ms, image 0.50 ms, shown->paint 0.30 ms, refresh 0.025 ms "
            "x4 | 2.0 MB/frame");
  EXPECT_EQ(canvas.line(),
            "canvas: 3 paints, 3.333 ms CPU each (13 tiles, 2 sprites, 7 new images) | refresh 0.500 ms x2");
}

TEST(MapStatsLine, PrintedEveryTwoWholeSecondsWhileTheVariableIsPresentEvenEmpty) {
  testing::test_app();
  // The view's clock reads this variable by reference, so moving it on moves the view's time
  // without a real wait.
  auto now = std::chrono::steady_clock::time_point{};
  std::vector<std::string> printed;
  MapView view({}, env_of({{"TERVANE_MAP_STATS", ""}}), nullptr, [&] { return now; },
               [&](std::string_view line) { printed.emplace_back(line); });
  ASSERT_TRUE(view.stats_printer.on());
  view.stats->add(Counter::Refreshes, 2);
  now += std::chrono::milliseconds(1999);
  view.painted();
  EXPECT_TRUE(printed.empty());
  now += std::chrono::milliseconds(1);
  view.painted();
  ASSERT_EQ(printed.size(), 1u);
  EXPECT_TRUE(printed[0].starts_with("[map-stats] requested 0")) << printed[0];
  EXPECT_TRUE(printed[0].ends_with("refresh 0.000 ms x2 | 0.0 MB/frame\n")) << printed[0];

  MapView quiet({}, env_of({}), nullptr, [&] { return now; }, [&](std::string_view line) { printed.emplace_back(line); });
  now += std::chrono::seconds(10);
  quiet.painted();
  EXPECT_FALSE(quiet.stats_printer.on());
  EXPECT_EQ(printed.size(), 1u);
}

}  // namespace
}  // namespace tervane_ui::world_explorer::worker_test
