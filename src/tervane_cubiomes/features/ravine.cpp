/*
 * Replays the random draws that decide whether a canyon starts in a chunk, then walks its path.
 * ravine_in_chunk mixes a seed from the chunk, spends the first draw on the start check, draws the
 * start block, angles, thickness and length, and seeds a second random from the first for the
 * width factors and the steps. The result depends on the exact number and order of draws and on
 * where values are float or double, so neither may be rearranged. Angles pass through table_sin
 * and table_cos, whose rounding depends on the version.
 */
#include "tervane_cubiomes/features/ravine.hpp"

#include <cmath>
#include <limits>
#include <numbers>

#include "tervane_cubiomes/kit/java_random.hpp"
#include "tervane_cubiomes/kit/versions.hpp"

namespace tervane_cubiomes::features {

namespace {

constexpr int kV1_21_11 = 35;
constexpr float kFloatPi = 3.1415927F;

// Java's conversions: NaN becomes 0 and values past the range saturate.
std::int32_t java_f2i(float v) {
  // The tests come before the cast because casting NaN or an out-of-range float is undefined in
  // C++. The limits are powers of two, which a float holds exactly; 2147483647 it could not.
  if (std::isnan(v)) return 0;
  if (v >= 2147483648.0F) return std::numeric_limits<std::int32_t>::max();
  if (v <= -2147483648.0F) return std::numeric_limits<std::int32_t>::min();
  return static_cast<std::int32_t>(v);
}

std::int64_t java_d2l(double v) {
  if (std::isnan(v)) return 0;
  if (v >= 9223372036854775808.0) return std::numeric_limits<std::int64_t>::max();
  if (v <= -9223372036854775808.0) return std::numeric_limits<std::int64_t>::min();
  return static_cast<std::int64_t>(v);
}

// 65536 / (2 * pi), the table steps in one radian.
constexpr double kStepsPerRadian = 10430.378350470453;

// Truncates the scaled angle to a step and masks it to one turn, with a quarter turn of 16384
// steps added for the cosine. For -1.7 the product is about -17731.6, truncated to -17731, and the
// mask wraps it to 47805.
float table_at(int version, float angle, bool cosine) {
  if (version < kV1_21_11) {
    const float scaled = angle * 10430.378F + (cosine ? 16384.0F : 0.0F);
    const std::int32_t index = java_f2i(scaled) & 0xFFFF;
    return static_cast<float>(std::sin(static_cast<double>(index) * std::numbers::pi * 2.0 / 65536.0));
  }
  const double scaled = static_cast<double>(angle) * kStepsPerRadian + (cosine ? 16384.0 : 0.0);
  const std::int64_t index = java_d2l(scaled) & 0xFFFF;
  return static_cast<float>(std::sin(static_cast<double>(index) / kStepsPerRadian));
}

// The coordinates are sign-extended first and multiplied unsigned, so overflow wraps as Java's
// long does. Chunk (0, 0) gives back carver_seed itself.
std::uint64_t seed_for(std::int32_t chunk_x, std::int32_t chunk_z, std::uint64_t carver_seed) {
  kit::JavaRandom random(carver_seed);
  const auto a = static_cast<std::uint64_t>(random.next_long());
  const auto b = static_cast<std::uint64_t>(random.next_long());
  const auto x = static_cast<std::uint64_t>(static_cast<std::int64_t>(chunk_x));
  const auto z = static_cast<std::uint64_t>(static_cast<std::int64_t>(chunk_z));
  return (x * a) ^ (z * b) ^ carver_seed;
}

// Unsigned arithmetic makes an overflow wrap instead of being undefined. Chunk -3 with offset 5
// gives -43.
std::int32_t wrapped_block(std::int32_t chunk, std::int32_t offset) {
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(chunk) * 16U + static_cast<std::uint32_t>(offset));
}

}  // namespace

float table_sin(int version, float angle) { return table_at(version, angle, false); }
float table_cos(int version, float angle) { return table_at(version, angle, true); }

