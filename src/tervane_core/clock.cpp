#include "tervane_core/clock.hpp"

namespace tervane_core {
namespace clock {

std::uint64_t seconds_since_epoch(std::chrono::system_clock::time_point time) noexcept {
  const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(time.time_since_epoch()).count();
  // duration_cast truncates toward zero, so -0.5 s becomes 0 as well.
  return seconds <= 0 ? 0 : static_cast<std::uint64_t>(seconds);
}

std::uint64_t now() noexcept { return seconds_since_epoch(std::chrono::system_clock::now()); }

}  // namespace clock

namespace {

class SystemClock final : public Clock {
 public:
  std::chrono::system_clock::time_point wall_time() const noexcept override { return std::chrono::system_clock::now(); }
};

}  // namespace

const Clock& Clock::system() noexcept {
  static const SystemClock instance;
  return instance;
}

}  // namespace tervane_core
