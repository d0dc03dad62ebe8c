// Random arguments, extremes among them, against the entries and the typed front: every list
// stays inside its capacity (the guard values after it are never touched) and nothing
// overflows. Meant for the sanitizer build, where a stray write or an overflow stops the test.
#include <algorithm>
#include <array>
#include <cstdint>
#include <limits>
#include <random>
#include <vector>

#include <gtest/gtest.h>

#include "tervane_cubiomes/decorations.hpp"
#include "tervane_cubiomes/entry/entries.hpp"
#include "tervane_cubiomes/finders.hpp"
#include "tervane_cubiomes/loot.hpp"
#include "tervane_cubiomes/ravines.hpp"
#include "tervane_cubiomes/veins.hpp"

namespace {

// Lies outside the ranges that coordinate() draws from, so a drawn coordinate written past the end
// cannot pass for an untouched guard.
constexpr std::int32_t kGuard = 0x5A5A5A5A;
// A stray write more than this many elements past the capacity is not seen by the guard checks.
constexpr std::size_t kGuards = 64;

// Draws every argument from one seeded generator, so the order of calls decides the values: adding
// or moving a draw changes all the later ones. A fixed seed repeats a run with the same standard
// library, but another library's uniform_int_distribution may give other numbers.
class Arguments {
 public:
  explicit Arguments(std::uint64_t seed) : random_(seed) {}

  std::uint64_t seed() { return random_(); }
  int between(int low, int high) { return std::uniform_int_distribution<int>(low, high)(random_); }

  // Mostly near the origin, sometimes at the ends of the 32-bit range.
  std::int32_t coordinate() {
    // Each end of the range and the wide span get one case in six; the remaining three cases stay
    // within 5000 of the origin.
    switch (between(0, 5)) {
      case 0:
        return std::numeric_limits<std::int32_t>::max() - between(0, 300);
      case 1:
        return std::numeric_limits<std::int32_t>::min() + between(0, 300);
      case 2:
        return between(-30'000'100, 30'000'100);
      default:
        return between(-5000, 5000);
    }
  }

  // A rectangle of at most a few chunks a side, possibly empty or inverted.
  std::array<std::int32_t, 4> rectangle() {
    const std::int32_t x = coordinate();
    const std::int32_t z = coordinate();
    const auto grow = [&](std::int32_t v) {
      // The sum is made in 64 bits and clamped, as v may already be near the limit: 2147483600 +
      // 120 becomes 2147483647 instead of overflowing. A draw below zero inverts the side, and
      // zero leaves it empty.
      const std::int64_t wide = std::int64_t{v} + between(-20, 120);
      return static_cast<std::int32_t>(
          std::clamp<std::int64_t>(wide, std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max()));
    };
    return {x, z, grow(x), grow(z)};
  }

