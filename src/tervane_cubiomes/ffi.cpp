/*
 * Forwards typed requests to the C entries, spreading bounds and areas into integers and spans
 * into a pointer and, where the entry takes one, a length. A cancel callback crosses as an untyped
 * context next to poll, which casts it back and runs it. The entries' int result codes are
 * returned unchanged for the caller to turn into an error through error_of; strongholds does that
 * conversion itself and also unpacks the positions.
 */
#include "tervane_cubiomes/ffi.hpp"

#include <algorithm>

#include "tervane_cubiomes/detail/zeroed_buffer.hpp"

namespace tervane_cubiomes::ffi {

namespace {

// The const is dropped only to fit the void pointer; poll puts it back before it uses the
// callback.
void* context_of(const generator::Cancel& cancel) { return const_cast<generator::Cancel*>(&cancel); }

constexpr std::uint32_t kStrongholdsInAWorld = 128;

}  // namespace

int poll(void* context) noexcept {
  const auto* cancel = static_cast<const generator::Cancel*>(context);
  // The null test must come first, since the emptiness test dereferences the pointer.
  if (cancel == nullptr || !*cancel) return 0;
  try {
    return (*cancel)() ? 1 : 0;
  } catch (...) {  // nothing may unwind through the C side; a check that failed cannot say "go on"
    return 1;
  }
}

// Meant for failures only: 0 has no case here, so a success passed in would come out as Failed.
// Other codes without a case, such as TERVANE_CUBIOMES_INVALID, end as Failed as well.
generator::GeneratorError error_of(int result, bool full_is_invalid) {
  switch (result) {
    case TERVANE_CUBIOMES_CANCELLED:
      return generator::GeneratorError::Cancelled;
    case TERVANE_CUBIOMES_FULL:
      return full_is_invalid ? generator::GeneratorError::Invalid : generator::GeneratorError::Failed;
    default:
      return generator::GeneratorError::Failed;
  }
}

int generate(int version, std::uint64_t seed, std::int32_t dimension, const generator::BiomeArea& area,
             std::span<std::int32_t> output, const generator::Cancel& cancel) {
  return tervane_cubiomes_generate(version, seed, dimension, area.scale, area.x, area.z, area.width, area.height,
                                   output.data(), output.size(), &poll, context_of(cancel));
}

bool structure_available(int version, std::int32_t dimension, int index) {
  return tervane_cubiomes_structure_available(version, dimension, index) != 0;
}

int region_blocks(int version, std::int32_t dimension, int index) {
  return tervane_cubiomes_region_blocks(version, dimension, index);
}

// The entry takes its capacity in positions while the span counts integers, hence the halving: a
// span of 10 integers offers room for 5 positions.
int structures(int version, std::uint64_t seed, std::int32_t dimension, int index, const generator::Bounds& bounds,
               std::span<std::int32_t> positions, std::size_t& count, const generator::Cancel& cancel) {
  return tervane_cubiomes_structures(version, seed, dimension, index, bounds.min_x, bounds.min_z, bounds.max_x,
                                     bounds.max_z, positions.data(), positions.size() / 2, &count, &poll,
                                     context_of(cancel));
}

// A negative answer would become a large unsigned number, -1 being 4294967295, so one upper-bound
// test by the caller rejects it too.
std::uint32_t variant(int version, std::uint64_t seed, int index, std::int32_t x, std::int32_t z) {
  return static_cast<std::uint32_t>(tervane_cubiomes_variant(version, seed, index, x, z));
}

bool decoration_available(int version, std::int32_t dimension, std::int32_t kind) {
  return tervane_cubiomes_decoration_available(version, dimension, kind) != 0;
}

// Here the capacity is the number of hit records, so the span's size is passed without halving.
int decorations(int version, std::uint64_t seed, std::int32_t dimension, std::int32_t kind,
                const generator::Bounds& bounds, std::span<tervane_cubiomes_decoration_hit> hits, std::size_t& count,
                const generator::Cancel& cancel) {
  return tervane_cubiomes_decorations(version, seed, dimension, kind, bounds.min_x, bounds.min_z, bounds.max_x,
                                      bounds.max_z, hits.data(), hits.size(), &count, &poll, context_of(cancel));
}

int vein_zones(int version, std::uint64_t seed, int kind, std::int32_t x, std::int32_t z, std::int32_t step,
               std::int32_t nx, std::int32_t nz, std::span<float> values, const generator::Cancel& cancel) {
  // The entry receives no length, so the span is matched against the grid here. The signs are
  // tested first because a negative side would turn into a huge size_t; the product is taken in
  // size_t so that it cannot overflow an int.
  if (nx < 1 || nz < 1 || values.size() != static_cast<std::size_t>(nx) * static_cast<std::size_t>(nz)) {
    return TERVANE_CUBIOMES_INVALID;
  }
  return tervane_cubiomes_vein_zones(version, seed, kind, x, z, step, nx, nz, values.data(), &poll,
                                     context_of(cancel));
}

bool pyramid_loot_available(int version) { return tervane_cubiomes_pyramid_loot_available(version) != 0; }

// The entry gets bare pointers, so the array types in this signature are what fixes the room for
// its output.
int pyramid_chests(int version, std::uint64_t seed, std::int32_t x, std::int32_t z,
                   std::array<std::int32_t, 8>& positions, std::array<std::uint64_t, 4>& loot_seeds,
                   std::array<std::int32_t, 4>& apple_counts) {
  return tervane_cubiomes_pyramid_chests(version, seed, x, z, positions.data(), loot_seeds.data(),
                                         apple_counts.data());
}

// The capacity is counted in integers of the flat list, not in ravines.
int ravines(int version, std::uint64_t seed, const generator::Bounds& bounds, std::span<std::int32_t> values,
            std::size_t& count, const generator::Cancel& cancel) {
  return tervane_cubiomes_ravines(version, seed, bounds.min_x, bounds.min_z, bounds.max_x, bounds.max_z,
                                  values.data(), values.size(), &count, &poll, context_of(cancel));
}

int spawn(int version, std::uint64_t seed, std::int32_t dimension, std::array<std::int32_t, 2>& position) {
  return tervane_cubiomes_spawn(version, seed, dimension, position.data());
}

void slime(std::uint64_t seed, std::int32_t chunk_x, std::int32_t chunk_z, std::int32_t width, std::int32_t height,
           std::span<std::uint8_t> flags) {
  // A mismatch returns without writing and without a signal, so the flags keep what the caller put
  // in them.
  if (width < 1 || height < 1 || flags.size() != static_cast<std::size_t>(width) * static_cast<std::size_t>(height)) {
    return;
  }
  tervane_cubiomes_slime(seed, chunk_x, chunk_z, width, height, flags.data());
}

std::array<std::uint8_t, 768> colors() {
  // Zeroed first, so a byte that the entry does not write reads as 0.
  std::array<std::uint8_t, 768> table{};
  tervane_cubiomes_colors(table.data());
  return table;
}

generator::Result<std::vector<generator::Position>> strongholds(generator::Version version, std::uint64_t seed,
                                                                std::uint32_t count, const generator::Cancel& cancel) {
  // A count of 200 is cut to 128, which makes a buffer of 256 integers, two for each position.
  const std::size_t capacity = std::min(count, kStrongholdsInAWorld);
  detail::ZeroedBuffer<std::int32_t> positions(capacity * 2);
  if (!positions.ok()) return std::unexpected(generator::GeneratorError::Failed);
  std::size_t written = 0;
  const int result = tervane_cubiomes_strongholds(version.number(), seed, positions.data(), capacity, &written, &poll,
                                                  context_of(cancel));
  // The false means that a full buffer is reported as Failed: the capacity was chosen here, so it
  // is not the caller's mistake.
  if (result != 0) return std::unexpected(error_of(result, false));
  std::vector<generator::Position> found;
  found.reserve(std::min(written, capacity));
  // Bounding the loop by the capacity keeps it inside the buffer whatever number the entry
  // reports. Position 3 is read from integers 6 and 7.
  for (std::size_t i = 0; i < std::min(written, capacity); ++i) {
    found.push_back({positions.data()[2 * i], positions.data()[2 * i + 1]});
  }
  return found;
}

}  // namespace tervane_cubiomes::ffi
