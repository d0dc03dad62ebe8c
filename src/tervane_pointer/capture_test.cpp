/*
 * Tests the order of the capture's steps against a fake back end that logs its calls, and the Qt
 * back end's refusal on an offscreen platform. The fake also keeps a pointer position and a
 * visible state, so a test can compare both the log and what is left at the end. The capture flag
 * is shared by the whole process, so each test must end its captures before the next one starts.
 */
#include "tervane_pointer/capture.hpp"

#include <QGuiApplication>
#include <QWindow>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tervane_pointer/qt_backend.hpp"

namespace tervane_pointer {
namespace {

// Records every step; `failing` names the one step that fails.
class FakeBackend final : public Backend {
 public:
  std::vector<std::string> calls;
  // Compared as a prefix of the step's name; empty means that no step fails.
  std::string failing;
  bool is_supported = true;
  bool ui_thread = true;
  Point pointer{100, 200};
  bool visible = true;
  std::function<void(float, float)> moved;

  // This and the thread query leave no entry in `calls`, so a refusal by either shows an empty
  // log.
  bool supported() const override { return is_supported; }
  bool on_ui_thread() const override { return ui_thread; }
  std::optional<Point> position() override { return step("position") ? std::optional(pointer) : std::nullopt; }
  bool install_monitor(std::function<void(float, float)> on_move) override {
    if (!step("monitor")) return false;
    moved = std::move(on_move);
    return true;
  }
  void remove_monitor() override {
    // Goes straight into the log, as do `show` and `attach`: these steps return nothing and so
    // cannot be made to fail.
    calls.emplace_back("unmonitor");
    moved = nullptr;
  }
  bool warp(Point to) override {
    // The coordinates are cut to whole numbers for the log, which loses nothing with the whole
    // positions used here.
    if (!step("warp " + std::to_string(static_cast<int>(to.x)) + "," + std::to_string(static_cast<int>(to.y)))) {
      return false;
    }
    pointer = to;
    return true;
  }
  bool hide() override {
    if (!step("hide")) return false;
    visible = false;
    return true;
  }
  void show() override {
    calls.emplace_back("show");
    visible = true;
  }
  bool detach() override { return step("detach"); }
  void attach() override { calls.emplace_back("attach"); }

