#pragma once
// java.util.Random's nextInt(bound) over any source of top-bit draws: the legacy generator and
// the xoroshiro-backed feature random both bound their ints this way, draw for draw.
//
//   return kit::java_bounded_int(*this, bound, [bound](std::int32_t bits) { return bits % bound; });

#include <cstdint>

namespace tervane_cubiomes::kit {

// Uniform in [0, bound) for bound > 0. `source.next(31)` gives the draws; `remainder(bits)` is
// bits % bound, however the caller computes it.
template <class Source, class Remainder>
std::int32_t java_bounded_int(Source& source, std::int32_t bound, Remainder remainder) {
  if ((bound & -bound) == bound) {
    return static_cast<std::int32_t>((static_cast<std::int64_t>(bound) * source.next(31)) >> 31);
  }
  std::int32_t bits = 0;
  std::int32_t value = 0;
  do {
    bits = source.next(31);
    value = remainder(bits);
    // Java computes this sum in wrapping 32-bit arithmetic; a negative sum marks the biased range.
  } while (static_cast<std::int32_t>(static_cast<std::uint32_t>(bits) - static_cast<std::uint32_t>(value) +
                                     static_cast<std::uint32_t>(bound - 1)) < 0);
  return value;
}

}  // namespace tervane_cubiomes::kit
