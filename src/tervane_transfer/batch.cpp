#include "tervane_transfer/batch.hpp"

#include <algorithm>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <exception>
#include <limits>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <system_error>
#include <thread>
#include <vector>

#include <fmt/format.h>
#include <sys/mman.h>

#include "tervane_transfer/detail/fiber_host.hpp"
#include "tervane_transfer/detail/signal.hpp"
#include "tervane_transfer/detail/stoppable_wait.hpp"
#include "tervane_transfer/detail/transfer_run.hpp"
#include "tervane_transfer/resource_lock.hpp"
#include "tervane_transfer/sources.hpp"

namespace tervane_transfer {

std::size_t TransferBatchReport::succeeded() const {
  std::size_t count = 0;
  for (const auto& [id, result] : results) count += result.has_value() ? 1 : 0;
  return count;
}

std::size_t TransferBatchReport::failed() const { return results.size() - succeeded(); }

namespace {

using TransferResult = std::expected<TransferOutcome, TransferError>;

// What a worker hands back: a finished request (its id and result), or the text of a crash.
struct Ended {
  std::string id;
  std::optional<TransferResult> result;
  std::optional<std::string> death;
};

// Workers a thread runs as fibers. A thread a worker cost each small file a wake-up and made
// sixteen threads contend for the kernel's locks on one folder: 1.6 to 1.9 times curl's
// processor time on fifteen processors, against 1.25 to 1.5 with eight workers a thread and
// 1.0 to 1.1 with sixteen, where two threads still created files in one folder side by side.
// One thread keeps up with the default sixteen connections (4,000 small files in 0.75 to 0.85
// of curl's time on loopback); a larger budget adds threads, and a large file's extra
// connections and hashing run on threads of their own.
constexpr std::size_t workers_per_thread = 16;

// The batch's shared state. Workers are long-lived fibers, a few to a job on the engine's
// executor (see `host`), that take one request after another while the queue has work and no
// more workers run than the budget's current size (read afresh at every turn, so a resize during
// the batch takes effect); the coordinator starts workers and collects what they leave. A worker
// files each result without waking the coordinator, which sleeps until the last worker has ended
// or the budget has room for another worker: a wake-up per file would cost about as much as a
// small file's download. Workers hold the state by shared pointer: after a worker's last message
// it may still be unwinding while the batch returns.
class Crew : public std::enable_shared_from_this<Crew> {
 public:
  Crew(const TransferEngine& engine, std::deque<TransferRequest> queue, CancellationToken token)
      : engine_(engine), queue_(std::move(queue)), token_(std::move(token)) {}

  void run(TransferBatchReport& report) {
    if (!staff_or_refuse(report)) {
      for (;;) {
        {
          std::unique_lock lock(mutex_);
          ready_.wait(lock, [&] { return active_ == 0 || restaff_; });
          restaff_ = false;
        }
        if (staff_or_refuse(report)) break;
      }
    }
    std::lock_guard lock(mutex_);
    for (auto& ended : ended_) {
      if (ended.result) {
        report.results.insert_or_assign(ended.id, std::move(*ended.result));
      } else {
        report.results.insert_or_assign(fmt::format("worker-{}", report.results.size()),
                                        std::unexpected(TransferError::invalid_request(fmt::format(
                                            "transfer worker failed: {}", ended.death.value_or("unknown error")))));
      }
    }
  }

 private:
  // Starts workers as the budget allows. When not even one can be started, nobody would take
  // the queue: every queued request gets its failure in the report instead of waiting forever.
  // True when every worker has ended and nothing is queued.
  bool staff_or_refuse(TransferBatchReport& report) {
    std::lock_guard lock(mutex_);
    while (!queue_.empty() && active_ < engine_.budget.size()) {
      const std::size_t crew = std::min({engine_.budget.size() - active_, queue_.size(), workers_per_thread});
      // Counted before the start: the workers may look at it at once.
      active_ += crew;
      if (engine_.executor().start([self = shared_from_this(), crew] { self->host(crew); })) continue;
      active_ -= crew;
      if (active_ > 0) break;  // the running workers take the rest
      for (auto& request : queue_) {
        report.results.insert_or_assign(
            request.id, std::unexpected(TransferError::invalid_request("transfer worker failed: no thread to run it")));
      }
      queue_.clear();
      break;
    }
    return active_ == 0 && queue_.empty();
  }

  // Runs `count` workers as fibers of this thread. Workers that get no stack are given back;
  // when none gets one, one worker runs on the thread itself.
  void host(std::size_t count) {
    detail::FiberHost fibers;
    std::size_t spawned = 0;
    while (spawned < count && fibers.spawn([this] { work(); })) ++spawned;
    if (const std::size_t kept = std::max<std::size_t>(spawned, 1); kept < count) {
      std::lock_guard lock(mutex_);
      active_ -= count - kept;
      ready_.notify_one();
    }
    if (spawned == 0) return work();
    fibers.run();
  }

