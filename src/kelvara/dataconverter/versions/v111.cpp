// Data version 111 (1.9): paintings and item frames store the way they face as "Facing", and
// their block position moves one block that way.
#include <cstdint>
#include <optional>

#include "kelvara/dataconverter/loss.hpp"
#include "kelvara/dataconverter/versions/modules.hpp"

namespace kelvara::dataconverter::versions::v111 {

namespace {

using types::EncodedVersion;
using types::NbtMap;

// The forward fix builds Facing from one of two older fields: Direction, which also shifts the
// tile position by a step, or Dir, which leaves it alone. The reverse writes the Direction form
// and steps back by the same table. An entity that already has Facing skips the forward fix, and
// one without it skips the reverse.
constexpr std::int32_t kVersion = 111;

struct Step {
  std::int32_t x;
  std::int32_t z;
};
// Indexed by direction: 0 is +z, 1 is -x, 2 is -z, 3 is +x.
constexpr Step kSteps[] = {{0, 1}, {-1, 0}, {0, -1}, {1, 0}};

// The sign is 1 to step forward and -1 to undo it. A missing coordinate counts as 0, and all three
// are written, so the entity ends up with a full position.
void move_tile(NbtMap& entity, Step step, std::int32_t sign) {
  entity.set_i32("TileX", entity.get_i32("TileX").value_or(0) + sign * step.x);
  entity.set_i32("TileY", entity.get_i32("TileY").value_or(0));
  entity.set_i32("TileZ", entity.get_i32("TileZ").value_or(0) + sign * step.z);
}

bool is_item_frame(const NbtMap& entity) { return entity.get_string("id") == std::optional<std::string_view>("ItemFrame"); }

}  // namespace

// A negative direction has no step; such an entity is left as it is, as the reverse does.
void entity_rotation_fix(NbtMap& entity, EncodedVersion, EncodedVersion) {
  if (entity.get_i32("Facing")) return;
  std::int32_t facing = 0;
  if (auto direction = entity.get_i32("Direction")) {
    // The remainder keeps the sign of the dividend, so -1 gives -1 and returns before any field is
    // changed.
    const std::int32_t r = *direction % 4;
    if (r < 0) return;
    entity.remove("Direction");
    move_tile(entity, kSteps[r], 1);
    if (auto rotation = entity.get_i32("ItemRotation"); rotation && is_item_frame(entity))
      entity.insert("ItemRotation", static_cast<std::int8_t>(static_cast<std::uint8_t>(*rotation * 2)));
    facing = r;
  } else {
    const std::int32_t dir = entity.get_i32("Dir").value_or(0);
    entity.remove("Dir");
    facing = static_cast<std::int8_t>(static_cast<std::uint8_t>(dir)) % 4;
  }
  entity.insert("Facing", static_cast<std::int8_t>(facing));
}

void entity_rotation_fix_reverse(NbtMap& entity, EncodedVersion, EncodedVersion) {
  auto facing = entity.get_i32("Facing");
  if (!facing) return;
  const std::int32_t r = *facing % 4;
  if (r < 0) return;
  entity.remove("Facing");
  entity.set_i32("Direction", r);
  // Undoes the forward step: with Direction 1 a TileX of 10 became 9, and here 9 becomes 10.
  move_tile(entity, kSteps[r], -1);
  // The forward fix doubled 3 to 6, so 6 goes back to 3; an odd value such as 5 becomes 2.
  if (auto rotation = entity.get_i32("ItemRotation"); rotation && is_item_frame(entity))
    entity.insert("ItemRotation", static_cast<std::int8_t>(static_cast<std::int8_t>(static_cast<std::uint8_t>(*rotation)) / 2));
  loss::report_loss(kVersion, loss::LossKind::EntityMergeAmbiguous, true,
                    "hanging entity Facing reconstructed via the Direction preimage; the original Direction-vs-Dir "
                    "form and any out-of-range/negative discriminator are not recoverable");
}

}  // namespace kelvara::dataconverter::versions::v111
