/*
 * Answers structure, slime chunk and spawn queries by checking the request, calling the matching
 * ffi function and converting its flat output into typed values. For structures the order matters:
 * bounds are checked first, then availability, then the number of regions, and only after that is
 * a buffer sized and the cancellable search started. Failures come back as a GeneratorError, never
 * as a partial list.
 */
#include "tervane_cubiomes/finders.hpp"

#include <array>

#include "tervane_cubiomes/detail/limits.hpp"
#include "tervane_cubiomes/detail/zeroed_buffer.hpp"
#include "tervane_cubiomes/ffi.hpp"

namespace tervane_cubiomes::finders {

namespace {

using generator::GeneratorError;

constexpr std::int64_t kMaxStructureSide = 131'072;
// Limits the position buffer: 1,048,576 regions with two 4-byte integers each take 8 MiB.
constexpr std::int64_t kMaxRegions = 1'048'576;
constexpr std::int32_t kMaxSlimeChunk = 2'000'000;
constexpr std::int32_t kMaxSlimeSide = 1024;

// The enumerator's number is the index that the C entries receive, so renumbering StructureKind
// would ask for a different structure.
int index_of(StructureKind kind) { return static_cast<int>(kind); }

}  // namespace

bool Structure::available(generator::Version version, std::int32_t dimension) const {
  return ffi::structure_available(version.number(), dimension, index_of(kind));
}

// Looks at the kind and version alone, so it can be true for a structure that available refuses in
// the same version.
bool Structure::estimated(generator::Version version) const {
  switch (kind) {
    case StructureKind::DesertPyramid:
    case StructureKind::JungleTemple:
    case StructureKind::Mansion:
      return generator::from_1_18_2(version);
    case StructureKind::AbandonedCamp:
      return true;
    default:
      return false;
  }
}

std::optional<Variant> Structure::variant(generator::Version version, std::uint64_t seed, std::int32_t x,
                                          std::int32_t z) const {
  // Asked for every kind, but the number is used only by the three kinds with a case below. A
  // number outside a kind's range leaves the switch and gives nullopt, so it never becomes a
  // made-up variant.
  const std::uint32_t e = ffi::variant(version.number(), seed, index_of(kind), x, z);
  switch (kind) {
    case StructureKind::EndCity:
      if (e < 2) return EndCity{e == 1};
      break;
    case StructureKind::Bastion:
      if (e <= 3) return Bastion{static_cast<std::uint8_t>(e)};
      break;
    case StructureKind::Igloo:
      if (e < 2) return Igloo{e == 1};
      break;
    default:
      break;
  }
  return std::nullopt;
}

generator::Result<std::vector<generator::Position>> structures(generator::Version version, std::uint64_t seed,
                                                               std::int32_t dimension, Structure structure,
                                                               const generator::Bounds& bounds,
                                                               const generator::Cancel& cancel) {
  if (!detail::valid_bounds(bounds, kMaxStructureSide)) return std::unexpected(GeneratorError::Invalid);
  const int index = index_of(structure.kind);
  const int region = ffi::region_blocks(version.number(), dimension, index);
  // A region size of 0 or less has to be refused before the next line uses it as the cell size.
  if (!structure.available(version, dimension) || region <= 0) return std::unexpected(GeneratorError::Unsupported);
  // Reserves one position for each region that the bounds touch.
  const std::int64_t capacity = detail::cells_touched(bounds, region);
  if (capacity > kMaxRegions) return std::unexpected(GeneratorError::Invalid);

  detail::ZeroedBuffer<std::int32_t> positions(static_cast<std::size_t>(capacity) * 2);
  if (!positions.ok()) return std::unexpected(GeneratorError::Failed);
  std::size_t count = 0;
  const int result =
      ffi::structures(version.number(), seed, dimension, index, bounds, positions.span(), count, cancel);
  if (result != 0) return std::unexpected(ffi::error_of(result, false));
  // The reported count is held to the buffer's capacity, so the loop cannot read beyond it.
  const std::size_t n = std::min(count, static_cast<std::size_t>(capacity));
  std::vector<generator::Position> found;
  found.reserve(n);
  for (std::size_t i = 0; i < n; ++i) found.push_back({positions.data()[2 * i], positions.data()[2 * i + 1]});
  return found;
}

generator::Result<std::vector<bool>> slime_chunks(std::uint64_t seed, std::int32_t chunk_x, std::int32_t chunk_z,
                                                  std::int32_t width, std::int32_t height) {
  // Only the first chunk is held to the coordinate limit; a width of 1024 from chunk 2,000,000 is
  // accepted and reaches chunk 2,001,023.
  if (chunk_x < -kMaxSlimeChunk || chunk_x > kMaxSlimeChunk || chunk_z < -kMaxSlimeChunk ||
      chunk_z > kMaxSlimeChunk || width < 1 || width > kMaxSlimeSide || height < 1 || height > kMaxSlimeSide) {
    return std::unexpected(GeneratorError::Invalid);
  }
  // The entry needs a plain byte array, which vector<bool> cannot offer since it packs its values,
  // so the flags are copied afterwards.
  std::vector<std::uint8_t> flags(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
  ffi::slime(seed, chunk_x, chunk_z, width, height, flags);
  std::vector<bool> slime(flags.size());
  for (std::size_t i = 0; i < flags.size(); ++i) slime[i] = flags[i] != 0;
  return slime;
}

generator::Result<Spawn> spawn(generator::Version version, std::uint64_t seed) {
  std::array<std::int32_t, 2> position{};
  const int result = ffi::spawn(version.number(), seed, generator::kOverworld, position);
  if (result != 0) return std::unexpected(ffi::error_of(result, false));
  // Found is true for every successful call; a failure has already returned an error above.
  return Spawn{position[0], position[1], true};
}

}  // namespace tervane_cubiomes::finders