  void work() {
    // One wake-up point for all the worker's transfers, subscribed to the token once.
    const auto signal = std::make_shared<detail::Signal>();
    const auto watching = token_.on_change(signal->waker());
    // Filed with the next request taken: one turn of the crew's lock a file.
    std::optional<Ended> finished;
    for (;;) {
      std::optional<TransferRequest> request;
      {
        std::lock_guard lock(mutex_);
        if (finished) {
          ended_.push_back(std::move(*finished));
          finished.reset();
          // The budget grew: the coordinator adds a worker.
          if (!restaff_ && !queue_.empty() && active_ < engine_.budget.size()) {
            restaff_ = true;
            ready_.notify_one();
          }
        }
        if (queue_.empty() || active_ > engine_.budget.size()) {
          // The last message of this worker: nothing of the crew is read after it.
          --active_;
          ready_.notify_one();
          return;
        }
        request = std::move(queue_.front());
        queue_.pop_front();
      }
      Ended ended{request->id, std::nullopt, std::nullopt};
      try {
        ended.result = detail::transfer(engine_, std::move(*request), token_, &folders_, signal);
      } catch (const std::exception& error) {
        ended.death = error.what();
      } catch (...) {
        ended.death = "unknown error";
      }
      finished = std::move(ended);
    }
  }

