#pragma once
// The chunks a block rectangle touches, and the row-by-row polling the entries that walk them
// share. Ranges are computed in 64 bits, so no rectangle of 32-bit blocks overflows them.

#include <cstdint>

#include "tervane_cubiomes/entry/entries.hpp"

namespace tervane_cubiomes::entry {

struct ChunkRange {
  std::int64_t first_x = 0;
  std::int64_t last_x = 0;
  std::int64_t first_z = 0;
  std::int64_t last_z = 0;

  bool empty_x() const { return first_x > last_x; }
  bool empty_z() const { return first_z > last_z; }
};

// Chunks from min >> 4 to (max - 1) >> 4 on each axis; max is exclusive.
inline ChunkRange chunk_range(std::int32_t min_x, std::int32_t min_z, std::int32_t max_x, std::int32_t max_z) {
  return {std::int64_t{min_x} >> 4, (std::int64_t{max_x} - 1) >> 4, std::int64_t{min_z} >> 4,
          (std::int64_t{max_z} - 1) >> 4};
}

inline bool asks_to_stop(tervane_cubiomes_cancel cancel, void* context) {
  return cancel != nullptr && cancel(context) != 0;
}

// A rectangle with rows but no columns still polls once per row, so that a cancel is seen.
inline int poll_rows(const ChunkRange& range, tervane_cubiomes_cancel cancel, void* context) {
  for (std::int64_t z = range.first_z; z <= range.last_z; ++z) {
    if (asks_to_stop(cancel, context)) return TERVANE_CUBIOMES_CANCELLED;
  }
  return TERVANE_CUBIOMES_OK;
}

}  // namespace tervane_cubiomes::entry
