// read_unless_cancelled: waits for a preparatory read (the source chain, a content source's
// download candidates) while watching the task's token, so that a cancelled task stops at once
// instead of after the read.
//
//   auto chain = read_unless_cancelled(token, network.executor(), [network] { return network.chain(); });
//   if (!chain) return std::unexpected(chain.error());   // "operation was cancelled", or the read's error
//
// The read runs on a thread of `executor`. When the token is cancelled first, the call returns
// at once and the read finishes on that thread with its result dropped (the executor's
// shutdown waits for it), so the read must own what it uses (capture handles by value, never
// locals by reference). Pausing the token changes nothing here.
#pragma once

#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <system_error>
#include <type_traits>
#include <utility>

#include "tervane_core/error.hpp"
#include "tervane_transfer/cancel.hpp"
#include "tervane_transfer/executor.hpp"

namespace tervane_core::network {

// `read` gives a `Result<T>`.
template <class Read>
std::invoke_result_t<Read&> read_unless_cancelled(const tervane_transfer::CancellationToken& token,
                                                  tervane_transfer::Executor& executor, Read read) {
  using R = std::invoke_result_t<Read&>;
  if (token.is_cancelled()) return std::unexpected(ServiceError::cancelled());

  struct Shared {
    std::mutex mutex;
    std::condition_variable wake;
    std::optional<R> result;
  };
  auto shared = std::make_shared<Shared>();
  auto woken = [shared] {
    // Taking the lock orders the notification after a waiter's last check.
    { std::lock_guard lock(shared->mutex); }
    shared->wake.notify_all();
  };
  auto subscription = token.on_change(woken);

  const bool started = executor.start([shared, read = std::move(read)]() mutable {
    R result = [&]() -> R {
      try {
        return read();
      } catch (...) {
        return std::unexpected(ServiceError::from_exception(std::current_exception()));
      }
    }();
    {
      std::lock_guard lock(shared->mutex);
      shared->result.emplace(std::move(result));
    }
    shared->wake.notify_all();
  });
  // No thread to spare: the read is not started, and the caller hears why.
  if (!started) {
    return std::unexpected(ServiceError::from_exception(
        std::make_exception_ptr(std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again)))));
  }
  std::unique_lock lock(shared->mutex);
  // Cancellation is looked at first, so it wins over a read that finished in the same wake.
  shared->wake.wait(lock, [&] { return token.is_cancelled() || shared->result.has_value(); });
  if (token.is_cancelled()) return std::unexpected(ServiceError::cancelled());
  return std::move(*shared->result);
}

}  // namespace tervane_core::network
