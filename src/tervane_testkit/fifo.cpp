/*
 * Runs a call on its own thread, waits ten seconds, then keeps opening the FIFO for writing until
 * the call ends.
 */
#include "tervane_testkit/fifo.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <future>
#include <thread>

namespace tervane_testkit {

bool returns_without_a_writer(const std::filesystem::path& fifo, const std::function<void()>& call) {
  using namespace std::chrono_literals;
  std::packaged_task<void()> task(call);
  auto done = task.get_future();
  std::thread thread(std::move(task));
  const bool returned = done.wait_for(10s) == std::future_status::ready;
  while (done.wait_for(50ms) != std::future_status::ready) {
    // Without a reader a non-blocking open fails at once, so the loop simply tries again.
    const int writer = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
    if (writer >= 0) ::close(writer);
  }
  thread.join();
  done.get();
  return returned;
}

}  // namespace tervane_testkit
