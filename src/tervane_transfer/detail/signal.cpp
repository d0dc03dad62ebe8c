#include "tervane_transfer/detail/signal.hpp"

#if defined(__linux__)
#include <unistd.h>

#include <climits>
#include <ctime>

#include <linux/futex.h>
#include <sys/syscall.h>
#endif

namespace tervane_transfer::detail {

#if defined(__linux__)

// The word changes after the generation and before the sleepers are counted, and a sleeper is
// counted before the kernel compares the word: a notifier that sees nobody asleep has changed
// the word under any thread about to sleep, whose futex call then returns at once.
void Signal::notify() {
  generation_.fetch_add(1);
  word_.fetch_add(1);
  if (sleepers_.load() > 0) ::syscall(SYS_futex, &word_, FUTEX_WAKE_PRIVATE, INT_MAX, nullptr, nullptr, 0);
}

void Signal::wait(std::uint64_t seen, std::optional<Clock::time_point> deadline) const {
  // An absolute time on the monotonic clock, which `steady_clock` reads.
  timespec until{};
  if (deadline) {
    const auto since = deadline->time_since_epoch();
    const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(since);
    if (seconds.count() < 0) return;
    until.tv_sec = static_cast<time_t>(seconds.count());
    until.tv_nsec = static_cast<long>(std::chrono::duration_cast<std::chrono::nanoseconds>(since - seconds).count());
  }
  for (;;) {
    const std::uint32_t word = word_.load();
    if (generation_.load() != seen) return;
    if (deadline && Clock::now() >= *deadline) return;
    sleepers_.fetch_add(1);
    ::syscall(SYS_futex, &word_, FUTEX_WAIT_BITSET_PRIVATE, word, deadline ? &until : nullptr, nullptr,
              FUTEX_BITSET_MATCH_ANY);
    sleepers_.fetch_sub(1);
  }
}

#else

void Signal::notify() {
  {
    std::lock_guard lock(mutex_);
    generation_.fetch_add(1);
  }
  changed_.notify_all();
}

void Signal::wait(std::uint64_t seen, std::optional<Clock::time_point> deadline) const {
  std::unique_lock lock(mutex_);
  if (deadline) {
    changed_.wait_until(lock, *deadline, [&] { return generation_.load() != seen; });
  } else {
    changed_.wait(lock, [&] { return generation_.load() != seen; });
  }
}

#endif

}  // namespace tervane_transfer::detail
