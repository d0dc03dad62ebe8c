/*
 * Grants and ends the leases that decide who may work on a game, and hands out locked access to
 * the store. reserve and reserve_beside_games meet in take, which enters the id among the
 * operations; playing turns that entry into a running game through start_game, and the destructors
 * of lease and hold remove what they still own. The lease table has its own mutex, separate from
 * the store's semaphore. Once the table is poisoned, new leases and handovers are refused and
 * releases leave it untouched.
 */
#include "tervane_core/instances/access.hpp"

#include <algorithm>
#include <functional>
#include <utility>

namespace tervane_core::instances {
namespace {

ServiceError poisoned() { return ServiceError::unexpected("instance lease lock was poisoned"); }

// Runs one table step; a step that throws half-way leaves the table poisoned.
template <class Table, class Step>
decltype(auto) guarded(Table& table, Step&& step) {
  try {
    return step();
  } catch (...) {
    // Nothing is rolled back. The caller's lock_guard still holds the mutex here, so no other
    // thread sees the broken table before the flag.
    table.poisoned = true;
    throw;
  }
}

}  // namespace

// --- InstanceLease ---

InstanceLease::InstanceLease(InstanceLease&& other) noexcept
    : registry_(other.registry_), id_(std::exchange(other.id_, {})), held_(std::exchange(other.held_, false)) {}

InstanceLease& InstanceLease::operator=(InstanceLease&& other) noexcept {
  if (this != &other) {
    // Ends the old lease while registry_ and id_ still name it; overwritten first, its id would
    // stay leased for good.
    release();
    registry_ = other.registry_;
    id_ = std::exchange(other.id_, {});
    held_ = std::exchange(other.held_, false);
  }
  return *this;
}

InstanceLease::~InstanceLease() { release(); }

void InstanceLease::release() noexcept {
  if (!held_) return;
  held_ = false;
  registry_->end_operation(id_);
}

Result<GameHold> InstanceLease::playing(std::int64_t started_ms) && {
  if (!held_) return std::unexpected(ServiceError::unexpected("the lease was already let go"));
  // Cleared before the handover, so that this object's destructor leaves operations alone: an
  // operation beside the game may hold the same id by then.
  held_ = false;
  std::string id = std::exchange(id_, {});
  if (auto started = registry_->start_game(id, started_ms); !started) {
    return std::unexpected(started.error());
  }
  return GameHold(*registry_, std::move(id), started_ms);
}

// --- GameHold ---

GameHold::GameHold(GameHold&& other) noexcept
    : registry_(other.registry_),
      id_(std::exchange(other.id_, {})),
      started_(other.started_),
      held_(std::exchange(other.held_, false)) {}

GameHold& GameHold::operator=(GameHold&& other) noexcept {
  if (this != &other) {
    release();
    registry_ = other.registry_;
    id_ = std::exchange(other.id_, {});
    started_ = other.started_;
    held_ = std::exchange(other.held_, false);
  }
  return *this;
}

GameHold::~GameHold() { release(); }

void GameHold::release() noexcept {
  if (!held_) return;
  held_ = false;
  // One id can have several sessions, so the start time says which one ended.
  registry_->end_game(id_, started_);
}

// --- Instances ---

Instances::Instances(InstanceStore store) : store_(std::move(store)) { store_.announcer_ = &announcer_; }

Instances::StoreGuard Instances::lock() {
  // The semaphore is never closed, so the acquisition cannot fail.
  auto permit = store_lock_.acquire();
  return StoreGuard(std::move(*permit), store_, announcer_);
}

Result<InstanceRecord> Instances::record(std::string_view id) {
  auto store = lock();
  const InstanceRecord* found = store->get(id);
  if (found == nullptr) return std::unexpected(ServiceError::no_instance(std::string(id)));
  // The copy is made before the store guard goes; the pointer is not used after that.
  return *found;
}

Result<InstanceLease> Instances::take(std::string_view id, bool refuse_running) {
  std::lock_guard guard(leases_mutex_);
  if (leases_.poisoned) return std::unexpected(poisoned());
  if (refuse_running && leases_.games.contains(id)) {
    return std::unexpected(ServiceError::instance_busy(std::string(id)));
  }
  // The shared id is exempt here; a second request for it is refused by the insertion below.
  if (id != shared_files_lease && leases_.operations.contains(shared_files_lease)) {
    return std::unexpected(ServiceError::instance_busy(std::string(shared_files_lease)));
  }
  std::string leased(id);  // copied first, so that nothing can fail after the id is entered
  if (!guarded(leases_, [&] { return leases_.operations.emplace(id).second; })) {
    return std::unexpected(ServiceError::instance_busy(std::move(leased)));
  }
  return InstanceLease(*this, std::move(leased));
}

Result<InstanceLease> Instances::reserve(std::string_view id) { return take(id, true); }

Result<InstanceLease> Instances::reserve_beside_games(std::string_view id) { return take(id, false); }

bool Instances::is_busy(std::string_view id) const {
  std::lock_guard guard(leases_mutex_);
  return leases_.poisoned || leases_.operations.contains(id) || leases_.games.contains(id);
}

std::optional<std::string> Instances::any_busy() const {
  std::lock_guard guard(leases_mutex_);
  if (leases_.poisoned) return std::nullopt;
  if (!leases_.operations.empty()) return *leases_.operations.begin();
  if (!leases_.games.empty()) return leases_.games.begin()->first;
  return std::nullopt;
}

std::vector<std::int64_t> Instances::games_started(std::string_view id) const {
  std::lock_guard guard(leases_mutex_);
  if (leases_.poisoned) return {};
  auto found = leases_.games.find(id);
  if (found == leases_.games.end()) return {};
  return found->second;
}

void Instances::end_operation(const std::string& id) noexcept {
  std::lock_guard guard(leases_mutex_);
  if (leases_.poisoned) return;
  leases_.operations.erase(id);
}

Result<void> Instances::start_game(const std::string& id, std::int64_t started) {
  // One step: nobody sees the id neither working nor running in between.
  std::lock_guard guard(leases_mutex_);
  if (leases_.poisoned) return std::unexpected(poisoned());
  guarded(leases_, [&] {
    leases_.operations.erase(id);
    // The insertion may need memory and throw after the erase, which is why both run in guarded.
    leases_.games[id].push_back(started);
  });
  return {};
}

void Instances::end_game(const std::string& id, std::int64_t started) noexcept {
  std::lock_guard guard(leases_mutex_);
  if (leases_.poisoned) return;
  auto found = leases_.games.find(id);
  if (found == leases_.games.end()) return;
  auto& times = found->second;
  auto entry = std::find(times.begin(), times.end(), started);
  // The last entry fills the gap, so order is not kept: ending 5 in {5, 7, 9} leaves {9, 7}. Of
  // two equal times one goes.
  if (entry != times.end()) {
    *entry = times.back();
    times.pop_back();
  }
  // take and is_busy look for the key alone, so an empty list would keep the game busy.
  if (times.empty()) leases_.games.erase(found);
}

}  // namespace tervane_core::instances
