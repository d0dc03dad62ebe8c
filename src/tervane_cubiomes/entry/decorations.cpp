// Decorations over a rectangle, chunk by chunk, each candidate that survives its placement
// checked against the kind's biomes with the kit's biome at its block.
#include <algorithm>
#include <array>
#include <memory>
#include <new>

#include "tervane_cubiomes/entry/chunk_range.hpp"
#include "tervane_cubiomes/entry/entries.hpp"
#include "tervane_cubiomes/entry/kit.hpp"
#include "tervane_cubiomes/features/decoration_table.hpp"
#include "tervane_cubiomes/features/placement.hpp"

namespace {

// The callback behind BiomeLookup. The context must be the prepared Generator; scale 1 makes the
// coordinates blocks.
int biome_at(void* context, std::int32_t x, std::int32_t y, std::int32_t z) {
  return getBiomeAt(static_cast<const Generator*>(context), 1, x, y, z);
}

}  // namespace

// Uses the same table lookup as the listing below, so both agree on what is available.
extern "C" int tervane_cubiomes_decoration_available(int version, int dimension, int kind) noexcept {
  return tervane_cubiomes::features::decoration_entry(version, dimension, kind) != nullptr ? 1 : 0;
}

// Walks the chunks row by row, writing whole chunks straight to the caller where no cut is needed
// and filtering the rest. A cancelled or full result keeps the hits counted so far.
extern "C" int tervane_cubiomes_decorations(int version, std::uint64_t seed, int dimension, int kind,
                                            std::int32_t min_x, std::int32_t min_z, std::int32_t max_x,
                                            std::int32_t max_z, tervane_cubiomes_decoration_hit* hits,
                                            std::size_t capacity, std::size_t* count, tervane_cubiomes_cancel cancel,
                                            void* context) noexcept {
  using namespace tervane_cubiomes;
  if (count == nullptr) return TERVANE_CUBIOMES_INVALID;
  *count = 0;
  const features::DecorationEntry* entry = features::decoration_entry(version, dimension, kind);
  if (entry == nullptr || (hits == nullptr && capacity > 0)) return TERVANE_CUBIOMES_INVALID;
  // The entry is noexcept, so a throwing new would end the program; nothrow turns a failed
  // allocation into an invalid result.
  const std::unique_ptr<Generator> generator(new (std::nothrow) Generator);
  if (!generator) return TERVANE_CUBIOMES_INVALID;
  entry::prepare_generator(*generator, version, dimension, seed);
  // Holds a bare pointer to the generator, which must outlive every use of the lookup.
  const features::BiomeLookup lookup{&biome_at, generator.get()};
  features::PreparedProgram program;
  if (!features::prepare(program, *entry, &lookup)) return TERVANE_CUBIOMES_INVALID;
  const entry::ChunkRange range = entry::chunk_range(min_x, min_z, max_x, max_z);
  if (range.empty_z()) return TERVANE_CUBIOMES_OK;
  if (range.empty_x()) return entry::poll_rows(range, cancel, context);

  std::array<features::Hit, features::kMaxPending> found;
  for (std::int64_t cz = range.first_z; cz <= range.last_z; ++cz) {
    if (entry::asks_to_stop(cancel, context)) return TERVANE_CUBIOMES_CANCELLED;
    // With min_z = 8, the row of blocks 0 to 15 starts outside and has to be cut.
    const bool row_inside = cz * 16 >= min_z && cz * 16 + 16 <= max_z;
    // The last chunk that ends inside the rectangle.
    const std::int64_t last_inside = std::min(range.last_x, (std::int64_t{max_x} >> 4) - 1);
    for (std::int64_t cx = range.first_x; cx <= range.last_x; ++cx) {
      // A chunk inside the rectangle is not enough: a program whose hits may leave their chunk
      // still needs the cut.
      const bool inside = program.stays_in_chunk && row_inside && cx * 16 >= min_x && cx <= last_inside;
      // A run of chunks inside the rectangle writes straight into the list while a whole chunk's
      // worth of room is left; the others go through the scratch list and are cut to the rectangle.
      if (inside && capacity - *count >= found.size()) {
        const features::RowRun run = features::decorations_in_row(
            program, &lookup, seed, static_cast<std::int32_t>(cz), static_cast<std::int32_t>(cx),
            static_cast<std::int32_t>(last_inside), std::span(hits + *count, capacity - *count));
        if (run.malformed) return TERVANE_CUBIOMES_INVALID;
        *count += run.written;
        // The loop's own increment adds the last step: a run of 3 from chunk 5 sets cx to 7, and
        // the loop goes on at 8. A run of 0 falls through, so this chunk is handled by the scratch
        // list.
        if (run.chunks > 0) {
          cx += run.chunks - 1;
          continue;
        }
      }
      const int n = features::decorations_in_chunk(program, &lookup, seed, static_cast<std::int32_t>(cx),
                                                   static_cast<std::int32_t>(cz), found);
      if (n < 0) return TERVANE_CUBIOMES_INVALID;
      for (int i = 0; i < n; ++i) {
        const features::Hit& hit = found[static_cast<std::size_t>(i)];
        if (hit.x < min_x || hit.x >= max_x || hit.z < min_z || hit.z >= max_z) continue;
        // Reported only when a further hit inside the rectangle has no room; a list that is
        // exactly filled still ends in success.
        if (*count == capacity) return TERVANE_CUBIOMES_FULL;
        hits[(*count)++] = hit;
      }
    }
  }
  return TERVANE_CUBIOMES_OK;
}
