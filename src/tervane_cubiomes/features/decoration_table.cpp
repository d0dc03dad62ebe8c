/*
 * Builds, at compile time, the table that says how each decoration is placed in each version from
 * 24 to 40. A row joins a version, dimension and kind with a salt, a placement program and the
 * biomes allowed. The programs are constant lists of operations that rows refer to through spans,
 * and the biome sets grow with the version. Callers take the whole table or look up a single row.
 */
#include "tervane_cubiomes/features/decoration_table.hpp"

#include <initializer_list>

namespace tervane_cubiomes::features {

namespace {

constexpr int kOverworld = 0;
constexpr int kTheEnd = 1;
constexpr int kFirst = 24;
constexpr int kLast = 40;

using enum OperationCode;
using enum Anchor;

constexpr Operation rarity(int a) { return {Rarity, a, 0, 0, 0}; }
constexpr Operation spread() { return {Spread, 0, 0, 0, 0}; }
constexpr Operation count(int n) { return {Count, n, 0, 0, 0}; }
// Operations carry plain integers, so the anchors are cast; the order is low anchor, low value,
// high anchor, high value.
constexpr Operation height(Anchor low, int low_value, Anchor high, int high_value) {
  return {Height, static_cast<std::int32_t>(low), low_value, static_cast<std::int32_t>(high), high_value};
}
// The value fills both the second and third arguments, where kEndRaised writes 3 and 9 for axis 1.
constexpr Operation offset(int axis, int value) { return {Offset, axis, value, value, 0}; }
constexpr Operation op(OperationCode code) { return {code, 0, 0, 0, 0}; }
// Closes every program here, so a new program needs it as its last operation too.
constexpr Operation kStop = op(End);

constexpr Operation kFossil[] = {rarity(64), spread(), height(Absolute, 0, BelowTop, 0), op(BiomeFilter), kStop};
// Differs from kFossil only in its heights, which end at Absolute -8 instead of BelowTop 0.
constexpr Operation kDeepFossil[] = {rarity(64), spread(), height(AboveBottom, 0, Absolute, -8), op(BiomeFilter),
                                     kStop};
constexpr Operation kSurfaceLake[] = {rarity(200), spread(), op(Surface), op(BiomeFilter), kStop};
constexpr Operation kUndergroundLake[] = {
    rarity(9), spread(), height(Absolute, 0, BelowTop, 0), op(Unchecked), op(Unchecked), op(BiomeFilter), kStop};
constexpr Operation kTenAnywhere[] = {count(10), spread(), height(Absolute, 0, BelowTop, 0), op(BiomeFilter),
                                      kStop};
constexpr Operation kFourDeep[] = {count(4), spread(), height(AboveBottom, 6, Absolute, -1), op(BiomeFilter),
                                   kStop};
constexpr Operation kRareLow[] = {rarity(24), spread(), height(AboveBottom, 6, Absolute, 30), op(BiomeFilter),
                                  kStop};
constexpr Operation kRareSurface[] = {rarity(1000), spread(), op(Surface), op(BiomeFilter), kStop};
constexpr Operation kEndIsland[] = {rarity(14),
                                    {WeightedCount, 1, 3, 2, 1},
                                    spread(),
                                    height(Absolute, 55, Absolute, 70),
                                    op(BiomeFilter),
                                    kStop};
constexpr Operation kEndRaised[] = {
    rarity(700), spread(), op(Surface), offset(0, 0), {Offset, 1, 3, 9, 1}, offset(2, 0), op(BiomeFilter), kStop};
constexpr Operation kOneOrTwo[] = {{Count, 1, 2, 1, 0},
                                   spread(),
                                   height(AboveBottom, 0, Absolute, 256),
                                   op(Unchecked),
                                   offset(0, 0),
                                   offset(1, -1),
                                   offset(2, 0),
                                   op(BiomeFilter),
                                   kStop};
// Has the steps of kRareSurface, with three offsets and an Unchecked put between Surface and
// BiomeFilter; only axis 1 gets a nonzero offset, -1.
constexpr Operation kRareSunken[] = {
    rarity(1000), spread(), op(Surface), offset(0, 0), offset(1, -1), offset(2, 0), op(Unchecked), op(BiomeFilter),
    kStop};

constexpr BiomeSet set_of(std::initializer_list<int> ids) {
  BiomeSet set;
  for (const int id : ids) set.add(id);
  return set;
}

// Takes the set by value, so kLakeLand can serve as the base for every version.
constexpr BiomeSet with(BiomeSet set, std::initializer_list<int> ids) {
  for (const int id : ids) set.add(id);
  return set;
}

// The biomes where lakes, and the features placed like them, may lie.
constexpr BiomeSet kLakeLand = set_of({0,   1,   2,   3,   4,   5,   6,   7,   10,  11,  12,  14,  16,
                                       21,  23,  24,  25,  26,  27,  29,  30,  32,  34,  35,  36,  37,
                                       38,  44,  45,  46,  48,  49,  50,  129, 131, 132, 140, 155, 160,
                                       163, 165, 168, 174, 175, 177, 178, 179, 180, 181, 182, 184});

// The lake set grows with the biomes later versions added.
constexpr BiomeSet lake_biomes(int version) {
  // The tests rise, so each covers the versions left by the one before: 25 to 27 add 185, 28 to 38
  // also 186, 39 also 187, and 40 also 188.
  if (version == 24) return kLakeLand;
  if (version <= 27) return with(kLakeLand, {185});
  if (version <= 38) return with(kLakeLand, {185, 186});
  if (version == 39) return with(kLakeLand, {185, 186, 187});
  return with(kLakeLand, {185, 186, 187, 188});
}

// Each of the 17 versions gives ten rows, and versions 39 and 40 one more for kind 6, so
// kDecorationEntries has to be 17 * 10 + 2 = 172. Adding a kind or a version means changing that
// constant as well.
constexpr std::array<DecorationEntry, kDecorationEntries> build_table() {
  std::array<DecorationEntry, kDecorationEntries> table{};
  std::size_t at = 0;
  // Writes at the shared index and moves it on, so the order of the calls is the order of the
  // rows.
  const auto add = [&](int version, int dimension, int kind, int salt, std::span<const Operation> program,
                       BiomeSet biomes) {
    const bool end = dimension == kTheEnd;
    table[at++] = DecorationEntry{version, dimension, kind, salt, end ? 0 : -64, end ? 128 : 384, program, biomes};
  };
  const BiomeSet fossil_land = set_of({2, 6, 184});
  for (int v = kFirst; v <= kLast; ++v) {
    const BiomeSet lakes = lake_biomes(v);
    // Biome 183 is allowed for kinds 4, 5 and 7 but not for the lakes, kinds 2 and 3.
    const BiomeSet lakes_and_more = with(lakes, {183});
    add(v, kOverworld, 0, 30000, kFossil, fossil_land);
    add(v, kOverworld, 1, 30001, kDeepFossil, fossil_land);
    add(v, kOverworld, 2, 10001, kSurfaceLake, lakes);
    add(v, kOverworld, 3, 10000, kUndergroundLake, lakes);
    add(v, kOverworld, 4, 30002, kTenAnywhere, lakes_and_more);
    add(v, kOverworld, 5, 30003, kFourDeep, lakes_and_more);
    // Earlier versions get no row for kind 6, so looking it up there returns null.
    if (v >= 39) add(v, kOverworld, 6, 10002, kOneOrTwo, set_of({187}));
    add(v, kOverworld, 7, 20002, kRareLow, lakes_and_more);
    // The two arrays differ in length, nine operations against five, so one is made a span
    // explicitly to give both branches a common type. Only version 40 uses the longer program.
    add(v, kOverworld, 8, 40002, v == kLast ? std::span<const Operation>(kRareSunken) : kRareSurface, set_of({2}));
    add(v, kTheEnd, 9, 0, kEndIsland, set_of({40}));
    add(v, kTheEnd, 10, 40000, kEndRaised, set_of({42}));
  }
  // A table whose size disagrees with its rows does not compile.
  if (at != kDecorationEntries) throw "the decoration table has a wrong number of rows";
  return table;
}

constexpr std::array<DecorationEntry, kDecorationEntries> kTable = build_table();

}  // namespace

std::span<const DecorationEntry, kDecorationEntries> decoration_table() { return kTable; }

// Scans the table for a row that matches all three values, so kind 9 is found with dimension 1 but
// not with 0. The pointer leads into the constant table, stays valid for the whole program and
// must not be freed. Callers have to handle null.
const DecorationEntry* decoration_entry(int version, int dimension, int kind) {
  for (const DecorationEntry& entry : kTable) {
    if (entry.version == version && entry.dimension == dimension && entry.kind == kind) return &entry;
  }
  return nullptr;
}

}  // namespace tervane_cubiomes::features
