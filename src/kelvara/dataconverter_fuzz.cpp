// Fuzz target of the data converter over tag trees a shared schematic may carry from any game
// version. The first byte picks what the tree is (a block state, a block entity, an entity, an
// item stack, or a small schematic of all three) and the direction; the next four give two data
// versions; the rest is the tree in the binary tag format, read under a small budget. The oracle:
// converting up to the target and then converting the result at the target again changes
// nothing (but for a rider whose vehicle has no id); a block state with a valid identifier keeps
// a valid one, namespaced when it was; an unknown key given to each element survives the upgrade,
// and a downgrade that reports no loss; a legacy item tag's unknown key lands verbatim in
// "minecraft:custom_data" and comes back into the tag; every loss is well-formed; a whole
// schematic keeps its elements and ends at the version it was converted to.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "kelvara/block_entity/generic.hpp"
#include "kelvara/block_state.hpp"
#include "kelvara/dataconverter/apply.hpp"
#include "kelvara/dataconverter/components.hpp"
#include "kelvara/dataconverter/loss.hpp"
#include "kelvara/dataconverter/registry.hpp"
#include "kelvara/entity.hpp"
#include "kelvara/nbt.hpp"
#include "kelvara/nbt/io.hpp"
#include "kelvara/universal_schematic.hpp"
#include "tervane_nbt/writer.hpp"
#include "tervane_text/utf8.hpp"

