// For tests: a viewer wired to a fake worker end (which records what it is sent and lets the test
// answer), a fake window with a fake pointer back end, hand-driven timers and a clock.
#pragma once

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <chrono>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "tervane_ui/model_view/viewer.hpp"
#include "tervane_ui/runtime/timers.hpp"
#include "tervane_ui/test_app.hpp"

namespace tervane_ui::model_view::testing {

using namespace viewer;

// What a fake worker end was sent; shared with the test, which answers the replies.
struct Sent {
  std::vector<Request> puts;
  std::deque<worker::Job> jobs;  // a deque: pointers to earlier jobs stay good as more come
  std::optional<tervane_runtime::BoundedSender<worker::EventResult>> events;

  template <class J>
  std::vector<J*> all() {
    std::vector<J*> out;
    for (auto& job : jobs) {
      if (auto* found = std::get_if<J>(&job)) out.push_back(found);
    }
    return out;
  }
  template <class J>
  J* last() {
    auto found = all<J>();
    return found.empty() ? nullptr : found.back();
  }
  // The kinds of job, in order: "focus", "mark", "selection", "slice", "pick", ...
  std::vector<std::string> kinds() const {
    static const char* const names[] = {"pick",  "inspect",   "mark",      "render",    "focus",
                                        "icons", "slice",     "selection", "blocks-in", "item-icons"};
    std::vector<std::string> out;
    for (const auto& job : jobs) out.emplace_back(names[job.index()]);
    return out;
  }
  void send(worker::EventResult event) { ASSERT_TRUE(events && events->try_send(std::move(event))); }
};

class FakeWorker final : public WorkerEnd {
 public:
  explicit FakeWorker(std::shared_ptr<Sent> sent) : sent_(std::move(sent)) {
    auto [sender, receiver] = tervane_runtime::bounded<worker::EventResult>(16);
    sent_->events.emplace(std::move(sender));
    events_.emplace(std::move(receiver));
  }
  void put(const View& view, std::uint32_t width, std::uint32_t height) override {
    sent_->puts.push_back({view, width, height});
  }
  void queue(worker::Job job) override { sent_->jobs.push_back(std::move(job)); }
  const tervane_runtime::BoundedReceiver<worker::EventResult>& events() const override { return *events_; }

 private:
  std::shared_ptr<Sent> sent_;
  std::optional<tervane_runtime::BoundedReceiver<worker::EventResult>> events_;
};

// A pointer back end that does what it is asked; the test moves the mouse through `move`.
class FakeBackend final : public tervane_pointer::Backend {
 public:
  bool supports = true;
  bool shown = true;
  std::function<void(float, float)> moved;

  bool supported() const override { return supports; }
  bool on_ui_thread() const override { return true; }
  std::optional<tervane_pointer::Point> position() override { return tervane_pointer::Point{100, 100}; }
  bool install_monitor(std::function<void(float, float)> monitor) override {
    moved = std::move(monitor);
    return true;
  }
  void remove_monitor() override { moved = nullptr; }
  bool warp(tervane_pointer::Point) override { return true; }
  bool hide() override {
    shown = false;
    return true;
  }
  void show() override { shown = true; }
  bool detach() override { return true; }
  void attach() override {}
};

class FakeWindow final : public Window {
 public:
  std::shared_ptr<FakeBackend> backend = std::make_shared<FakeBackend>();
  bool native = true;
  bool is_active = true;
  bool shift = false;

  std::shared_ptr<tervane_pointer::Backend> pointer_backend() override {
    if (!native) return nullptr;
    return backend;
  }
  float scale() const override { return 1; }
  bool active() const override { return is_active; }
  bool shift_held() const override { return shift; }
  std::optional<std::pair<float, float>> pointer() const override { return std::pair{200.0f, 150.0f}; }
};

inline interaction::Key key(std::string name, interaction::Modifiers modifiers = {}) {
  interaction::Key out;
  out.name = std::move(name);
  out.modifiers = modifiers;
  return out;
}
inline interaction::Press press_at(float x, float y, int clicks = 1, interaction::Modifiers modifiers = {}) {
  interaction::Press out;
  out.x = x;
  out.y = y;
  out.clicks = clicks;
  out.modifiers = modifiers;
  return out;
}
inline interaction::Pointer pointer_at(float x, float y, bool left_held = false) {
  interaction::Pointer out;
  out.x = x;
  out.y = y;
  out.left_held = left_held;
  return out;
}
inline interaction::Wheel wheel_of(float delta, bool lines) {
  interaction::Wheel out;
  out.delta = delta;
  out.lines = lines;
  return out;
}
inline constexpr interaction::Modifiers control{.shift = false, .control = true, .alt = false, .command = false};
inline constexpr interaction::Modifiers shift{.shift = true, .control = false, .alt = false, .command = false};

inline worker::Frame frame_of(std::uint32_t width, std::uint32_t height) {
  return worker::Frame{std::vector<std::uint8_t>(std::size_t{width} * height * 4, 0x80), width, height};
}

inline ModelPreview preview_with_pack() {
  ModelPreview preview;
  preview.bytes = {1, 2, 3};
  preview.baked.emplace();
  return preview;
}

// Answers whatever questions the UI thread has had replies to.
inline void deliver() {
  for (int round = 0; round < 4; ++round) QCoreApplication::sendPostedEvents();
}

class ViewerFixture : public ::testing::Test {
 protected:
  bool app_ = (tervane_ui::testing::test_app(), true);
  runtime::ManualTimers timers;
  Viewer::Clock::time_point clock{};
  FakeWindow window;
  int sourced = 0;
  int told = 0;
  // One record per started worker end; the newest last.
  std::vector<std::shared_ptr<Sent>> workers;
  std::unique_ptr<Viewer> viewer;

  void SetUp() override { make(true); }

  void make(bool embedded) {
    Viewer::Options options;
    options.source = [this](std::uint64_t) { ++sourced; };
    if (embedded) options.on_change = [this] { ++told; };
    options.inline_ = embedded;
    options.start_worker = [this](std::vector<std::uint8_t>, tervane_block_assets::BakedPack,
                                  tervane_block_assets::entity::EntityLayers)
        -> std::expected<std::unique_ptr<WorkerEnd>, std::string> {
      workers.push_back(std::make_shared<Sent>());
      return std::make_unique<FakeWorker>(workers.back());
    };
    options.timers = &timers;
    options.now = [this] { return clock; };
    viewer = std::make_unique<Viewer>(std::move(options));
    viewer->set_window(&window);
    viewer->set_bounds({0, 0, 400, 300});
  }

  Sent& sent() { return *workers.back(); }

  // Loaded with cells 0..4 on each axis and one 400 × 300 picture shown.
  void ready() {
    viewer->start();
    viewer->assets(preview_with_pack());
    sent().send(worker::Event{worker::event::Loaded{{}, {}, {{0, 0, 0}, {4, 4, 4}}, {1, 2, 3}}});
    deliver();
    viewer->request(400, 300, 1);
    sent().send(worker::Event{worker::event::Frame{frame_of(400, 300), std::nullopt}});
    deliver();
    ASSERT_TRUE(viewer->state().is_ready());
  }

  // The fake backend is released by the viewer before the window goes.
  void TearDown() override { viewer.reset(); }
};

}  // namespace tervane_ui::model_view::testing
