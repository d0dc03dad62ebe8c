/*
 * Answers questions about the six face directions, mostly from two tables read by the enum's
 * number. The order keeps opposites side by side, which `opposite` relies on. `nearest` scans the
 * normals in that same order, so reordering the enum changes its answer on ties.
 */
#include "meshwright/types/direction.hpp"

#include <bit>
#include <cstdint>

namespace meshwright::types {
namespace {

constexpr std::array<std::array<int, 3>, 6> kOffsets{
    {{0, -1, 0}, {0, 1, 0}, {0, 0, -1}, {0, 0, 1}, {-1, 0, 0}, {1, 0, 0}}};
constexpr std::array<std::string_view, 6> kNames{"down", "up", "north", "south", "west", "east"};

// IEEE total order as a signed integer key, so that NaN and signed zeros compare deterministically.
std::int32_t total_order_key(float f) {
  auto bits = std::bit_cast<std::int32_t>(f);
  // For a negative float the mask is 0x7FFFFFFF, so larger magnitudes give smaller keys; -0.0
  // becomes -1, just below +0.0 at 0.
  return bits ^ static_cast<std::int32_t>(static_cast<std::uint32_t>(bits >> 31) >> 1);
}

}  // namespace

Vec3 normal(Direction d) {
  auto o = kOffsets[index(d)];
  return {static_cast<float>(o[0]), static_cast<float>(o[1]), static_cast<float>(o[2])};
}

std::array<int, 3> offset(Direction d) { return kOffsets[index(d)]; }

// Flipping the lowest bit swaps the two of a pair: North 2 and South 3.
Direction opposite(Direction d) { return static_cast<Direction>(index(d) ^ 1); }

std::string_view name(Direction d) { return kNames[index(d)]; }

std::optional<Direction> parse_direction(std::string_view text) {
  for (Direction d : kDirections)
    if (name(d) == text) return d;
  return std::nullopt;
}

Direction nearest(const Vec3& v) {
  Direction best = Direction::Down;
  std::int32_t best_key = 0;
  bool first = true;
  for (Direction d : kDirections) {
    Vec3 n = normal(d);
    std::int32_t key = total_order_key(v[0] * n[0] + v[1] * n[1] + v[2] * n[2]);
    // `>=` lets the later direction win: {1, 1, 0} scores 1 for Up and for East, and East stays.
    if (first || key >= best_key) {
      best = d;
      best_key = key;
      first = false;
    }
  }
  return best;
}

// Down, South, Up, North and back to Down; West and East lie on the axis.
Direction turn_x(Direction d) {
  switch (d) {
    case Direction::Down: return Direction::South;
    case Direction::Up: return Direction::North;
    case Direction::North: return Direction::Down;
    case Direction::South: return Direction::Up;
    default: return d;
  }
}

Direction turn_y(Direction d) {
  switch (d) {
    case Direction::North: return Direction::East;
    case Direction::East: return Direction::South;
    case Direction::South: return Direction::West;
    case Direction::West: return Direction::North;
    default: return d;
  }
}

}  // namespace meshwright::types
