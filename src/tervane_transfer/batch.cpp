#include "tervane_transfer/batch.hpp"

#include <condition_variable>
#include <deque>
#include <exception>
#include <mutex>
#include <optional>
#include <set>
#include <system_error>
#include <thread>
#include <vector>

#include <fmt/format.h>

namespace tervane_transfer {

std::size_t TransferBatchReport::succeeded() const {
  std::size_t count = 0;
  for (const auto& [id, result] : results) count += result.has_value() ? 1 : 0;
  return count;
}

std::size_t TransferBatchReport::failed() const { return results.size() - succeeded(); }

namespace {

using TransferResult = std::expected<TransferOutcome, TransferError>;

// What a worker hands back: a finished request (its id and result, or the text of a crash), or
// the news that the worker itself has ended.
struct Ended {
  std::size_t worker = 0;
  std::string id;
  std::optional<TransferResult> result;
  std::optional<std::string> death;
  bool exited = false;
};

// The batch's shared state. Workers are long-lived threads that take one request after another
// while the queue has work and no more workers run than the budget's current size (read afresh
// at every turn, so a resize during the batch takes effect); the coordinator starts workers and
// collects what they hand back.
class Crew {
 public:
  Crew(const TransferEngine& engine, std::deque<TransferRequest> queue, CancellationToken token)
      : engine_(engine), queue_(std::move(queue)), token_(std::move(token)) {}

  ~Crew() {
    for (auto& thread : threads_) {
      if (thread.joinable()) thread.join();
    }
  }

  void run(TransferBatchReport& report) {
    if (staff_or_refuse(report)) return;
    for (;;) {
      Ended ended;
      {
        std::unique_lock lock(mutex_);
        ready_.wait(lock, [&] { return !ended_.empty(); });
        ended = std::move(ended_.front());
        ended_.pop_front();
      }
      if (ended.exited) {
        threads_[ended.worker].join();
        // Every worker's exit is its last message, so with none left running and nothing
        // queued for the coordinator the report is complete.
        std::lock_guard lock(mutex_);
        if (active_ == 0 && queue_.empty() && ended_.empty()) return;
      } else if (ended.result) {
        report.results.insert_or_assign(ended.id, std::move(*ended.result));
      } else {
        report.results.insert_or_assign(
            fmt::format("worker-{}", report.results.size()),
            std::unexpected(TransferError::invalid_request(fmt::format("transfer worker failed: {}", *ended.death))));
      }
      if (staff_or_refuse(report)) return;
    }
  }

 private:
  // Starts workers as the budget allows. When not even one can be started, nobody would take
  // the queue: every queued request gets its failure in the report instead of waiting forever.
  // True when the report is complete.
  bool staff_or_refuse(TransferBatchReport& report) {
    std::lock_guard lock(mutex_);
    while (!queue_.empty() && active_ < engine_.budget.size()) {
      const std::size_t number = threads_.size();
      try {
        threads_.emplace_back([this, number] { work(number); });
      } catch (const std::system_error& error) {
        if (active_ > 0) break;  // the running workers take the rest
        for (auto& request : queue_) {
          report.results.insert_or_assign(
              request.id, std::unexpected(TransferError::invalid_request(fmt::format("transfer worker failed: {}", error.what()))));
        }
        queue_.clear();
        break;
      }
      ++active_;
    }
    return active_ == 0 && queue_.empty() && ended_.empty();
  }

  void work(std::size_t number) {
    const TransferEngine engine = engine_;
    for (;;) {
      std::optional<TransferRequest> request;
      {
        std::lock_guard lock(mutex_);
        if (queue_.empty() || active_ > engine.budget.size()) {
          --active_;
          ended_.push_back(Ended{number, {}, std::nullopt, std::nullopt, true});
          ready_.notify_one();
          return;
        }
        request = std::move(queue_.front());
        queue_.pop_front();
      }
      Ended ended{number, request->id, std::nullopt, std::nullopt, false};
      try {
        ended.result = engine.transfer(std::move(*request), token_);
      } catch (const std::exception& error) {
        ended.death = error.what();
      } catch (...) {
        ended.death = "unknown error";
      }
      std::lock_guard lock(mutex_);
      ended_.push_back(std::move(ended));
      ready_.notify_one();
    }
  }

  const TransferEngine& engine_;
  std::mutex mutex_;
  std::condition_variable ready_;
  std::deque<TransferRequest> queue_;
  std::deque<Ended> ended_;
  std::size_t active_ = 0;
  std::vector<std::thread> threads_;  // the coordinator's alone
  CancellationToken token_;
};

}  // namespace

TransferBatchReport transfer_batch(const TransferEngine& engine, std::vector<TransferRequest> requests,
                                   CancellationToken token) {
  TransferBatchReport report;
  std::set<std::string> seen, duplicated;
  for (const auto& request : requests) {
    if (!seen.insert(request.id).second) duplicated.insert(request.id);
  }

  std::deque<TransferRequest> queue;
  for (auto& request : requests) {
    if (duplicated.contains(request.id)) {
      report.results.insert_or_assign(
          request.id, std::unexpected(TransferError::invalid_request(fmt::format("duplicate transfer id: {}", request.id))));
    } else {
      queue.push_back(std::move(request));
    }
  }
  if (queue.empty()) return report;

  Crew crew(engine, std::move(queue), std::move(token));
  crew.run(report);
  return report;
}

std::expected<Bytes, FetchFailure> fetch(const TransferEngine& engine, std::string_view url, std::uint64_t limit,
                                         const RetryPolicy& policy) {
  for (std::uint64_t attempt = 1;; ++attempt) {
    std::expected<Bytes, FetchFailure> outcome;
    {
      const Connection connection = engine.budget.acquire();
      auto answer = engine.transport->get(url).wait();
      if (!answer) {
        outcome = std::unexpected(FetchFailure{answer.error().message, false, answer.error().retryable});
      } else if (answer->status < 200 || answer->status > 299) {
        const auto status = answer->status;
        outcome = std::unexpected(FetchFailure{fmt::format("HTTP {}", status), true, status == 408 || status == 429 || status >= 500});
      } else {
        Body body = std::move(*answer).into_body();
        Bytes buffer;
        while (auto item = body.next()) {
          if (!*item) {
            outcome = std::unexpected(FetchFailure{item->error().message, false, item->error().retryable});
            break;
          }
          const Bytes& chunk = **item;
          if (buffer.size() + chunk.size() > limit) {
            outcome = std::unexpected(FetchFailure{"document is larger than the limit", true, false});
            break;
          }
          buffer.insert(buffer.end(), chunk.begin(), chunk.end());
          engine.budget.add_received(chunk.size());
        }
        if (outcome) outcome = std::move(buffer);
      }
    }
    if (outcome || !outcome.error().retryable || attempt >= policy.attempts) return outcome;
    std::this_thread::sleep_for(policy.delay_before_attempt(attempt + 1));
  }
}

}  // namespace tervane_transfer
