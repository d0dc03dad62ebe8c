/*
 * Runs one transfer from its request to its outcome: it locks the destination, waits for a
 * connection, tries the file already there and the cache candidates, and only then downloads from
 * the sources in order. TransferRun holds the state of that run, and its retry loop calls
 * download_once once per attempt, carrying the note from one attempt to the next. Waits for a
 * connection and between retries sleep on one Signal, which token changes and the budget wake.
 * What is left on disk is settled while the lock is still held, and the result is announced after
 * the connection is released but before the lock is.
 */
#include "tervane_transfer/engine.hpp"

#include <system_error>

#include "tervane_transfer/detail/transfer_run.hpp"
#include "tervane_transfer/download_attempt.hpp"
#include "tervane_transfer/files.hpp"
#include "tervane_transfer/resource_lock.hpp"

namespace tervane_transfer {

TransferEngine::TransferEngine(std::shared_ptr<const Transport> t, ConnectionBudget b, EngineOptions options)
    : transport(std::move(t)), budget(std::move(b)) {
  // Filled in before the options become const below, so code reading them finds an executor
  // whether or not the caller gave one.
  if (!options.executor) options.executor = std::make_shared<ThreadExecutor>();
  options_ = std::make_shared<const EngineOptions>(std::move(options));
}

// The one step here that can fail is making a budget from `concurrency`; its error is returned as
// it is. `with_budget` takes a finished budget and so has no error to report.
std::expected<TransferEngine, TransferError> TransferEngine::create(std::shared_ptr<const Transport> transport,
                                                                    std::size_t concurrency, EngineOptions options) {
  auto budget = ConnectionBudget::create(concurrency);
  if (!budget) return std::unexpected(std::move(budget.error()));
  return with_budget(std::move(transport), std::move(*budget), std::move(options));
}

TransferEngine TransferEngine::with_budget(std::shared_ptr<const Transport> transport, ConnectionBudget budget,
                                           EngineOptions options) {
  return TransferEngine(std::move(transport), std::move(budget), std::move(options));
}

// Callable only on an expiring engine: it sets the watcher in place and moves the whole engine
// out, so the one it was called on must not be used afterwards.
TransferEngine TransferEngine::watched_by(std::shared_ptr<EventChannel> watcher) && {
  events.watcher = std::move(watcher);
  return std::move(*this);
}

std::expected<TransferOutcome, TransferError> TransferEngine::transfer(TransferRequest request,
                                                                       CancellationToken token) const {
  return detail::transfer(*this, std::move(request), std::move(token), nullptr);
}

namespace detail {

std::expected<TransferOutcome, TransferError> transfer(const TransferEngine& engine, TransferRequest request,
                                                       CancellationToken token, resource_lock::FolderKeys* folders,
                                                       std::shared_ptr<Signal> signal) {
  const Events& events = engine.events;
  // Both are copied because the request is moved into the run, while the closing events and the
  // lock error still need them.
  const std::string id = request.id;
  const auto destination = request.destination;
  events.send(TransferEvent{TransferEvent::Started{id, destination}});

  // A starting value only, as an expected needs one; each branch below overwrites it.
  std::expected<TransferOutcome, TransferError> result = std::unexpected(TransferError::cancelled());
  // Declared before the run so that the lock is released last, after the result is announced.
  resource_lock::Guards guards;
  // The token is passed along so that waiting for another holder of the destination can be
  // cancelled; that case is reported as a cancellation, other lock errors as file system errors.
  auto locked = resource_lock::acquire({destination}, &token, folders);
  if (!locked) {
    if (locked.error().kind == resource_lock::Error::Kind::Cancelled) {
      result = std::unexpected(TransferError::cancelled());
    } else {
      result =
          std::unexpected(TransferError::file_system("lock download destination", destination, locked.error().message));
    }
  } else {
    guards = std::move(*locked);
    TransferRun run(engine, std::move(request), std::move(token), std::move(signal));
    result = run.transfer_locked();
    run.release_connection();
  }

  if (result) {
    events.send(TransferEvent{TransferEvent::Finished{id, *result}});
  } else {
    events.send(TransferEvent{TransferEvent::Failed{id, result.error().message()}});
  }
  return result;
}

// `part_` is worked out from the member because the parameter has been moved from by then. Members
// initialise in declaration order, so `request_` has to stay declared ahead of `part_`.
TransferRun::TransferRun(const TransferEngine& engine, TransferRequest request, CancellationToken token,
                         std::shared_ptr<Signal> signal)
    : engine_(engine),
      request_(std::move(request)),
      token_(std::move(token)),
      signal_(std::move(signal)),
      part_(part_path(request_.destination)) {
  // A signal handed in is already woken by the token, so only one made here needs a subscription.
  if (signal_) return;
  signal_ = std::make_shared<Signal>();
  token_subscription_ = token_.on_change(signal_->waker());
}

// Cancellation is looked at first, so a token both paused and cancelled counts as cancelled.
TransferRun::Interrupt TransferRun::interrupted() const {
  if (token_.is_cancelled()) return Interrupt::Cancelled;
  if (token_.is_paused()) return Interrupt::Paused;
  return Interrupt::None;
}

// Returns once the run holds a connection and is not paused, or fails when cancelled. One still
// held from an earlier attempt is kept, so calling it before each attempt costs nothing.
std::expected<void, TransferError> TransferRun::connect() {
  std::optional<ConnectionBudget::Waiter> waiter;
  for (;;) {
    // Read before the checks, so that a change arriving between them and the wait below still ends
    // that wait.
    const auto seen = signal_->generation();
    if (token_.is_cancelled()) return std::unexpected(TransferError::cancelled());
    if (token_.is_paused()) {
      // Paused: the place in the budget goes to other transfers until the resume.
      connection_.reset();
      waiter.reset();
      signal_->wait(seen);
      continue;
    }
    if (connection_) return {};
    if (!waiter) {
      // A free connection nobody waits for is taken at once, without joining the queue.
      if (auto free = engine_.budget.try_acquire()) {
        connection_.emplace(std::move(*free));
        // Goes round again instead of returning, so a pause or cancellation that came meanwhile is
        // seen before the connection is used.
        continue;
      }
      waiter.emplace(engine_.budget.wait(signal_->waker()));
    }
    if (auto granted = waiter->poll()) {
      connection_.emplace(std::move(*granted));
      waiter.reset();
      continue;
    }
    signal_->wait(seen);
  }
}

// Needs the destination's lock. A cancellation while still waiting for the connection returns
// before `settle`, leaving an earlier run's part and note on disk for a later one.
std::expected<TransferOutcome, TransferError> TransferRun::transfer_locked() {
  if (auto connected = connect(); !connected) return std::unexpected(std::move(connected.error()));

  if (request_.reuse_existing) {
    auto present = verify_file(request_.destination, request_.expected_size, request_.expected_digest);
    if (!present) return std::unexpected(std::move(present.error()));
    if (*present) return TransferOutcome{TransferOutcome::AlreadyPresent{}};
  }

  for (const auto& candidate : request_.cache_candidates) {
    if (token_.is_cancelled()) return std::unexpected(TransferError::cancelled());
    auto matches = verify_file(candidate, request_.expected_size, request_.expected_digest);
    // An error while checking a candidate only skips it, whereas one on the destination above ends
    // the transfer.
    if (!matches || !*matches) continue;
    // A candidate that fails to copy is only a missed shortcut; the sources still serve.
    if (copy_verified_candidate(candidate, request_.destination, request_.expected_size, request_.expected_digest)) {
      return TransferOutcome{TransferOutcome::FromCache{candidate}};
    }
  }

  if (const auto& partials = engine_.partials()) note_ = partials->read(request_.destination);
  auto result = download_from_sources();
  settle(result);
  return result;
}

void TransferRun::settle(const std::expected<TransferOutcome, TransferError>& result) {
  const auto& partials = engine_.partials();
  if (result) {
    // The part file itself was published.
    if (partials) partials->remove(request_.destination);
    return;
  }
  const auto kind = result.error().kind();
  // The part is worth keeping only if a later transfer can continue it: the failure must be of a
  // resumable kind, a note must describe the part, and a store must exist to hold that note.
  // Otherwise both go, and an error in removing the part does not replace the transfer's own.
  const bool resumable = kind == TransferError::Kind::Cancelled || kind == TransferError::Kind::AllSourcesFailed;
  if (resumable && note_ && partials) return;
  std::error_code ignored;
  std::filesystem::remove(part_, ignored);
  if (partials) partials->remove(request_.destination);
}

// Each source gets up to `attempts` tries. With 3, retryable failures announce Retrying for 2 and
// 3, and the third failure moves on to the next source; a failure that is not retryable moves on
// at once.
std::expected<TransferOutcome, TransferError> TransferRun::download_from_sources() {
  std::vector<SourceFailure> failures;
  std::uint64_t failed_attempts = 0;
  const auto& sources = request_.sources;
  const std::uint64_t attempts = request_.retry.attempts;
  for (std::size_t index = 0; index < sources.size(); ++index) {
    const std::string& source = sources[index];
    std::uint64_t attempt = 1;
    while (attempt <= attempts) {
      if (auto connected = connect(); !connected) return std::unexpected(std::move(connected.error()));
      send(TransferEvent{TransferEvent::Attempt{request_.id, source, attempt}});
      AttemptContext context{engine_, request_, part_, note_, token_, &sequential_sources_, &part_named_, signal_};
      auto size = download_once(context, source);
      if (size) {
        // Counts attempts over all sources, pauses excluded: three failures on the first source
        // and a success on the second give 4.
        return TransferOutcome{TransferOutcome::Downloaded{source, failed_attempts + 1, *size}};
      }
      send(TransferEvent{TransferEvent::Connections{request_.id, 0}});
      AttemptFailure failure = std::move(size.error());
      switch (failure.kind) {
        case AttemptFailure::Kind::Cancelled: return std::unexpected(TransferError::cancelled());
        case AttemptFailure::Kind::Paused:
          // The same attempt again once resumed; `connect` waits for the resume.
          continue;
        // NOLINTNEXTLINE(bugprone-unchecked-optional-access): a fatal failure always carries its error
        case AttemptFailure::Kind::Fatal: return std::unexpected(std::move(*failure.fatal));
        case AttemptFailure::Kind::Failed: break;
      }
      ++failed_attempts;
      SourceFailure entry{source, attempt, failure.message, failure.retryable};
      if (failure.retryable && attempt != attempts) {
        failures.push_back(std::move(entry));
        ++attempt;
        send(TransferEvent{TransferEvent::Retrying{request_.id, source, attempt}});
        // `attempt` is already the coming one, so the first failure asks for the delay before
        // attempt 2. A pause also ends the wait early; `connect` then blocks until the resume, and
        // the rest of the delay is not made up.
        const auto delay = request_.retry.delay_before_attempt(attempt);
        if (delay.count() > 0 && sleep_until(Signal::Clock::now() + delay) == Interrupt::Cancelled) {
          return std::unexpected(TransferError::cancelled());
        }
        continue;
      }
      std::optional<std::string> next;
      if (index + 1 < sources.size()) next = sources[index + 1];
      send(TransferEvent{TransferEvent::SourceSwitched{request_.id, source, failure.message, std::move(next)}});
      failures.push_back(std::move(entry));
      break;
    }
  }
  return std::unexpected(TransferError::all_sources_failed(request_.id, std::move(failures)));
}

// A wake-up that is neither a pause nor a cancellation only repeats the checks, so it does not
// shorten the wait.
TransferRun::Interrupt TransferRun::sleep_until(Signal::Clock::time_point deadline) {
  for (;;) {
    const auto seen = signal_->generation();
    if (const auto interrupt = interrupted(); interrupt != Interrupt::None) return interrupt;
    if (Signal::Clock::now() >= deadline) return Interrupt::None;
    signal_->wait(seen, deadline);
  }
}

}  // namespace detail
}  // namespace tervane_transfer