namespace fuzz_targets {

namespace dataconverter_fuzz_parts {

namespace apply = kelvara::dataconverter::apply;
namespace components = kelvara::dataconverter::components;
namespace loss = kelvara::dataconverter::loss;
namespace registry = kelvara::dataconverter::registry;
namespace types = kelvara::dataconverter::types;
using kelvara::block_entity::generic::BlockEntity;
using kelvara::block_state::BlockState;
using kelvara::nbt::NbtMap;
using kelvara::nbt::NbtValue;

// Above the newest version the converter knows, as a freshly saved schematic says.
constexpr std::int32_t kTarget = 4790;
constexpr std::string_view kMarkerKey = "KelvaraFuzzKeep";
constexpr std::string_view kMarkerValue = "kept by the converter";

[[noreturn]] void fail() { std::abort(); }

// Canonical bytes: keys in byte order, floats bit for bit (NaN equal to itself).
std::vector<std::uint8_t> canon(const NbtMap& map) { return tervane_nbt::to_bytes(map.to_tag_compound()); }

bool namespace_byte(char c) {
  return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '-' || c == '.';
}

// "ns:path" or "path", each byte allowed; `namespaced` asks for the colon.
bool valid_identifier(std::string_view id, bool namespaced) {
  if (id.empty()) return false;
  const auto colon = id.find(':');
  if (colon == std::string_view::npos && namespaced) return false;
  const std::string_view ns = colon == std::string_view::npos ? std::string_view() : id.substr(0, colon);
  const std::string_view path = colon == std::string_view::npos ? id : id.substr(colon + 1);
  for (char c : ns)
    if (!namespace_byte(c)) return false;
  for (char c : path)
    if (!namespace_byte(c) && c != '/') return false;
  return true;
}

bool holds_marker(const NbtValue& value);

bool holds_marker(const NbtMap& map) {
  for (const auto& [key, value] : map) {
    if (key == kMarkerKey) {
      if (const auto* text = value.get_if<std::string>(); text && *text == kMarkerValue) return true;
    }
    if (holds_marker(value)) return true;
  }
  return false;
}

bool holds_marker(const NbtValue& value) {
  if (const NbtMap* map = value.as_map()) return holds_marker(*map);
  if (const auto* list = value.get_if<NbtValue::List>()) {
    for (const auto& element : *list)
      if (holds_marker(element)) return true;
  }
  return false;
}

void check_losses(const std::vector<loss::LossEntry>& losses, std::int32_t low, std::int32_t high) {
  for (const auto& entry : losses) {
    if (entry.message.empty() || !tervane_text::is_valid_utf8(entry.message)) fail();
    if (!tervane_text::is_valid_utf8(entry.path)) fail();
    if (loss::kind_text(entry.kind).empty()) fail();
    if (entry.data_version <= low || entry.data_version > high) fail();
  }
}

struct Versions {
  std::int32_t source = 0;  // what the tree claims
  std::int32_t target = 0;  // of the upgrade
  std::optional<std::int32_t> down;
};

// One element kind: how to convert it either way and read it back as a compound.
template <class T>
struct Kind {
  T (*convert)(const T&, std::int32_t, std::int32_t);
  NbtMap (*tree)(const T&);
  // Whether a second conversion at the target must change nothing.
  bool (*settled)(const T&);
};

// Up, again at the target, optionally down and up again; the checks every kind shares.
template <class T>
void run(const T& input, const Versions& v, const Kind<T>& kind, bool marked) {
  const T up = kind.convert(input, v.source, v.target);
  const NbtMap up_tree = kind.tree(up);
  if (marked && !holds_marker(up_tree)) fail();
  if (kind.settled(input) && canon(kind.tree(kind.convert(up, v.target, v.target))) != canon(up_tree)) fail();
  if (!v.down || *v.down >= v.target) return;
  const std::int32_t down_version = *v.down;
  T down = up;
  auto losses = loss::run_reverse([&] { down = kind.convert(up, v.target, down_version); });
  check_losses(losses, down_version, v.target);
  if (marked && losses.empty() && !holds_marker(kind.tree(down))) fail();
  const T again = kind.convert(down, down_version, v.target);
  if (kind.settled(down) && canon(kind.tree(kind.convert(again, v.target, v.target))) != canon(kind.tree(again)))
    fail();
}

// The direction comes from the thread's loss session, as in the converter itself.
BlockState convert_state(const BlockState& state, std::int32_t from, std::int32_t to) {
  BlockState out = state;
  if (loss::reverse_active())
    apply::convert_block_state_struct_reverse(out, from, to);
  else
    apply::convert_block_state_struct(out, from, to);
  return out;
}

NbtMap state_tree(const BlockState& state) {
  NbtMap map;
  map.set_string("Name", state.name);
  NbtMap properties;
  // Listed in order under their position, so that reordering shows.
  for (std::size_t i = 0; i < state.properties.size(); ++i) {
    NbtMap pair;
    pair.set_string("k", state.properties[i].first);
    pair.set_string("v", state.properties[i].second);
    properties.set_map(std::to_string(i), std::move(pair));
  }
  map.set_map("Properties", std::move(properties));
  return map;
}

// The converter's struct entry points are upgrades; downgrades run through the reverse session.
void convert_compound(const types::NbtMap& in, types::NbtMap& out, const registry::DataType& type, std::int32_t from,
                      std::int32_t to) {
  out = in;
  const auto& reg = registry::registry();
  if (loss::reverse_active())
    registry::convert_reverse_under_session(reg, type, out, types::source_point(from), types::end_point(to));
  else
    registry::convert_forward(reg, type, out, types::source_point(from), types::end_point(to));
}

BlockEntity convert_block_entity(const BlockEntity& block_entity, std::int32_t from, std::int32_t to) {
  BlockEntity out = block_entity;
  if (!loss::reverse_active()) {
    apply::convert_block_entity_struct(out, from, to);
    return out;
  }
  // Through a region, as a downgrade of a schematic does.
  auto region = kelvara::region::Region::try_new("fuzz", {0, 0, 0}, {1, 1, 1});
  if (!region) fail();
  region->block_entities.insert(out.position, out);
  apply::convert_region_reverse(*region, from, to);
  const BlockEntity* converted = region->block_entities.get(out.position);
  if (converted == nullptr) fail();
  return *converted;
}

NbtMap block_entity_tree(const BlockEntity& block_entity) {
  NbtMap map = *block_entity.nbt;
  // A stored id is written back as the converted one.
  if (auto stored = map.get_string("id"); stored && *stored != block_entity.id) fail();
  map.set_string("KelvaraFuzzId", block_entity.id);
  return map;
}

kelvara::entity::Entity convert_entity(const kelvara::entity::Entity& entity, std::int32_t from, std::int32_t to) {
  kelvara::entity::Entity out = entity;
  if (!loss::reverse_active()) {
    apply::convert_entity_struct(out, from, to);
    return out;
  }
  auto region = kelvara::region::Region::try_new("fuzz", {0, 0, 0}, {1, 1, 1});
  if (!region) fail();
  region->entities.push_back(out);
  apply::convert_region_reverse(*region, from, to);
  if (region->entities.size() != 1) fail();
  return region->entities.front();
}

NbtMap entity_tree(const kelvara::entity::Entity& entity) {
  NbtMap map = apply::entity_map_to_nbt(entity.nbt);
  map.set_string("KelvaraFuzzId", entity.id);
  return map;
}

NbtMap convert_item_stack(const NbtMap& stack, std::int32_t from, std::int32_t to) {
  NbtMap out;
  convert_compound(stack, out, registry::registry().item_stack, from, to);
  return out;
}

NbtMap same_tree(const NbtMap& map) { return map; }

template <class T>
bool always(const T&) {
  return true;
}

// At 135 the bottom vehicle of a "Riding" chain becomes the entity and its id the entity's. A
// vehicle without one, which no game wrote, leaves the rider's id on the vehicle's data, and the
// next conversion reads that data as the rider.
bool every_vehicle_named(const kelvara::entity::Entity& entity) {
  const NbtMap data = apply::entity_map_to_nbt(entity.nbt);
  for (const NbtMap* vehicle = data.get_map("Riding"); vehicle != nullptr; vehicle = vehicle->get_map("Riding"))
    if (!vehicle->get_string("id")) return false;
  return true;
}

void with_marker(NbtMap& map) { map.set_string(kMarkerKey, std::string(kMarkerValue)); }

void fuzz_block_state(const NbtMap& root, const Versions& v) {
  auto name = root.get_string("Name");
  if (!name) return;
  BlockState state{std::string(*name)};
  if (const NbtMap* properties = root.get_map("Properties")) {
    for (const auto& [key, value] : *properties)
      if (const auto* text = value.get_if<std::string>()) state.properties.emplace_back(key, *text);
  }
  run(state, v, Kind<BlockState>{convert_state, state_tree, always<BlockState>}, false);
  // A block named by a valid identifier keeps a valid one, and a namespaced name stays namespaced.
  // The converter adds no namespace to a bare block name: no version's block states were stored so.
  if (valid_identifier(state.name, false)) {
    const bool namespaced = valid_identifier(state.name, true);
    if (!valid_identifier(convert_state(state, v.source, v.target).name, namespaced)) fail();
  }
}

void fuzz_block_entity(const NbtMap& root, const Versions& v) {
  NbtMap data = root;
  with_marker(data);
  BlockEntity block_entity = BlockEntity::from_nbt(NbtValue(data).to_tag());
  run(block_entity, v, Kind<BlockEntity>{convert_block_entity, block_entity_tree, always<BlockEntity>}, true);
}

// As the Litematica reader takes entity ids: namespaced ones only from the version that has them.
kelvara::entity::IdForm id_form(std::int32_t data_version) {
  return data_version < 705 ? kelvara::entity::IdForm::AsStored : kelvara::entity::IdForm::Namespaced;
}

void fuzz_entity(const NbtMap& root, const Versions& v) {
  const NbtMap& data = root;
  auto read = kelvara::entity::Entity::from_nbt(NbtValue(data).to_tag(), id_form(v.source));
  kelvara::entity::Entity entity;
  if (read) {
    entity = std::move(*read);
  } else {
    // The converter also meets entities from other formats, where no position is required.
    entity.id = std::string(data.get_string("id").value_or("minecraft:pig"));
    entity.nbt = apply::nbt_map_to_entity(data);
  }
  // The reader may take the data from a nested "NBT" compound; the marker must be in it.
  kelvara::entity::Entity marked = entity;
  marked.nbt.insert_or_assign(std::string(kMarkerKey), std::string(kMarkerValue));
  run(marked, v, Kind<kelvara::entity::Entity>{convert_entity, entity_tree, every_vehicle_named}, true);
}

void fuzz_item_stack(const NbtMap& root, const Versions& v) {
  NbtMap stack = root;
  // The legacy form's tag, when it has one, carries a key no step knows.
  const NbtValue* tag = stack.get("tag");
  const bool legacy = stack.get_string("id").has_value() && stack.get_i64("Count").has_value() &&
                      (tag == nullptr || tag->as_map() != nullptr);
  if (legacy) {
    NbtMap tag_map = tag != nullptr && tag->as_map() != nullptr ? *tag->as_map() : NbtMap();
    with_marker(tag_map);
    stack.set_map("tag", std::move(tag_map));
    const NbtMap converted = components::convert_item(stack);
    const NbtMap* comps = converted.get_map("components");
    const NbtMap* custom = comps != nullptr ? comps->get_map("minecraft:custom_data") : nullptr;
    if (custom == nullptr) fail();
    if (auto kept = custom->get_string(kMarkerKey); !kept || *kept != kMarkerValue) fail();
    // And back: the custom data is the legacy tag again.
    NbtMap back;
    auto losses = loss::run_reverse([&] { back = components::unconvert_item(converted); });
    check_losses(losses, 3817, 3818);
    const NbtMap* back_tag = back.get_map("tag");
    if (back_tag == nullptr) fail();
    if (auto kept = back_tag->get_string(kMarkerKey); !kept || *kept != kMarkerValue) fail();
  } else {
    with_marker(stack);
  }
  run(stack, v, Kind<NbtMap>{convert_item_stack, same_tree, always<NbtMap>}, true);
}

std::vector<const NbtMap*> compounds(const NbtMap& root, std::string_view key, std::size_t most) {
  std::vector<const NbtMap*> out;
  if (const auto* list = root.get_list(key)) {
    for (const auto& element : *list)
      if (const NbtMap* map = element.as_map(); map && out.size() < most) out.push_back(map);
  }
  return out;
}

void fuzz_schematic(const NbtMap& root, const Versions& v) {
  kelvara::universal_schematic::UniversalSchematic schematic("fuzz");
  schematic.metadata.data_version = v.source;
  std::int32_t x = 0;
  for (const NbtMap* block : compounds(root, "palette", 8)) {
    auto state = BlockState::from_nbt(NbtValue(*block).to_tag());
    if (state) schematic.set_block(x++, 0, 0, *state);
  }
  auto* region = &schematic.default_region;
  std::size_t block_entities = 0;
  for (const NbtMap* data : compounds(root, "block_entities", 8)) {
    BlockEntity block_entity = BlockEntity::from_nbt(NbtValue(*data).to_tag());
    const kelvara::bounding_box::IVec3 at{static_cast<std::int32_t>(block_entities), 1, 0};
    block_entity.position = at;
    region->block_entities.insert(at, std::move(block_entity));
    ++block_entities;
  }
  for (const NbtMap* data : compounds(root, "entities", 8)) {
    if (auto entity = kelvara::entity::Entity::from_nbt(NbtValue(*data).to_tag(), id_form(v.source)))
      region->entities.push_back(*entity);
  }
  const std::size_t entities = region->entities.size();
  auto check = [&](std::int32_t version) {
    if (schematic.metadata.data_version != version || schematic.metadata.mc_version != version) fail();
    const auto& converted = schematic.default_region;
    if (converted.block_entities.len() != block_entities || converted.entities.size() != entities) fail();
    for (const auto& state : converted.palette)
      if (!tervane_text::is_valid_utf8(state.name)) fail();
  };
  auto losses = schematic.convert_to_data_version(v.target);
  // A forward step of version v runs on the way from below v to v or above, a reverse one the other way.
  if (v.source <= v.target)
    check_losses(losses, v.source, v.target);
  else
    check_losses(losses, v.target, v.source);
  check(v.target);
  if (v.down && *v.down < v.target) {
    check_losses(schematic.convert_to_data_version(*v.down), *v.down, v.target);
    check(*v.down);
  }
}

std::int32_t version_at(const std::uint8_t* bytes) {
  // A little below the oldest the converter knows to a little above the newest.
  return static_cast<std::int32_t>(((bytes[0] << 8) | bytes[1]) % 5000) - 50;
}

}  // namespace dataconverter_fuzz_parts

int dataconverter_fuzz(const std::uint8_t* data, std::size_t size) {
  namespace parts = dataconverter_fuzz_parts;
  if (size < 5) return 0;
  const std::uint8_t choice = data[0];
  parts::Versions v;
  v.source = parts::version_at(data + 1);
  const std::int32_t other = parts::version_at(data + 3);
  v.target = (choice & 0x80) != 0 ? std::max(v.source, other) : parts::kTarget;
  if ((choice & 0x40) != 0) v.down = other;

  // Smaller than the schematic reader's defaults so that one input stays cheap.
  kelvara::nbt::io::ReadBudget budget;
  budget.max_depth = 24;
  budget.max_string_bytes = 4096;
  budget.max_collection_len = 4096;
  budget.max_nodes = 4000;
  kelvara::nbt::io::Cursor cursor(std::span<const std::uint8_t>(data + 5, size - 5));
  auto read = kelvara::nbt::io::read_nbt_with_limits(cursor, false, budget);
  if (!read) return 0;
  const kelvara::nbt::NbtMap* root = read->as_map();
  if (root == nullptr) return 0;

  switch (choice % 5) {
    case 0: parts::fuzz_block_state(*root, v); break;
    case 1: parts::fuzz_block_entity(*root, v); break;
    case 2: parts::fuzz_entity(*root, v); break;
    case 3: parts::fuzz_item_stack(*root, v); break;
    default: parts::fuzz_schematic(*root, v); break;
  }
  return 0;
}

}  // namespace fuzz_targets