 private:
  std::mt19937_64 random_;
};

// The buffer has to be longer than capacity; with nothing after it the range is empty and the
// check passes without testing anything.
bool guards_intact(const std::vector<std::int32_t>& buffer, std::size_t capacity) {
  return std::all_of(buffer.begin() + static_cast<std::ptrdiff_t>(capacity), buffer.end(),
                     [](std::int32_t v) { return v == kGuard; });
}

TEST(Sweep, EntriesNeverWritePastTheirCapacity) {
  Arguments args(0xC0FFEE);
  for (int round = 0; round < 3000; ++round) {
    // Runs past both ends of the decoration table's versions, 24 to 40, so the entries also meet
    // versions without rows.
    const int version = args.between(1, 42);
    const std::uint64_t seed = args.seed();
    const auto [min_x, min_z, max_x, max_z] = args.rectangle();
    // Zero is a useful case: the guards keep data() non-null, and a single written hit would
    // already change one of them.
    const auto capacity = static_cast<std::size_t>(args.between(0, 300));
    std::size_t count = 0;

    constexpr tervane_cubiomes_decoration_hit guard{kGuard, kGuard, kGuard, static_cast<std::uint32_t>(kGuard)};
    std::vector<tervane_cubiomes_decoration_hit> hits(capacity + kGuards, guard);
    const int decorations =
        tervane_cubiomes_decorations(version, seed, args.between(-2, 2), args.between(-1, 11), min_x, min_z, max_x,
                                     max_z, hits.data(), capacity, &count, nullptr, nullptr);
    // Refusals pass as well as successes, since the arguments are often invalid. What matters is a
    // known result code and a count within the capacity.
    ASSERT_TRUE(decorations >= 0 && decorations <= 3) << round;
    ASSERT_LE(count, capacity) << round;
    ASSERT_TRUE(std::all_of(hits.begin() + static_cast<std::ptrdiff_t>(capacity), hits.end(), [](const auto& hit) {
      return hit.x == kGuard && hit.y == kGuard && hit.z == kGuard && hit.flags == static_cast<std::uint32_t>(kGuard);
    })) << round;

    std::vector<std::int32_t> values(capacity * 4 + kGuards, kGuard);
    // The capacity is given in 32-bit values here, so the count is held against capacity * 4 too.
    const int ravines = tervane_cubiomes_ravines(version, seed, min_x, min_z, max_x, max_z, values.data(),
                                                 capacity * 4, &count, nullptr, nullptr);
    ASSERT_TRUE(ravines >= 0 && ravines <= 3) << round;
    ASSERT_LE(count, capacity * 4) << round;
    ASSERT_TRUE(guards_intact(values, capacity * 4)) << round;

    std::vector<std::int32_t> positions(8 + kGuards, kGuard);
    std::array<std::uint64_t, 5> loot_seeds{};
    // The fifth seed is the guard for this array: four chests may fill indexes 0 to 3, and the 7
    // has to survive.
    loot_seeds[4] = 7;
    std::vector<std::int32_t> apples(4 + kGuards, kGuard);
    const int chests = tervane_cubiomes_pyramid_chests(version, seed, args.coordinate(), args.coordinate(),
                                                       positions.data(), loot_seeds.data(), apples.data());
    ASSERT_TRUE(chests == 0 || chests == 4) << round;
    ASSERT_TRUE(guards_intact(positions, 8) && guards_intact(apples, 4) && loot_seeds[4] == 7) << round;
    // Reads only the reported chests. With none, the apples still hold guard values, which would
    // fail this bound.
    for (int i = 0; i < chests; ++i) ASSERT_LE(apples[static_cast<std::size_t>(i)], 4);
  }
}

TEST(Sweep, TypedOperationsAnswerEveryArgumentWithAValueOrAnError) {
  using namespace tervane_cubiomes;
  Arguments args(0xBEEF);
  const auto versions = {"1.16.5", "1.18.2", "1.19.4", "1.21.4", "1.21.11", "26.3"};
  for (int round = 0; round < 400; ++round) {
    // The index range 0 to 5 fits the six names above, so a change to the list has to change it
    // too.
    const auto version = *generator::Version::from_name(*(versions.begin() + args.between(0, 5)));
    const std::uint64_t seed = args.seed();
    // Coordinates from anywhere; only small requests pass the limits, so the sweep stays quick.
    const auto [min_x, min_z, max_x, max_z] = args.rectangle();
    const generator::Bounds bounds{min_x, min_z, max_x, max_z};
    const auto decorations =
        decorations::decorations(version, seed, args.between(-1, 1), {args.between(-1, 11)}, bounds, {});
    if (decorations) {
      for (const auto& hit : *decorations) {
        // For an empty or inverted rectangle no position can meet this, so any hit at all fails
        // the test.
        ASSERT_TRUE(hit.x >= min_x && hit.x < max_x && hit.z >= min_z && hit.z < max_z);
      }
    }
    const auto ravines = ravines::ravines(version, seed, bounds, {});
    if (ravines) {
      for (const auto& ravine : *ravines) ASSERT_LE(ravine.path.size(), 112U);
    }
    // The result is dropped because an error is as acceptable as a list; the call only has to
    // return without a crash or a sanitizer report.
    static_cast<void>(finders::structures(version, seed, args.between(-1, 1),
                                          {static_cast<finders::StructureKind>(args.between(0, 23))}, bounds, {}));
    static_cast<void>(finders::slime_chunks(seed, args.coordinate(), args.coordinate(), args.between(-1, 40),
                                            args.between(-1, 40)));
    // The mask rounds down to a multiple of 4, negatives included: -5 becomes -8. The vein entry
    // refuses starts off that grid, so unmasked draws would rarely get further. A step or size of
    // 0 can still be drawn.
    static_cast<void>(veins::vein_zones(version, seed, {veins::VeinKind::Iron}, args.coordinate() & ~3,
                                        args.coordinate() & ~3, 4 * args.between(0, 3), args.between(0, 3),
                                        args.between(0, 3), {}));
    const auto chests = loot::desert_pyramid_chests(version, seed, args.coordinate(), args.coordinate());
    // Unlike the operations above, this one has to give a value even at extreme coordinates; an
    // empty list stands for no chests.
    ASSERT_TRUE(chests);
    ASSERT_TRUE(chests->empty() || chests->size() == 4);
  }
}

}  // namespace
