/*
 * Numbers the versions in release order, so callers choose behaviour with plain >= and <
 * comparisons.
 */
#pragma once
// The generator version numbers the kit branches on (3 "1.0.0" to 40 "26.3").

namespace tervane_cubiomes::kit {

inline constexpr int kOldestVersion = 3;
inline constexpr int kNewestVersion = 40;

inline constexpr int kV1_3 = 6;
inline constexpr int kV1_4 = 7;
inline constexpr int kV1_8 = 11;
inline constexpr int kV1_9 = 12;
inline constexpr int kV1_11 = 14;
inline constexpr int kV1_13 = 16;
inline constexpr int kV1_14 = 17;
inline constexpr int kV1_16_1 = 19;
inline constexpr int kV1_17 = 21;
inline constexpr int kV1_18_2 = 22;
inline constexpr int kV1_19_2 = 23;
inline constexpr int kV1_20 = 25;
inline constexpr int kV1_21_1 = 26;
inline constexpr int kV26_3 = 40;

// A range check only: numbers without a constant above, such as 8, pass too, while 2 and 41 do
// not.
constexpr bool known_version(int version) { return version >= kOldestVersion && version <= kNewestVersion; }

}  // namespace tervane_cubiomes::kit
