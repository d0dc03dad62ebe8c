// The shared connection budget's counters, as the activity view shows them.
#pragma once

#include <cstdint>

namespace tervane_core::network {

struct Traffic {
  std::uint64_t open = 0;      // connections open now
  std::uint64_t size = 0;      // the budget's size
  std::uint64_t received = 0;  // bytes received by all downloads so far
  bool operator==(const Traffic&) const = default;
};

}  // namespace tervane_core::network
