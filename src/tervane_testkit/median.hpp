#pragma once
// The middle of a benchmark's readings (of an even count, the mean of the two middle ones).
// Header-only, as benchmarks of any library read their runs with it.

#include <algorithm>
#include <vector>

namespace tervane_testkit {

inline double median(std::vector<double> values) {
  std::ranges::sort(values);
  const std::size_t n = values.size();
  return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

}  // namespace tervane_testkit
