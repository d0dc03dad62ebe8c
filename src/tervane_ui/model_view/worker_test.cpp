/*
 * Runs the preview worker over a scripted scene, so the order in which jobs, views and state
 * changes reach the scene can be checked without drawing anything. The fixture starts the worker
 * with a FakeScene that shares a Journal with the test: the scene notes its calls there and the
 * test reads them back. A test that needs a busy worker holds one render at the Journal's gate,
 * queues its work, opens the gate, takes the events and then compares the calls. The last test has
 * no fake scene and feeds Worker::start() bytes that do not load.
 */
#include "tervane_ui/model_view/worker.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <mutex>
#include <stdexcept>

namespace tervane_ui::model_view::worker {
namespace {

// The check cannot see that a failed ASSERT ends the test before an optional is read.
// NOLINTBEGIN(bugprone-unchecked-optional-access)

using namespace std::chrono_literals;

// What the fake scene was asked, in order, and a gate that holds its next render.
struct Journal {
  std::mutex mutex;
  // Serves both directions: the test waits on it for `inside` to be set, a held render waits on it
  // for `hold` to clear.
  std::condition_variable changed;
  std::vector<std::string> calls;
  bool hold = false;
  bool inside = false;  // a held render is waiting

  void note(std::string call) {
    std::lock_guard lock(mutex);
    calls.push_back(std::move(call));
    changed.notify_all();
  }
  void wait_inside() {
    std::unique_lock lock(mutex);
    ASSERT_TRUE(changed.wait_for(lock, 10s, [&] { return inside; }));
  }
  void release() {
    std::lock_guard lock(mutex);
    hold = false;
    changed.notify_all();
  }
  // Returns a copy made under the lock, so a test can compare it without holding up the worker.
  std::vector<std::string> seen() {
    std::lock_guard lock(mutex);
    return calls;
  }
};

std::string yaw_of(const View& view) { return std::to_string(static_cast<int>(view.yaw)); }

class FakeScene final : public PreviewScene {
 public:
  explicit FakeScene(std::shared_ptr<Journal> journal) : journal_(std::move(journal)) {}

  event::Loaded loaded() const override { return {{"minecraft:odd"}, {}, {{0, 0, 0}, {3, 3, 3}}, {0, 1.62F, 3}}; }
  SceneResult<Frame> render(const View& view, std::uint32_t width, std::uint32_t height) override {
    {
      std::unique_lock lock(journal_->mutex);
      // The wait gives up the mutex, so the test can still reach the journal while a render is
      // held. The call is noted after the gate, so a held render is not yet in `calls`.
      if (journal_->hold) {
        journal_->inside = true;
        journal_->changed.notify_all();
        journal_->changed.wait(lock, [&] { return !journal_->hold; });
        journal_->inside = false;
      }
    }
    // Yaw 666 plays a scene that throws. It does so before the note and with the journal's lock
    // already released.
    if (view.yaw == 666) throw std::runtime_error("boom");
    journal_->note("render " + yaw_of(view));
    // Starting from std::size_t keeps the product out of 32-bit arithmetic; a 4 x 4 view gives 64
    // bytes.
    return Frame{std::vector<std::uint8_t>(std::size_t{width} * height * 4, 0), width, height};
  }
  SceneResult<void> set_slice(std::int32_t layer, std::uint8_t axis) override {
    journal_->note("slice " + std::to_string(layer) + " " + std::to_string(axis));
    return {};
  }
  CellBounds layer_cells(std::int32_t layer, std::uint8_t) const override { return {{0, layer, 0}, {3, layer, 3}}; }
  std::optional<Picked> pick(const View& view, std::uint32_t, std::uint32_t, float, float) const override {
    journal_->note("pick " + yaw_of(view));
    return Picked{"minecraft:stone", {1, 2, 3}};
  }
  std::optional<Picked> block_at(const Cell& cell) const override { return Picked{"minecraft:chest", cell}; }
  std::vector<BlockCount> blocks_in(const Cell& first, const Cell&) const override {
    // The count is the y of the first corner, so the answer tells which layer was asked: layer 2
    // begins at {0, 2, 0} and counts 2.
    return {{"minecraft:stone", static_cast<std::uint64_t>(first[1])}};
  }
  std::optional<tervane_schematic::inspect::Contents> block_entity(const Cell&) const override {
    return tervane_schematic::inspect::Contents{.id = "minecraft:chest", .lines = {}, .data = {}, .name = {}, .items = {}, .grid = {}};
  }
  void set_focus(std::optional<Focus> focus) override { journal_->note(focus ? "focus " + focus->name : "focus off"); }
  void set_mark(std::optional<Cell>, const Rgba&, float) override { journal_->note("mark"); }
  std::optional<Rect> mark_rect(const View&, std::uint32_t, std::uint32_t) const override { return std::nullopt; }
  void set_selection(std::optional<std::pair<Cell, Cell>>, const Rgba&) override { journal_->note("selection"); }
  SceneResult<worker::Icons> icons(const std::vector<std::string>& ids, std::uint32_t) override {
    return worker::Icons(ids.size());
  }
  SceneResult<worker::Icons> item_icons(const std::vector<std::string>& ids, std::uint32_t) override {
    return worker::Icons(ids.size());
  }

