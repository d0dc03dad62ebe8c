/*
 * Builds the property map the mesher reads for one block or one entity. A block state takes the
 * table's defaults first and its own values over them. An entity passes through a fixed chain of
 * helpers that all write into the same block, and a later write replaces an earlier one under the
 * same key, so the order of the calls decides which source wins. Data that is absent or of an
 * unexpected type is skipped by the helpers here instead of failing.
 */
#include "kelvara/meshing/input_blocks.hpp"

#include <array>
#include <charconv>
#include <cmath>
#include <string>
#include <system_error>

#include "kelvara/blockpedia.hpp"
#include "kelvara/meshing/entity_data.hpp"

namespace kelvara::meshing {
namespace {

using entity::EntityMap;
using entity::NbtValue;
using meshwright::types::InputBlock;

constexpr std::string_view kNamespace = "minecraft:";
constexpr std::array<const char*, 4> kSlots{"boots", "leggings", "chestplate", "helmet"};

// The horizontal facing an entity's yaw points to.
std::string_view yaw_facing(float yaw) {
  // fmod keeps the sign of its input, so 360 is added and the remainder taken again: -90 becomes
  // 270, which is east, and 540 becomes 180, which is north.
  float x = std::fmod(std::fmod(yaw, 360.0f) + 360.0f, 360.0f);
  if (x >= 45 && x < 135) return "west";
  if (x >= 135 && x < 225) return "north";
  if (x >= 225 && x < 315) return "east";
  // The quarter that wraps through zero, from 315 up to but not including 45. A NaN yaw fails each
  // test above and ends here too.
  return "south";
}

// The shortest text that reads back as the same float, never in exponent form.
std::string float_text(float value) {
  std::array<char, 64> buffer{};
  auto [end, error] = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value, std::chars_format::fixed);
  if (error != std::errc()) return "0";
  return {buffer.data(), end};
}

// The id of a compound element that is not empty; none otherwise.
const std::string* item_id(const NbtValue& value) {
  const auto* boxed = value.get_if<nbt::Box<EntityMap>>();
  // An empty compound counts as no item, so an empty "Item" does not hide a filled "item" from the
  // search below.
  if (!boxed || (*boxed)->empty()) return nullptr;
  return member_as<std::string>(**boxed, "id");
}

void add_facing_and_wood(const EntityMap& data, InputBlock& block) {
  if (const auto* wood = member_as<std::string>(data, "Type")) block.properties.insert_or_assign("wood", *wood);
  // Only a float yaw sets the facing; a list of doubles leaves it unset. The emptiness check has
  // to precede front().
  if (const auto* rotation = member_as<NbtValue::List>(data, "Rotation"); rotation && !rotation->empty())
    if (const auto* yaw = rotation->front().get_if<float>())
      block.properties.insert_or_assign("facing", std::string(yaw_facing(*yaw)));
}

void add_item_and_visibility(const EntityMap& data, InputBlock& block) {
  if (const auto* turn = member_as<std::int8_t>(data, "ItemRotation"))
    block.properties.insert_or_assign("item_rotation", std::to_string(*turn));
  if (const auto* invisible = member_as<std::int8_t>(data, "Invisible"); invisible && *invisible == 1)
    block.properties.insert_or_assign("invisible", "true");
  // The first key that yields an id wins, in this order.
  for (std::string_view key : {"Item", "item", "FireworksItem"}) {
    const NbtValue* value = member(data, key);
    if (const std::string* id = value ? item_id(*value) : nullptr) {
      block.properties.insert_or_assign("item", *id);
      break;
    }
  }
}

void add_age_colour_pose_and_armour(const EntityMap& data, InputBlock& block) {
  if (const auto* baby = member_as<std::int8_t>(data, "IsBaby"); baby && *baby == 1)
    block.properties.insert_or_assign("is_baby", "true");
  if (const auto* age = member_as<std::int32_t>(data, "Age"); age && *age < 0)
    block.properties.insert_or_assign("is_baby", "true");
  // The cast turns a signed -1 into 255 before the lookup.
  if (const auto* colour = member_as<std::int8_t>(data, "Color"))
    block.properties.insert_or_assign("color", std::string(dye_name(static_cast<std::uint8_t>(*colour))));
  for (std::string_view key : {"RightArmPose", "LeftArmPose", "RightLegPose", "LeftLegPose", "HeadPose", "BodyPose"}) {
    const auto* pose = member_as<NbtValue::List>(data, key);
    if (!pose) continue;
    std::string joined;
    for (const auto& element : *pose) {
      // Elements that are not floats are dropped, so a list of ints joins to nothing and writes no
      // property.
      const auto* angle = element.get_if<float>();
      if (!angle) continue;
      if (!joined.empty()) joined += ',';
      joined += float_text(*angle);
    }
    if (!joined.empty()) block.properties.insert_or_assign(std::string(key), joined);
  }
  if (const auto* armour = member_as<NbtValue::List>(data, "ArmorItems")) {
    // The position in the list picks the slot, so empty compounds still take up their place;
    // elements past the fourth are ignored.
    for (std::size_t i = 0; i < armour->size() && i < kSlots.size(); ++i)
      if (const std::string* id = item_id((*armour)[i])) block.properties.insert_or_assign(kSlots[i], *id);
  }
}

}  // namespace

InputBlock block_state_to_input_block(const block_state::BlockState& state) {
  InputBlock block = InputBlock::make(state.name);
  if (const auto* facts = blockpedia::find(state.name))
    for (const auto& [key, value] : facts->default_state)
      block.properties.insert_or_assign(std::string(key), std::string(value));
  // Written after the defaults so that the state's own values replace them.
  for (const auto& [key, value] : state.properties) block.properties.insert_or_assign(key, value);
  return block;
}

std::string entity_block_name(std::string_view id) {
  if (id.starts_with(kNamespace)) id.remove_prefix(kNamespace.size());
  return "entity:" + std::string(id);
}

InputBlock entity_to_input_block(const entity::Entity& entity) {
  InputBlock block = InputBlock::make(entity_block_name(entity.id));
  const EntityMap& data = entity.nbt;
  if (!data.empty()) add_facing_and_wood(data, block);
  // Runs after the yaw so that a hung entity's facing replaces it: yaw 90 alone gives west, but
  // with "Facing" 1 the frame ends as up.
  if (auto hung = hung_facing(data)) block.properties.insert_or_assign("facing", std::string(*hung));
  if (!data.empty()) add_item_and_visibility(data, block);
  const std::string short_id = block.name.substr(std::string_view("entity:").size());
  // Called even without data, because some entities get properties regardless: a bare player still
  // receives an all-zero uuid.
  add_variants(short_id, data, block);
  if (!data.empty()) add_age_colour_pose_and_armour(data, block);
  return block;
}

}  // namespace kelvara::meshing
