/*
 * Turns the flat list of 32-bit values written by ffi::ravines into Ravine records. The request is
 * checked first, then a buffer sized from the chunks the rectangle touches is filled and walked
 * record by record: five head values, the last of them the step count, then two values for each
 * path step.
 */
#include "tervane_cubiomes/ravines.hpp"

#include <algorithm>
#include <utility>

#include "tervane_cubiomes/detail/limits.hpp"
#include "tervane_cubiomes/detail/zeroed_buffer.hpp"
#include "tervane_cubiomes/ffi.hpp"
#include "tervane_cubiomes/veins.hpp"

namespace tervane_cubiomes::ravines {

namespace {

using generator::GeneratorError;

constexpr std::int64_t kMaxSide = 16'384;
// A ravine of the longest path takes 5 + 2 × 112 values; one chunk in ten is allowed one,
// and eight more of the longest on top.
constexpr std::int64_t kLongestRecord = 229;
constexpr std::int64_t kSpareValues = 1'832;
constexpr std::size_t kHead = 5;

}  // namespace

// Shares the veins' version test, so a change there moves the ravines too.
bool ravines_available(generator::Version version) { return veins::Vein::available(version); }

generator::Result<std::vector<Ravine>> ravines(generator::Version version, std::uint64_t seed,
                                               const generator::Bounds& bounds, const generator::Cancel& cancel) {
  if (!detail::valid_bounds(bounds, kMaxSide)) return std::unexpected(GeneratorError::Invalid);
  if (!ravines_available(version)) return std::unexpected(GeneratorError::Unsupported);
  // The division comes first and rounds down: 100 chunks give 10 × 229 + 1,832 = 4,122 values, and
  // fewer than ten leave just the spare 1,832.
  const auto capacity =
      static_cast<std::size_t>(detail::cells_touched(bounds, 16) / 10 * kLongestRecord + kSpareValues);
  detail::ZeroedBuffer<std::int32_t> values(capacity);
  if (!values.ok()) return std::unexpected(GeneratorError::Failed);
  std::size_t count = 0;
  const int result = ffi::ravines(version.number(), seed, bounds, values.span(), count, cancel);
  if (result != 0) return std::unexpected(ffi::error_of(result, true));

  // The cap keeps first() inside the buffer when the reported count is larger than it.
  const std::span<const std::int32_t> list = values.span().first(std::min(count, values.size()));
  std::vector<Ravine> found;
  std::size_t at = 0;
  while (list.size() - at >= kHead) {
    const std::int32_t n = list[at + 4];
    // With 12 values left, 7 follow the head, so n may be 3 at most. A bad count ends the walk and
    // keeps the ravines already read.
    if (n < 0 || static_cast<std::size_t>(n) > (list.size() - at - kHead) / 2) break;
    Ravine ravine{list[at], list[at + 1], list[at + 2], list[at + 3] != 0, {}};
    ravine.path.reserve(static_cast<std::size_t>(n));
    for (std::size_t i = 0; i < static_cast<std::size_t>(n); ++i) {
      ravine.path.push_back({list[at + kHead + 2 * i], list[at + kHead + 2 * i + 1]});
    }
    found.push_back(std::move(ravine));
    // The check on n keeps this at or below the list's size, so the unsigned subtraction in the
    // loop condition can't wrap.
    at += kHead + 2 * static_cast<std::size_t>(n);
  }
  return found;
}

}  // namespace tervane_cubiomes::ravines
