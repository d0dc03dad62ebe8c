// Captures the mouse pointer while the user orbits a 3D view: the pointer is moved by an
// offset, hidden and held in place while the mouse's movement is summed; when the capture
// ends it comes back where it stood before, visible and following the mouse again. One capture
// at a time in the process.
//
//   auto capture = Capture::start(std::make_shared<QtBackend>(window), {0, 0}, scale);
//   if (!capture) show(capture.error() == CaptureError::Unsupported ? "model-capture-unsupported" : ...);
//   auto [dx, dy] = capture->take_movement();   // each frame; the sum starts again at 0, 0
//
// Everything happens on the UI thread; calls from another thread are refused.
#pragma once

#include <atomic>
#include <cstdint>
#include <expected>
#include <functional>
#include <memory>
#include <optional>
#include <utility>

namespace tervane_pointer {

struct Point {
  double x = 0;
  double y = 0;
  bool operator==(const Point&) const = default;
};

struct Offset {
  float x = 0;
  float y = 0;
};

struct Movement {
  float x = 0;
  float y = 0;
  bool operator==(const Movement&) const = default;
};

// What the capture asks of the platform, in the order it asks.
class Backend {
 public:
  virtual ~Backend() = default;
  // Whether the window is one this back end can capture in.
  virtual bool supported() const = 0;
  virtual bool on_ui_thread() const = 0;
  // The pointer's position on the screen.
  virtual std::optional<Point> position() = 0;
  // Calls `moved` with the mouse's movement of every pointer event from now on.
  virtual bool install_monitor(std::function<void(float, float)> moved) = 0;
  virtual void remove_monitor() = 0;
  virtual bool warp(Point to) = 0;
  virtual bool hide() = 0;
  virtual void show() = 0;
  // The pointer stops following the mouse, which still reports movement; `attach` undoes it.
  virtual bool detach() = 0;
  virtual void attach() = 0;
};

enum class CaptureError : std::uint8_t { Unsupported, Failed };

// Clears the process's capture flag when the capture it belongs to ends.
class Lease {
 public:
  static std::optional<Lease> take();
  Lease(Lease&& other) noexcept : held_(std::exchange(other.held_, false)) {}
  Lease& operator=(Lease&&) = delete;
  Lease(const Lease&) = delete;
  ~Lease();

 private:
  Lease() = default;
  bool held_ = true;
};

// Whether a capture exists in the process now.
bool captured();

class Capture {
 public:
  // Refuses with `Failed` for a scale that is not positive and finite, an offset that is not
  // finite, a capture already in place, a call off the UI thread or any platform step that
  // fails, and with `Unsupported` for a window the back end cannot capture in. A refusal
  // leaves nothing behind.
  static std::expected<Capture, CaptureError> start(std::shared_ptr<Backend> backend, Offset offset, float scale);

  Capture(Capture&&) noexcept = default;
  Capture& operator=(Capture&&) = delete;
  Capture(const Capture&) = delete;
  // Stops summing, lets the pointer follow the mouse again, moves it back to where it stood
  // and shows it, then frees the flag.
  ~Capture();

  // The movement summed since the last call.
  Movement take_movement();
  Point origin() const { return origin_; }

 private:
  Capture(std::shared_ptr<Backend> backend, Point origin, std::shared_ptr<Movement> movement, Lease lease)
      : backend_(std::move(backend)), origin_(origin), movement_(std::move(movement)), lease_(std::move(lease)) {}

  std::shared_ptr<Backend> backend_;
  Point origin_;
  std::shared_ptr<Movement> movement_;
  bool hidden_ = false;
  bool detached_ = false;
  std::optional<Lease> lease_;
};

}  // namespace tervane_pointer
