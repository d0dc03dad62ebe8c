#include "kelvara/dataconverter/apply.hpp"

#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>
#include <variant>

#include <fmt/format.h>

#include "kelvara/dataconverter/flattening.hpp"
#include "kelvara/universal_schematic.hpp"

namespace kelvara::dataconverter::apply {

namespace {

using nbt::NbtMap;
using nbt::NbtValue;
using registry::DataType;
using types::end_point;
using types::source_point;

enum class Direction { Up, Down };

void convert_compound(const Registry& reg, const DataType& type, NbtMap& data, std::int32_t source, std::int32_t target,
                      Direction direction) {
  if (direction == Direction::Up)
    registry::convert_forward(reg, type, data, source_point(source), end_point(target));
  else
    registry::convert_reverse_under_session(reg, type, data, source_point(source), end_point(target));
}

NbtMap block_state_compound(const BlockState& state) {
  NbtMap data;
  data.set_string("Name", state.name);
  if (!state.properties.empty()) {
    NbtMap properties;
    for (const auto& [key, value] : state.properties) properties.set_string(key, value);
    data.set_map("Properties", std::move(properties));
  }
  return data;
}

void read_back_block_state(BlockState& state, const NbtMap& data) {
  if (auto name = data.get_string("Name")) state.name = std::string(*name);
  state.properties.clear();
  if (const NbtMap* properties = data.get_map("Properties")) {
    for (const auto& [key, value] : *properties)
      if (const auto* text = value.get_if<std::string>()) state.properties.emplace_back(key, *text);
    std::ranges::stable_sort(state.properties, {}, [](const auto& pair) -> const std::string& { return pair.first; });
  }
}

// Before the flattening no converter touches a block state, and from it to the first 1.13 release
// each legacy state takes one fixed road: the program's registry's result at 1519 of every state
// the flattening tables hold is worked out once, as the tables themselves are, so a legacy
// palette entry costs one lookup there instead of the flattening's many steps. States whose road
// reports a loss are left to take it each time.
constexpr std::int32_t kFlattening = 1450;
constexpr std::int32_t kFirst113 = 1519;

using ShortcutMap = std::unordered_map<std::string, BlockState, nbt::SeededHash, std::equal_to<>>;

bool untouched_before_the_flattening(const registry::DataType& type) {
  const auto below = [](const auto& list) {
    return std::ranges::any_of(list, [](const auto& c) { return c.version < types::encode(kFlattening, 0); });
  };
  return !below(type.converters) && type.walkers.empty() && type.structure_walkers.empty() &&
         type.structure_hooks.empty();
}

// The tables' key of the state; properties kept in key order (as a conversion leaves them) need
// no sorting, since a state holds each key once. The text is valid until the thread's next call.
std::string_view state_key(const BlockState& state) {
  // One buffer per thread: a palette's keys are built one after another without allocating.
  thread_local std::string out;
  const auto& properties = state.properties;
  if (!std::ranges::is_sorted(properties, {}, [](const auto& pair) -> const std::string& { return pair.first; })) {
    std::vector<flattening::Property> sorted;
    sorted.reserve(properties.size());
    for (const auto& [key, value] : properties) sorted.emplace_back(key, value);
    out = flattening::canon_key(state.name, sorted);
    return out;
  }
  out.clear();
  out += state.name;
  for (const auto& [key, value] : properties) {
    out += '\x01';
    out += key;
    out += '\x02';
    out += value;
  }
  return out;
}

const ShortcutMap* legacy_shortcut(const Registry& reg) {
  if (&reg != &registry::registry()) return nullptr;
  static const std::optional<ShortcutMap> built = [&]() -> std::optional<ShortcutMap> {
    if (!untouched_before_the_flattening(reg.block_state)) return std::nullopt;
    // Worked out apart from any session of the calling thread, which gets it back untouched.
    loss::Ctx saved = std::exchange(loss::ctx(), loss::Ctx{});
    ShortcutMap map(0, nbt::SeededHash{nbt::fresh_seed()});
    for (const flattening::BlockRow& row : flattening::block_rows()) {
      for (const flattening::FlatState& legacy : row.legacy) {
        BlockState state{std::string(legacy.name)};
        for (const auto& [key, value] : legacy.properties) state = std::move(state).with_property(key, value);
        std::string key(state_key(state));
        NbtMap data = block_state_compound(state);
        loss::ForwardSession session;
        registry::convert_forward(reg, reg.block_state, data, source_point(kFlattening - 1), end_point(kFirst113));
        if (!session.take_losses().empty()) continue;
        read_back_block_state(state, data);
        map.emplace(key, std::move(state));
      }
    }
    loss::ctx() = std::move(saved);
    return map;
  }();
  return built ? &*built : nullptr;
}

void convert_block_state(BlockState& state, std::int32_t source, std::int32_t target, const Registry& reg,
                         Direction direction) {
  const BlockState* from = &state;
  if (direction == Direction::Up && source < kFlattening && target >= kFirst113) {
    if (const ShortcutMap* shortcut = legacy_shortcut(reg)) {
      if (auto it = shortcut->find(state_key(state)); it != shortcut->end()) {
        from = &it->second;
        source = kFirst113;
      }
    }
  }
  NbtMap data = block_state_compound(*from);
  convert_compound(reg, reg.block_state, data, source, target, direction);
  read_back_block_state(state, data);
}

enum class StoredId { Drop, KeepWhenStored };

// Converts `data` with its element's id under "id", the way the converters expect it; the
// converted id comes back into `id`. A block entity's stored "id" is what Litematica and the game
// read, so data that held one keeps it, converted; otherwise the id leaves the data.
void convert_with_id(const Registry& reg, const DataType& type, NbtMap& data, std::string& id, std::int32_t source,
                     std::int32_t target, Direction direction, StoredId stored) {
  const bool keep = stored == StoredId::KeepWhenStored && data.get_string("id").has_value();
  data.remove("id");
  data.remove("Id");
  data.set_string("id", id);
  convert_compound(reg, type, data, source, target, direction);
  if (auto converted = data.get_string("id")) id = std::string(*converted);
  if (keep)
    data.set_string("id", id);
  else
    data.remove("id");
}

void convert_block_entity(BlockEntity& block_entity, std::int32_t source, std::int32_t target, const Registry& reg,
                          Direction direction) {
  NbtMap data = *block_entity.nbt;
  convert_with_id(reg, reg.tile_entity, data, block_entity.id, source, target, direction, StoredId::KeepWhenStored);
  // The old map may be shared with other copies of the region; it is replaced, never changed.
  block_entity.nbt = std::make_shared<const NbtMap>(std::move(data));
}

void convert_entity(entity::Entity& entity, std::int32_t source, std::int32_t target, const Registry& reg,
                    Direction direction) {
  NbtMap data = entity_map_to_nbt(entity.nbt);
  data.remove("Pos");  // the position lives in the entity itself
  convert_with_id(reg, reg.entity, data, entity.id, source, target, direction, StoredId::Drop);
  // A converter may bring another entity's data to the top (a vehicle under "Riding" at 135),
  // whose own "Pos" would otherwise win over the entity's position when it is saved.
  data.remove("Pos");
  entity.nbt = nbt_map_to_entity(data);
}

// Converted entries can turn into air or stop being air, and can become equal to one another.
void refresh_palette_state(Region& region) {
  region.rebuild_palette_index();
  if (region::find_air_index(region.palette) != region.air_index) {
    region.recount_air();
    region.rebuild_tight_bounds();
  }
}

template <class F>
void for_each_region(UniversalSchematic& schematic, F&& visit) {
  visit(schematic.default_region);
  for (auto& [name, region] : schematic.other_regions) visit(region);
}

}  // namespace

std::vector<LossEntry> convert_schematic(UniversalSchematic& schematic, std::int32_t target, const Registry& reg) {
  const std::int32_t source = schematic.metadata.data_version.value_or(schematic.metadata.mc_version.value_or(4790));
  std::vector<LossEntry> losses;
  if (source < target) {
    // What the forward tables do not hold is kept as it was and reported, as on the way down.
    loss::ForwardSession session;
    for_each_region(schematic, [&](Region& region) { convert_region(region, source, target, reg); });
    losses = session.take_losses();
  } else if (source > target)
    losses = convert_schematic_reverse(schematic, source, target, reg);
  schematic.metadata.mc_version = target;
  schematic.metadata.data_version = target;
  return losses;
}

void convert_region(Region& region, std::int32_t source, std::int32_t target, const Registry& reg) {
  // Each element under its own segment, as on the way down: an upgrade's losses name where they are.
  for (std::size_t i = 0; i < region.palette.size(); ++i) {
    BlockState& state = region.palette[i];
    auto segment = loss::path_scope(fmt::format("palette[{}] {}", i, state.name));
    convert_block_state(state, source, target, reg, Direction::Up);
  }
  for (auto& [position, block_entity] : region.block_entities.drain()) {
    {
      auto segment = loss::path_scope(
          fmt::format("block_entity {} @ ({}, {}, {})", block_entity.id, position.x, position.y, position.z));
      convert_block_entity(block_entity, source, target, reg, Direction::Up);
    }
    region.block_entities.insert(position, std::move(block_entity));
  }
  for (std::size_t i = 0; i < region.entities.size(); ++i) {
    entity::Entity& entity = region.entities[i];
    auto segment = loss::path_scope(fmt::format("entity[{}] {}", i, entity.id));
    convert_entity(entity, source, target, reg, Direction::Up);
  }
  refresh_palette_state(region);
}

std::vector<LossEntry> convert_schematic_reverse(UniversalSchematic& schematic, std::int32_t source,
                                                 std::int32_t target, const Registry& reg) {
  if (source == target) return {};
  return loss::run_reverse([&] {
    for_each_region(schematic, [&](Region& region) { convert_region_reverse(region, source, target, reg); });
  });
}

void convert_region_reverse(Region& region, std::int32_t source, std::int32_t target, const Registry& reg) {
  for (std::size_t i = 0; i < region.palette.size(); ++i) {
    BlockState& state = region.palette[i];
    auto segment = loss::path_scope(fmt::format("palette[{}] {}", i, state.name));
    convert_block_state(state, source, target, reg, Direction::Down);
  }
  for (auto& [position, block_entity] : region.block_entities.drain()) {
    {
      auto segment = loss::path_scope(
          fmt::format("block_entity {} @ ({}, {}, {})", block_entity.id, position.x, position.y, position.z));
      convert_block_entity(block_entity, source, target, reg, Direction::Down);
    }
    region.block_entities.insert(position, std::move(block_entity));
  }
  for (std::size_t i = 0; i < region.entities.size(); ++i) {
    entity::Entity& entity = region.entities[i];
    auto segment = loss::path_scope(fmt::format("entity[{}] {}", i, entity.id));
    convert_entity(entity, source, target, reg, Direction::Down);
  }
  refresh_palette_state(region);
}

void convert_block_state_struct(BlockState& state, std::int32_t source, std::int32_t target, const Registry& reg) {
  convert_block_state(state, source, target, reg, Direction::Up);
}

void convert_block_state_struct_reverse(BlockState& state, std::int32_t source, std::int32_t target,
                                        const Registry& reg) {
  convert_block_state(state, source, target, reg, Direction::Down);
}

void convert_block_entity_struct(BlockEntity& block_entity, std::int32_t source, std::int32_t target,
                                 const Registry& reg) {
  convert_block_entity(block_entity, source, target, reg, Direction::Up);
}

void convert_entity_struct(entity::Entity& entity, std::int32_t source, std::int32_t target, const Registry& reg) {
  convert_entity(entity, source, target, reg, Direction::Up);
}

NbtMap entity_map_to_nbt(const entity::EntityMap& map) {
  NbtMap out;
  for (const auto& [key, value] : map) out.insert(key, entity_value_to_nbt(value));
  return out;
}

entity::EntityMap nbt_map_to_entity(const NbtMap& map) {
  entity::EntityMap out = entity::new_entity_map();
  for (const auto& [key, value] : map) out.insert_or_assign(key, nbt_value_to_entity(value));
  return out;
}

NbtValue entity_value_to_nbt(const entity::NbtValue& value) {
  return std::visit(
      [](const auto& payload) -> NbtValue {
        using T = std::decay_t<decltype(payload)>;
        if constexpr (std::is_same_v<T, bool>) {
          return static_cast<std::int8_t>(payload ? 1 : 0);
        } else if constexpr (std::is_same_v<T, entity::NbtValue::List>) {
          NbtValue::List list;
          list.reserve(payload.size());
          for (const auto& element : payload) list.push_back(entity_value_to_nbt(element));
          return list;
        } else if constexpr (std::is_same_v<T, nbt::Box<entity::EntityMap>>) {
          return entity_map_to_nbt(*payload);
        } else {
          return payload;
        }
      },
      value.payload());
}

entity::NbtValue nbt_value_to_entity(const NbtValue& value) {
  return std::visit(
      [](const auto& payload) -> entity::NbtValue {
        using T = std::decay_t<decltype(payload)>;
        if constexpr (std::is_same_v<T, NbtValue::List>) {
          entity::NbtValue::List list;
          list.reserve(payload.size());
          for (const auto& element : payload) list.push_back(nbt_value_to_entity(element));
          return list;
        } else if constexpr (std::is_same_v<T, nbt::Box<NbtMap>>) {
          return nbt::Box<entity::EntityMap>(nbt_map_to_entity(*payload));
        } else {
          return payload;
        }
      },
      value.payload());
}

}  // namespace kelvara::dataconverter::apply

namespace kelvara::universal_schematic {

std::vector<dataconverter::loss::LossEntry> UniversalSchematic::convert_to_data_version(std::int32_t target) {
  return dataconverter::apply::convert_schematic(*this, target);
}

}  // namespace kelvara::universal_schematic
