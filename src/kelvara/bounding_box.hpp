#pragma once
// Integer positions and inclusive boxes in world coordinates. A box holds every position with
// min <= p <= max on each axis, so it is never empty; its extent on an axis is max - min + 1.
// JSON form: {"min":[x,y,z],"max":[x,y,z]}, also read as [[x,y,z],[x,y,z]].

#include <cstddef>
#include <cstdint>
#include <expected>
#include <string>

#include "tervane_json/record.hpp"

namespace kelvara::bounding_box {

struct IVec3 {
  std::int32_t x = 0;
  std::int32_t y = 0;
  std::int32_t z = 0;
  friend bool operator==(const IVec3&, const IVec3&) = default;
};

struct IVec3Hash {
  std::size_t operator()(const IVec3& p) const;
};

// As a JSON array of three integers.
void json_read(tervane_json::Tag<IVec3>, tervane_json::Reader& in, IVec3& out);
void json_write(tervane_json::Writer& out, const IVec3& value);

struct BoundingBox {
  IVec3 min;
  IVec3 max;

  // The box from `position` covering `size` cells per axis: a negative size reaches below the
  // position, sizes 1, 0 and -1 cover the position alone. Fails with "Bounding box X endpoint
  // overflow" (Y, Z) when the far end leaves the 32-bit range.
  static std::expected<BoundingBox, std::string> try_from_position_and_size(IVec3 position, IVec3 size);
  static BoundingBox from_position_and_size(IVec3 position, IVec3 size);
  static BoundingBox union_of(const BoundingBox& a, const BoundingBox& b);

  bool contains(std::int32_t x, std::int32_t y, std::int32_t z) const {
    return x >= min.x && x <= max.x && y >= min.y && y <= max.y && z >= min.z && z <= max.z;
  }
  bool contains(const BoundingBox& other) const {
    return contains(other.min.x, other.min.y, other.min.z) && contains(other.max.x, other.max.y, other.max.z);
  }
  // max - min + 1 per axis, in 64 bits.
  std::int64_t extent_x() const { return std::int64_t{max.x} - min.x + 1; }
  std::int64_t extent_y() const { return std::int64_t{max.y} - min.y + 1; }
  std::int64_t extent_z() const { return std::int64_t{max.z} - min.z + 1; }

  friend bool operator==(const BoundingBox&, const BoundingBox&) = default;
};

tervane_json::Record<BoundingBox> json_record(tervane_json::Tag<BoundingBox>);

}  // namespace kelvara::bounding_box