 private:
  std::shared_ptr<Journal> journal_;
};

View yawed(float yaw) {
  View view;
  view.yaw = yaw;
  return view;
}

class PreviewWorker : public ::testing::Test {
 protected:
  void SetUp() override {
    journal = std::make_shared<Journal>();
    // The lambda and the scene each hold a share of the journal, so it lives as long as a scene
    // that may still write to it.
    auto started = Worker::start_with([journal = journal]() -> SceneResult<std::unique_ptr<PreviewScene>> {
      return std::make_unique<FakeScene>(journal);
    });
    ASSERT_TRUE(started);
    worker.emplace(std::move(*started));
    // Taking the Loaded event here leaves each test with just the events it causes itself.
    auto loaded = next();
    ASSERT_TRUE(loaded && *loaded);
    ASSERT_TRUE(std::holds_alternative<event::Loaded>(**loaded));
  }
  void TearDown() override {
    // The gate must open before the join, or a render still held would keep the join waiting.
    journal->release();
    worker.reset();
    join_preview_workers();
  }

  // An empty outer optional means that no event came, in time or at all; the EventResult inside
  // holds an event or an error.
  std::optional<EventResult> next(std::chrono::milliseconds wait = 10s) { return worker->events().recv_for(wait); }
  // Puts a view and waits until its render is held inside the scene.
  void start_held_render(float yaw) {
    {
      // Set before the view is put, otherwise the worker could pass the gate before it closes.
      std::lock_guard lock(journal->mutex);
      journal->hold = true;
    }
    worker->put(yawed(yaw), 4, 4);
    journal->wait_inside();
  }
  void expect_frames(std::size_t count) {
    for (std::size_t i = 0; i < count; ++i) {
      auto event = next();
      ASSERT_TRUE(event && *event);
      EXPECT_TRUE(std::holds_alternative<event::Frame>(**event));
    }
    // One picture too many would show up here; 100 ms of silence is taken as none.
    EXPECT_FALSE(next(100ms));
  }

