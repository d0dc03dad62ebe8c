/*
 * Builds and samples the game's gradient noise, from single Perlin levels to octave sums and pairs
 * of sums. Setup must consume random draws in the game's order, since a single extra or missing
 * draw changes every table built after it. Legacy octaves share one running JavaRandom, while the
 * newer ones each get a source seeded from their name and two forked longs. Sampling only reads
 * the finished tables: each octave scales and wraps the coordinates, samples its level and adds
 * the weighted result.
 */
#include "tervane_cubiomes/kit/perlin.hpp"

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>

#include "tervane_io/digest.hpp"

namespace tervane_cubiomes::kit {

namespace {

// The last four rows repeat rows 0, 9, 1 and 11, so the low four bits of a hash pick a gradient
// without a division.
constexpr int kGradients[16][3] = {{1, 1, 0},  {-1, 1, 0},  {1, -1, 0}, {-1, -1, 0}, {1, 0, 1},  {-1, 0, 1},
                                   {1, 0, -1}, {-1, 0, -1}, {0, 1, 1},  {0, -1, 1},  {0, 1, -1}, {0, -1, -1},
                                   {1, 1, 0},  {0, -1, 1},  {-1, 1, 0}, {0, -1, -1}};

// The game's draw count for an octave it skips: three doubles and 256 shuffle draws.
constexpr int kSkippedOctaveDraws = 262;

// The input range the game keeps coordinates in, to hold their precision.
constexpr double kWrapRange = 33554432.0;

double grad_dot(int hash, double x, double y, double z) {
  const int* g = kGradients[hash & 15];
  return g[0] * x + g[1] * y + g[2] * z;
}

double smoothstep(double t) { return t * t * t * (t * (t * 6.0 - 15.0) + 10.0); }

double lerp(double t, double a, double b) { return a + t * (b - a); }

// The cast truncates toward zero, so negative fractions need a step down: -2.5 casts to -2 and
// returns -3. The value must fit an int.
int floor_int(double v) {
  const auto i = static_cast<int>(v);
  return v < i ? i - 1 : i;
}

// Shifts by whole multiples of the range into [-16777216, 16777216): 40000000 becomes 6445568.
double wrap(double v) { return v - std::floor(v / kWrapRange + 0.5) * kWrapRange; }

// Offsets come before the shuffle because both read the same stream.
template <class Random>
Perlin make_perlin(Random& random) {
  Perlin perlin;
  perlin.x_offset = random.next_double() * 256.0;
  perlin.y_offset = random.next_double() * 256.0;
  perlin.z_offset = random.next_double() * 256.0;
  for (int i = 0; i < 256; ++i) perlin.permutation[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(i);
  for (int i = 0; i < 256; ++i) {
    // The last pass has bound 1 and swaps nothing, yet its draw still counts toward the stream
    // position.
    const int j = random.next_int(256 - i);
    std::swap(perlin.permutation[static_cast<std::size_t>(i)],
              perlin.permutation[static_cast<std::size_t>(i) + static_cast<std::size_t>(j)]);
  }
  return perlin;
}

}  // namespace

Perlin Perlin::from(JavaRandom& random) { return make_perlin(random); }
Perlin Perlin::from(Xoroshiro& random) { return make_perlin(random); }

double Perlin::sample(double x, double y, double z, double y_amplitude, double y_minimum) const {
  const double px = x + x_offset;
  const double py = y + y_offset;
  const double pz = z + z_offset;
  const int ix = floor_int(px);
  const int iy = floor_int(py);
  const int iz = floor_int(pz);
  const double fx = px - ix;
  const double fy = py - iy;
  const double fz = pz - iz;
  double y_shift = 0;
  // Snaps the y fraction down to a multiple of y_amplitude: with 0.25, a fraction of 0.6 shifts by
  // 0.5 and leaves 0.1. A y_minimum from 0 up to the fraction replaces it before snapping. The
  // small addend keeps a quotient just under a whole number from losing a step.
  if (y_amplitude != 0) {
    const double m = y_minimum >= 0 && y_minimum < fy ? y_minimum : fy;
    y_shift = std::floor(m / y_amplitude + 1.0E-7) * y_amplitude;
  }
  const double dy = fy - y_shift;

  // Masking repeats the lattice every 256 cells and also handles negative indices, as -1 reads
  // entry 255.
  const auto p = [this](int i) -> int { return permutation[static_cast<std::size_t>(i & 0xFF)]; };
  const int a = p(ix);
  const int b = p(ix + 1);
  const int aa = p(a + iy);
  const int ab = p(a + iy + 1);
  const int ba = p(b + iy);
  const int bb = p(b + iy + 1);

  // The digits name the corner in x, y, z order; a 1 subtracts one from that axis's distance,
  // measuring from the far corner.
  const double v000 = grad_dot(p(aa + iz), fx, dy, fz);
  const double v100 = grad_dot(p(ba + iz), fx - 1.0, dy, fz);
  const double v010 = grad_dot(p(ab + iz), fx, dy - 1.0, fz);
  const double v110 = grad_dot(p(bb + iz), fx - 1.0, dy - 1.0, fz);
  const double v001 = grad_dot(p(aa + iz + 1), fx, dy, fz - 1.0);
  const double v101 = grad_dot(p(ba + iz + 1), fx - 1.0, dy, fz - 1.0);
  const double v011 = grad_dot(p(ab + iz + 1), fx, dy - 1.0, fz - 1.0);
  const double v111 = grad_dot(p(bb + iz + 1), fx - 1.0, dy - 1.0, fz - 1.0);

  // The fade in y uses the unsnapped fraction, as the game does.
  const double sx = smoothstep(fx);
  const double sy = smoothstep(fy);
  const double sz = smoothstep(fz);
  const double near = lerp(sy, lerp(sx, v000, v100), lerp(sx, v010, v110));
  const double far = lerp(sy, lerp(sx, v001, v101), lerp(sx, v011, v111));
  return lerp(sz, near, far);
}

bool init_legacy_octaves(Octaves& octaves, JavaRandom& random, int first_octave, int count) {
  const int last = first_octave + count - 1;
  if (count < 1 || count > kMaxOctaves || last > 0) return false;
  int made = 0;
  if (last == 0) {
    octaves.levels[0] = Perlin::from(random);
    made = 1;
  } else {
    // The game builds the octave at frequency 1 even when it is not kept, then skips the rest
    // above the kept range by their fixed draw count.
    (void)Perlin::from(random);
    // With last = -2, octave 0 was just built and octave -1 is skipped, so 262 steps are passed
    // over.
    random.skip((-last - 1) * kSkippedOctaveDraws);
  }
  for (int i = made; i < count; ++i) octaves.levels[static_cast<std::size_t>(i)] = Perlin::from(random);
  // Levels run from the highest frequency down, each with twice the weight and half the frequency
  // of the one before. Three octaves weigh 1/7, 2/7 and 4/7, which sum to 1.
  double amplitude = 1.0 / (std::ldexp(1.0, count) - 1.0);
  double lacunarity = std::ldexp(1.0, last);
  for (int i = 0; i < count; ++i) {
    octaves.amplitude[static_cast<std::size_t>(i)] = amplitude;
    octaves.lacunarity[static_cast<std::size_t>(i)] = lacunarity;
    amplitude *= 2.0;
    lacunarity *= 0.5;
  }
  octaves.count = count;
  return true;
}

NameHash md5_words(const char* text, std::size_t length) {
  NameHash words;
  const auto digest =
      tervane_io::digest(tervane_io::DigestKind::Md5, std::span(reinterpret_cast<const std::uint8_t*>(text), length));
  if (digest.size() != 16) return words;
  for (int i = 0; i < 8; ++i) {
    // Bytes are read big-endian: the first eight make lo and the last eight hi.
    words.lo = (words.lo << 8) | digest[i];
    words.hi = (words.hi << 8) | digest[8 + i];
  }
  return words;
}

bool init_octaves(Octaves& octaves, Xoroshiro& random, std::initializer_list<double> amplitudes, int first_octave) {
  const auto total = static_cast<int>(amplitudes.size());
  if (total < 1 || total > kMaxOctaves) return false;
  // Exactly two longs are drawn whatever the amplitudes are, so the caller's stream moves by a
  // fixed amount.
  const std::uint64_t fork_lo = random.next_long();
  const std::uint64_t fork_hi = random.next_long();
  double lacunarity = std::ldexp(1.0, first_octave);
  // Three octaves get factors 4/7, 2/7 and 1/7, from the lowest frequency up.
  double value_factor = std::ldexp(1.0, total - 1) / (std::ldexp(1.0, total) - 1.0);
  int count = 0;
  int octave = first_octave;
  for (const double amplitude : amplitudes) {
    // A zero amplitude stores no level, but the frequency, factor and octave name still advance
    // below. Skipping it costs no draws, because each level is seeded by its own name.
    if (amplitude != 0) {
      const std::string name = "octave_" + std::to_string(octave);
      const NameHash hash = md5_words(name.data(), name.size());
      Xoroshiro level_random{hash.lo ^ fork_lo, hash.hi ^ fork_hi};
      const auto at = static_cast<std::size_t>(count);
      octaves.levels[at] = Perlin::from(level_random);
      octaves.amplitude[at] = amplitude * value_factor;
      octaves.lacunarity[at] = lacunarity;
      ++count;
    }
    lacunarity *= 2.0;
    value_factor *= 0.5;
    ++octave;
  }
  octaves.count = count;
  return true;
}

double sample(const Octaves& octaves, double x, double y, double z) {
  double sum = 0;
  for (int i = 0; i < octaves.count; ++i) {
    const auto at = static_cast<std::size_t>(i);
    const double lacunarity = octaves.lacunarity[at];
    sum += octaves.amplitude[at] *
           octaves.levels[at].sample(wrap(x * lacunarity), wrap(y * lacunarity), wrap(z * lacunarity));
  }
  return sum;
}

bool init_double_perlin(DoublePerlin& noise, Xoroshiro& random, std::initializer_list<double> amplitudes,
                        int first_octave) {
  if (!init_octaves(noise.first, random, amplitudes, first_octave)) return false;
  // Runs second on the same random, so it forks from the next two longs and differs from the first
  // sum.
  if (!init_octaves(noise.second, random, amplitudes, first_octave)) return false;
  int lowest = kMaxOctaves;
  int highest = -1;
  int index = 0;
  for (const double amplitude : amplitudes) {
    if (amplitude != 0) {
      lowest = std::min(lowest, index);
      highest = std::max(highest, index);
    }
    ++index;
  }
  // Zeros at the ends do not widen the span but inner ones do: {1, 1, 0, 1} gives 3, a deviation
  // of 0.125 and an amplitude of 4/3. With only zeros, highest stays below lowest and the span is
  // 0.
  const int span = highest >= lowest ? highest - lowest : 0;
  // The game's expected deviation of a sum over `span + 1` octaves.
  const double deviation = 0.1 * (1.0 + 1.0 / (span + 1));
  noise.amplitude = (1.0 / 6.0) / deviation;
  return true;
}

double sample(const DoublePerlin& noise, double x, double y, double z) {
  // The slightly larger input scale, about 1.018, keeps the two lattices from lining up across
  // space.
  constexpr double second_input = 337.0 / 331.0;
  const double value =
      sample(noise.first, x, y, z) + sample(noise.second, x * second_input, y * second_input, z * second_input);
  return value * noise.amplitude;
}

}  // namespace tervane_cubiomes::kit
