/*
 * Translates blocks and items between their numeric or legacy forms and their flattened names, in
 * both directions. Lookup tables are built from the program's row data on the first call that
 * needs them and are only read afterwards. Block states are matched through a canonical text key
 * made of the name and the sorted properties; going back to legacy, a state without an exact match
 * falls back to the closest row of the same name. Many results are pointers or views into the row
 * data, which must therefore stay in place for the life of the program.
 */
#include "kelvara/dataconverter/flattening.hpp"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstdlib>
#include <unordered_map>
#include <unordered_set>

#include <fmt/format.h>

namespace kelvara::dataconverter::flattening {

namespace {

// A packed id is block * 16 + data value, so 4096 slots cover 256 blocks.
constexpr std::size_t kSlots = 4096;

// The comparison is transparent, so lookups take a string view without building a string.
template <class V>
using TextMap = std::unordered_map<std::string, V, nbt::SeededHash, std::equal_to<>>;
using TextSet = std::unordered_set<std::string, nbt::SeededHash, std::equal_to<>>;

struct FlatEntry {
  const std::vector<Property>* properties;
  const std::vector<FlatState>* legacy;
};

// Duplicates are settled while building: `id_by_pre_key` keeps the last row listing a legacy
// state, whereas the other text maps with a single value keep the first row.
struct Tables {
  std::array<const FlatState*, kSlots> flat_by_id{};
  TextMap<std::uint16_t> id_by_pre_key;
  TextMap<std::uint16_t> id_by_pre_name;
  TextMap<const std::vector<FlatState>*> pres_by_flat_key;
  TextMap<std::vector<FlatEntry>> pres_by_flat_name;
  TextMap<std::string_view> pre_name_by_flat_name;
};

// The hash gets a fresh seed for each map, so no result may depend on iteration order.
template <class V>
TextMap<V> text_map() {
  return TextMap<V>(0, nbt::SeededHash{nbt::fresh_seed()});
}

// Stores pointers into the rows, not copies of them.
Tables build_tables() {
  Tables t{.id_by_pre_key = text_map<std::uint16_t>(),
           .id_by_pre_name = text_map<std::uint16_t>(),
           .pres_by_flat_key = text_map<const std::vector<FlatState>*>(),
           .pres_by_flat_name = text_map<std::vector<FlatEntry>>(),
           .pre_name_by_flat_name = text_map<std::string_view>()};
  std::array<const FlatState*, kSlots / 16> first_of_block{};
  for (const BlockRow& row : block_rows()) {
    // The rows are the program's own data; an id outside the table is a fault in it.
    if (row.id >= kSlots) std::abort();
    t.flat_by_id[row.id] = &row.flat;
    // The first row listed for a block, not the one with the lowest id, later stands in for the
    // block's unlisted data values.
    if (!first_of_block[row.id / 16]) first_of_block[row.id / 16] = &row.flat;
    for (const FlatState& pre : row.legacy) {
      t.id_by_pre_name.emplace(std::string(pre.name), row.id);
      // The last row wins here, unlike the line above: a legacy state listed by two rows gets the
      // id of the later one.
      t.id_by_pre_key.insert_or_assign(canon_key(pre.name, pre.properties), row.id);
    }
    // A row without legacy states can be reached by its id but is no target for going back. This
    // also guarantees that the candidate lists given to `best_pre` are not empty.
    if (row.legacy.empty()) continue;
    t.pres_by_flat_key.emplace(canon_key(row.flat.name, row.flat.properties), &row.legacy);
    t.pres_by_flat_name[std::string(row.flat.name)].push_back({&row.flat.properties, &row.legacy});
    t.pre_name_by_flat_name.emplace(std::string(row.flat.name), row.legacy.front().name);
  }
  // If block 5 has rows for 80 and 81 only, with 80 listed first, ids 82 to 95 get the state of
  // 80. A block without rows keeps null slots.
  for (std::size_t id = 0; id < kSlots; ++id)
    if (!t.flat_by_id[id]) t.flat_by_id[id] = first_of_block[id / 16];
  // The rows with the most properties come first so that the first fit in `unflatten_nbt` is the
  // most specific one. A row without properties fits any state and would hide the others if it
  // came earlier. Equal counts keep row order.
  for (auto& [name, entries] : t.pres_by_flat_name)
    std::ranges::stable_sort(entries, std::greater<>{}, [](const FlatEntry& e) { return e.properties->size(); });
  return t;
}

const Tables& tables() {
  static const Tables built = build_tables();
  return built;
}

// Null means that the id is negative, is 4096 or more, or belongs to a block without rows; each
// caller picks its own fallback.
const FlatState* slot(std::int32_t id) {
  if (id < 0 || id >= static_cast<std::int32_t>(kSlots)) return nullptr;
  return tables().flat_by_id[static_cast<std::size_t>(id)];
}

// The string-valued entries of "Properties" (others skipped); none when it is not a compound.
std::vector<Property> given_properties(const NbtMap& state) {
  std::vector<Property> out;
  if (const NbtMap* properties = state.get_map("Properties"))
    for (const auto& [key, value] : *properties)
      if (const auto* text = value.get_if<std::string>()) out.emplace_back(key, *text);
  return out;
}

bool contains_pair(std::span<const Property> set, const Property& pair) {
  return std::ranges::find(set, pair) != set.end();
}

// With `swap` the second column becomes the key. `first_wins` decides which row counts when a key
// repeats. The values are views, so the text behind the rows must outlive the map.
TextMap<std::string_view> pair_map(std::span<const std::pair<std::string_view, std::string_view>> rows, bool first_wins,
                                   bool swap) {
  auto map = text_map<std::string_view>();
  for (const auto& [a, b] : rows) {
    const auto [key, value] = swap ? std::pair(b, a) : std::pair(a, b);
    if (first_wins)
      map.emplace(std::string(key), value);
    else
      map.insert_or_assign(std::string(key), value);
  }
  return map;
}

// Not generated: the reference package lists the eggs of 1.13 under the entities' later names.
constexpr std::string_view kTypedSpawnEggEntities[] = {
    "minecraft:bat",
    "minecraft:blaze",
    "minecraft:cave_spider",
    "minecraft:chicken",
    "minecraft:cow",
    "minecraft:creeper",
    "minecraft:donkey",
    "minecraft:elder_guardian",
    "minecraft:ender_dragon",
    "minecraft:enderman",
    "minecraft:endermite",
    "minecraft:evocation_illager",
    "minecraft:ghast",
    "minecraft:guardian",
    "minecraft:horse",
    "minecraft:husk",
    "minecraft:iron_golem",
    "minecraft:llama",
    "minecraft:magma_cube",
    "minecraft:mooshroom",
    "minecraft:mule",
    "minecraft:ocelot",
    "minecraft:pufferfish",
    "minecraft:parrot",
    "minecraft:pig",
    "minecraft:polar_bear",
    "minecraft:rabbit",
    "minecraft:sheep",
    "minecraft:shulker",
    "minecraft:silverfish",
    "minecraft:skeleton",
    "minecraft:skeleton_horse",
    "minecraft:slime",
    "minecraft:snow_golem",
    "minecraft:spider",
    "minecraft:squid",
    "minecraft:stray",
    "minecraft:turtle",
    "minecraft:vex",
    "minecraft:villager",
    "minecraft:vindication_illager",
    "minecraft:witch",
    "minecraft:wither",
    "minecraft:wither_skeleton",
    "minecraft:wolf",
    "minecraft:zombie",
    "minecraft:zombie_horse",
    "minecraft:zombie_pigman",
    "minecraft:zombie_villager",
};

// (entity, egg) rows of the table.
const std::vector<std::pair<std::string_view, std::string_view>>& typed_spawn_egg_pairs() {
  // The pairs hold views into these strings, so the strings are static and the list is complete
  // before a view is taken; a growing vector would move them. "minecraft:bat" gives
  // "minecraft:bat_spawn_egg".
  static const std::vector<std::string> eggs = [] {
    std::vector<std::string> texts;
    for (std::string_view entity : kTypedSpawnEggEntities) texts.push_back(fmt::format("{}_spawn_egg", entity));
    return texts;
  }();
  static const auto pairs = [] {
    std::vector<std::pair<std::string_view, std::string_view>> rows;
    for (std::size_t i = 0; i < eggs.size(); ++i) rows.emplace_back(kTypedSpawnEggEntities[i], eggs[i]);
    return rows;
  }();
  return pairs;
}

}  // namespace

NbtMap FlatState::to_nbt() const {
  NbtMap out;
  out.set_string("Name", std::string(name));
  // "Properties" is left out when there are none, rather than written as an empty compound.
  if (!properties.empty()) {
    NbtMap props;
    for (const auto& [key, value] : properties) props.set_string(key, std::string(value));
    out.set_map("Properties", std::move(props));
  }
  return out;
}

// Sorting makes the key independent of property order, and the two separator bytes keep the pair
// ("ab", "c") apart from ("a", "bc"). `canon_key_from_map` must build the same bytes, since its
// keys are looked up in tables filled from here.
std::string canon_key(std::string_view name, std::span<const Property> properties) {
  std::vector<Property> sorted(properties.begin(), properties.end());
  std::ranges::sort(sorted);
  std::string key(name);
  for (const auto& [k, v] : sorted) {
    key += '\x01';
    key += k;
    key += '\x02';
    key += v;
  }
  return key;
}

// Gives no key when "Name" is missing, when the compound has an entry besides "Name" and
// "Properties", or when a property is not a string. Such a state has no exact match in the tables.
std::optional<std::string> canon_key_from_map(const NbtMap& state) {
  auto name = state.get_string("Name");
  if (!name) return std::nullopt;
  // Block states hold a handful of properties: they are sorted where they stand, without a heap.
  std::array<Property, 16> small;
  std::vector<Property> large;
  std::size_t count = 0;
  std::size_t length = name->size();
  for (const auto& [key, value] : state) {
    if (key == "Name") continue;
    if (key != "Properties") return std::nullopt;
    const NbtMap* props = value.as_map();
    if (!props) return std::nullopt;
    for (const auto& [k, v] : *props) {
      const auto* text = v.get_if<std::string>();
      if (!text) return std::nullopt;
      if (count < small.size())
        small[count] = Property(k, *text);
      else
        large.emplace_back(k, *text);
      ++count;
      // Two separators plus both texts: "minecraft:stone" with variant=granite needs 15 + 2 + 7 +
      // 7 = 31 bytes. The sum only sizes the buffer.
      length += 2 + k.size() + text->size();
    }
  }
  if (!large.empty()) {
    // `large` is filled only after all 16 places of `small` are taken, so the whole array can be
    // put in front.
    large.insert(large.begin(), small.begin(), small.end());
    return canon_key(*name, large);
  }
  std::span<Property> properties(small.data(), count);
  std::ranges::sort(properties);
  std::string key;
  key.reserve(length);
  key += *name;
  for (const auto& [k, v] : properties) {
    key += '\x01';
    key += k;
    key += '\x02';
    key += v;
  }
  return key;
}

// Picks the candidate with the most pairs in common with `properties`; a tie goes to the earlier
// one. For facing=south, half=top, a candidate with facing=north, half=top scores 1 and one with
// both pairs scores 2. `candidates` must not be empty.
const FlatState& best_pre(std::span<const FlatState> candidates, std::span<const Property> properties) {
  if (properties.empty()) return candidates.front();
  const FlatState* best = &candidates.front();
  std::size_t best_score = 0;
  bool first = true;
  for (const FlatState& candidate : candidates) {
    const auto score = static_cast<std::size_t>(
        std::ranges::count_if(candidate.properties, [&](const Property& p) { return contains_pair(properties, p); }));
    if (first || score > best_score) {
      best = &candidate;
      best_score = score;
      first = false;
    }
  }
  return *best;
}

// An id without a state becomes the state of id 0, and literal air if that slot is empty too.
// `get_name_for_id` goes straight to the name of air instead.
NbtMap get_nbt_for_id(std::int32_t packed_id) {
  static const FlatState air{"minecraft:air", {}};
  const FlatState* state = slot(packed_id);
  if (!state) state = slot(0);
  return (state ? *state : air).to_nbt();
}

std::string get_name_for_id(std::int32_t packed_id) {
  const FlatState* state = slot(packed_id);
  return state ? std::string(state->name) : std::string("minecraft:air");
}

// Needs the full legacy state: a missing or additional property changes the key and gives null,
// with no search for a near match.
const FlatState* flatten_state(const NbtMap& legacy) {
  auto key = canon_key_from_map(legacy);
  if (!key) return nullptr;
  const auto& ids = tables().id_by_pre_key;
  auto it = ids.find(*key);
  if (it == ids.end()) return nullptr;
  return slot(it->second);
}

std::optional<NbtMap> flatten_nbt(const NbtMap& legacy) {
  const FlatState* state = flatten_state(legacy);
  if (!state) return std::nullopt;
  return state->to_nbt();
}

// Tries three steps: the exact state, then the first row of that name whose properties are all
// present in the given state, then the row that shares the most pairs. An unknown name gives
// nothing.
std::optional<Unflattened> unflatten_nbt(const NbtMap& flattened) {
  const Tables& t = tables();
  const std::vector<Property> given = given_properties(flattened);
  if (auto key = canon_key_from_map(flattened)) {
    // Several legacy states can share one flattened state, so the given properties still choose
    // among them.
    if (auto it = t.pres_by_flat_key.find(*key); it != t.pres_by_flat_key.end())
      return Exact{best_pre(*it->second, given).to_nbt()};
  }
  auto name = flattened.get_string("Name");
  if (!name) return std::nullopt;
  auto it = t.pres_by_flat_name.find(*name);
  if (it == t.pres_by_flat_name.end()) return std::nullopt;
  for (const FlatEntry& entry : it->second) {
    const bool fits = given.empty() ? entry.properties->empty()
                                    : std::ranges::all_of(*entry.properties,
                                                          [&](const Property& p) { return contains_pair(given, p); });
    // The given state may carry pairs that the row does not name. They are not reported as
    // differing, because the row contradicts none of them.
    if (fits) return Approximate{best_pre(*entry.legacy, given).to_nbt(), {}};
  }
  // No row's flattened state fits: a value the game works out from the neighbours (a snowy grass
  // block, a stair's shape, an open door's upper half) or one no row names. The row sharing the
  // most pairs stands in, and its legacy state nearest to the given properties is written.
  const FlatEntry* nearest = nullptr;
  std::size_t nearest_score = 0;
  for (const FlatEntry& entry : it->second) {
    const auto score = static_cast<std::size_t>(
        std::ranges::count_if(*entry.properties, [&](const Property& p) { return contains_pair(given, p); }));
    // A tie keeps the earlier entry, which is the one with at least as many properties. Entries
    // exist for each name in the table, so `nearest` is set after the loop.
    if (!nearest || score > nearest_score) {
      nearest = &entry;
      nearest_score = score;
    }
  }
  const FlatState& pre = best_pre(*nearest->legacy, given);
  std::vector<std::string> differing;
  for (const auto& pair : given) {
    const bool row_differs = std::ranges::any_of(
        *nearest->properties, [&](const Property& p) { return p.first == pair.first && p.second != pair.second; });
    // A pair is reported when the row has the same property with another value and the chosen
    // legacy state does not carry the pair either. Given snowy=true against a row with
    // snowy=false, "snowy=true" is listed. Properties the row does not name are left out.
    if (row_differs && !contains_pair(pre.properties, pair)) differing.push_back(fmt::format("{}={}", pair.first, pair.second));
  }
  // Sorted so that the report does not depend on the order of entries in the compound.
  std::ranges::sort(differing);
  return Approximate{pre.to_nbt(), std::move(differing)};
}

// Goes through the legacy state and looks up its id, so an approximate match yields a number just
// as an exact one does and the caller cannot tell them apart. A legacy state shared by several
// rows gives the last row's id.
std::optional<std::uint16_t> flat_to_numeric(const NbtMap& flattened) {
  auto legacy = unflatten_nbt(flattened);
  if (!legacy) return std::nullopt;
  const NbtMap& state = std::visit([](const auto& v) -> const NbtMap& { return v.state; }, *legacy);
  auto key = canon_key_from_map(state);
  if (!key) return std::nullopt;
  const auto& ids = tables().id_by_pre_key;
  auto it = ids.find(*key);
  if (it == ids.end()) return std::nullopt;
  return it->second;
}

// Works from the name alone, so a legacy name with several variants gives the flattened name of
// the first row that lists it. Unknown names come back unchanged.
std::string get_new_block_name(std::string_view legacy_name) {
  const auto& ids = tables().id_by_pre_name;
  auto it = ids.find(legacy_name);
  if (it == ids.end()) return std::string(legacy_name);
  const FlatState* state = slot(it->second);
  return state ? std::string(state->name) : std::string(legacy_name);
}

// The result is the name of the first legacy state in the first row with this flattened name;
// unknown names come back unchanged.
std::string get_old_block_name(std::string_view flattened_name) {
  const auto& names = tables().pre_name_by_flat_name;
  auto it = names.find(flattened_name);
  return std::string(it == names.end() ? flattened_name : it->second);
}

namespace {

// `flatten` is keyed by "name.damage", and `requiring_flattening` holds the bare names, so that an
// item outside the table is rejected before a key is built.
struct ItemTables {
  TextMap<std::string_view> flatten;
  TextMap<std::pair<std::string_view, std::int32_t>> unflatten;
  TextSet requiring_flattening;
};

const ItemTables& item_tables() {
  static const ItemTables built = [] {
    ItemTables t{text_map<std::string_view>(), text_map<std::pair<std::string_view, std::int32_t>>(),
                 TextSet(0, nbt::SeededHash{nbt::fresh_seed()})};
    for (const auto& [key, flat] : item_flattening_pairs()) {
      // A repeated key takes its last flattened name, while in `unflatten` a repeated flattened
      // name keeps its first legacy item.
      t.flatten.insert_or_assign(std::string(key), flat);
      const auto first_dot = key.find('.');
      // Every key of the program's table has a damage suffix.
      if (first_dot == std::string_view::npos) std::abort();
      t.requiring_flattening.emplace(key.substr(0, first_dot));
      const auto last_dot = key.rfind('.');
      std::string_view number = key.substr(last_dot + 1);
      // `from_chars` does not accept a leading plus sign, so it is removed first.
      if (!number.empty() && number.front() == '+') number.remove_prefix(1);
      std::int32_t damage = 0;
      auto [end, error] = std::from_chars(number.data(), number.data() + number.size(), damage);
      // A suffix that is not entirely a number leaves the row usable for flattening only.
      // "minecraft:stone.1" parses completely and maps back to the name "minecraft:stone" with
      // damage 1.
      if (number.empty() || error != std::errc{} || end != number.data() + number.size()) continue;
      t.unflatten.emplace(std::string(flat), std::pair(key.substr(0, last_dot), damage));
    }
    return t;
  }();
  return built;
}

// When a number is listed twice, the later name wins.
template <class Rows>
auto by_number(const Rows& rows) {
  std::unordered_map<std::int32_t, std::string_view> map;
  for (const auto& [id, name] : rows) map.insert_or_assign(id, name);
  return map;
}

template <class Map, class Key>
auto find_in(const Map& map, const Key& key) -> std::optional<typename Map::mapped_type> {
  auto it = map.find(key);
  if (it == map.end()) return std::nullopt;
  return it->second;
}

}  // namespace

std::optional<std::string_view> flatten_item(std::string_view legacy_name, std::int32_t damage) {
  const ItemTables& t = item_tables();
  if (!t.requiring_flattening.contains(legacy_name)) return std::nullopt;
  // A damage value without its own row falls back to damage 0: 99 on a listed item looks up
  // "name.99", then "name.0". The result is empty if that row is missing as well.
  if (auto flat = find_in(t.flatten, fmt::format("{}.{}", legacy_name, damage))) return flat;
  return find_in(t.flatten, fmt::format("{}.0", legacy_name));
}

// Unlike `flatten_item` this does not fall back to damage 0, so it tells whether the exact damage
// value is listed.
bool has_item_variant(std::string_view legacy_name, std::int32_t damage) {
  return item_tables().flatten.contains(fmt::format("{}.{}", legacy_name, damage));
}

std::optional<std::pair<std::string_view, std::int32_t>> unflatten_item(std::string_view flattened_name) {
  return find_in(item_tables().unflatten, flattened_name);
}

bool item_has_damage(std::string_view name) {
  static const TextSet with_damage = [] {
    TextSet set(0, nbt::SeededHash{nbt::fresh_seed()});
    for (std::string_view item : items_with_damage()) set.emplace(item);
    return set;
  }();
  return with_damage.contains(name);
}

std::optional<std::string_view> get_name_from_id(std::int32_t id) {
  static const auto names_by_id = by_number(item_ids());
  return find_in(names_by_id, id);
}

std::optional<std::int32_t> id_from_item_name(std::string_view name) {
  static const auto ids_by_name = [] {
    auto map = text_map<std::int32_t>();
    // A name shared by several ids resolves to the first id listed.
    for (const auto& [id, item] : item_ids()) map.emplace(std::string(item), id);
    return map;
  }();
  return find_in(ids_by_name, name);
}

std::optional<std::string_view> get_potion_name_from_id(std::int32_t damage) {
  static const auto potion_names = by_number(potion_ids());
  // Only the low seven bits select the potion, so 8195 is looked up as 3.
  return find_in(potion_names, damage & 127);
}

std::optional<std::string_view> get_spawn_name_from_id(std::int32_t damage) {
  static const auto spawn_names = by_number(spawn_egg_ids());
  // Only the low eight bits select the entity, so 306 is looked up as 50.
  return find_in(spawn_names, damage & 255);
}

std::span<const std::string_view> typed_spawn_egg_entities() { return kTypedSpawnEggEntities; }

std::optional<std::string_view> entity_for_spawn_egg(std::string_view egg) {
  static const auto entities_by_egg = pair_map(typed_spawn_egg_pairs(), true, true);
  return find_in(entities_by_egg, egg);
}

// An entity without an egg in the table gets the pig's egg, so the result is never empty; callers
// that need to know must check the entity list themselves.
std::string_view spawn_egg_for_entity(std::string_view entity) {
  static const auto eggs_by_entity = pair_map(typed_spawn_egg_pairs(), false, false);
  return find_in(eggs_by_entity, entity).value_or("minecraft:pig_spawn_egg");
}

std::int32_t entity_block_id(std::string_view legacy_name) {
  static const auto block_ids = [] {
    auto map = text_map<std::int32_t>();
    for (const auto& [name, id] : entity_block_ids()) map.insert_or_assign(std::string(name), id);
    return map;
  }();
  // Unknown names give 0, which a caller cannot tell from an entry whose id is 0.
  return find_in(block_ids, legacy_name).value_or(0);
}

}  // namespace kelvara::dataconverter::flattening