  std::shared_ptr<Journal> journal;
  std::optional<Worker> worker;
};

// Views 10 to 19 replace one another while render 1 is held, so eleven puts give two pictures.
TEST_F(PreviewWorker, TenViewsPutWhileBusyGiveOnePictureOfTheLast) {
  start_held_render(1);
  for (int yaw = 10; yaw < 20; ++yaw) worker->put(yawed(static_cast<float>(yaw)), 4, 4);
  journal->release();
  expect_frames(2);
  EXPECT_EQ(journal->seen(), (std::vector<std::string>{"render 1", "render 19"}));
}

TEST_F(PreviewWorker, AJobQueuedBeforeAViewIsServedFirst) {
  start_held_render(1);
  auto [reply, answer] = tervane_runtime::oneshot<std::optional<Picked>>();
  // The pick carries its own view, so the journal shows yaw 5 and not the view being drawn or the
  // one pending.
  worker->queue(job::Pick{.x = 1, .y = 2, .view = yawed(5), .width = 4, .height = 4, .reply = std::move(reply)});
  worker->put(yawed(2), 4, 4);
  journal->release();
  auto picked = answer.recv();
  ASSERT_TRUE(picked && *picked);
  EXPECT_EQ((*picked)->cell, (Cell{1, 2, 3}));
  expect_frames(2);
  EXPECT_EQ(journal->seen(), (std::vector<std::string>{"render 1", "pick 5", "render 2"}));
}

// The focus change arrives after view 2 was put, yet view 1 is drawn again with the new focus
// first; view 2 follows, which makes three pictures.
TEST_F(PreviewWorker, AStateChangeRedrawsTheTakenViewBeforeAPendingOne) {
  start_held_render(1);
  worker->put(yawed(2), 4, 4);
  worker->queue(job::SetFocus{Focus{tervane_schematic_render::scene::FocusMode::Hide, "minecraft:stone"}});
  journal->release();
  expect_frames(3);
  EXPECT_EQ(journal->seen(),
            (std::vector<std::string>{"render 1", "focus minecraft:stone", "render 1", "render 2"}));
}

TEST_F(PreviewWorker, StateChangesWithoutAViewDrawNothingAndSliceAnswers) {
  worker->queue(job::SetFocus{std::nullopt});
  auto [removed_reply, removed] = tervane_runtime::oneshot<SceneResult<std::vector<BlockCount>>>();
  worker->queue(job::Slice{.reply = std::move(removed_reply), .layer = 4, .axis = 255});
  auto [layer_reply, layer] = tervane_runtime::oneshot<SceneResult<std::vector<BlockCount>>>();
  worker->queue(job::Slice{.reply = std::move(layer_reply), .layer = 2, .axis = 1});
  auto removed_counts = removed.recv();
  ASSERT_TRUE(removed_counts && *removed_counts);
  // The fake's blocks_in() gives one entry for whatever it is asked, so this empty list for axis
  // 255 cannot be its answer.
  EXPECT_TRUE((*removed_counts)->empty());
  auto layer_counts = layer.recv();
  ASSERT_TRUE(layer_counts && *layer_counts);
  EXPECT_EQ(**layer_counts, (std::vector<BlockCount>{{"minecraft:stone", 2}}));

  auto [inspect_reply, inspected] = tervane_runtime::oneshot<std::optional<Inspected>>();
  worker->queue(job::Inspect{.reply = std::move(inspect_reply), .at = Cell{4, 5, 6}});
  auto found = inspected.recv();
  ASSERT_TRUE(found && *found);
  EXPECT_EQ((*found)->picked.cell, (Cell{4, 5, 6}));
  ASSERT_TRUE((*found)->contents);
  EXPECT_EQ((*found)->contents->id, "minecraft:chest");
  EXPECT_FALSE(next(100ms));
}

TEST_F(PreviewWorker, DroppingTheWorkerClosesAWaitingReply) {
  start_held_render(1);
  auto [reply, answer] = tervane_runtime::oneshot<SceneResult<Frame>>();
  worker->queue(job::Render{.reply = std::move(reply), .view = yawed(3), .width = 2, .height = 2});
  // The worker is dropped while its render is still held, so this must return without waiting for
  // that render; the gate opens only on the next line. The queued job is never served and its
  // reply closes empty.
  worker.reset();
  journal->release();
  EXPECT_FALSE(answer.recv().has_value());
}

TEST_F(PreviewWorker, AnUnexpectedFailureIsReportedOnce) {
  worker->put(yawed(666), 4, 4);
  auto event = next();
  ASSERT_TRUE(event);
  ASSERT_FALSE(*event);
  EXPECT_EQ(event->error(), SceneError::render("preview worker panicked"));
  EXPECT_FALSE(next().has_value());  // closed: the thread has ended
}

// Starting succeeds even for these three bytes: the load failure comes as an event, and nothing
// follows it. Without the fixture the test has to join the threads itself.
TEST(PreviewWorkerLoad, AnUnreadableFileGivesOneSchematicError) {
  auto worker = Worker::start({1, 2, 3}, tervane_block_assets::BakedPack{}, {});
  ASSERT_TRUE(worker);
  auto first = worker->events().recv_for(10s);
  ASSERT_TRUE(first);
  ASSERT_FALSE(*first);
  EXPECT_EQ(first->error().kind, SceneError::Kind::Schematic);
  EXPECT_FALSE(worker->events().recv_for(10s).has_value());
  join_preview_workers();
}

// NOLINTEND(bugprone-unchecked-optional-access)

}  // namespace
}  // namespace tervane_ui::model_view::worker