 private:
  bool step(std::string name) {
    // The prefix lets "warp 101" fail the move to "101,201" while the way back, "warp 100,200",
    // still succeeds. The test for empty is needed because every name starts with an empty string.
    const bool ok = !failing.empty() && name.starts_with(failing) ? false : true;
    // Logged even when it fails, so an expected log includes the failing step itself.
    calls.push_back(std::move(name));
    return ok;
  }
};

using Calls = std::vector<std::string>;

TEST(Capture, HidesAndHoldsThePointerThenPutsItBackInReverseOrder) {
  auto backend = std::make_shared<FakeBackend>();
  {
    auto capture = Capture::start(backend, {5, -10}, 2.0f);
    ASSERT_TRUE(capture);
    EXPECT_TRUE(captured());
    // The offset is added to the origin: 100 + 5 is 105 and 200 - 10 is 190.
    EXPECT_EQ(backend->calls, (Calls{"position", "monitor", "warp 105,190", "hide", "detach"}));
    EXPECT_EQ(capture->origin(), (Point{100, 200}));

    backend->moved(3, 4);
    backend->moved(-1, 0.5f);
    // The two events add up to 3 - 1 = 2 and 4 + 0.5 = 4.5, which floats hold exactly, so
    // comparing with == works.
    EXPECT_EQ(capture->take_movement(), (Movement{2, 4.5f}));
    EXPECT_EQ(capture->take_movement(), (Movement{0, 0}));

    // A second capture is refused and touches nothing; the first keeps working.
    auto other = std::make_shared<FakeBackend>();
    auto second = Capture::start(other, {}, 1.0f);
    ASSERT_FALSE(second);
    EXPECT_EQ(second.error(), CaptureError::Failed);
    EXPECT_TRUE(other->calls.empty());
    EXPECT_TRUE(captured());
    backend->moved(1, 1);
    EXPECT_EQ(capture->take_movement(), (Movement{1, 1}));
    // Emptied just before the capture ends, so the log then holds nothing but the destructor's
    // steps.
    backend->calls.clear();
  }
  EXPECT_EQ(backend->calls, (Calls{"unmonitor", "attach", "warp 100,200", "show"}));
  EXPECT_EQ(backend->pointer, (Point{100, 200}));  // where it stood, not where it was moved to
  EXPECT_TRUE(backend->visible);
  EXPECT_FALSE(captured());
}

// Each case breaks one thing and gives the complete log expected, undo steps included.
TEST(Capture, RefusalsLeaveNothingBehind) {
  struct Case {
    const char* name;
    float scale;
    Offset offset;
    std::string failing;
    bool supported;
    bool ui_thread;
    CaptureError error;
    Calls calls;
  };
  const float inf = std::numeric_limits<float>::infinity();
  const float nan = std::numeric_limits<float>::quiet_NaN();
  // Bad arguments, an unsupported window and a wrong thread must be refused before the first
  // logged step. "show" is expected only where hiding had succeeded, and "attach" nowhere, since
  // no case gets past detaching.
  const Case cases[] = {
      {"zero scale", 0.0f, {}, "", true, true, CaptureError::Failed, {}},
      {"negative scale", -1.0f, {}, "", true, true, CaptureError::Failed, {}},
      {"infinite scale", inf, {}, "", true, true, CaptureError::Failed, {}},
      {"scale not a number", nan, {}, "", true, true, CaptureError::Failed, {}},
      {"infinite offset", 1.0f, {inf, 0}, "", true, true, CaptureError::Failed, {}},
      {"offset not a number", 1.0f, {0, nan}, "", true, true, CaptureError::Failed, {}},
      {"unsupported window", 1.0f, {}, "", false, true, CaptureError::Unsupported, {}},
      {"another thread", 1.0f, {}, "", true, false, CaptureError::Failed, {}},
      {"no position", 1.0f, {}, "position", true, true, CaptureError::Failed, {"position"}},
      {"no monitor", 1.0f, {}, "monitor", true, true, CaptureError::Failed, {"position", "monitor"}},
      {"warp fails", 1.0f, {1, 1}, "warp 101", true, true, CaptureError::Failed,
       {"position", "monitor", "warp 101,201", "unmonitor", "warp 100,200"}},
      {"hide fails", 1.0f, {1, 1}, "hide", true, true, CaptureError::Failed,
       {"position", "monitor", "warp 101,201", "hide", "unmonitor", "warp 100,200"}},
      {"detach fails", 1.0f, {1, 1}, "detach", true, true, CaptureError::Failed,
       {"position", "monitor", "warp 101,201", "hide", "detach", "unmonitor", "warp 100,200", "show"}},
  };
  for (const Case& c : cases) {
    auto backend = std::make_shared<FakeBackend>();
    backend->failing = c.failing;
    backend->is_supported = c.supported;
    backend->ui_thread = c.ui_thread;
    auto capture = Capture::start(backend, c.offset, c.scale);
    ASSERT_FALSE(capture) << c.name;
    EXPECT_EQ(capture.error(), c.error) << c.name;
    EXPECT_EQ(backend->calls, c.calls) << c.name;
    EXPECT_TRUE(backend->visible) << c.name;
    EXPECT_EQ(backend->pointer, (Point{100, 200})) << c.name;
    // A flag left set would also make the following cases fail, as their `start` would be refused
    // before reaching the back end.
    EXPECT_FALSE(captured()) << c.name;
  }
}

TEST(QtBackend, AnOffscreenWindowIsUnsupported) {
  // Must come before the application is constructed, because Qt chooses its platform then.
  qputenv("QT_QPA_PLATFORM", "offscreen");
  // Static because QGuiApplication keeps a reference to `argc` and needs `argv` for as long as it
  // lives, here until the process ends.
  static int argc = 1;
  static char name[] = "tervane_pointer_tests";
  static char* argv[] = {name, nullptr};
  static QGuiApplication app(argc, argv);
  QWindow window;
  auto capture = Capture::start(std::make_shared<QtBackend>(&window), {}, 1.0f);
  ASSERT_FALSE(capture);
  EXPECT_EQ(capture.error(), CaptureError::Unsupported);
  EXPECT_FALSE(captured());
}

}  // namespace
}  // namespace tervane_pointer
