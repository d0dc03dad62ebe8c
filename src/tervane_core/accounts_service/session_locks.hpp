#pragma once
// One lock per account key, for the making of that account's session: a launch and a renewal
// of the same account never refresh its tokens at once, while a slow sign-in service for one
// account holds no other account's launch.
//
//   auto lock = locks.for_key(key);            // the same mutex while anyone holds it
//   tervane_runtime::MutexLock session(*lock);
//
// A key's mutex lives as long as some caller holds it; the table forgets it afterwards.

#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "tervane_runtime/thread_annotations.hpp"

namespace tervane_core::accounts_service {

class SessionLocks {
 public:
  std::shared_ptr<tervane_runtime::Mutex> for_key(std::string_view key);

 private:
  tervane_runtime::Mutex mutex_;
  std::map<std::string, std::weak_ptr<tervane_runtime::Mutex>, std::less<>> locks_ TERVANE_GUARDED_BY(mutex_);
};

}  // namespace tervane_core::accounts_service
