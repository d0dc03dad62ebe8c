/*
 * Runs placement programs over chunks. An entry is first prepared once: its operations are checked
 * and decoded into steps, flags are folded into the step before them and spreads into the step
 * after. Each chunk then seeds its own random and moves candidates through the steps until they
 * are dropped or written as hits. Programs whose copying steps all lead take a plain loop, the
 * others a small stack. The order of draws is the contract throughout: one draw added, skipped or
 * moved changes every later position in the chunk.
 */
#include "tervane_cubiomes/features/placement.hpp"

#include <limits>

#include "tervane_cubiomes/kit/population_seed.hpp"

namespace tervane_cubiomes::features {

namespace {

// Returned in place of a hit count, so it has to be negative.
constexpr int kMalformed = -1;

// No member initialisers: the stack is left unset rather than cleared for every chunk.
struct Candidate {
  std::int32_t x;
  std::int32_t y;
  std::int32_t z;
  // Gathered along the way; copies made later inherit them.
  std::uint32_t flags;
  std::size_t next;  // the step it runs next
};

// Copies of one candidate waiting together.
struct Waiting {
  Candidate candidate;
  // At least 1 while the entry is on the stack; the entry goes when its last copy is taken.
  int copies;
};

// Block coordinates wrap as the game's ints do instead of overflowing.
std::int32_t plus(std::int32_t a, std::int64_t b) {
  // Only the low 32 bits of b count: 2147483647 plus 1 gives -2147483648.
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(a) + static_cast<std::uint32_t>(b));
}

bool fits(std::int64_t v) {
  return v >= std::numeric_limits<std::int32_t>::min() && v <= std::numeric_limits<std::int32_t>::max();
}

// A nextInt bound of b - a + 1: positive and within an int, else none.
bool drawable(std::int64_t bound) { return bound > 0 && bound <= std::numeric_limits<std::int32_t>::max(); }

// A bound that cannot be drawn from is refused here, at preparation, so running a step needs no
// check before its draw.
bool set_bound(Step& step, std::int64_t bound) {
  if (!drawable(bound)) return false;
  step.draws = true;
  step.bound = kit::Bound(static_cast<std::int32_t>(bound));
  return true;
}

// Resolves an anchor to a y in 64 bits, so the sum cannot overflow before it is checked. With
// min_y -64 and height 384, AboveBottom 8 is -56 and BelowTop 0 is 319, the highest block. An
// unknown anchor gives false.
bool anchored(const DecorationEntry& entry, std::int32_t anchor, std::int32_t value, std::int64_t& y) {
  switch (static_cast<Anchor>(anchor)) {
    case Anchor::Absolute:
      y = value;
      return true;
    case Anchor::AboveBottom:
      y = std::int64_t{entry.min_y} + value;
      return fits(y);
    case Anchor::BelowTop:
      y = std::int64_t{entry.min_y} + entry.height - 1 - value;
      return fits(y);
  }
  return false;
}

// Turns one operation into a step with its bounds worked out; false makes the whole program
// malformed.
bool decode(const Operation& operation, const DecorationEntry& entry, Step& step) {
  step = Step{};
  step.code = operation.code;
  switch (operation.code) {
    case OperationCode::Rarity:
      // Computed once, so a chunk only compares: a = 4 gives 0.25. For zero or a negative a the
      // quotient is discarded by the check that follows.
      step.threshold = 1.0F / static_cast<float>(operation.a);
      return operation.a > 0;
    case OperationCode::Count: {
      step.base = operation.a;
      if (operation.c == 0) return true;
      // Both ends are included: a = 1 and b = 3 give a bound of 3, so draws 0 to 2 make 1 to 3
      // copies.
      const std::int64_t bound = std::int64_t{operation.b} - operation.a + 1;
      return set_bound(step, bound);
    }
    case OperationCode::WeightedCount: {
      // With b = 9 and d = 1 the bound is 10: draws 0 to 8 make a copies, 9 makes c. Two zero
      // weights give a bound of 0 and are refused.
      const std::int64_t bound = std::int64_t{operation.b} + operation.d;
      step.base = operation.a;
      step.cut = operation.b;
      step.other = operation.c;
      return operation.b >= 0 && operation.d >= 0 && set_bound(step, bound);
    }
    case OperationCode::Height: {
      std::int64_t low = 0;
      std::int64_t high = 0;
      if (!anchored(entry, operation.a, operation.b, low) || !anchored(entry, operation.c, operation.d, high)) {
        return false;
      }
      step.base = static_cast<std::int32_t>(low);
      if (high < low) return true;  // the low anchor, without a draw
      return set_bound(step, high - low + 1);
    }
    case OperationCode::Offset: {
      step.base = operation.b;
      // For an offset, other holds the axis and base the distance.
      step.other = operation.a;
      if (operation.d != 0) {
        if (!set_bound(step, std::int64_t{operation.c} - operation.b + 1)) return false;
      }
      // Refusing other axes here lets advance() treat whatever is neither 0 nor 1 as z.
      return operation.a >= 0 && operation.a <= 2;
    }
    case OperationCode::Spread:
    case OperationCode::Surface:
    case OperationCode::Unchecked:
    case OperationCode::BiomeFilter:
    case OperationCode::End:
      return true;
  }
  return false;
}

// The helpers that draw are always inlined: out of line, the random's state would pass through
// memory on every draw, and the draws are most of the work.
[[gnu::always_inline]] inline void spread(Candidate& c, kit::FeatureRandom& random) {
  // x is drawn before z; swapping the two lines would swap their values.
  c.x = plus(c.x, random.next_int(16));
  c.z = plus(c.z, random.next_int(16));
}

// A step that makes no copies: false when it drops the candidate.
[[gnu::always_inline]] inline bool advance(const Step& step, const DecorationEntry& entry, const BiomeLookup* biomes,
                                           Candidate& c, kit::FeatureRandom& random) {
  switch (step.code) {
    case OperationCode::Spread:
      spread(c, random);
      return true;
    case OperationCode::Height:
      // The sum is at most the high anchor, which was checked to fit an int, so it needs no
      // wrapping.
      c.y = step.draws ? step.base + random.next_int(step.bound) : step.base;
      return true;
    case OperationCode::Offset: {
      const std::int64_t v = std::int64_t{step.base} + (step.draws ? random.next_int(step.bound) : 0);
      if (step.other == 0) {
        c.x = plus(c.x, v);
      } else if (step.other == 1) {
        c.y = plus(c.y, v);
      } else {
        c.z = plus(c.z, v);
      }
      return true;
    }
    case OperationCode::BiomeFilter: {
      // A surface feature has no computed y, so its biome is asked for at y 63. This needs the
      // surface flag to be set earlier in the program than the filter.
      const std::int32_t y = (c.flags & kSurfaceFlag) != 0 ? 63 : c.y;
      // The step survives preparation only when a lookup was given, so the run needs a usable
      // lookup too.
      return entry.biomes.contains(biomes->biome_at(biomes->context, c.x, y, c.z));
    }
    case OperationCode::Rarity:
    case OperationCode::Count:
    case OperationCode::WeightedCount:
    case OperationCode::Surface:
    case OperationCode::Unchecked:
    case OperationCode::End:
      break;
  }
  return false;
}

// The copies a rarity, count or weighted count makes of the candidate.
[[gnu::always_inline]] inline int copies_of(const Step& step, kit::FeatureRandom& random) {
  switch (step.code) {
    case OperationCode::Rarity:
      // A draw is taken even for a threshold of 1, where the candidate is always kept.
      return random.next_float() < step.threshold ? 1 : 0;
    case OperationCode::Count:
      return step.draws ? step.base + random.next_int(step.bound) : step.base;
    case OperationCode::WeightedCount:
      return random.next_int(step.bound) < step.cut ? step.base : step.other;
    case OperationCode::Spread:
    case OperationCode::Height:
    case OperationCode::Offset:
    case OperationCode::Surface:
    case OperationCode::BiomeFilter:
    case OperationCode::Unchecked:
    case OperationCode::End:
      break;
  }
  return 1;
}

bool makes_copies(const Step& step) {
  return step.code == OperationCode::Rarity || step.code == OperationCode::Count ||
         step.code == OperationCode::WeightedCount;
}

// Whether the program may run straight (see `PreparedProgram`), and where its copies end.
void plan_straight(PreparedProgram& prepared) {
  // Relies on the steps being closed by End, which is what stops both scans.
  const auto& steps = prepared.steps;
  std::size_t end = 0;
  while (makes_copies(steps[end]) && !steps[end].spread_first) ++end;
  for (std::size_t i = 0; i + 1 < end; ++i) {
    // Only the last leading step may make more than one copy. In Count then Rarity, each copy
    // draws its rarity just before its own remaining steps, so those draws cannot all be taken up
    // front.
    if (steps[i].code != OperationCode::Rarity) return;
  }
  std::size_t last = end;
  for (; steps[last].code != OperationCode::End; ++last) {
    // A copying step further on would split a candidate midway, which needs the stack.
    if (makes_copies(steps[last])) return;
  }
  prepared.straight = true;
  prepared.copies_end = end;
  prepared.spread_then_height =
      last == end + 1 && steps[end].code == OperationCode::Height && steps[end].spread_first;
}

// A program planned straight: its copies are counted first, then each runs the rest in turn.
[[gnu::always_inline]] inline int run_straight(const PreparedProgram& program, const BiomeLookup* biomes,
                                               kit::FeatureRandom& random, Candidate c, std::span<Hit> output) {
  const auto& steps = program.steps;
  int copies = 1;
  for (std::size_t i = 0; i < program.copies_end; ++i) {
    // Overwritten rather than multiplied: the steps before the last are rarities, which leave
    // exactly one candidate or end the chunk.
    copies = copies_of(steps[i], random);
    c.flags |= steps[i].then_flags;
    if (copies < 0 || copies > kMaxPending) return kMalformed;
    if (copies == 0) return 0;
  }
  std::size_t written = 0;
  // False means the output is full; the caller then stops and the hits written so far stand.
  const auto emit = [&](const Candidate& d) {
    if (written == output.size()) return false;
    const std::uint32_t uncertain = written > 0 ? kUncertainFlag : 0U;
    output[written++] = Hit{d.x, d.y, d.z, d.flags | uncertain};
    return true;
  };
  if (program.spread_then_height) {
    const Step& step = steps[program.copies_end];
    // These flags do not depend on the draws, so they are the same for every copy.
    const std::uint32_t flags = c.flags | step.spread_flags | step.then_flags;
    for (int i = 0; i < copies; ++i) {
      Candidate d = c;
      spread(d, random);
      d.y = step.draws ? step.base + random.next_int(step.bound) : step.base;
      d.flags = flags;
      if (!emit(d)) break;
    }
    return static_cast<int>(written);
  }
  const DecorationEntry& entry = *program.entry;
  for (int i = 0; i < copies; ++i) {
    // Each copy starts again from the shared starting point and takes all its draws before the
    // next copy begins.
    Candidate d = c;
    bool kept = true;
    for (std::size_t at = program.copies_end; kept && steps[at].code != OperationCode::End; ++at) {
      const Step& step = steps[at];
      // The spread belongs before the step's own draws, and its flags must be set before a biome
      // filter reads them.
      if (step.spread_first) {
        spread(d, random);
        d.flags |= step.spread_flags;
      }
      kept = advance(step, entry, biomes, d, random);
      d.flags |= step.then_flags;
    }
    if (kept && !emit(d)) break;
  }
  return static_cast<int>(written);
}

// One chunk of a prepared program, inlined into the single chunk and the row alike.
[[gnu::always_inline]] inline int run_chunk(const PreparedProgram& program, const BiomeLookup* biomes,
                                            std::uint64_t world_seed, std::int32_t chunk_x, std::int32_t chunk_z,
                                            std::span<Hit> output) {
  const DecorationEntry& entry = *program.entry;
  const auto& steps = program.steps;
  // Wraps like other block coordinates: chunk 134217728 starts at block -2147483648.
  const std::int32_t block_x = plus(0, std::int64_t{chunk_x} * 16);
  const std::int32_t block_z = plus(0, std::int64_t{chunk_z} * 16);
  // The salt is sign-extended before the unsigned addition, so a salt of -1 lowers the seed by
  // one.
  kit::FeatureRandom random(kit::population_seed(entry.version, world_seed, block_x, block_z) +
                            static_cast<std::uint64_t>(static_cast<std::int64_t>(entry.salt)));

  std::size_t written = 0;
  const auto emit = [&](const Candidate& c) {
    if (written == output.size()) return false;
    const std::uint32_t uncertain = written > 0 ? kUncertainFlag : 0U;
    output[written++] = Hit{c.x, c.y, c.z, c.flags | uncertain};
    return true;
  };

  const Candidate first{block_x, entry.min_y, block_z, program.first_flags, 0};
  // A program of End alone gives one hit at the chunk's corner. It is handled first because the
  // loop below treats reaching End as a step as malformed.
  if (steps[0].code == OperationCode::End) {
    emit(first);
    return static_cast<int>(written);
  }
  if (program.straight) return run_straight(program, biomes, random, first, output);
  // The waiting candidates live in this frame: a program never allocates. A candidate runs on
  // until it is dropped or becomes a result; the further copies of a count wait, as one entry.
  std::array<Waiting, kMaxPending> stack;
  // Entries counts stack slots and waiting the copies in them. A slot holds at least one copy, so
  // the limit on waiting also keeps the stack within its array.
  std::size_t entries = 0;
  std::size_t waiting = 0;
  Candidate c = first;  // the chunk's own candidate runs first, without a turn on the stack
  for (bool running = true; running || entries > 0; running = false) {
    if (!running) {
      Waiting& top = stack[entries - 1];
      // Copied out before the slot is released, since a later push may overwrite it.
      c = top.candidate;
      if (--top.copies == 0) --entries;
      --waiting;
    }
    for (;;) {
      const Step& step = steps[c.next];
      int copies = 1;
      if (step.spread_first) {
        spread(c, random);
        c.flags |= step.spread_flags;
      }
      switch (step.code) {
        case OperationCode::Rarity:
        case OperationCode::Count:
        case OperationCode::WeightedCount:
          copies = copies_of(step, random);
          break;
        case OperationCode::Spread:
        case OperationCode::Height:
        case OperationCode::Offset:
        case OperationCode::BiomeFilter:
          copies = advance(step, entry, biomes, c, random) ? 1 : 0;
          break;
        case OperationCode::Surface:    // folded into the step before
        case OperationCode::Unchecked:  //
        case OperationCode::End:        // never reached: a candidate stops before its end
          return kMalformed;
      }
      // Set before any copy is stored, so all copies carry the flags.
      c.flags |= step.then_flags;
      if (copies < 0 || copies > kMaxPending) return kMalformed;
      // Advanced before the push, so a waiting copy resumes at the following step instead of
      // repeating this one.
      ++c.next;
      if (steps[c.next].code == OperationCode::End) {
        // No steps are left and so no draws, which makes the copies identical hits that can be
        // written at once.
        for (int i = 0; i < copies; ++i) {
          if (!emit(c)) return static_cast<int>(written);
        }
        break;
      }
      if (copies == 0) break;
      // All copies count as waiting; the first runs on at once, as it would from the top of the stack.
      if (waiting + static_cast<std::size_t>(copies) > kMaxPending) return kMalformed;
      // The newest copies run first. With Count 3 then Count 2, two outer copies wait, then one
      // inner; the inner one finishes before the next outer one starts.
      if (copies > 1) {
        stack[entries++] = Waiting{c, copies - 1};
        waiting += static_cast<std::size_t>(copies - 1);
      }
    }
  }
  return static_cast<int>(written);
}

}  // namespace

