/*
 * Turns an entity's loosely typed NBT into the string properties that an input block carries to
 * the mesher. Each lookup goes through member and tests the stored kind, so a value of another
 * kind counts as absent. add_variants is the main path: it applies its rules in a fixed order and
 * writes through put, which overwrites, so a later rule wins over an earlier one for the same
 * property. skin_owner, add_shown_block and custom_name_text serve it with the longer lookups, and
 * nbt_json with text that is not a plain string. hung_facing stands apart and reads the direction
 * of hanging entities.
 */
#include "kelvara/meshing/entity_data.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "tervane_json/json.hpp"
#include "tervane_text/characters.hpp"

namespace kelvara::meshing {
namespace {

using entity::EntityMap;
using entity::NbtValue;
using meshwright::types::InputBlock;

constexpr std::array<std::string_view, 16> kDyes{"white", "orange", "magenta",    "light_blue", "yellow", "lime",
                                                 "pink",  "gray",   "light_gray", "cyan",       "purple", "blue",
                                                 "brown", "green",  "red",        "black"};

// Indexed by the value of "Facing", 0 to 5. The lower-case "facing" key counts differently and
// uses kOldFacings, where 0 is "south" rather than "down".
constexpr std::array<std::string_view, 6> kSixFacings{"down", "up", "north", "south", "west", "east"};
constexpr std::array<std::string_view, 4> kOldFacings{"south", "west", "north", "east"};
// Indexed by CatType. The bound 10 in add_variants is the last index here, so the two must change
// together.
constexpr std::array<std::string_view, 11> kCats{"tabby",    "black",   "red",     "siamese", "british_shorthair",
                                                 "calico",   "persian", "ragdoll", "white",   "jellie",
                                                 "all_black"};
// Indexed by the low byte of a horse's Variant; the bound 6 in add_variants is the last index.
constexpr std::array<std::string_view, 7> kHorses{"white", "creamy", "chestnut", "brown", "black", "gray", "darkbrown"};
constexpr std::array<std::string_view, 6> kRabbits{"brown", "white", "black", "white_splotched", "gold", "salt"};
constexpr std::string_view kHex = "0123456789abcdef";

// The pointer leads into `data` and holds only while that map is alive and the entry stays in
// place.
const std::string* string_at(const EntityMap& data, std::string_view key) { return member_as<std::string>(data, key); }

// Compounds are stored boxed: the first dereference reaches the box and the second the map in it.
// The result points into `data`.
const EntityMap* compound_at(const EntityMap& data, std::string_view key) {
  const auto* boxed = member_as<nbt::Box<EntityMap>>(data, key);
  return boxed ? &**boxed : nullptr;
}

// A byte or an int, widened.
std::optional<std::int32_t> small_integer(const EntityMap& data, std::string_view key) {
  // A byte keeps its sign when widened, so -1 stays -1 and callers have to test for negative
  // values before indexing a table.
  if (const auto* b = member_as<std::int8_t>(data, key)) return *b;
  if (const auto* i = member_as<std::int32_t>(data, key)) return *i;
  return std::nullopt;
}

// "minecraft:tabby" gives "tabby", and text without a colon comes back whole. The result is a view
// into the argument, so it must not outlive it.
std::string_view after_last_colon(std::string_view text) {
  auto colon = text.rfind(':');
  return colon == std::string_view::npos ? text : text.substr(colon + 1);
}

// Replaces a value that is already there. The rules in add_variants depend on this: their order is
// their priority.
void put(InputBlock& block, std::string_view key, std::string_view value) {
  block.properties.insert_or_assign(std::string(key), std::string(value));
}

// The text of a custom name: a compound's "text", or a string that may hold a JSON text component.
std::optional<std::string> custom_name_text(const EntityMap& data) {
  if (const EntityMap* compound = compound_at(data, "CustomName")) {
    // A compound is final: without a string "text" there is no name, and the string form below is
    // not tried.
    if (const std::string* text = string_at(*compound, "text")) return *text;
    return std::nullopt;
  }
  const std::string* raw = string_at(data, "CustomName");
  if (!raw) return std::nullopt;
  std::string_view trimmed = tervane_text::trim(*raw);
  auto parsed = tervane_json::parse(trimmed);
  // Text that does not parse as JSON is taken as the name itself, so a bare Toast, a quoted
  // "Toast" and {"text":"Toast"} all give Toast.
  if (!parsed) return std::string(trimmed);
  if (auto text = parsed->ref().as_string()) return std::string(*text);
  if (parsed->ref().is_object()) {
    auto text_member = parsed->ref().find("text");
    if (!text_member) return std::nullopt;
    if (auto text = text_member->as_string()) return std::string(*text);
    return std::nullopt;
  }
  // Other JSON, such as a number or an array, is kept as written: 123 gives the name "123".
  return std::string(trimmed);
}

// "name[k=v,...]" with the string properties sorted, or "name" alone.
std::string block_state_text(const std::string& name, const EntityMap& state) {
  // The pairs are views into `state`, which outlives them here. Sorting them makes equal states
  // give equal text whatever the order of the map, and so equal model keys later on.
  std::vector<std::pair<std::string_view, std::string_view>> pairs;
  if (const EntityMap* properties = compound_at(state, "Properties"))
    for (const auto& [key, value] : *properties)
      if (const auto* text = value.get_if<std::string>()) pairs.emplace_back(key, *text);
  // Without this return a state with no string properties would end in an empty "[]".
  if (pairs.empty()) return name;
  std::sort(pairs.begin(), pairs.end());
  std::string out = name + "[";
  for (std::size_t i = 0; i < pairs.size(); ++i) {
    if (i > 0) out += ',';
    out.append(pairs[i].first).append("=").append(pairs[i].second);
  }
  return out + "]";
}

// Needs exactly four ints, that is 32 hex digits; with fewer, the substr calls below could start
// past the end and throw. four_ints ensures this for both callers. The ints 1, 2, 3, 4 give
// "00000001-0000-0002-0000-000300000004".
std::string uuid_text(const std::vector<std::int32_t>& ints) {
  std::string hex;
  for (std::int32_t value : ints) {
    auto bits = static_cast<std::uint32_t>(value);
    // Takes the highest four bits first, so every int gives eight digits with its leading zeros: 1
    // becomes "00000001" and -1 "ffffffff".
    for (int shift = 28; shift >= 0; shift -= 4) hex += kHex[(bits >> shift) & 0xF];
  }
  return hex.substr(0, 8) + "-" + hex.substr(8, 4) + "-" + hex.substr(12, 4) + "-" + hex.substr(16, 4) + "-" +
         hex.substr(20);
}

const std::vector<std::int32_t>* four_ints(const EntityMap& data, std::string_view key) {
  const auto* ints = member_as<std::vector<std::int32_t>>(data, key);
  return ints && ints->size() == 4 ? ints : nullptr;
}

// The id in a non-empty "profile" goes before the entity's own "UUID". A profile whose id is
// missing or not four ints falls through to the UUID, and the all-zero text is the last resort.
std::string skin_owner(const EntityMap& data) {
  if (data.empty()) return "00000000-0000-0000-0000-000000000000";
  if (const EntityMap* profile = compound_at(data, "profile"); profile && !profile->empty())
    if (const auto* ints = four_ints(*profile, "id")) return uuid_text(*ints);
  if (const auto* ints = four_ints(data, "UUID")) return uuid_text(*ints);
  return "00000000-0000-0000-0000-000000000000";
}

void add_shown_block(const EntityMap& data, InputBlock& block) {
  // Stays optional on purpose: an absent flag compares unequal to false, so "DisplayState" and
  // "DisplayOffset" are left out only when CustomDisplayTile is present and false.
  std::optional<bool> tile = flag(data, "CustomDisplayTile");
  // The keys run from weakest to strongest, since each hit overwrites "block". With both
  // "BlockState" and "DisplayState" present, the latter is what remains unless the flag turns it
  // off.
  for (std::string_view key : {"BlockState", "block_state", "DisplayState"}) {
    if (key == "DisplayState" && tile == false) continue;
    const EntityMap* state = compound_at(data, key);
    if (!state || state->empty()) continue;
    if (const std::string* name = string_at(*state, "Name")) put(block, "block", block_state_text(*name, *state));
  }
  if (tile != false)
    if (const auto* offset = member_as<std::int32_t>(data, "DisplayOffset"))
      put(block, "block_offset", std::to_string(*offset));
}

}  // namespace

// An index past the table gives "white", so a raw byte from a fish variant can be passed without a
// check.
std::string_view dye_name(unsigned index) { return index < kDyes.size() ? kDyes[index] : "white"; }

std::optional<std::string_view> hung_facing(const EntityMap& data) {
  // The position keys mark a hanging entity. Without this test, some other entity with a "Facing"
  // value would be placed as if fixed to a wall.
  if (data.empty() || (!member(data, "block_pos") && !member(data, "TileX"))) return std::nullopt;
  // A "Facing" of 0 or more settles the answer: 2 gives "north", and 6 gives none without looking
  // at "facing". A negative or missing one moves on to the older key.
  if (auto facing = small_integer(data, "Facing"); facing && *facing >= 0) {
    if (*facing < 6) return kSixFacings[static_cast<std::size_t>(*facing)];
    return std::nullopt;
  }
  if (auto facing = small_integer(data, "facing"); facing && *facing >= 0 && *facing < 4)
    return kOldFacings[static_cast<std::size_t>(*facing)];
  return std::nullopt;
}

std::optional<bool> flag(const EntityMap& data, std::string_view key) {
  const NbtValue* value = member(data, key);
  if (!value) return std::nullopt;
  // NBT has no boolean tag, so flags commonly arrive as bytes; a stored bool is accepted as well.
  if (const auto* b = value->get_if<std::int8_t>()) return *b != 0;
  if (const auto* b = value->get_if<bool>()) return *b;
  return std::nullopt;
}

void add_variants(std::string_view short_id, const EntityMap& data, InputBlock& block) {
  // Comes before the empty check so that a player without data still gets a "uuid", the all-zero
  // one.
  if (short_id == "player" || short_id == "mannequin") put(block, "uuid", skin_owner(data));
  if (data.empty()) return;

  // The general "variant" string goes first, so that the numeric rules for cats, horses and
  // rabbits, and "Motive", can replace it.
  if (const std::string* variant = string_at(data, "variant")) put(block, "variant", after_last_colon(*variant));
  if (short_id == "cat") {
    // The unsigned cast turns a negative CatType into a huge number, so one comparison rejects
    // both ends. A rejected value leaves an earlier "variant" as it was.
    if (const auto* type = member_as<std::int32_t>(data, "CatType"); type && static_cast<std::uint32_t>(*type) <= 10)
      put(block, "variant", kCats[static_cast<std::size_t>(*type)]);
  }
  if (short_id == "horse") {
    if (const auto* variant = member_as<std::int32_t>(data, "Variant")) {
      // The colour is in the low byte alone: a Variant of 515 is 0x203, whose low byte 3 gives
      // "brown".
      auto colour = static_cast<std::uint32_t>(*variant) & 0xFF;
      if (colour <= 6) put(block, "variant", kHorses[colour]);
    }
  }
  if (const std::string* motive = string_at(data, "Motive")) put(block, "variant", after_last_colon(*motive));
  if (short_id == "rabbit") {
    if (const auto* type = member_as<std::int32_t>(data, "RabbitType")) {
      // Unlike the cat and horse rules, this one always writes: a RabbitType that is neither 99
      // nor 0 to 5 ends as "brown".
      std::string_view variant = "brown";
      if (*type == 99)
        variant = "caerbannog";
      else if (*type >= 0 && *type <= 5)
        variant = kRabbits[static_cast<std::size_t>(*type)];
      put(block, "variant", variant);
    }
    // Stands outside the RabbitType test and after it, so the name wins over every type and also
    // works when no type is stored.
    if (custom_name_text(data) == "Toast") put(block, "variant", "toast");
  }
  if (short_id == "tropical_fish") {
    if (const auto* variant = member_as<std::int32_t>(data, "Variant")) {
      auto bits = static_cast<std::uint32_t>(*variant);
      // Four bytes packed in one int, lowest first: size, pattern, base colour, pattern colour.
      // 0x0E030201 gives "large", pattern 3, "light_blue" and "red".
      unsigned b0 = bits & 0xFF, b1 = (bits >> 8) & 0xFF, b2 = (bits >> 16) & 0xFF, b3 = bits >> 24;
      put(block, "size", b0 == 1 ? "large" : "small");
      // Patterns are written from 1 to 6. A byte above 5 is held at 5 before the 1 is added, so
      // 200 gives "6".
      put(block, "pattern", std::to_string(std::min(b1, 5u) + 1));
      put(block, "base_color", dye_name(b2));
      put(block, "pattern_color", dye_name(b3));
    }
  }
  if (const std::string* color = string_at(data, "color")) put(block, "color", after_last_colon(*color));
  // This flag and the next are written only when they differ from the usual case; an absent flag
  // leaves no property.
  if (flag(data, "dangerous") == true) put(block, "dangerous", "true");
  if (flag(data, "ShowBottom") == false) put(block, "show_bottom", "false");
  add_shown_block(data, block);
  // The number may be stored as an int or as a short; a value of another kind writes nothing.
  if (const auto* value = member_as<std::int32_t>(data, "Value"))
    put(block, "value", std::to_string(*value));
  else if (const auto* small = member_as<std::int16_t>(data, "Value"))
    put(block, "value", std::to_string(*small));
  if (const std::string* display = string_at(data, "item_display")) put(block, "item_display", *display);
  if (const NbtValue* text = member(data, "text")) {
    // A plain string is passed on untouched, while a structured text component goes through
    // nbt_json. Its sorted keys keep equal components equal as property text.
    if (const auto* plain = text->get_if<std::string>())
      put(block, "text", *plain);
    else if (text->kind() == NbtValue::Kind::List || text->kind() == NbtValue::Kind::Compound)
      put(block, "text", nbt_json(*text).dump());
  }
  if (const auto* width = member_as<std::int32_t>(data, "line_width")) put(block, "line_width", std::to_string(*width));
  if (const auto* background = member_as<std::int32_t>(data, "background"))
    put(block, "background", std::to_string(*background));
  if (const std::string* alignment = string_at(data, "alignment")) put(block, "alignment", *alignment);
  if (const EntityMap* villager = compound_at(data, "VillagerData"); villager && !villager->empty()) {
    if (const std::string* type = string_at(*villager, "type")) put(block, "biome", after_last_colon(*type));
    if (const std::string* profession = string_at(*villager, "profession"))
      put(block, "profession", after_last_colon(*profession));
  }
}

// Recurses through lists and compounds. The order of the branches matters, because bool also
// counts as an integral type.
tervane_json::Value nbt_json(const NbtValue& value) {
  return std::visit(
      [](const auto& payload) -> tervane_json::Value {
        using T = std::decay_t<decltype(payload)>;
        if constexpr (std::is_same_v<T, std::string>) {
          return tervane_json::Value(payload);
        } else if constexpr (std::is_same_v<T, bool>) {
          // Has to precede the integral branch, or true would be written as 1.
          return tervane_json::Value(payload);
        } else if constexpr (std::is_same_v<T, float> || std::is_same_v<T, double>) {
          // JSON has no NaN or infinity, so these become null.
          if (!std::isfinite(payload)) return tervane_json::Value();
          return tervane_json::Value(static_cast<double>(payload));
        } else if constexpr (std::is_integral_v<T>) {
          return tervane_json::Value(static_cast<std::int64_t>(payload));
        } else if constexpr (std::is_same_v<T, NbtValue::List>) {
          auto array = tervane_json::Value::array();
          for (const auto& element : payload) array.push_back(nbt_json(element));
          return array;
        } else if constexpr (std::is_same_v<T, nbt::Box<EntityMap>>) {
          // The map's own order follows a per-map hash seed; byte order keeps the text stable.
          std::vector<const std::pair<const std::string, NbtValue>*> members;
          // Collects pointers instead of copying the members, which may hold whole subtrees.
          for (const auto& member : *payload) members.push_back(&member);
          std::sort(members.begin(), members.end(), [](const auto* a, const auto* b) { return a->first < b->first; });
          auto object = tervane_json::Value::object();
          for (const auto* member : members) object.set(member->first, nbt_json(member->second));
          return object;
        } else {
          // What remains are the typed number arrays; their elements are widened to 64 bits and
          // written as a plain array.
          auto array = tervane_json::Value::array();
          for (auto element : payload) array.push_back(tervane_json::Value(static_cast<std::int64_t>(element)));
          return array;
        }
      },
      value.payload());
}

// The base of the typed lookups here. The pointer leads into `data`, so it must not be kept beyond
// the map's life.
const NbtValue* member(const EntityMap& data, std::string_view key) {
  auto found = data.find(key);
  return found == data.end() ? nullptr : &found->second;
}

}  // namespace kelvara::meshing
