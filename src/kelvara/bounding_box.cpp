/*
 * Builds, joins and serializes inclusive integer boxes, and hashes positions for use as map keys.
 * Both ways of building a box from a position and a size share one overflow check and differ only
 * in how they report it.
 */
#include "kelvara/bounding_box.hpp"

#include <algorithm>
#include <cassert>
#include <functional>

namespace kelvara::bounding_box {

std::size_t IVec3Hash::operator()(const IVec3& p) const {
  // Going through uint32 stops a negative coordinate from sign-extending over the other axes'
  // bits. The shifted axes still overlap, so positions may collide; equality settles those.
  const std::uint64_t packed = (static_cast<std::uint64_t>(static_cast<std::uint32_t>(p.x)) << 32) ^
                               (static_cast<std::uint64_t>(static_cast<std::uint32_t>(p.y)) << 16) ^
                               static_cast<std::uint32_t>(p.z) * 0x9E3779B1ull;
  return std::hash<std::uint64_t>{}(packed * 0xBF58476D1CE4E5B9ull);
}

void json_read(tervane_json::Tag<IVec3>, tervane_json::Reader& in, IVec3& out) {
  constexpr std::string_view expected = "an array of three integers";
  in.begin_array(expected);
  std::int32_t* axes[] = {&out.x, &out.y, &out.z};
  for (int i = 0; i < 3; ++i) {
    // i is the number of elements already read, so [1,2] reports "invalid length 2".
    if (!in.next_element()) in.fail("invalid length " + std::to_string(i) + ", expected " + std::string(expected));
    tervane_json::Codec<std::int32_t>::read(in, *axes[i]);
  }
  in.end_array_exact();
}

void json_write(tervane_json::Writer& out, const IVec3& value) {
  out.begin_array();
  out.signed_integer(value.x);
  out.signed_integer(value.y);
  out.signed_integer(value.z);
  out.end_array();
}

tervane_json::Record<BoundingBox> json_record(tervane_json::Tag<BoundingBox>) {
  return tervane_json::Record<BoundingBox>("struct BoundingBox")
      .field("min", &BoundingBox::min)
      .field("max", &BoundingBox::max);
}

std::expected<BoundingBox, std::string> BoundingBox::try_from_position_and_size(IVec3 position, IVec3 size) {
  BoundingBox box;
  std::int32_t IVec3::*axes[] = {&IVec3::x, &IVec3::y, &IVec3::z};
  const char* names[] = {"X", "Y", "Z"};
  for (int i = 0; i < 3; ++i) {
    const std::int32_t p = position.*axes[i];
    const std::int32_t s = size.*axes[i];
    // Stepping one cell back towards the position makes the far end inclusive: from 5, size 3 ends
    // at 7, size -3 at 3, and size 0 at 5. As the step goes towards zero, s - sign cannot
    // overflow.
    const std::int32_t sign = s > 0 ? 1 : (s < 0 ? -1 : 0);
    std::int32_t far = 0;
    if (__builtin_add_overflow(p, s - sign, &far)) {
      return std::unexpected("Bounding box " + std::string(names[i]) + " endpoint overflow");
    }
    box.min.*axes[i] = std::min(p, far);
    box.max.*axes[i] = std::max(p, far);
  }
  return box;
}

// For input known to fit in 32 bits; where it may not, try_from_position_and_size returns the
// error instead.
BoundingBox BoundingBox::from_position_and_size(IVec3 position, IVec3 size) {
  auto box = try_from_position_and_size(position, size);
  assert(box && "bounding box position and size exceed i32 coordinates");
  return *box;
}

// The smallest box around both, including cells that lie in neither: 0..1 and 5..6 on an axis give
// 0..6.
BoundingBox BoundingBox::union_of(const BoundingBox& a, const BoundingBox& b) {
  return BoundingBox{{std::min(a.min.x, b.min.x), std::min(a.min.y, b.min.y), std::min(a.min.z, b.min.z)},
                     {std::max(a.max.x, b.max.x), std::max(a.max.y, b.max.y), std::max(a.max.z, b.max.z)}};
}

}  // namespace kelvara::bounding_box