bool prepare(PreparedProgram& prepared, const DecorationEntry& entry, const BiomeLookup* biomes) {
  prepared = PreparedProgram{};
  // Only a pointer is kept, so the entry must outlive the prepared program.
  prepared.entry = &entry;
  prepared.looks_up_biomes = biomes != nullptr && biomes->biome_at != nullptr;
  std::size_t count = 0;
  int spreads = 0;
  bool sideways = false;
  for (const Operation& operation : entry.program) {
    if (count == prepared.steps.size()) return false;
    Step step;
    if (!decode(operation, entry, step)) return false;
    spreads += step.code == OperationCode::Spread ? 1 : 0;
    // Only a real shift in x or z counts; an offset in y or by a fixed 0 cannot leave the chunk.
    sideways = sideways || (step.code == OperationCode::Offset && step.other != 1 && (step.draws || step.base != 0));
    std::uint32_t flags = 0;
    if (step.code == OperationCode::Surface) flags = kSurfaceFlag;
    if (step.code == OperationCode::Unchecked) flags = kUncheckedFlag;
    // Without biomes the filter keeps every candidate and says its biome was not looked at.
    if (step.code == OperationCode::BiomeFilter && !prepared.looks_up_biomes) flags = kUncheckedFlag;
    // A flag needs no step of its own: it joins the step before it, or the starting flags when
    // there is none.
    if (flags != 0) {
      (count == 0 ? prepared.first_flags : prepared.steps[count - 1].then_flags) |= flags;
      continue;
    }
    // Count, Spread, Height, End becomes Count, Height with spread_first, End. A spread directly
    // before End stays a step.
    if (count > 0 && prepared.steps[count - 1].code == OperationCode::Spread &&
        step.code != OperationCode::End) {
      // Flags set between the spread and this step move along, so in Spread, Surface, BiomeFilter
      // the filter still sees the surface flag.
      step.spread_flags = prepared.steps[count - 1].then_flags;
      step.spread_first = true;
      --count;
    }
    prepared.steps[count++] = step;
    // What follows the first end is never run.
    if (step.code == OperationCode::End) {
      // One spread adds 0 to 15 to the corner and stays inside the chunk; a second could reach 30.
      prepared.stays_in_chunk = spreads <= 1 && !sideways;
      plan_straight(prepared);
      return true;
    }
  }
  // A program without an End is refused, because the runs have nothing else to stop at.
  return false;
}

