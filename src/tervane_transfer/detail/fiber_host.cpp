#include "tervane_transfer/detail/fiber_host.hpp"

#include <ucontext.h>
#include <unistd.h>

#include <algorithm>
#include <exception>
#include <mutex>

#include <sys/mman.h>

#include "tervane_transfer/detail/signal.hpp"

#if defined(__SANITIZE_ADDRESS__)
#define TERVANE_FIBERS_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define TERVANE_FIBERS_ASAN 1
#endif
#endif
#if defined(__SANITIZE_THREAD__)
#define TERVANE_FIBERS_TSAN 1
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define TERVANE_FIBERS_TSAN 1
#endif
#endif
#if defined(TERVANE_FIBERS_ASAN)
#include <sanitizer/asan_interface.h>
#include <sanitizer/common_interface_defs.h>
#endif
#if defined(TERVANE_FIBERS_TSAN)
#include <sanitizer/tsan_interface.h>
#endif

namespace tervane_transfer::detail {
namespace {

// Reserved, not committed: a fiber touches only the pages its calls reach. Sanitized frames are
// several times larger.
#if defined(TERVANE_FIBERS_ASAN) || defined(TERVANE_FIBERS_TSAN)
constexpr std::size_t stack_size = std::size_t{8} << 20;
#else
constexpr std::size_t stack_size = std::size_t{1} << 20;
#endif

// A signal may ring a bell after the host that owned it is gone, so bells are never freed: a
// late ring only makes whichever host holds the bell next look at its fibers once more.
struct BellPool {
  std::mutex mutex;
  std::vector<Doorbell*> free;
};

BellPool& bell_pool() {
  static auto* const pool = new BellPool;
  return *pool;
}

Doorbell* take_bell() {
  auto& pool = bell_pool();
  std::lock_guard lock(pool.mutex);
  if (pool.free.empty()) return new Doorbell;
  Doorbell* bell = pool.free.back();
  pool.free.pop_back();
  return bell;
}

void give_back(Doorbell* bell) {
  auto& pool = bell_pool();
  std::lock_guard lock(pool.mutex);
  pool.free.push_back(bell);
}

// The host running on this thread, while it runs.
thread_local FiberHost* running_host = nullptr;

}  // namespace

// Where the host's own thread was left when it entered a fiber.
struct FiberHost::Home {
  ucontext_t context{};
#if defined(TERVANE_FIBERS_ASAN)
  const void* asan_bottom = nullptr;
  std::size_t asan_size = 0;
#endif
#if defined(TERVANE_FIBERS_TSAN)
  void* tsan_fiber = nullptr;
#endif
};

struct FiberHost::Fiber {
  ucontext_t context{};
  void* mapping = MAP_FAILED;  // a guard page below the stack
  std::size_t mapped = 0;
  std::function<void()> body;
  bool done = false;
  // What the fiber waits for while parked; none before its first turn.
  const Signal* signal = nullptr;
  std::uint64_t seen = 0;
  std::optional<Clock::time_point> deadline;
#if defined(TERVANE_FIBERS_TSAN)
  void* tsan_fiber = nullptr;
#endif

  void* stack_bottom() const { return static_cast<char*>(mapping) + (mapped - stack_size); }