  // Never a copy: a worker's job must not be the one that lets go of the engine's executor.
  // Nothing reads it after a worker's exit message, the last the coordinator waits for.
  const TransferEngine& engine_;
  std::mutex mutex_;
  std::condition_variable ready_;
  std::deque<TransferRequest> queue_;
  std::vector<Ended> ended_;
  std::size_t active_ = 0;
  bool restaff_ = false;
  CancellationToken token_;
  // A batch's files lie in few folders: each folder is canonicalised once, not once a file.
  resource_lock::FolderKeys folders_;
};

}  // namespace

TransferBatchReport transfer_batch(const TransferEngine& engine, std::vector<TransferRequest> requests,
                                   CancellationToken token) {
  TransferBatchReport report;
  // The ids sorted as views: no copy nor tree node for each of thousands of requests.
  std::vector<std::string_view> ids;
  ids.reserve(requests.size());
  for (const auto& request : requests) ids.push_back(request.id);
  std::sort(ids.begin(), ids.end());
  std::set<std::string> duplicated;
  for (std::size_t i = 1; i < ids.size(); ++i) {
    if (ids[i] == ids[i - 1]) duplicated.emplace(ids[i]);
  }

  std::deque<TransferRequest> queue;
  for (auto& request : requests) {
    if (!duplicated.empty() && duplicated.contains(request.id)) {
      report.results.insert_or_assign(
          request.id,
          std::unexpected(TransferError::invalid_request(fmt::format("duplicate transfer id: {}", request.id))));
    } else {
      queue.push_back(std::move(request));
    }
  }
  if (queue.empty()) return report;

  const auto crew = std::make_shared<Crew>(engine, std::move(queue), std::move(token));
  crew->run(report);
  return report;
}

namespace {

// Maps the pages of a fresh buffer's capacity in one call. Touched one by one while the body is
// copied in, each costs a page fault, which on a virtual machine can cost more than the copy and
// made a large document twice as slow to fetch as curl's writing it to a file. Only a hint: where
// the kernel refuses, the pages fault in as before.
void map_capacity(Bytes& buffer) {
#if defined(MADV_POPULATE_WRITE)
  constexpr std::uintptr_t page = 4096;
  std::uint8_t* const base = buffer.data();
  const auto address = reinterpret_cast<std::uintptr_t>(base);
  // Offsets from the start of the buffer of the first and past the last whole page unused.
  const std::uintptr_t first = ((address + buffer.size() + page - 1) & ~(page - 1)) - address;
  const std::uintptr_t last = ((address + buffer.capacity()) & ~(page - 1)) - address;
  if (last > first) (void)::madvise(base + first, last - first, MADV_POPULATE_WRITE);
#else
  (void)buffer;
#endif
}

FetchFailure fetch_cancelled() { return FetchFailure{"transfer was cancelled", false, false, true}; }

// One attempt: a budget connection, the answer, the body. Every wait also watches the token, so
// a stalled server never holds a cancelled fetch, nor its connection.
std::expected<Bytes, FetchFailure> fetch_once(const TransferEngine& engine, std::string_view url, std::uint64_t limit,
                                              const CancellationToken& token) {
  const auto signal = std::make_shared<detail::Signal>();
  const auto watching = token.on_change(signal->waker());
  const auto cancelled = [&] { return token.is_cancelled(); };

  std::optional<Connection> connection;
  {
    auto waiter = engine.budget.wait(signal->waker());
    for (;;) {
      const auto seen = signal->generation();
      if (cancelled()) return std::unexpected(fetch_cancelled());
      if (auto granted = waiter.poll()) {
        connection.emplace(std::move(*granted));
        break;
      }
      signal->wait(seen);
    }
  }

  // The whole attempt, from the request on: a server that drips a document in under the
  // no-progress rule still gives way in time. Waiting for the budget is not the server's doing.
  const auto limit_time = engine.options().limits.document;
  const auto deadline = detail::Signal::Clock::now() + limit_time;
  const auto late = [&] { return detail::Signal::Clock::now() >= deadline; };
  const auto too_late = [&] {
    const auto ms = limit_time.count();
    const auto span = ms % 1000 == 0 ? fmt::format("{} s", ms / 1000) : fmt::format("{} ms", ms);
    return FetchFailure{fmt::format("the document did not arrive within {}", span), false, true};
  };
  auto pending = engine.transport->get(url);
  std::optional<TransportResult> answer;
  pending.set_waker(signal->waker());
  for (;;) {
    const auto seen = signal->generation();
    if (cancelled()) return std::unexpected(fetch_cancelled());
    if (late()) return std::unexpected(too_late());
    answer = pending.poll();
    if (answer) break;
    signal->wait(seen, deadline);
  }
  pending.set_waker(nullptr);
  if (!*answer) return std::unexpected(FetchFailure{answer->error().message, false, answer->error().retryable});
  TransportResponse& response = **answer;
  if (response.status < 200 || response.status > 299) {
    const auto status = response.status;
    return std::unexpected(FetchFailure{fmt::format("HTTP {}", status), true,
                                        status == 408 || status == 429 || status >= 500, false, status});
  }

  Bytes buffer;
  // Grown once to the announced size instead of by doubling, which touches every page twice.
  if (response.content_length && *response.content_length <= limit) {
    buffer.reserve(static_cast<std::size_t>(*response.content_length));
    // Small documents fit in pages the allocator has touched already.
    constexpr std::size_t worth_mapping = std::size_t{1} << 20;
    if (buffer.capacity() >= worth_mapping) map_capacity(buffer);
  }
  Body body = std::move(response).into_body();
  body.set_waker(signal->waker());
  // The transport appends the body to the document itself where it can: one copy of each byte
  // instead of two (into a chunk, then from the chunk).
  const auto most = static_cast<std::size_t>(std::min<std::uint64_t>(limit, std::numeric_limits<std::size_t>::max()));
  if (auto refused = body.gather(std::move(buffer), most)) {
    buffer = std::move(*refused);
  } else {
    buffer = {};  // the transport's now: the document comes back as one chunk
  }
  std::size_t counted = 0;  // of a gathered body, already added to the budget's progress
  for (;;) {
    const auto seen = signal->generation();
    if (cancelled()) return std::unexpected(fetch_cancelled());
    if (late()) return std::unexpected(too_late());
    auto item = body.poll();
    if (item.gathered > counted) {
      engine.budget.add_received(item.gathered - counted);
      counted = item.gathered;
    }
    if (item.state == BodyPoll::State::Pending) {
      signal->wait(seen, deadline);
      continue;
    }
    if (item.state == BodyPoll::State::End) break;
    if (item.state == BodyPoll::State::Failed) {
      return std::unexpected(FetchFailure{item.error.message, false, item.error.retryable});
    }
    Bytes& chunk = item.chunk;
    if (buffer.size() + chunk.size() > limit) {
      return std::unexpected(FetchFailure{"document is larger than the limit", true, false});
    }
    if (chunk.size() > counted) engine.budget.add_received(chunk.size() - counted);
    counted = 0;
    if (buffer.empty() && chunk.capacity() >= buffer.capacity()) {
      // The gathered document, or a first chunk at least as roomy as the buffer: kept as it is.
      buffer.swap(chunk);
    } else {
      buffer.insert(buffer.end(), chunk.begin(), chunk.end());
    }
    body.recycle(std::move(chunk));
  }
  return buffer;
}

}  // namespace

std::expected<Bytes, FetchFailure> fetch(const TransferEngine& engine, std::string_view url, std::uint64_t limit,
                                         const RetryPolicy& policy, const CancellationToken& token, bool local) {
  // A URL read from a downloaded document never reaches the local disk, as in `transfer`.
  if (auto refusal = refuse_source(url, local)) return std::unexpected(FetchFailure{std::move(*refusal), false, false});
  const auto signal = std::make_shared<detail::Signal>();
  const auto watching = token.on_change(signal->waker());
  for (std::uint64_t attempt = 1;; ++attempt) {
    auto outcome = fetch_once(engine, url, limit, token);
    if (outcome || !outcome.error().retryable || attempt >= policy.attempts) return outcome;
    const auto deadline = detail::Signal::Clock::now() + policy.delay_before_attempt(attempt + 1);
    for (;;) {
      const auto seen = signal->generation();
      if (token.is_cancelled()) return std::unexpected(fetch_cancelled());
      if (detail::Signal::Clock::now() >= deadline) break;
      signal->wait(seen, deadline);
    }
  }
}

}  // namespace tervane_transfer
