// The one way a page controller runs core work: `job` starts the work on the worker pool at
// once and returns; on a later turn of the UI thread it posts the start toast, lets the owner
// emit its busy notice every 600 ms while the work runs, and hands the result to the completion
// handler on the UI thread. The job holds its owner weakly: when the owner is gone the result
// (and any busy notice) is dropped without a word, while the work itself runs to its end.
//
//   job(worker, this, [](Library& l) { emit l.busy(); }, Toast::info(text("discover-install-started")),
//       [service = worker.service, name] { return service->save_collection(name); },
//       [](Library& l, Result<std::string> r) {
//         toast::post(outcome(std::move(r), [](auto& v) { return v; }, text("collection-save-failed")));
//       });
//
// A controller that has not yet been handed its `Worker` (no pool) gets nothing done: no work,
// no toast, no notice. A work that throws, or that the pool never runs, reaches the handler as the error type's
// form of a broken task (`from_join` for ServiceError). Several jobs of one owner run side by
// side; each applies its result when its own work ends.
#pragma once

#include <QObject>
#include <QPointer>
#include <chrono>
#include <concepts>
#include <functional>
#include <memory>
#include <optional>
#include <type_traits>
#include <utility>

#include "tervane_ui/runtime/worker.hpp"
#include "tervane_ui/toast/toast.hpp"

namespace tervane_ui::runtime {

inline constexpr std::chrono::milliseconds busy_interval{600};

// The job's error for a broken task: `from_join` for ServiceError, else the error type's own
// constructor from a JoinError.
template <class E>
E join_failure(const JoinError& error) {
  if constexpr (std::same_as<E, tervane_core::ServiceError>) {
    return from_join(error);
  } else {
    return E(error);
  }
}

namespace detail {

template <class Owner, class R>
struct JobTask : std::enable_shared_from_this<JobTask<Owner, R>> {
  using E = typename R::error_type;

  Task<R> task;
  QPointer<Owner> owner;
  std::function<void(Owner&)> busy;
  std::optional<toast::Toast> start;
  std::function<void(Owner&, R)> done;
  Worker worker;

  JobTask(Task<R> t, Owner* o, std::function<void(Owner&)> b, std::optional<toast::Toast> s,
          std::function<void(Owner&, R)> d, Worker w)
      : task(std::move(t)),
        owner(o),
        busy(std::move(b)),
        start(std::move(s)),
        done(std::move(d)),
        worker(std::move(w)) {}

  void first_turn() {
    if (start) toast::post(std::move(*start));
    start.reset();
    if (busy) {
      check();
    } else {
      task.when_finished([self = this->shared_from_this()] { self->collect(); });
    }
  }

  // The check comes before each wait and the notice after it, so a result is applied only at
  // a check: at once when the work ended before the first one.
  void check() {
    if (task.finished()) {
      collect();
      return;
    }
    if (!owner) return;  // nobody is left to notify or to take the result
    worker.timer().after(busy_interval, [self = this->shared_from_this()] {
      if (self->owner) self->busy(*self->owner);
      self->check();
    });
  }

  void collect() {
    TaskOutcome<R> outcome = task.take();
    if (!owner) return;
    R result = outcome ? std::move(*outcome) : R(std::unexpect, join_failure<E>(outcome.error()));
    done(*owner, std::move(result));
    if (busy && owner) busy(*owner);
  }
};

}  // namespace detail

// `work` returns std::expected<T, E>; `done` takes (Owner&, that result). `busy` may be empty.
template <class Owner, class Work, class Done>
  requires std::derived_from<Owner, QObject>
void job(const Worker& worker, Owner* owner, std::type_identity_t<std::function<void(Owner&)>> busy,
         std::optional<toast::Toast> start, Work work, Done done) {
  using R = std::invoke_result_t<Work&>;
  if (!worker.pool) return;
  auto task = worker.spawn(std::move(work));
  auto state = std::make_shared<detail::JobTask<Owner, R>>(std::move(task), owner, std::move(busy), std::move(start),
                                                           std::move(done), worker);
  post_to_ui([state] { state->first_turn(); });
}

}  // namespace tervane_ui::runtime
