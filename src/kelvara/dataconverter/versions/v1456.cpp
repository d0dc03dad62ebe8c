// Data version 1456 (1.13): an item frame faces any of the six directions, no longer only the four
// horizontal ones.
#include <cstdint>

#include <fmt/format.h>

#include "kelvara/dataconverter/loss.hpp"
#include "kelvara/dataconverter/versions/modules.hpp"

namespace kelvara::dataconverter::versions::v1456 {

namespace {

constexpr std::int32_t kVersion = 1456;
constexpr std::int8_t kSouth = 2;

// The stored number's low byte, as the game reads the tag.
std::int8_t facing_byte(const types::NbtMap& frame) {
  return static_cast<std::int8_t>(static_cast<std::uint8_t>(frame.get_i64("Facing").value_or(0) & 0xFF));
}

}  // namespace

void update_item_frame(types::NbtMap& frame, types::EncodedVersion, types::EncodedVersion) {
  std::int8_t facing = kSouth;
  switch (facing_byte(frame)) {
    case 0: facing = 3; break;
    case 1: facing = 4; break;
    case 2: facing = 2; break;
    case 3: facing = 5; break;
    default: break;
  }
  frame.insert("Facing", facing);
}

void revert_item_frame(types::NbtMap& frame, types::EncodedVersion, types::EncodedVersion) {
  const std::int8_t stored = facing_byte(frame);
  std::int8_t facing = kSouth;
  switch (stored) {
    case 2: facing = 2; break;
    case 3: facing = 0; break;
    case 4: facing = 1; break;
    case 5: facing = 3; break;
    default:
      loss::report_loss(
          kVersion, loss::LossKind::UnsupportedInTarget, true,
          fmt::format("item_frame Facing={} is not representable in the pre-V1456 2D direction enum; restoring Facing=2",
                      static_cast<int>(stored)));
      break;
  }
  frame.insert("Facing", facing);
}

}  // namespace kelvara::dataconverter::versions::v1456
