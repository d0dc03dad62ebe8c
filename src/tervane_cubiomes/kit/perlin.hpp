#pragma once
// The kit's improved Perlin noise, its octave sums and the double-Perlin noise of 1.18 on,
// with the storage the kit's initialisers fill beside each noise. The kit's noises point into
// that storage, so they are built in place and never copied.
//
//   kit::Octaves main;
//   kit::JavaRandom random(world_seed);
//   kit::init_legacy_octaves(main, random, -7, 8);     // main.levels[i] has frequency 2^-i
//   const double v = kit::sample(main.levels[0], x, y, z);
//
//   kit::DoublePerlin toggle;
//   auto source = kit::Xoroshiro::from_words(lo, hi);
//   kit::init_double_perlin(toggle, source, -8);       // one octave of amplitude 1
//   const double t = kit::sample(toggle, x, y, z);

#include <array>

#include "tervane_cubiomes/entry/kit.hpp"
#include "tervane_cubiomes/kit/java_random.hpp"
#include "tervane_cubiomes/kit/xoroshiro.hpp"

namespace tervane_cubiomes::kit {

inline constexpr int kMaxOctaves = 16;

struct Octaves {
  Octaves() = default;
  Octaves(const Octaves&) = delete;
  Octaves& operator=(const Octaves&) = delete;
  std::array<PerlinNoise, kMaxOctaves> levels{};
  OctaveNoise noise{};
};

// The legacy octaves on java.util.Random for octaves first_octave .. first_octave + count - 1
// (the last must be at most 0), levels in order of falling frequency. False for a count outside
// 1..16 or a last octave above 0.
inline bool init_legacy_octaves(Octaves& octaves, JavaRandom& random, int first_octave, int count) {
  if (count < 1 || count > kMaxOctaves || first_octave + count - 1 > 0) return false;
  octaveInit(&octaves.noise, random.kit_state(), octaves.levels.data(), first_octave, count);
  return true;
}

// One level at (x, y, z); a non-zero y amplitude snaps the y lattice (the game's old terrain trick).
inline double sample(const PerlinNoise& level, double x, double y, double z, double y_amplitude = 0,
                     double y_minimum = 0) {
  return samplePerlin(&level, x, y, z, y_amplitude, y_minimum);
}

struct DoublePerlin {
  DoublePerlin() = default;
  DoublePerlin(const DoublePerlin&) = delete;
  DoublePerlin& operator=(const DoublePerlin&) = delete;
  std::array<PerlinNoise, 2> levels{};
  DoublePerlinNoise noise{};
};

// The double-Perlin noise of one octave of amplitude 1 from first_octave, seeded by position
// from the xoroshiro source.
inline void init_double_perlin(DoublePerlin& noise, Xoroshiro& random, int first_octave) {
  static constexpr double kAmplitudes[] = {1.0};
  xDoublePerlinInit(&noise.noise, &random.state, noise.levels.data(), kAmplitudes, first_octave, 1, -1);
}

inline double sample(const DoublePerlin& noise, double x, double y, double z) {
  return sampleDoublePerlin(&noise.noise, x, y, z);
}

}  // namespace tervane_cubiomes::kit
