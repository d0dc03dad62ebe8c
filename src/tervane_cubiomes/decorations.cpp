/*
 * Turns a typed decoration request into one call of the C entry and its records back into
 * DecorationHit values. Bounds and availability are checked before any memory is taken; then a
 * buffer sized from the rectangle is filled through ffi and its counted part is copied out. A
 * failure returns only the error, without the hits found up to then.
 */
#include "tervane_cubiomes/decorations.hpp"

#include <algorithm>

#include "tervane_cubiomes/detail/limits.hpp"
#include "tervane_cubiomes/detail/zeroed_buffer.hpp"
#include "tervane_cubiomes/ffi.hpp"

namespace tervane_cubiomes::decorations {

namespace {

using generator::GeneratorError;

constexpr std::int64_t kMaxSide = 16'384;
// More than any program places in one chunk.
constexpr std::int64_t kHitsPerChunk = 16;

}  // namespace

bool Decoration::available(generator::Version version, std::int32_t dimension) const {
  return ffi::decoration_available(version.number(), dimension, kind);
}

generator::Result<std::vector<DecorationHit>> decorations(generator::Version version, std::uint64_t seed,
                                                          std::int32_t dimension, Decoration decoration,
                                                          const generator::Bounds& bounds,
                                                          const generator::Cancel& cancel) {
  if (!detail::valid_bounds(bounds, kMaxSide)) return std::unexpected(GeneratorError::Invalid);
  if (!decoration.available(version, dimension)) return std::unexpected(GeneratorError::Unsupported);
  // A 16 × 16 rectangle gives (16 / 16 + 2)² = 9 chunks and so room for 144 records; the extra two
  // per axis cover edges that cut through chunks.
  const auto capacity = static_cast<std::size_t>(kHitsPerChunk * detail::cells_touched(bounds, 16));
  detail::ZeroedBuffer<tervane_cubiomes_decoration_hit> hits(capacity);
  if (!hits.ok()) return std::unexpected(GeneratorError::Failed);
  std::size_t count = 0;
  const int result =
      ffi::decorations(version.number(), seed, dimension, decoration.kind, bounds, hits.span(), count, cancel);
  if (result != 0) return std::unexpected(ffi::error_of(result, true));
  const std::size_t n = std::min(count, hits.size());
  std::vector<DecorationHit> found;
  found.reserve(n);
  for (std::size_t i = 0; i < n; ++i) {
    const tervane_cubiomes_decoration_hit& hit = hits.data()[i];
    // Flags of 5 mean surface and uncertain, but not unchecked.
    found.push_back({hit.x, hit.y, hit.z, (hit.flags & 1U) != 0, (hit.flags & 2U) != 0, (hit.flags & 4U) != 0});
  }
  return found;
}

}  // namespace tervane_cubiomes::decorations
