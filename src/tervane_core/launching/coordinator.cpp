#include "tervane_core/launching/coordinator.hpp"

namespace tervane_core::launching {

void Launching::automatic_java_once(std::string_view id) {
  std::lock_guard lock(mutex_);
  automatic_.emplace(id);
}

bool Launching::take_automatic_java(std::string_view id) {
  std::lock_guard lock(mutex_);
  const auto found = automatic_.find(id);
  if (found == automatic_.end()) return false;
  automatic_.erase(found);
  return true;
}

}  // namespace tervane_core::launching
