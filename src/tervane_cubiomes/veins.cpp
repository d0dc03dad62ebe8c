/*
 * Checks a grid request, has ffi::vein_zones fill one float per cell, and turns each float into an
 * optional strength in the same order. An unsupported version is reported ahead of bad arguments,
 * the reverse of the order in ravines().
 */
#include "tervane_cubiomes/veins.hpp"

#include "tervane_cubiomes/detail/limits.hpp"
#include "tervane_cubiomes/detail/zeroed_buffer.hpp"
#include "tervane_cubiomes/ffi.hpp"

namespace tervane_cubiomes::veins {

namespace {

using generator::GeneratorError;

constexpr std::int32_t kMinStep = 4;
constexpr std::int32_t kMaxStep = 4096;
constexpr std::int32_t kMaxCells = 1024;

}  // namespace

// A comparison with NaN is false, so this one test sends NaN and negative values alike to none.
std::optional<float> vein_cell(float raw) { return raw >= 0.0F ? std::optional<float>(raw) : std::nullopt; }

bool Vein::available(generator::Version version) { return generator::from_1_18_2(version); }

generator::Result<std::vector<std::optional<float>>> vein_zones(generator::Version version, std::uint64_t seed,
                                                                Vein vein, std::int32_t origin_x,
                                                                std::int32_t origin_z, std::int32_t step,
                                                                std::int32_t nx, std::int32_t nz,
                                                                const generator::Cancel& cancel) {
  if (!Vein::available(version)) return std::unexpected(GeneratorError::Unsupported);
  // Negative origins pass when they are multiples of 4, since -8 % 4 is 0. The far edges are
  // summed in 64 bits: a grid can span 4,096 × 1,024 = 4,194,304 blocks, which could overflow 32
  // bits when added to a large origin.
  if (step < kMinStep || step > kMaxStep || step % 4 != 0 || origin_x % 4 != 0 || origin_z % 4 != 0 || nx < 1 ||
      nx > kMaxCells || nz < 1 || nz > kMaxCells || !detail::within_world(origin_x) ||
      !detail::within_world(origin_z) || !detail::within_world(std::int64_t{origin_x} + std::int64_t{step} * nx) ||
      !detail::within_world(std::int64_t{origin_z} + std::int64_t{step} * nz)) {
    return std::unexpected(GeneratorError::Invalid);
  }
  // The checks above hold both sides between 1 and 1,024, so the casts lose nothing and the buffer
  // has at most 1,048,576 floats.
  detail::ZeroedBuffer<float> values(static_cast<std::size_t>(nx) * static_cast<std::size_t>(nz));
  if (!values.ok()) return std::unexpected(GeneratorError::Failed);
  const int result = ffi::vein_zones(version.number(), seed, static_cast<int>(vein.kind), origin_x, origin_z, step,
                                     nx, nz, values.span(), cancel);
  if (result != 0) return std::unexpected(ffi::error_of(result, false));
  std::vector<std::optional<float>> cells;
  cells.reserve(values.size());
  for (const float v : values.span()) cells.push_back(vein_cell(v));
  return cells;
}

}  // namespace tervane_cubiomes::veins
