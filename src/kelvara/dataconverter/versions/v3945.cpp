// Data version 3945 (1.21): attribute modifiers are known by a namespaced id instead of a UUID and a
// display name, their operation by name; entity attribute fields take lower-case names; a jukebox
// stores how long its record has played.
#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include <fmt/format.h>

#include "kelvara/dataconverter/loss.hpp"
#include "kelvara/dataconverter/registry.hpp"
#include "kelvara/dataconverter/uuid.hpp"
#include "kelvara/dataconverter/versions/modules.hpp"

namespace kelvara::dataconverter::versions::v3945 {

namespace {

using types::EncodedVersion;
using types::NbtMap;
using types::NbtValue;

// Carries attribute modifiers, entity attribute fields and jukebox timing across data version
// 3945, forwards and back. Going forward, the item and entity converters both hand their modifier
// lists to remap_modifiers, which rebuilds a list in a ModifierList so that an id occurs once.
// Going back, unremap_modifier works on one compound at a time, so modifiers that were merged stay
// merged. Both expect the lower-case keys, so update_entity renames fields before the remap and
// revert_entity after it. Several things the way back cannot restore are passed to
// loss::report_loss. register_version ties the pairs to the registry.
constexpr std::int32_t kVersion = 3945;
constexpr std::string_view kNamespace = "minecraft:";

using Row = std::pair<std::string_view, std::string_view>;

// Searched from the first row both ways; three ids stand twice.
constexpr auto kUuidIds = std::to_array<Row>({
    {"736565d2-e1a7-403d-a3f8-1aeb3e302542", "minecraft:creative_mode_block_range"},
    {"98491ef6-97b1-4584-ae82-71a8cc85cf73", "minecraft:creative_mode_entity_range"},
    {"91aeaa56-376b-4498-935b-2f7f68070635", "minecraft:effect.speed"},
    {"7107de5e-7ce8-4030-940e-514c1f160890", "minecraft:effect.slowness"},
    {"af8b6e3f-3328-4c0a-aa36-5ba2bb9dbef3", "minecraft:effect.haste"},
    {"55fced67-e92a-486e-9800-b47f202c4386", "minecraft:effect.mining_fatigue"},
    {"648d7064-6a60-4f59-8abe-c2c23a6dd7a9", "minecraft:effect.strength"},
    {"c0105bf3-aef8-46b0-9ebc-92943757ccbe", "minecraft:effect.jump_boost"},
    {"22653b89-116e-49dc-9b6b-9971489b5be5", "minecraft:effect.weakness"},
    {"5d6f0ba2-1186-46ac-b896-c61c5cee99cc", "minecraft:effect.health_boost"},
    {"eae29cf0-701e-4ed6-883a-96f798f3dab5", "minecraft:effect.absorption"},
    {"03c3c89d-7037-4b42-869f-b146bcb64d2e", "minecraft:effect.luck"},
    {"cc5af142-2bd2-4215-b636-2605aed11727", "minecraft:effect.unluck"},
    {"6555be74-63b3-41f1-a245-77833b3c2562", "minecraft:evil"},
    {"1eaf83ff-7207-4596-b37a-d7a07b3ec4ce", "minecraft:powder_snow"},
    {"662a6b8d-da3e-4c1c-8813-96ea6097278d", "minecraft:sprinting"},
    {"020e0dfb-87ae-4653-9556-831010e291a0", "minecraft:attacking"},
    {"766bfa64-11f3-11ea-8d71-362b9e155667", "minecraft:baby"},
    {"7e0292f2-9434-48d5-a29f-9583af7df27f", "minecraft:covered"},
    {"9e362924-01de-4ddd-a2b2-d0f7a405a174", "minecraft:suffocating"},
    {"5cd17e52-a79a-43d3-a529-90fde04b181e", "minecraft:drinking"},
    {"b9766b59-9566-4402-bc1f-2ee2a276d836", "minecraft:baby"},
    {"49455a49-7ec5-45ba-b886-3b90b23a1718", "minecraft:attacking"},
    {"845db27c-c624-495f-8c9f-6020a9a58b6b", "minecraft:armor.boots"},
    {"d8499b04-0e66-4726-ab29-64469d734e0d", "minecraft:armor.leggings"},
    {"9f3d476d-c118-4544-8365-64846904b48e", "minecraft:armor.chestplate"},
    {"2ad3f246-fee1-4e67-b886-69fd380bb150", "minecraft:armor.helmet"},
    {"c1c72771-8b8e-ba4a-ace0-81a93c8928b2", "minecraft:armor.body"},
    {"b572ecd2-ac0c-4071-abde-9594af072a37", "minecraft:enchantment.fire_protection"},
    {"40a9968f-5c66-4e2f-b7f4-2ec2f4b3e450", "minecraft:enchantment.blast_protection"},
    {"07a65791-f64d-4e79-86c7-f83932f007ec", "minecraft:enchantment.respiration"},
    {"60b1b7db-fffd-4ad0-817c-d6c6a93d8a45", "minecraft:enchantment.aqua_affinity"},
    {"11dc269a-4476-46c0-aff3-9e17d7eb6801", "minecraft:enchantment.depth_strider"},
    {"87f46a96-686f-4796-b035-22e16ee9e038", "minecraft:enchantment.soul_speed"},
    {"b9716dbd-50df-4080-850e-70347d24e687", "minecraft:enchantment.soul_speed"},
    {"92437d00-c3a7-4f2e-8f6c-1f21585d5dd0", "minecraft:enchantment.swift_sneak"},
    {"5d3d087b-debe-4037-b53e-d84f3ff51f17", "minecraft:enchantment.sweeping_edge"},
    {"3ceb37c0-db62-46b5-bd02-785457b01d96", "minecraft:enchantment.efficiency"},
    {"cb3f55d3-645c-4f38-a497-9c13a33db5cf", "minecraft:base_attack_damage"},
    {"fa233e1c-4180-4865-b01b-bcce9785aca3", "minecraft:base_attack_speed"},
});

// Consulted only when the UUID is missing or not in kUuidIds. The display name must match exactly,
// capitals included. Modifiers of one list that meet here under the same name are added together
// rather than replaced.
constexpr auto kNameIds = std::to_array<Row>({
    {"Random spawn bonus", "minecraft:random_spawn_bonus"},
    {"Random zombie-spawn bonus", "minecraft:zombie_random_spawn_bonus"},
    {"Leader zombie bonus", "minecraft:leader_zombie_bonus"},
    {"Zombie reinforcement callee charge", "minecraft:reinforcement_callee_charge"},
    {"Zombie reinforcement caller charge", "minecraft:reinforcement_caller_charge"},
});

// The position is the old number: 0 is add_value, 1 add_multiplied_base, 2 add_multiplied_total.
// Both directions count on it, so the order must stay.
constexpr std::array<std::string_view, 3> kOperations = {"add_value", "add_multiplied_base", "add_multiplied_total"};

// The first matching row wins. The returned view points at the table's literal, so it outlives the
// compound the key was read from.
std::optional<std::string_view> id_of(std::span<const Row> table, std::string_view key) {
  for (const auto& [k, id] : table)
    if (k == key) return id;
  return std::nullopt;
}

// The table's UUIDs as numbers, so a modifier's UUID is looked up without writing its text.
const std::array<uuid::Halves, kUuidIds.size()>& uuid_halves() {
  // Built once, on the first call; the language makes that initialisation safe across threads. The
  // parse result is dereferenced unchecked, so a row added to kUuidIds must hold well-formed UUID
  // text.
  static const auto halves = [] {
    std::array<uuid::Halves, kUuidIds.size()> out{};
    for (std::size_t i = 0; i < kUuidIds.size(); ++i) out[i] = *uuid::parse_text(kUuidIds[i].first);
    return out;
  }();
  return halves;
}

// Entry i of the halves belongs to row i of kUuidIds, which is how a numeric match leads back to
// the id.
std::optional<std::string_view> id_of_uuid(uuid::Halves halves) {
  const auto& table = uuid_halves();
  for (std::size_t i = 0; i < table.size(); ++i)
    if (table[i].most == halves.most && table[i].least == halves.least) return kUuidIds[i].second;
  return std::nullopt;
}

// "minecraft:" and the UUID text in one string: written by hand, as a long list spends much of
// its time here.
std::string uuid_id(uuid::Halves halves) {
  // Digits 0 to 15 come from the upper half and 16 to 31 from the lower, highest four bits first:
  // the shift is 60 for digit 0, 56 for digit 1, 0 for digit 15, then 60 again for digit 16.
  // Dashes before digits 8, 12, 16 and 20 give the 8-4-4-4-12 form, so the 36 reserved characters
  // are 32 digits and 4 dashes.
  constexpr std::string_view kDigits = "0123456789abcdef";
  std::string out(kNamespace);
  out.reserve(kNamespace.size() + 36);
  const auto most = static_cast<std::uint64_t>(halves.most);
  const auto least = static_cast<std::uint64_t>(halves.least);
  for (int i = 0; i < 32; ++i) {
    if (i == 8 || i == 12 || i == 16 || i == 20) out.push_back('-');
    const std::uint64_t half = i < 16 ? most : least;
    out.push_back(kDigits[(half >> (60 - 4 * (i % 16))) & 0xF]);
  }
  return out;
}

// The modifiers by id, in the order each id first came; the index keeps a long list linear. Its
// keys view the "id" text inside the kept compounds, which live on the heap and so stay put.
class ModifierList {
 public:
  // The capacity is the length of the incoming list. An incoming modifier adds at most one entry,
  // so neither container has to grow while the list is filled.
  explicit ModifierList(std::size_t capacity) {
    entries_.reserve(capacity);
    index_.reserve(capacity);
  }
  // The pointer leads into the kept compound, so the caller can change it in place. It must not be
  // held across an upsert of the same id, which replaces that compound.
  NbtMap* find(std::string_view id) {
    auto it = index_.find(id);
    return it == index_.end() ? nullptr : entries_[it->second].as_map();
  }
  // `modifier` holds a compound whose "id" is a string.
  void upsert(NbtValue&& modifier) {
    // This views text inside the incoming compound. Moving the value hands over the heap compound
    // without moving its text, so the view is still good as a key afterwards. For a known id the
    // later modifier wins but takes the earlier one's place: a, b, then a second a gives the
    // second a, then b.
    const std::string_view id = *modifier.as_map()->get_string("id");
    auto it = index_.find(id);
    if (it == index_.end()) {
      // The size before the push is the position the new entry is about to take, so these two
      // steps cannot be swapped as they stand.
      index_.emplace(id, entries_.size());
      entries_.push_back(std::move(modifier));
      return;
    }
    // The old key views the compound being replaced.
    const std::size_t at = it->second;
    // The key has to leave the index while its text still exists, since the assignment below
    // destroys it. The position was copied out first because erasing invalidates the iterator.
    index_.erase(it);
    entries_[at] = std::move(modifier);
    index_.emplace(*entries_[at].as_map()->get_string("id"), at);
  }
  NbtValue::List take() {
    // The keys view compounds that are about to leave with the list, so the index is emptied
    // first.
    index_.clear();
    return std::move(entries_);
  }

