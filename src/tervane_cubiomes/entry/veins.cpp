// The ore-vein grid. Vein strength is sampled every 4 blocks (the fine grid) at seven heights
// of the kind's range; each output cell takes the strongest fine point of its square, border
// lines included, so neighbouring cells share the line between them. Only the fine row on the
// border between two rows of cells is kept, so memory stays at one fine row whatever the
// request.
#include <algorithm>
#include <limits>
#include <memory>
#include <new>

#include "tervane_cubiomes/entry/entries.hpp"
#include "tervane_cubiomes/terrain/ore_veins.hpp"

namespace tervane_cubiomes::entry {

namespace {

constexpr int kFineStep = 4;
constexpr float kNone = -1.0F;

struct Levels {
  int low;
  int high;
};

Levels sampled_levels(int kind) { return kind == terrain::kCopperVein ? Levels{0, 48} : Levels{-56, -8}; }

float strongest(const terrain::OreVeinNoise& noise, int kind, std::int32_t x, std::int32_t z) {
  const Levels levels = sampled_levels(kind);
  float best = kNone;
  for (int y = levels.low; y <= levels.high; y += 8) {
    float strength = 0;
    if (terrain::ore_vein_zone(noise, x, y, z, &strength) == kind && strength > best) best = strength;
  }
  return best;
}

bool fits_int32(std::int64_t v) {
  return v >= std::numeric_limits<std::int32_t>::min() && v <= std::numeric_limits<std::int32_t>::max();
}

bool asks_to_stop(tervane_cubiomes_cancel cancel, void* context) { return cancel != nullptr && cancel(context) != 0; }

}  // namespace

}  // namespace tervane_cubiomes::entry

extern "C" int tervane_cubiomes_vein_zones(int version, std::uint64_t seed, int kind, std::int32_t x, std::int32_t z,
                                           std::int32_t step, std::int32_t nx, std::int32_t nz, float* values,
                                           tervane_cubiomes_cancel cancel, void* context) noexcept {
  using namespace tervane_cubiomes;
  using namespace tervane_cubiomes::entry;
  if (kind != terrain::kCopperVein && kind != terrain::kIronVein) return TERVANE_CUBIOMES_INVALID;
  if (step < kFineStep || step % kFineStep != 0 || x % kFineStep != 0 || z % kFineStep != 0) {
    return TERVANE_CUBIOMES_INVALID;
  }
  if (nx < 1 || nz < 1 || values == nullptr) return TERVANE_CUBIOMES_INVALID;
  // Every sampled block must be a game coordinate.
  if (!fits_int32(std::int64_t{x} + std::int64_t{step} * nx) ||
      !fits_int32(std::int64_t{z} + std::int64_t{step} * nz)) {
    return TERVANE_CUBIOMES_INVALID;
  }

  // The noise record is large; it lives on the heap rather than in the caller's stack.
  const std::unique_ptr<terrain::OreVeinNoise> noise(new (std::nothrow) terrain::OreVeinNoise);
  if (!noise || !terrain::init_ore_vein_noise(*noise, version, seed)) return TERVANE_CUBIOMES_INVALID;

  const std::int64_t k = step / kFineStep;
  const std::int64_t columns = std::int64_t{nx} * k + 1;
  const std::unique_ptr<float[]> border(new (std::nothrow) float[static_cast<std::size_t>(columns)]);
  if (!border) return TERVANE_CUBIOMES_INVALID;

  for (std::int64_t i = 0; i < nz; ++i) {
    float* cells = values + static_cast<std::size_t>(i) * static_cast<std::size_t>(nx);
    std::fill(cells, cells + nx, kNone);
    for (std::int64_t r = k * i; r <= k * i + k; ++r) {
      const bool shared_row = i > 0 && r == k * i;
      const bool next_border = r == k * i + k;
      if (!shared_row && asks_to_stop(cancel, context)) return TERVANE_CUBIOMES_CANCELLED;
      const auto block_z = static_cast<std::int32_t>(z + kFineStep * r);
      for (std::int64_t c = 0; c < columns; ++c) {
        const float v = shared_row ? border[static_cast<std::size_t>(c)]
                                   : strongest(*noise, kind, static_cast<std::int32_t>(x + kFineStep * c), block_z);
        const std::int64_t j = c / k;
        if (j < nx) cells[j] = std::max(cells[j], v);
        if (c % k == 0 && j > 0) cells[j - 1] = std::max(cells[j - 1], v);
        if (next_border) border[static_cast<std::size_t>(c)] = v;
      }
    }
  }
  return TERVANE_CUBIOMES_OK;
}
