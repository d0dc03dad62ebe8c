#include "tervane_transfer/detail/signal.hpp"

#if defined(__linux__)
#include <unistd.h>

#include <climits>
#include <ctime>

#include <linux/futex.h>
#include <sys/syscall.h>
#endif

#include "tervane_transfer/detail/fiber_host.hpp"

namespace tervane_transfer::detail {

#if defined(__linux__)

// The word changes before the sleepers are counted, and a sleeper is counted before the kernel
// compares the word: a ringer that sees nobody asleep has changed the word under any thread
// about to sleep, whose futex call then returns at once.
void ring(Doorbell& bell) {
  bell.word.fetch_add(1);
  if (bell.sleepers.load() > 0) ::syscall(SYS_futex, &bell.word, FUTEX_WAKE_PRIVATE, INT_MAX, nullptr, nullptr, 0);
}

void sleep_on(Doorbell& bell, std::uint32_t seen, std::optional<std::chrono::steady_clock::time_point> deadline) {
  // An absolute time on the monotonic clock, which `steady_clock` reads.
  timespec until{};
  if (deadline) {
    const auto since = deadline->time_since_epoch();
    const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(since);
    if (seconds.count() < 0) return;
    until.tv_sec = static_cast<time_t>(seconds.count());
    until.tv_nsec = static_cast<long>(std::chrono::duration_cast<std::chrono::nanoseconds>(since - seconds).count());
  }
  bell.sleepers.fetch_add(1);
  ::syscall(SYS_futex, &bell.word, FUTEX_WAIT_BITSET_PRIVATE, seen, deadline ? &until : nullptr, nullptr,
            FUTEX_BITSET_MATCH_ANY);
  bell.sleepers.fetch_sub(1);
}

#else

void ring(Doorbell& bell) {
  {
    std::lock_guard lock(bell.mutex);
    bell.word.fetch_add(1);
  }
  bell.changed.notify_all();
}

void sleep_on(Doorbell& bell, std::uint32_t seen, std::optional<std::chrono::steady_clock::time_point> deadline) {
  std::unique_lock lock(bell.mutex);
  const auto moved = [&] { return bell.word.load() != seen; };
  if (deadline) {
    bell.changed.wait_until(lock, *deadline, moved);
  } else {
    bell.changed.wait(lock, moved);
  }
}

#endif

void Signal::notify() {
  generation_.fetch_add(1);
  if (Doorbell* bell = host_bell_.load()) ring(*bell);
  ring(own_);
}

void Signal::wait(std::uint64_t seen, std::optional<Clock::time_point> deadline) const {
  if (FiberHost::park(*this, seen, deadline)) return;
  for (;;) {
    // Read before the generation: a change after that reading moves the word under the sleep.
    const std::uint32_t word = own_.word.load();
    if (generation_.load() != seen) return;
    if (deadline && Clock::now() >= *deadline) return;
    sleep_on(own_, word, deadline);
  }
}

}  // namespace tervane_transfer::detail