 private:
  NbtValue::List entries_;
  std::unordered_map<std::string_view, std::size_t> index_;
};

// `drop_identity` is true when the id came from a table, which then stands in for the UUID and
// name. It is false for an id built from the UUID or "unknown": the old fields stay in the
// compound, and unremap_modifier can keep that UUID on the way back.
void set_id(NbtMap& modifier, std::string&& id, bool drop_identity) {
  if (drop_identity) {
    modifier.remove("uuid");
    modifier.remove("name");
  }
  modifier.set_string("id", std::move(id));
}

// The list is moved out, rebuilt and assigned back into the same slot. A holder without such a
// list is left as it is, with no empty list added.
void remap_in(NbtMap& holder, std::string_view key) {
  if (auto* list = holder.get_list_mut(key)) *list = remap_modifiers(std::move(*list));
}

// Edits compounds in place. Elements of another kind are passed over but stay in the list, unlike
// in remap_modifiers, which drops them.
template <class Each>
void each_compound(NbtMap& holder, std::string_view key, Each each) {
  if (auto* list = holder.get_list_mut(key))
    for (auto& element : *list)
      if (NbtMap* compound = element.as_map()) each(*compound);
}

// Null when either level is missing, in which case both item converters leave the stack untouched.
NbtMap* item_modifiers_holder(NbtMap& stack) {
  NbtMap* components = stack.get_map_mut("components");
  return components ? components->get_map_mut("minecraft:attribute_modifiers") : nullptr;
}

// No field is renamed here, unlike in update_entity: the modifiers under the component are read by
// their lower-case keys as they stand.
void update_item(NbtMap& stack, EncodedVersion, EncodedVersion) {
  if (NbtMap* holder = item_modifiers_holder(stack)) remap_in(*holder, "modifiers");
}

void revert_item(NbtMap& stack, EncodedVersion, EncodedVersion) {
  if (NbtMap* holder = item_modifiers_holder(stack)) each_compound(*holder, "modifiers", unremap_modifier);
}

// Works from the outside in: the list is renamed first because the walk looks it up as
// "attributes", and each attribute's "Modifiers" before its elements are visited.
void update_entity(NbtMap& entity, EncodedVersion, EncodedVersion) {
  entity.rename_key("Attributes", "attributes");
  each_compound(entity, "attributes", [](NbtMap& attribute) {
    attribute.rename_key("Name", "id");
    attribute.rename_key("Base", "base");
    attribute.rename_key("Modifiers", "modifiers");
    if (!attribute.get_list("modifiers")) return;
    each_compound(attribute, "modifiers", [](NbtMap& modifier) {
      modifier.rename_key("UUID", "uuid");
      modifier.rename_key("Name", "name");
      modifier.rename_key("Amount", "amount");
      // A missing operation counts as 0, add_value. Numbers outside 0 to 2 become "invalid", so 1
      // gives "add_multiplied_base" and 3 gives "invalid". revert_entity does not find "invalid"
      // in kOperations, so it reports a loss and writes 0.
      const auto operation = modifier.get_i32("Operation").value_or(0);
      modifier.remove("Operation");
      modifier.set_string(
          "operation",
          std::string(operation >= 0 && operation < 3 ? kOperations[static_cast<std::size_t>(operation)] : "invalid"));
    });
    // Has to follow the renames, as remap_modifiers looks for "uuid", "name" and "amount". With
    // the capitalised keys still in place it would find no identity and give each modifier the id
    // "minecraft:unknown".
    remap_in(attribute, "modifiers");
  });
}

// Mirrors update_entity from the inside out. unremap_modifier comes first because it reads and
// writes lower-case keys; "uuid" and "name", restored or kept, are capitalised after it. The outer
// lists are renamed once their elements are done, since the walks find them by the new names.
void revert_entity(NbtMap& entity, EncodedVersion, EncodedVersion) {
  each_compound(entity, "attributes", [](NbtMap& attribute) {
    each_compound(attribute, "modifiers", [](NbtMap& modifier) {
      unremap_modifier(modifier);
      // Stays 0, add_value, when the operation is missing or unknown; only the unknown name is
      // reported.
      std::int32_t operation = 0;
      if (auto name = modifier.get_string("operation")) {
        const auto* known = std::ranges::find(kOperations, *name);
        if (known != kOperations.end()) {
          operation = static_cast<std::int32_t>(known - kOperations.begin());
        } else {
          loss::report_loss(
              kVersion, loss::LossKind::Other, true,
              fmt::format("unknown attribute modifier operation '{}' cannot be represented before V3945; used "
                          "add_value",
                          *name));
        }
      }
      modifier.remove("operation");
      modifier.set_i32("Operation", operation);
      modifier.rename_key("amount", "Amount");
      modifier.rename_key("name", "Name");
      modifier.rename_key("uuid", "UUID");
    });
    attribute.rename_key("modifiers", "Modifiers");
    attribute.rename_key("base", "Base");
    attribute.rename_key("id", "Name");
  });
  entity.rename_key("attributes", "Attributes");
}

// Two absolute ticks become one offset: TickCount 500 and RecordStartTick 380 give 120. The old
// fields go in every case, and IsPlaying is not consulted. When the count is not past the start,
// no new field is written.
void update_jukebox(NbtMap& jukebox, EncodedVersion, EncodedVersion) {
  const std::int64_t ticks = jukebox.get_i64("TickCount").value_or(0);
  const std::int64_t start = jukebox.get_i64("RecordStartTick").value_or(0);
  jukebox.remove("IsPlaying");
  jukebox.remove("TickCount");
  jukebox.remove("RecordStartTick");
  if (ticks <= start) return;
  // The difference of two longs may not fit one; held at the largest long rather than wrapped.
  const std::uint64_t played = static_cast<std::uint64_t>(ticks) - static_cast<std::uint64_t>(start);
  jukebox.set_i64("ticks_since_song_started",
                  static_cast<std::int64_t>(std::min<std::uint64_t>(played, std::numeric_limits<std::int64_t>::max())));
}

// The start is set to 0 so that the count alone carries the offset: 120 becomes start 0 and count
// 120, which update_jukebox turns back into 120. An offset of 0 does not survive the round trip,
// because equal ticks write no field.
void revert_jukebox(NbtMap& jukebox, EncodedVersion, EncodedVersion) {
  // Presence is asked apart from the value, and before the field is removed: a stored 0 still
  // means playing, while a missing field also reads as 0.
  const bool present = jukebox.contains("ticks_since_song_started");
  const std::int64_t played = jukebox.get_i64("ticks_since_song_started").value_or(0);
  jukebox.remove("ticks_since_song_started");
  jukebox.set_bool("IsPlaying", present);
  jukebox.set_i64("RecordStartTick", 0);
  jukebox.set_i64("TickCount", played < 0 ? 0 : played);
  if (present)
    loss::report_loss(kVersion, loss::LossKind::Other, true,
                      "jukebox absolute TickCount/RecordStartTick reconstructed from relative offset (origin 0)");
  else
    loss::report_loss(kVersion, loss::LossKind::FingerprintCollapse, true,
                      "jukebox without ticks_since_song_started cannot distinguish an idle record from an empty "
                      "jukebox; reconstructed stopped playback at tick 0");
}

}  // namespace

// Dashes are skipped wherever they stand, so only the 32 hex digits count, in either case. Any
// other length or character gives nothing, which lets unremap_modifier try it on arbitrary id
// text.
std::optional<NbtValue::IntArray> uuid_string_to_ints(std::string_view text) {
  std::string digits;
  for (char c : text)
    if (c != '-') digits.push_back(c);
  if (digits.size() != 32) return std::nullopt;
  std::uint64_t halves[2] = {0, 0};
  for (std::size_t i = 0; i < digits.size(); ++i) {
    const char c = digits[i];
    unsigned digit = 0;
    if (c >= '0' && c <= '9')
      digit = static_cast<unsigned>(c - '0');
    else if (c >= 'a' && c <= 'f')
      digit = static_cast<unsigned>(c - 'a' + 10);
    else if (c >= 'A' && c <= 'F')
      digit = static_cast<unsigned>(c - 'A' + 10);
    else
      return std::nullopt;
    // Each digit pushes the earlier ones up by four bits, so "73" builds 0x7, then 0x73. The first
    // 16 digits fill the first half, the other 16 the second.
    halves[i / 16] = (halves[i / 16] << 4) | digit;
  }
  return uuid::to_int_array(uuid::Halves{static_cast<std::int64_t>(halves[0]), static_cast<std::int64_t>(halves[1])});
}

// Tries the UUID table, then the name table, then an id made from the UUID itself. Elements that
// are not compounds are dropped. Duplicates differ by route: a repeated UUID id or made id
// replaces the earlier modifier, while a repeated name id is summed into it.
NbtValue::List remap_modifiers(NbtValue::List&& modifiers) {
  ModifierList entries(modifiers.size());
  for (auto& element : modifiers) {
    NbtMap* modifier = element.as_map();
    if (!modifier) continue;
    const auto halves = uuid::from_int_array(modifier->get("uuid"));
    const std::string_view name = modifier->get_string("name").value_or("");
    if (auto id = halves ? id_of_uuid(*halves) : std::nullopt) {
      set_id(*modifier, std::string(*id), true);
      entries.upsert(std::move(element));
    } else if (auto named = id_of(kNameIds, name)) {
      if (NbtMap* first = entries.find(*named)) {
        // Two "Random spawn bonus" modifiers of 0.5 and 0.25 leave one of 0.75. The first keeps
        // its operation and other fields; the second is not kept.
        const double sum = first->get_f64("amount").value_or(0.0) + modifier->get_f64("amount").value_or(0.0);
        first->set_generic("amount", sum);
      } else {
        set_id(*modifier, std::string(*named), true);
        entries.upsert(std::move(element));
      }
    } else {
      // Modifiers without a readable UUID or a known name share "minecraft:unknown", so of several
      // in one list only the last remains, in the first one's place.
      set_id(*modifier, halves ? uuid_id(*halves) : std::string(kNamespace) + "unknown", false);
      entries.upsert(std::move(element));
    }
  }
  return entries.take();
}

void unremap_modifier(NbtMap& modifier) {
  const auto id_view = modifier.get_string("id");
  if (!id_view) return;
  // Copied because removing "id" below destroys the text the view points at; `rest` later views
  // this copy too.
  const std::string id(*id_view);
  std::optional<std::string_view> first_uuid;
  int matches = 0;
  // The scan goes on after the first hit just to count. "minecraft:baby" stands in two rows, so
  // the first row's UUID is written and the second match leads to the extra loss report.
  for (const auto& [text, row_id] : kUuidIds) {
    if (row_id != id) continue;
    if (!first_uuid) first_uuid = text;
    ++matches;
  }
  if (first_uuid) {
    modifier.remove("id");
    modifier.set_generic("uuid", *uuid_string_to_ints(*first_uuid));
    loss::report_loss(kVersion, loss::LossKind::RenameAmbiguous, false,
                      "attribute modifier name dropped when id was resolved from uuid; cannot restore");
    if (matches >= 2)
      loss::report_loss(kVersion, loss::LossKind::FingerprintCollapse, true,
                        "attribute modifier id had multiple legacy uuid preimages; chose canonical one");
    return;
  }
  // For these ids only the name can be given back. That is enough for remap_modifiers to reach the
  // same id again when no UUID is present.
  for (const auto& [name, row_id] : kNameIds) {
    if (row_id != id) continue;
    modifier.remove("id");
    modifier.set_string("name", std::string(name));
    loss::report_loss(kVersion, loss::LossKind::FingerprintCollapse, false,
                      "name-resolved attribute modifier lost its uuid and any duplicate-merge split");
    return;
  }
  // An id from another namespace was not made by remap_modifiers, so it keeps its "id" field.
  if (id.size() < kNamespace.size() || !id.starts_with(kNamespace)) return;
  modifier.remove("id");
  // An int-array UUID that set_id left in place is preferred; the text in the id is parsed only
  // when there is none.
  const auto* existing = modifier.get("uuid");
  if (existing && existing->get_if<NbtValue::IntArray>()) return;
  const std::string_view rest = std::string_view(id).substr(kNamespace.size());
  if (rest == "unknown") return;
  if (auto ints = uuid_string_to_ints(rest)) modifier.set_generic("uuid", std::move(*ints));
}

// Item and entity converters are added without an id, while the jukebox pair is bound to its block
// entity id. Both directions of a pair use the same version and step 0.
void register_version(types::Registry& r) {
  const auto at = types::encode(kVersion, 0);
  r.item_stack.converters.push_back({at, update_item});
  r.item_stack.reverse_converters.push_back({at, revert_item});
  r.entity.converters.push_back({at, update_entity});
  r.entity.reverse_converters.push_back({at, revert_entity});
  r.tile_entity.add_converter_for_id("minecraft:jukebox", kVersion, 0, update_jukebox);
  r.tile_entity.add_reverse_converter_for_id("minecraft:jukebox", kVersion, 0, revert_jukebox);
}

}  // namespace kelvara::dataconverter::versions::v3945
