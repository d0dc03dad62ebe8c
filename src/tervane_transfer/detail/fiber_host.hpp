#pragma once
// Cooperative workers on one system thread. Each fiber runs on a stack of its own and gives the
// thread up whenever it waits on a `Signal`; the thread sleeps only once every fiber waits, and
// one wake-up then serves every fiber whose signal moved meanwhile. A batch's small files end in
// bunches, so its workers cost far fewer wake-ups (each, on a virtual machine, a trip out to the
// host) than a thread a worker did, and fewer threads contend for a folder's lock.
//
//   FiberHost host;
//   host.spawn([&] { ... signal->wait(seen); ... });   // the wait lets the other fibers run
//   host.spawn(...);
//   host.run();                                          // returns once every fiber returned
//
// A fiber's body must not throw, nor block its thread long on anything but a `Signal`: the other
// fibers stand still meanwhile.

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace tervane_transfer::detail {

class Signal;
struct Doorbell;

class FiberHost {
 public:
  using Clock = std::chrono::steady_clock;

  FiberHost();
  ~FiberHost();
  FiberHost(const FiberHost&) = delete;
  FiberHost& operator=(const FiberHost&) = delete;

  // Before `run`, on the thread that will run it. False when no stack could be mapped for it;
  // the body is then dropped unrun.
  [[nodiscard]] bool spawn(std::function<void()> body);
  // Runs every fiber to its end on the calling thread.
  void run();

  // Parks the calling fiber until `signal` moves past `seen` or `deadline` passes. False, at
  // once, when the caller is not a fiber: it then waits as any thread does.
  static bool park(const Signal& signal, std::uint64_t seen, std::optional<Clock::time_point> deadline);

 private:
  struct Fiber;
  struct Home;

  static void trampoline();
  void enter(Fiber& fiber);
  void leave(Fiber& fiber);

  std::vector<std::unique_ptr<Fiber>> fibers_;
  Fiber* current_ = nullptr;
  std::unique_ptr<Home> home_;
  Doorbell* bell_;
};

}  // namespace tervane_transfer::detail