// Prepares the program anew on each call; for many chunks, prepare once and use the overload
// below.
int decorations_in_chunk(const DecorationEntry& entry, const BiomeLookup* biomes, std::uint64_t world_seed,
                         std::int32_t chunk_x, std::int32_t chunk_z, std::span<Hit> output) {
  PreparedProgram prepared;
  if (!prepare(prepared, entry, biomes)) return kMalformed;
  return decorations_in_chunk(prepared, biomes, world_seed, chunk_x, chunk_z, output);
}

int decorations_in_chunk(const PreparedProgram& program, const BiomeLookup* biomes, std::uint64_t world_seed,
                         std::int32_t chunk_x, std::int32_t chunk_z, std::span<Hit> output) {
  return run_chunk(program, biomes, world_seed, chunk_x, chunk_z, output);
}

// Stops early once fewer than kMaxPending slots are free, so a caller continues at first_x +
// run.chunks with fresh output.
RowRun decorations_in_row(const PreparedProgram& program, const BiomeLookup* biomes, std::uint64_t world_seed,
                          std::int32_t chunk_z, std::int32_t first_x, std::int32_t last_x, std::span<Hit> output) {
  RowRun run;
  // The 64-bit counter lets the loop end when last_x is the largest int.
  for (std::int64_t cx = first_x; cx <= last_x && output.size() - run.written >= kMaxPending; ++cx) {
    const int n = run_chunk(program, biomes, world_seed, static_cast<std::int32_t>(cx), chunk_z,
                            output.subspan(run.written, kMaxPending));
    if (n < 0) {
      // The failing chunk is not counted; the hits and chunks before it remain in the result.
      run.malformed = true;
      return run;
    }
    run.written += static_cast<std::size_t>(n);
    ++run.chunks;
  }
  return run;
}

}  // namespace tervane_cubiomes::features