bool ravine_in_chunk(Ravine& ravine, int version, std::uint64_t world_seed, std::int32_t chunk_x,
                     std::int32_t chunk_z) {
  if (version < kit::kV1_18_2) return false;
  const std::uint64_t carver_seed = world_seed + 2;
  kit::JavaRandom random(seed_for(chunk_x, chunk_z, carver_seed));
  if (random.next_float() > 0.01F) return false;

  // Cleared only once the start draw has passed: a false return leaves the caller's object as it
  // was, and a reused object keeps no steps of a longer path.
  ravine = Ravine{};
  ravine.version = version;
  ravine.chunk_x = chunk_x;
  ravine.chunk_z = chunk_z;
  // Java evaluates left to right; each draw is its own statement to keep that order.
  ravine.x = wrapped_block(chunk_x, random.next_int(16));
  ravine.y = 10 + random.next_int(58);
  ravine.z = wrapped_block(chunk_z, random.next_int(16));
  float yaw = random.next_float() * (kFloatPi * 2.0F);
  float pitch = random.next_float() * 0.25F - 0.125F;
  const float thick_a = random.next_float() * 4.0F;
  // The first draw has its own variable because C++ does not fix which operand of + is evaluated
  // first.
  ravine.thickness = thick_a + random.next_float() * 2.0F;
  const float length = random.next_float() * 0.25F + 0.75F;
  // The length factor starts at 0.75, which gives 84 steps; 0.9 gives 100.8, truncated to 100.
  ravine.steps = std::min(kMaxRavineSteps, java_f2i(length * static_cast<float>(kMaxRavineSteps)));
  if (ravine.steps < 0) ravine.steps = 0;

  kit::JavaRandom walk(static_cast<std::uint64_t>(random.next_long()));
  float factor = 1.0F;
  for (int level = 0; level < kRavineLevels; ++level) {
    // Level 0 skips the next_int draw by short circuit and takes a new factor at once. About two
    // in three later levels repeat the factor below them.
    if (level == 0 || walk.next_int(3) == 0) {
      const float f1 = walk.next_float();
      // Draws of 0.5 and 0.5 make the factor 1.25, stored squared as 1.5625.
      factor = 1.0F + f1 * walk.next_float();
    }
    ravine.width_factors[static_cast<std::size_t>(level)] = factor * factor;
  }

  double x = ravine.x;
  double y = ravine.y;
  double z = ravine.z;
  float yaw_delta = 0;
  float pitch_delta = 0;
  const int n = ravine.steps;
  for (int i = 0; i < n; ++i) {
    RavineStep& step = ravine.path[static_cast<std::size_t>(i)];
    // The angle runs from 0 towards pi, so the radius swells in the middle: with thickness 4 the
    // base is 1.5 at step 0 and about 5.5 halfway.
    const float angle = static_cast<float>(i) * kFloatPi / static_cast<float>(n);
    const double base = 1.5 + static_cast<double>(table_sin(version, angle) * ravine.thickness);
    step.horizontal_radius = base * static_cast<double>(walk.next_float() * 0.25F + 0.75F);
    // The game scales the vertical radius by a term that is always 1; it is kept for its form.
    const float i_over_n = static_cast<float>(i) / static_cast<float>(n);
    const float g = (1.0F - std::abs(0.5F - i_over_n) * 2.0F) * 0.0F + 1.0F;
    step.vertical_radius = base * 3.0 * static_cast<double>(g) * static_cast<double>(walk.next_float() * 0.25F + 0.75F);

    // Scaling the horizontal move by the pitch's cosine keeps each step about one block long in
    // space.
    const float cos_pitch = table_cos(version, pitch);
    x += static_cast<double>(table_cos(version, yaw) * cos_pitch);
    y += static_cast<double>(table_sin(version, pitch));
    z += static_cast<double>(table_sin(version, yaw) * cos_pitch);
    step.x = x;
    step.y = y;
    step.z = z;

    // The angles take the old deltas before new draws change them, so the draws of step i first
    // bend the move of step i + 2.
    pitch = pitch * 0.7F + pitch_delta * 0.05F;
    yaw += yaw_delta * 0.05F;
    pitch_delta *= 0.8F;
    yaw_delta *= 0.5F;
    const float p1 = walk.next_float();
    const float p2 = walk.next_float();
    pitch_delta += (p1 - p2) * walk.next_float() * 2.0F;
    const float y1 = walk.next_float();
    const float y2 = walk.next_float();
    yaw_delta += (y1 - y2) * walk.next_float() * 4.0F;
    step.carves = walk.next_int(4) != 0;
  }
  return true;
}

}  // namespace tervane_cubiomes::features
