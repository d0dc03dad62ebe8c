#include "tervane_cubiomes/features/placement.hpp"

#include <array>
#include <cstddef>

#include "tervane_cubiomes/kit/feature_random.hpp"
#include "tervane_cubiomes/kit/population_seed.hpp"

namespace tervane_cubiomes::features {

namespace {

constexpr int kMalformed = -1;

struct Candidate {
  std::int32_t x = 0;
  std::int32_t y = 0;
  std::int32_t z = 0;
  std::uint32_t flags = 0;
  std::size_t next = 0;  // the operation it runs next
};

// Block coordinates wrap as the game's ints do instead of overflowing.
std::int32_t plus(std::int32_t a, std::int64_t b) {
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(a) + static_cast<std::uint32_t>(b));
}

std::int64_t anchored(const DecorationEntry& entry, std::int32_t anchor, std::int32_t value) {
  switch (static_cast<Anchor>(anchor)) {
    case Anchor::Absolute:
      return value;
    case Anchor::AboveBottom:
      return std::int64_t{entry.min_y} + value;
    case Anchor::BelowTop:
      return std::int64_t{entry.min_y} + entry.height - 1 - value;
  }
  return INT64_MIN;
}

// A bound for nextInt: positive and within an int, else none.
bool drawable(std::int64_t bound) { return bound > 0 && bound <= INT32_MAX; }

// What one operation makes of a candidate: nothing, the candidate changed, or copies of it.
struct Produced {
  int copies = 0;  // -1: the program is malformed
  Candidate candidate;
};

Produced run(const Operation& operation, Candidate c, const DecorationEntry& entry, const BiomeLookup* biomes,
             kit::FeatureRandom& random) {
  switch (operation.code) {
    case OperationCode::Rarity:
      if (operation.a <= 0) return {kMalformed, c};
      return {random.next_float() < 1.0F / static_cast<float>(operation.a) ? 1 : 0, c};
    case OperationCode::Spread:
      c.x = plus(c.x, random.next_int(16));
      c.z = plus(c.z, random.next_int(16));
      return {1, c};
    case OperationCode::Count: {
      std::int64_t n = operation.a;
      if (operation.c != 0) {
        const std::int64_t bound = std::int64_t{operation.b} - operation.a + 1;
        if (!drawable(bound)) return {kMalformed, c};
        n += random.next_int(static_cast<std::int32_t>(bound));
      }
      if (n < 0 || n > kMaxPending) return {kMalformed, c};
      return {static_cast<int>(n), c};
    }
    case OperationCode::WeightedCount: {
      const std::int64_t bound = std::int64_t{operation.b} + operation.d;
      if (!drawable(bound) || operation.b < 0 || operation.d < 0) return {kMalformed, c};
      const std::int32_t n = random.next_int(static_cast<std::int32_t>(bound)) < operation.b ? operation.a : operation.c;
      if (n < 0 || n > kMaxPending) return {kMalformed, c};
      return {n, c};
    }
    case OperationCode::Height: {
      const std::int64_t low = anchored(entry, operation.a, operation.b);
      const std::int64_t high = anchored(entry, operation.c, operation.d);
      if (low < INT32_MIN || low > INT32_MAX || high < INT32_MIN || high > INT32_MAX) return {kMalformed, c};
      std::int64_t y = low;
      if (high >= low) {
        if (!drawable(high - low + 1)) return {kMalformed, c};
        y += random.next_int(static_cast<std::int32_t>(high - low + 1));
      }
      c.y = static_cast<std::int32_t>(y);
      return {1, c};
    }
    case OperationCode::Offset: {
      std::int64_t v = operation.b;
      if (operation.d != 0) {
        const std::int64_t bound = std::int64_t{operation.c} - operation.b + 1;
        if (!drawable(bound)) return {kMalformed, c};
        v += random.next_int(static_cast<std::int32_t>(bound));
      }
      if (operation.a == 0) {
        c.x = plus(c.x, v);
      } else if (operation.a == 1) {
        c.y = plus(c.y, v);
      } else if (operation.a == 2) {
        c.z = plus(c.z, v);
      } else {
        return {kMalformed, c};
      }
      return {1, c};
    }
    case OperationCode::Surface:
      c.flags |= kSurfaceFlag;
      return {1, c};
    case OperationCode::Unchecked:
      c.flags |= kUncheckedFlag;
      return {1, c};
    case OperationCode::BiomeFilter: {
      if (biomes == nullptr || biomes->biome_at == nullptr) {
        c.flags |= kUncheckedFlag;
        return {1, c};
      }
      const std::int32_t y = (c.flags & kSurfaceFlag) != 0 ? 63 : c.y;
      const int id = biomes->biome_at(biomes->context, c.x, y, c.z);
      return {entry.biomes.contains(id) ? 1 : 0, c};
    }
    case OperationCode::End:
      break;
  }
  return {kMalformed, c};
}

}  // namespace

int decorations_in_chunk(const DecorationEntry& entry, const BiomeLookup* biomes, std::uint64_t world_seed,
                         std::int32_t chunk_x, std::int32_t chunk_z, std::span<Hit> output) {
  const std::span<const Operation> program = entry.program;
  if (program.empty()) return kMalformed;
  kit::FeatureRandom random(
      kit::population_seed(entry.version, world_seed, plus(0, std::int64_t{chunk_x} * 16),
                           plus(0, std::int64_t{chunk_z} * 16)) +
      static_cast<std::uint64_t>(static_cast<std::int64_t>(entry.salt)));

  std::size_t written = 0;
  const auto emit = [&](const Candidate& c) {
    if (written == output.size()) return false;
    const std::uint32_t uncertain = written > 0 ? kUncertainFlag : 0U;
    output[written++] = Hit{c.x, c.y, c.z, c.flags | uncertain};
    return true;
  };

  const Candidate first{plus(0, std::int64_t{chunk_x} * 16), entry.min_y, plus(0, std::int64_t{chunk_z} * 16), 0, 0};
  if (program[0].code == OperationCode::End) {
    emit(first);
    return static_cast<int>(written);
  }
  // The waiting candidates live in this frame: a program never allocates.
  std::array<Candidate, kMaxPending> pending;
  std::size_t waiting = 0;
  pending[waiting++] = first;
  while (waiting > 0) {
    const Candidate c = pending[--waiting];
    if (c.next + 1 >= program.size()) return kMalformed;  // a program must end with its end code
    const Produced produced = run(program[c.next], c, entry, biomes, random);
    if (produced.copies < 0) return kMalformed;
    Candidate next = produced.candidate;
    next.next = c.next + 1;
    if (program[next.next].code == OperationCode::End) {
      for (int i = 0; i < produced.copies; ++i) {
        if (!emit(next)) return static_cast<int>(written);
      }
      continue;
    }
    if (waiting + static_cast<std::size_t>(produced.copies) > pending.size()) return kMalformed;
    // Pushed so that the first copy runs first.
    for (int i = 0; i < produced.copies; ++i) pending[waiting++] = next;
  }
  return static_cast<int>(written);
}

}  // namespace tervane_cubiomes::features
