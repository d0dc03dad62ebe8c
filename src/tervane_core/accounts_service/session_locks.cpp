#include "tervane_core/accounts_service/session_locks.hpp"

#include <iterator>

namespace tervane_core::accounts_service {

std::shared_ptr<tervane_runtime::Mutex> SessionLocks::for_key(std::string_view key) {
  tervane_runtime::MutexLock lock(mutex_);
  // Locks nobody holds any more are dropped as the table is walked anyway.
  for (auto it = locks_.begin(); it != locks_.end();) {
    it = it->second.expired() && it->first != key ? locks_.erase(it) : std::next(it);
  }
  auto found = locks_.find(key);
  if (found != locks_.end()) {
    if (auto held = found->second.lock()) return held;
  }
  auto made = std::make_shared<tervane_runtime::Mutex>();
  locks_.insert_or_assign(std::string(key), made);
  return made;
}

}  // namespace tervane_core::accounts_service
