// Instances: the access registry through which every part of the core reads or changes games.
//
// It owns the one `InstanceStore` behind the store lock (fair: waiters are served in the order
// they asked) and the lease table that decides which games may be worked on. An operation that
// changes a game's files or record first takes the game's lease; a launch hands its lease to
// the running game, whose hold lasts until the process ends. A second operation on a busy game
// is refused at once with "instance {} has an operation in progress", never made to wait.
//
//   auto lease = instances->reserve(id);                  // Result<InstanceLease>
//   if (!lease) return std::unexpected(lease.error());
//   auto record = instances->record(id);                  // store lock taken and released
//   ... file work, no store lock held ...
//   { auto store = instances->lock(); store->mark_installed(id, true); }
//   GameHold hold = std::move(*lease).playing(started_ms);  // a launch only
//
// Leases and holds are released when destroyed and must not outlive the registry. Lease
// operations never wait for the store lock, so they may run inside a store step (from a
// destructor, say) without any risk of deadlock.
#pragma once

#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "tervane_core/error.hpp"
#include "tervane_core/instances/instance_store.hpp"
#include "tervane_runtime/semaphore.hpp"

namespace tervane_core::instances {

class Instances;
class GameHold;

// The pseudo id the clean-up of shared game files leases. While it is held no other lease is
// given, so no installation or launch can start while shared files are deleted.
inline constexpr std::string_view shared_files_lease = "(shared files)";

// The exclusive operation lease on one game id (move-only).
class InstanceLease {
 public:
  InstanceLease(InstanceLease&& other) noexcept;
  InstanceLease& operator=(InstanceLease&& other) noexcept;
  InstanceLease(const InstanceLease&) = delete;
  InstanceLease& operator=(const InstanceLease&) = delete;
  ~InstanceLease();

  // The leased id; empty once the lease was handed to a game.
  const std::string& id() const noexcept { return id_; }

  // Hands the lease to the running game started at `started_ms` (Unix milliseconds): the id
  // leaves the operations and its start time joins the running games, in one step. Fails on a
  // lease that holds nothing any more (moved from, or handed over already).
  Result<GameHold> playing(std::int64_t started_ms) &&;

 private:
  friend class Instances;
  InstanceLease(Instances& registry, std::string id) : registry_(&registry), id_(std::move(id)) {}
  void release() noexcept;

  Instances* registry_;
  std::string id_;
  bool held_ = true;
};

// The hold of a running game (move-only); released when the game process has ended.
class GameHold {
 public:
  GameHold(GameHold&& other) noexcept;
  GameHold& operator=(GameHold&& other) noexcept;
  GameHold(const GameHold&) = delete;
  GameHold& operator=(const GameHold&) = delete;
  ~GameHold();

  const std::string& id() const noexcept { return id_; }
  std::int64_t started() const noexcept { return started_; }

 private:
  friend class InstanceLease;
  GameHold(Instances& registry, std::string id, std::int64_t started)
      : registry_(&registry), id_(std::move(id)), started_(started) {}
  void release() noexcept;

  Instances* registry_;
  std::string id_;
  std::int64_t started_;
  bool held_ = true;
};

class Instances {
 public:
  // Exclusive access to the store; the lock is released when the guard goes away, and only
  // then is a save made under it announced, so that whoever follows the library may read it.
  class StoreGuard {
   public:
    InstanceStore& operator*() const noexcept { return *store_; }
    InstanceStore* operator->() const noexcept { return store_; }

   private:
    friend class Instances;
    StoreGuard(tervane_runtime::Semaphore::Permit permit, InstanceStore& store, tervane_runtime::Announcer& announcer)
        : permit_(std::move(permit)), store_(&store), announcer_(&announcer) {}

   public:
    StoreGuard(StoreGuard&&) noexcept = default;
    StoreGuard& operator=(StoreGuard&&) = delete;
    // Releases the lock, then announces the saves made under it.
    ~StoreGuard() {
      permit_.release();
      if (announcer_) announcer_->drain();
    }

   private:
    tervane_runtime::Semaphore::Permit permit_;
    InstanceStore* store_;
    tervane_runtime::Announcer* announcer_;
  };

  explicit Instances(InstanceStore store);
  Instances(const Instances&) = delete;
  Instances& operator=(const Instances&) = delete;

  // Waits for the store lock, first come, first served.
  StoreGuard lock();

  // A copy of the record, or "no instance {}". Holds the store lock only for the copy.
  [[nodiscard]] Result<InstanceRecord> record(std::string_view id);

  // Refused while the id has an operation in progress or a running game.
  [[nodiscard]] Result<InstanceLease> reserve(std::string_view id);
  // Refused only while the id has an operation in progress: for work beside a running game.
  [[nodiscard]] Result<InstanceLease> reserve_beside_games(std::string_view id);

  // True also once the lease table is poisoned.
  bool is_busy(std::string_view id) const;
  // The smallest id with an operation in progress, else the smallest running one, else none
  // (also once the table is poisoned: the `reserve` that follows reports it).
  std::optional<std::string> any_busy() const;
  // Start times (Unix milliseconds) of the id's running sessions; empty when not running.
  std::vector<std::int64_t> games_started(std::string_view id) const;

 private:
  friend class InstanceLease;
  friend class GameHold;

  // Ordered by the byte order of the id text.
  struct Leases {
    std::set<std::string, std::less<>> operations;
    std::map<std::string, std::vector<std::int64_t>, std::less<>> games;
    // Set when a table step failed half-way (out of memory): the table can no longer be
    // trusted, so every later lease is refused instead of acting on it.
    bool poisoned = false;
  };

  [[nodiscard]] Result<InstanceLease> take(std::string_view id, bool refuse_running);
  void end_operation(const std::string& id) noexcept;
  Result<void> start_game(const std::string& id, std::int64_t started);
  void end_game(const std::string& id, std::int64_t started) noexcept;

  tervane_runtime::Announcer announcer_;
  tervane_runtime::Semaphore store_lock_{1};
  InstanceStore store_;

  // Held only for the few table steps of one call, never while waiting for the store lock.
  mutable std::mutex leases_mutex_;
  Leases leases_;
};

}  // namespace tervane_core::instances
