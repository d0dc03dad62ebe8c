/*
 * Takes the pointer step by step and gives it back, with one atomic flag for the process that
 * admits a single capture. `start` checks its arguments, takes the lease and only then calls the
 * back end; a step that fails after the monitor is installed undoes what was done before it. The
 * monitor's callback and the capture share one sum, which `take_movement` empties.
 */
#include "tervane_pointer/capture.hpp"

#include <cmath>
#include <utility>

namespace tervane_pointer {
namespace {

std::atomic<bool> capture_flag{false};

}  // namespace

std::optional<Lease> Lease::take() {
  bool expected = false;
  // Test and set are one step, so of two callers at the same time just one gets the lease.
  if (!capture_flag.compare_exchange_strong(expected, true, std::memory_order_acq_rel)) return std::nullopt;
  return Lease();
}

Lease::~Lease() {
  // A lease that was moved from has `held_` false and must not free the flag its successor still
  // holds.
  if (held_) capture_flag.store(false, std::memory_order_release);
}

bool captured() { return capture_flag.load(std::memory_order_acquire); }

std::expected<Capture, CaptureError> Capture::start(std::shared_ptr<Backend> backend, Offset offset, float scale) {
  if (!backend || !std::isfinite(scale) || scale <= 0 || !std::isfinite(offset.x) || !std::isfinite(offset.y)) {
    return std::unexpected(CaptureError::Failed);
  }
  std::optional<Lease> lease = Lease::take();
  if (!lease) return std::unexpected(CaptureError::Failed);  // the capture in place keeps the flag
  // From here on a refusal drops the lease, which clears the flag.
  if (!backend->supported()) return std::unexpected(CaptureError::Unsupported);
  if (!backend->on_ui_thread()) return std::unexpected(CaptureError::Failed);
  const std::optional<Point> origin = backend->position();
  if (!origin) return std::unexpected(CaptureError::Failed);

  auto movement = std::make_shared<Movement>();
  // The callback owns a share of the sum, so the sum lives as long as the back end keeps the
  // callback.
  const bool monitoring = backend->install_monitor([movement](float dx, float dy) {
    movement->x += dx;
    movement->y += dy;
  });
  if (!monitoring) return std::unexpected(CaptureError::Failed);

  bool hidden = false;
  // Never attaches, because detaching is the last step that can fail.
  auto undo = [&] {
    backend->remove_monitor();
    (void)backend->warp(*origin);
    if (hidden) backend->show();
  };
  if (!backend->warp({origin->x + offset.x, origin->y + offset.y})) {
    undo();
    return std::unexpected(CaptureError::Failed);
  }
  if (!backend->hide()) {
    undo();
    return std::unexpected(CaptureError::Failed);
  }
  hidden = true;
  if (!backend->detach()) {
    undo();
    return std::unexpected(CaptureError::Failed);
  }
  Capture capture(std::move(backend), *origin, std::move(movement), std::move(*lease));
  capture.hidden_ = true;
  capture.detached_ = true;
  return capture;
}

Capture::~Capture() {
  if (!backend_) return;  // moved from
  backend_->remove_monitor();
  if (detached_) backend_->attach();
  (void)backend_->warp(origin_);
  if (hidden_) backend_->show();
  movement_.reset();
  // Freed last, so that no new capture can read the pointer's position before it is back.
  lease_.reset();
}

Movement Capture::take_movement() {
  if (!movement_) return {};
  return std::exchange(*movement_, Movement{});
}

}  // namespace tervane_pointer
