// The six face directions in their fixed order (also the index of every per-direction table) and
// the three axes. Coordinates are the game's: x east, y up, z south.
//
//   Direction d = Direction::nearest({0.3f, 0.2f, -0.5f});   // North
//   auto n = normal(d);                                       // {0, 0, -1}
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

namespace meshwright::types {

using Vec3 = std::array<float, 3>;

enum class Direction : std::uint8_t { Down, Up, North, South, West, East };
enum class Axis : std::uint8_t { X, Y, Z };

inline constexpr std::array<Direction, 6> kDirections{Direction::Down,  Direction::Up,   Direction::North,
                                                      Direction::South, Direction::West, Direction::East};

constexpr int index(Direction d) { return static_cast<int>(d); }
Vec3 normal(Direction d);
std::array<int, 3> offset(Direction d);
Direction opposite(Direction d);
std::string_view name(Direction d);
// Exactly the six lowercase names.
std::optional<Direction> parse_direction(std::string_view text);

// The direction whose normal has the largest dot product with `v`; on equal products the later
// direction wins, so the zero vector gives East.
Direction nearest(const Vec3& v);

// One quarter turn of a blockstate's "x" and "y" rotation.
Direction turn_x(Direction d);
Direction turn_y(Direction d);

}  // namespace meshwright::types
