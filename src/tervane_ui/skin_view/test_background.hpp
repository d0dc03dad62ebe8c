// For tests: a background executor that keeps the work until the test runs it, and a skin
// picture made in the test. Work that finishes posts its answer to the UI thread; `run_next`
// delivers it before returning.
#pragma once

#include <QCoreApplication>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <utility>
#include <vector>

#include "tervane_core/appearance/skin/pixels.hpp"
#include "tervane_ui/skin_view/skin_viewer.hpp"

namespace tervane_ui::skin_view::testing {

class ManualBackground {
 public:
  Background executor() {
    return [this](std::function<void()> work) { queued_.push_back(std::move(work)); };
  }
  std::size_t queued() const { return queued_.size(); }
  std::size_t started() const { return started_; }
  // Runs the oldest work and delivers what it posted.
  void run_next() {
    auto work = std::move(queued_.front());
    queued_.pop_front();
    ++started_;
    work();
    QCoreApplication::sendPostedEvents();
  }
  void run_all() {
    while (!queued_.empty()) run_next();
  }

 private:
  std::deque<std::function<void()>> queued_;
  std::size_t started_ = 0;
};

// A picture of `width` × `height` whose every pixel differs from its neighbours; opaque.
inline tervane_core::appearance::skin::Pixels test_picture(std::uint32_t width, std::uint32_t height,
                                                           std::uint8_t seed = 0) {
  tervane_core::appearance::skin::Pixels out{.rgba = {}, .width = width, .height = height};
  out.rgba.reserve(std::size_t{width} * height * 4);
  for (std::uint32_t y = 0; y < height; ++y) {
    for (std::uint32_t x = 0; x < width; ++x) {
      out.rgba.push_back(static_cast<std::uint8_t>(x * 4 + seed));
      out.rgba.push_back(static_cast<std::uint8_t>(y * 4));
      out.rgba.push_back(static_cast<std::uint8_t>((x ^ y) * 8 + seed));
      out.rgba.push_back(255);
    }
  }
  return out;
}

}  // namespace tervane_ui::skin_view::testing