  ~Fiber() {
#if defined(TERVANE_FIBERS_TSAN)
    if (tsan_fiber) __tsan_destroy_fiber(tsan_fiber);
#endif
    if (mapping == MAP_FAILED) return;
#if defined(TERVANE_FIBERS_ASAN)
    // The frames the fiber left from never returned, so their guard bytes are still marked; the
    // next mapping at these addresses (a file, an allocator's pool) would read as a stack.
    __asan_unpoison_memory_region(stack_bottom(), stack_size);
#endif
    ::munmap(mapping, mapped);
  }
};

FiberHost::FiberHost() : home_(std::make_unique<Home>()), bell_(take_bell()) {}

FiberHost::~FiberHost() { give_back(bell_); }

bool FiberHost::spawn(std::function<void()> body) {
  auto fiber = std::make_unique<Fiber>();
  const auto page = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
  fiber->mapped = stack_size + page;
  fiber->mapping = ::mmap(nullptr, fiber->mapped, PROT_READ | PROT_WRITE,
                          MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE | MAP_STACK, -1, 0);
  if (fiber->mapping == MAP_FAILED) return false;
  // A fiber that overflows its stack faults on the guard instead of writing over a neighbour.
  if (::mprotect(fiber->mapping, page, PROT_NONE) != 0) return false;
  if (::getcontext(&fiber->context) != 0) return false;
  fiber->context.uc_stack.ss_sp = fiber->stack_bottom();
  fiber->context.uc_stack.ss_size = stack_size;
  fiber->context.uc_link = nullptr;
  ::makecontext(&fiber->context, &FiberHost::trampoline, 0);
#if defined(TERVANE_FIBERS_TSAN)
  fiber->tsan_fiber = __tsan_create_fiber(0);
#endif
  fiber->body = std::move(body);
  fibers_.push_back(std::move(fiber));
  return true;
}

void FiberHost::trampoline() {
  FiberHost& host = *running_host;
  Fiber& fiber = *host.current_;
#if defined(TERVANE_FIBERS_ASAN)
  __sanitizer_finish_switch_fiber(nullptr, &host.home_->asan_bottom, &host.home_->asan_size);
#endif
  try {
    fiber.body();
  } catch (...) {
    // Nothing could take it on this stack: a fiber body that throws is a fault of its own.
    std::terminate();
  }
  fiber.body = nullptr;  // its captures go while the fiber's stack is still there
  fiber.done = true;
  host.leave(fiber);  // never comes back
}

void FiberHost::enter(Fiber& fiber) {
  current_ = &fiber;
#if defined(TERVANE_FIBERS_ASAN)
  void* saved = nullptr;
  __sanitizer_start_switch_fiber(&saved, fiber.stack_bottom(), stack_size);
#endif
#if defined(TERVANE_FIBERS_TSAN)
  __tsan_switch_to_fiber(fiber.tsan_fiber, 0);
#endif
  ::swapcontext(&home_->context, &fiber.context);
#if defined(TERVANE_FIBERS_ASAN)
  __sanitizer_finish_switch_fiber(saved, nullptr, nullptr);
#endif
  current_ = nullptr;
}

void FiberHost::leave(Fiber& fiber) {
#if defined(TERVANE_FIBERS_ASAN)
  // A fiber that is done is never resumed: its fake stack goes with it.
  void* saved = nullptr;
  __sanitizer_start_switch_fiber(fiber.done ? nullptr : &saved, home_->asan_bottom, home_->asan_size);
#endif
#if defined(TERVANE_FIBERS_TSAN)
  __tsan_switch_to_fiber(home_->tsan_fiber, 0);
#endif
  ::swapcontext(&fiber.context, &home_->context);
#if defined(TERVANE_FIBERS_ASAN)
  __sanitizer_finish_switch_fiber(saved, &home_->asan_bottom, &home_->asan_size);
#endif
}

bool FiberHost::park(const Signal& signal, std::uint64_t seen, std::optional<Clock::time_point> deadline) {
  FiberHost* host = running_host;
  if (!host || !host->current_) return false;
  Fiber& fiber = *host->current_;
  fiber.signal = &signal;
  fiber.seen = seen;
  fiber.deadline = deadline;
  // Before the host's next look at the generation: a change after that look rings this bell.
  // A fiber of another host may wait here too: its host is rung to look again, and finds the
  // signal no longer rings it (see `run`).
  Doorbell* const previous = signal.host_bell_.exchange(host->bell_);
  if (previous && previous != host->bell_) ring(*previous);
  host->leave(fiber);
  fiber.signal = nullptr;
  return true;
}

void FiberHost::run() {
  FiberHost* const outer = running_host;
  running_host = this;
#if defined(TERVANE_FIBERS_TSAN)
  home_->tsan_fiber = __tsan_get_current_fiber();
#endif
  // A signal another host's fiber also waits for may ring that host only; such a wait is looked
  // at again after this long.
  constexpr auto shared_signal_look = std::chrono::milliseconds(1);
  for (;;) {
    // Read before any fiber's condition: a ring after those looks moves the word under the sleep.
    const std::uint32_t word = bell_->word.load();
    bool ran = false;
    std::optional<Clock::time_point> now;
    std::optional<Clock::time_point> wake_by;
    const auto wake_at = [&](Clock::time_point at) { wake_by = wake_by ? std::min(*wake_by, at) : at; };
    for (const auto& owned : fibers_) {
      Fiber& fiber = *owned;
      if (fiber.done) continue;
      bool ready = fiber.signal == nullptr || fiber.signal->generation() != fiber.seen;
      if (!ready && fiber.deadline) {
        if (!now) now = Clock::now();
        ready = *now >= *fiber.deadline;
      }
      if (ready) {
        enter(fiber);
        ran = true;
        continue;
      }
      if (fiber.deadline) wake_at(*fiber.deadline);
      if (fiber.signal->host_bell_.load() != bell_) {
        if (!now) now = Clock::now();
        wake_at(*now + shared_signal_look);
      }
    }
    std::erase_if(fibers_, [](const auto& fiber) { return fiber->done; });
    if (fibers_.empty()) break;
    // A fiber that ran may have moved another's signal: every fiber is looked at once more
    // before the thread sleeps.
    if (ran) continue;
    sleep_on(*bell_, word, wake_by);
  }
  running_host = outer;
}

}  // namespace tervane_transfer::detail
