#pragma once
// Improved Perlin noise as the game seeds and samples it, its octave sums, and the
// double-Perlin ("normal") noise of 1.18 on. Seeding is part of the contract: a noise built
// from the same random source in the same state gives the game's values.
//
//   kit::JavaRandom random(world_seed);
//   kit::Octaves main;
//   kit::init_legacy_octaves(main, random, -7, 8);     // main.levels[i] has frequency 2^-i
//   const double v = main.levels[0].sample(x, y, z);
//
//   kit::DoublePerlin toggle;
//   auto source = kit::Xoroshiro{lo, hi};
//   kit::init_double_perlin(toggle, source, {1.0}, -8);
//   const double t = kit::sample(toggle, x, y, z);

#include <array>
#include <cstdint>
#include <initializer_list>

#include "tervane_cubiomes/kit/java_random.hpp"
#include "tervane_cubiomes/kit/xoroshiro.hpp"

namespace tervane_cubiomes::kit {

struct Perlin {
  std::array<std::uint8_t, 256> permutation{};
  double x_offset = 0;
  double y_offset = 0;
  double z_offset = 0;

  static Perlin from(JavaRandom& random);
  static Perlin from(Xoroshiro& random);

  // The noise at (x, y, z). A non-zero y amplitude snaps the y lattice in steps of that
  // amplitude, below the y minimum when it is non-negative (the game's old terrain trick).
  double sample(double x, double y, double z, double y_amplitude = 0, double y_minimum = 0) const;
};

inline constexpr int kMaxOctaves = 16;

// A sum of Perlin levels. Each level's input is scaled by its lacunarity and its value by its
// amplitude; `levels[0 .. count)` are what the initialisers made.
struct Octaves {
  std::array<Perlin, kMaxOctaves> levels;
  std::array<double, kMaxOctaves> amplitude{};
  std::array<double, kMaxOctaves> lacunarity{};
  int count = 0;
};

// The legacy octaves on java.util.Random for octaves first_octave .. first_octave + count - 1
// (the last must be at most 0): levels in order of falling frequency, the first level at
// frequency 2^(last octave). False for a count outside 1..16 or a last octave above 0.
bool init_legacy_octaves(Octaves& octaves, JavaRandom& random, int first_octave, int count);

// The positional octaves of 1.18 on: each level seeded from the MD5 of "octave_<n>" mixed with
// a fork of the source. Levels of amplitude 0 are left out. False for more than 16 amplitudes.
bool init_octaves(Octaves& octaves, Xoroshiro& random, std::initializer_list<double> amplitudes, int first_octave);

double sample(const Octaves& octaves, double x, double y, double z);

struct DoublePerlin {
  Octaves first;
  Octaves second;
  double amplitude = 0;
};

bool init_double_perlin(DoublePerlin& noise, Xoroshiro& random, std::initializer_list<double> amplitudes,
                        int first_octave);

double sample(const DoublePerlin& noise, double x, double y, double z);

// The two words the game derives from a name by MD5, big-endian halves of the digest.
struct NameHash {
  std::uint64_t lo = 0;
  std::uint64_t hi = 0;
};
NameHash md5_words(const char* text, std::size_t length);

}  // namespace tervane_cubiomes::kit
