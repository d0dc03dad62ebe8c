#pragma once
// The per-version converter modules. A version with a module of its own registers through
// `register_version`; for the versions the registry build registers itself, a module offers the
// callbacks the build picks up (installed_modules.cpp).

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "kelvara/dataconverter/types.hpp"

namespace kelvara::dataconverter::versions {

namespace v99 {
void register_version(types::Registry& registry);
}  // namespace v99

namespace v100 {
void register_version(types::Registry& registry);
}  // namespace v100

namespace v101 {
// Signs: the four lines as text components, and back.
void update_sign(types::NbtMap& sign, types::EncodedVersion from, types::EncodedVersion to);
void revert_sign(types::NbtMap& sign, types::EncodedVersion from, types::EncodedVersion to);
void update_villager(types::NbtMap& villager, types::EncodedVersion from, types::EncodedVersion to);
void revert_villager(types::NbtMap& villager, types::EncodedVersion from, types::EncodedVersion to);
}  // namespace v101

namespace v102 {
void register_version(types::Registry& registry);
// A number as a 32-bit integer: truncated toward zero, held at the limits, NaN as 0.
std::int32_t saturate(double value);
}  // namespace v102

namespace v105 {
void update_spawn_egg(types::NbtMap& egg, types::EncodedVersion from, types::EncodedVersion to);
void revert_spawn_egg(types::NbtMap& egg, types::EncodedVersion from, types::EncodedVersion to);
}  // namespace v105

namespace v106 {
void register_version(types::Registry& registry);
}  // namespace v106

namespace v107 {
void register_version(types::Registry& registry);
}  // namespace v107

namespace v108 {
void register_version(types::Registry& registry);
}  // namespace v108

namespace v109 {
void register_version(types::Registry& registry);
}  // namespace v109

namespace v110 {
void update_horse(types::NbtMap& horse, types::EncodedVersion from, types::EncodedVersion to);
void revert_horse(types::NbtMap& horse, types::EncodedVersion from, types::EncodedVersion to);
}  // namespace v110

namespace v111 {
// Paintings and item frames.
void entity_rotation_fix(types::NbtMap& entity, types::EncodedVersion from, types::EncodedVersion to);
void entity_rotation_fix_reverse(types::NbtMap& entity, types::EncodedVersion from, types::EncodedVersion to);
}  // namespace v111

namespace v113 {
// Keeps the list under `key` only when it has `size` elements and a number other than zero.
void check_list(types::NbtMap& entity, std::string_view key, std::size_t size);
void drop_default_chances(types::NbtMap& entity, types::EncodedVersion from, types::EncodedVersion to);
}  // namespace v113

namespace v135 {
void register_version(types::Registry& registry);
}  // namespace v135

namespace v143 {
types::RenameFn tipped_arrow_rename();
}  // namespace v143

namespace v147 {
void update_armor_stand(types::NbtMap& stand, types::EncodedVersion from, types::EncodedVersion to);
void revert_armor_stand(types::NbtMap& stand, types::EncodedVersion from, types::EncodedVersion to);
}  // namespace v147

namespace v165 {
void update_pages(types::NbtMap& stack, types::EncodedVersion from, types::EncodedVersion to);
void revert_pages(types::NbtMap& book, types::EncodedVersion from, types::EncodedVersion to);
}  // namespace v165

namespace v502 {
void update_zombie(types::NbtMap& zombie, types::EncodedVersion from, types::EncodedVersion to);
void revert_zombie(types::NbtMap& zombie, types::EncodedVersion from, types::EncodedVersion to);
}  // namespace v502

namespace v700 {
void split_guardian(types::NbtMap& guardian, types::EncodedVersion from, types::EncodedVersion to);
void revert_elder_guardian(types::NbtMap& guardian, types::EncodedVersion from, types::EncodedVersion to);
void revert_guardian(types::NbtMap& guardian, types::EncodedVersion from, types::EncodedVersion to);
}  // namespace v700

namespace v701 {
void split_skeleton(types::NbtMap& skeleton, types::EncodedVersion from, types::EncodedVersion to);
void revert_wither_skeleton(types::NbtMap& skeleton, types::EncodedVersion from, types::EncodedVersion to);
void revert_stray(types::NbtMap& skeleton, types::EncodedVersion from, types::EncodedVersion to);
void revert_skeleton(types::NbtMap& skeleton, types::EncodedVersion from, types::EncodedVersion to);
}  // namespace v701

namespace v702 {
void register_version(types::Registry& registry);
}  // namespace v702

namespace v703 {
void register_version(types::Registry& registry);
}  // namespace v703

namespace v704 {
void register_version(types::Registry& registry);
// Every item stack from 704 up to the item components of 3818.
void item_stack_walker(const types::Registry& registry, types::NbtMap& stack, types::EncodedVersion from,
                       types::EncodedVersion to);
}  // namespace v704

namespace v705 {
void area_effect_cloud_walker(const types::Registry& registry, types::NbtMap& cloud, types::EncodedVersion from,
                              types::EncodedVersion to);
void command_block_minecart_walker(const types::Registry& registry, types::NbtMap& minecart, types::EncodedVersion from,
                                   types::EncodedVersion to);
void spawner_minecart_walker(const types::Registry& registry, types::NbtMap& minecart, types::EncodedVersion from,
                             types::EncodedVersion to);
void villager_walker(const types::Registry& registry, types::NbtMap& villager, types::EncodedVersion from,
                     types::EncodedVersion to);
void zombie_villager_walker(const types::Registry& registry, types::NbtMap& zombie, types::EncodedVersion from,
                            types::EncodedVersion to);
}  // namespace v705

namespace v804 {
void update_banner(types::NbtMap& banner, types::EncodedVersion from, types::EncodedVersion to);
void revert_banner(types::NbtMap& banner, types::EncodedVersion from, types::EncodedVersion to);
}  // namespace v804

namespace v806 {
void register_version(types::Registry& registry);
}  // namespace v806

namespace v808 {
void register_version(types::Registry& registry);
}  // namespace v808

namespace v813 {
void register_version(types::Registry& registry);
}  // namespace v813

namespace v1125 {
void update_bed(types::NbtMap& bed, types::EncodedVersion from, types::EncodedVersion to);
void revert_bed(types::NbtMap& bed, types::EncodedVersion from, types::EncodedVersion to);
}  // namespace v1125

namespace v1450 {
void register_version(types::Registry& registry);
// The keys of the 1.13 state's properties that the chosen legacy state does not have, sorted.
std::vector<std::string> dropped_property_keys(const types::NbtMap& modern, const types::NbtMap& legacy);
}  // namespace v1450

namespace v1451 {
void register_version(types::Registry& registry);
}  // namespace v1451

namespace v1456 {
// The item frame's facing: four horizontal directions to six, and back.
void update_item_frame(types::NbtMap& frame, types::EncodedVersion from, types::EncodedVersion to);
void revert_item_frame(types::NbtMap& frame, types::EncodedVersion from, types::EncodedVersion to);
}  // namespace v1456

namespace v1458 {
void register_version(types::Registry& registry);
// A non-empty plain `CustomName` as a text component; any other `CustomName` goes.
void update_custom_name(types::NbtMap& data);
// A component that holds nothing but its "text" back to that plain text; anything else stays.
void revert_custom_name(types::NbtMap& data, std::string_view key);
// The walker of a block entity's `CustomName`.
types::Walker named();
// `named` and the `Items` list, for one block entity id.
void named_inventory(types::Registry& registry, std::string_view id);
}  // namespace v1458

namespace v1460 {
void update_painting(types::NbtMap& painting, types::EncodedVersion from, types::EncodedVersion to);
void revert_painting(types::NbtMap& painting, types::EncodedVersion from, types::EncodedVersion to);
}  // namespace v1460

namespace v1470 {
void register_version(types::Registry& registry);
}  // namespace v1470

namespace v1474 {
void update_shulker(types::NbtMap& shulker, types::EncodedVersion from, types::EncodedVersion to);
void revert_shulker(types::NbtMap& shulker, types::EncodedVersion from, types::EncodedVersion to);
}  // namespace v1474

namespace v1475 {
void register_version(types::Registry& registry);
}  // namespace v1475

namespace v1488 {
void register_version(types::Registry& registry);
// The JSON string literal of a text, quoted as the game quotes command-block names; `html_safe`
// also escapes & ' < = > and the two Unicode line separators, as lore lines are written.
std::string json_string_literal(std::string_view text, bool html_safe = false);
void update_custom_name(types::NbtMap& data);
void revert_custom_name(types::NbtMap& data);
}  // namespace v1488

namespace v1494 {
void register_version(types::Registry& registry);
// Enchantment numbers to their ids ("null" for a number without one), and back.
void rewrite_enchant_ids(types::NbtValue::List& list);
void restore_enchant_ids(types::NbtValue::List& list);
}  // namespace v1494

namespace v1500 {
void update_dummy(types::NbtMap& dummy, types::EncodedVersion from, types::EncodedVersion to);
void revert_dummy(types::NbtMap& dummy, types::EncodedVersion from, types::EncodedVersion to);
}  // namespace v1500

namespace v1510 {
void register_version(types::Registry& registry);
}  // namespace v1510

namespace v1803 {
void register_version(types::Registry& registry);
// The JSON string literal of a text with the HTML-safe escapes the game writes lore lines with.
std::string html_safe_json_literal(std::string_view text);
}  // namespace v1803

namespace v1904 {
void split_cat(types::NbtMap& ocelot, types::EncodedVersion from, types::EncodedVersion to);
void revert_cat(types::NbtMap& cat, types::EncodedVersion from, types::EncodedVersion to);
void revert_ocelot(types::NbtMap& ocelot, types::EncodedVersion from, types::EncodedVersion to);
}  // namespace v1904

// Also the callbacks of 1909, 1914 and 1917, which the build registers.
namespace v1906 {
void register_version(types::Registry& registry);
// The `CustomName` walker and the `Items` list, for one block entity id.
void register_named_inventory(types::Registry& registry, std::string_view id);
void jigsaw_walker(const types::Registry& registry, types::NbtMap& jigsaw, types::EncodedVersion from,
                   types::EncodedVersion to);
void update_loot_table(types::NbtMap& chest, types::EncodedVersion from, types::EncodedVersion to);
void revert_loot_table(types::NbtMap& chest, types::EncodedVersion from, types::EncodedVersion to);
void update_cat_type(types::NbtMap& cat, types::EncodedVersion from, types::EncodedVersion to);
void revert_cat_type(types::NbtMap& cat, types::EncodedVersion from, types::EncodedVersion to);
}  // namespace v1906

namespace v1918 {
// Profession, career and level to `VillagerData`, and back with what the older form cannot hold.
void convert(types::NbtMap& villager);
void revert(types::NbtMap& villager);
void convert_villager(types::NbtMap& villager, types::EncodedVersion from, types::EncodedVersion to);
void revert_villager(types::NbtMap& villager, types::EncodedVersion from, types::EncodedVersion to);
}  // namespace v1918

// Also the callbacks of 1948 to 1963, which the build registers.
namespace v1929 {
void register_version(types::Registry& registry);
void ominous_banner_item(types::NbtMap& banner, types::EncodedVersion from, types::EncodedVersion to);
void illager_banner_item(types::NbtMap& banner, types::EncodedVersion from, types::EncodedVersion to);
void ominous_banner(types::NbtMap& banner, types::EncodedVersion from, types::EncodedVersion to);
void illager_banner(types::NbtMap& banner, types::EncodedVersion from, types::EncodedVersion to);
void villager_experience(types::NbtMap& villager, types::EncodedVersion from, types::EncodedVersion to);
void zombie_villager_experience(types::NbtMap& zombie, types::EncodedVersion from, types::EncodedVersion to);
void forget_golem_gossip(types::NbtMap& villager, types::EncodedVersion from, types::EncodedVersion to);
void golem_gossip_lost(types::NbtMap& villager, types::EncodedVersion from, types::EncodedVersion to);
}  // namespace v1929

namespace v2100 {
void beehive_walker(const types::Registry& registry, types::NbtMap& hive, types::EncodedVersion from,
                    types::EncodedVersion to);
}  // namespace v2100

namespace v2501 {
void register_version(types::Registry& registry);
types::ConverterFn recipes_used_converter();
types::ConverterFn recipes_used_reverse_converter();
// The walker of a furnace's items and name.
types::Walker register_furnace();
}  // namespace v2501

namespace v2503 {
void register_version(types::Registry& registry);
// One side of a wall back to "true"/"false", with a loss where the side was not "none" or "low".
void change_wall_property_reverse(types::NbtMap& properties, std::string_view side);
}  // namespace v2503

namespace v2505 {
void register_version(types::Registry& registry);
}  // namespace v2505

namespace v2511 {
void register_version(types::Registry& registry);
// A thrown item's `owner` {M, L} to `OwnerUUID`; an owner with a zero half goes.
void throwable(types::NbtMap& entity);
}  // namespace v2511

// UUID fields in each of their older forms to four ints, and back to the same form.
namespace v2514 {
void register_version(types::Registry& registry);
void replace_uuid_least_most(types::NbtMap& data, std::string_view prefix, std::string_view new_key);
void restore_uuid_least_most(types::NbtMap& data, std::string_view prefix, std::string_view new_key);
void replace_uuid_ml_tag(types::NbtMap& data, std::string_view old_key, std::string_view new_key);
void restore_uuid_ml_tag(types::NbtMap& data, std::string_view old_key, std::string_view new_key);
void replace_uuid_string(types::NbtMap& data, std::string_view old_key, std::string_view new_key);
void restore_uuid_string(types::NbtMap& data, std::string_view old_key, std::string_view new_key);
// Attribute modifiers and the leash of a living entity.
void update_mob(types::NbtMap& entity);
void restore_mob(types::NbtMap& entity);
}  // namespace v2514

namespace v2516 {
void convert_gossips(types::NbtMap& villager, types::EncodedVersion from, types::EncodedVersion to);
void restore_gossips(types::NbtMap& villager, types::EncodedVersion from, types::EncodedVersion to);
}  // namespace v2516

namespace v2518 {
void register_version(types::Registry& registry);
}  // namespace v2518

namespace v2523 {
void register_version(types::Registry& registry);
// A legacy attribute name under `key` to its id, and back to the canonical legacy name.
void rename_string(types::NbtMap& data, std::string_view key);
void rename_string_back(types::NbtMap& data, std::string_view key);
}  // namespace v2523

// Also the callbacks of 2529, 2533 and 2535, which the build registers.
namespace v2531 {
void register_version(types::Registry& registry);
// How many of the 81 older wire states upgrade to this one.
int preimage_count(std::string_view east, std::string_view west, std::string_view north, std::string_view south);
void update_strider(types::NbtMap& strider, types::EncodedVersion from, types::EncodedVersion to);
void update_follow_range(types::NbtMap& villager, types::EncodedVersion from, types::EncodedVersion to);
void revert_follow_range(types::NbtMap& villager, types::EncodedVersion from, types::EncodedVersion to);
void update_shulker(types::NbtMap& shulker, types::EncodedVersion from, types::EncodedVersion to);
void revert_shulker(types::NbtMap& shulker, types::EncodedVersion from, types::EncodedVersion to);
}  // namespace v2531

// Also the sculk sensor walker of 2684 (and the warden's of 3081).
namespace v2679 {
void split_cauldron(types::NbtMap& state, types::EncodedVersion from, types::EncodedVersion to);
void merge_cauldron(types::NbtMap& state, types::EncodedVersion from, types::EncodedVersion to);
void listener_walker(const types::Registry& registry, types::NbtMap& data, types::EncodedVersion from,
                     types::EncodedVersion to);
}  // namespace v2679

namespace v2702 {
void convert_arrow(types::NbtMap& arrow, types::EncodedVersion from, types::EncodedVersion to);
void revert_arrow(types::NbtMap& arrow, types::EncodedVersion from, types::EncodedVersion to);
}  // namespace v2702

namespace v2831 {
void register_version(types::Registry& registry);
}  // namespace v2831

// Also the registration of 2843.
namespace v2838 {
void register_version(types::Registry& registry);
void register_2843(types::Registry& registry);
}  // namespace v2838

// Also the sculk shrieker walker of 3078 and the registration of 3084.
namespace v3083 {
void register_version(types::Registry& registry);
void register_3084(types::Registry& registry);
void listener_value_walker(const types::Registry& registry, types::NbtMap& data, types::EncodedVersion from,
                           types::EncodedVersion to);
}  // namespace v3083

// Also the callbacks of 3087 to 3097.
namespace v3086 {
void update_cat(types::NbtMap& cat, types::EncodedVersion from, types::EncodedVersion to);
void revert_cat(types::NbtMap& cat, types::EncodedVersion from, types::EncodedVersion to);
void update_frog(types::NbtMap& frog, types::EncodedVersion from, types::EncodedVersion to);
void revert_frog(types::NbtMap& frog, types::EncodedVersion from, types::EncodedVersion to);
void update_painting(types::NbtMap& painting, types::EncodedVersion from, types::EncodedVersion to);
void revert_painting(types::NbtMap& painting, types::EncodedVersion from, types::EncodedVersion to);
void update_goat(types::NbtMap& goat, types::EncodedVersion from, types::EncodedVersion to);
void revert_goat(types::NbtMap& goat, types::EncodedVersion from, types::EncodedVersion to);
void update_goat_horn(types::NbtMap& horn, types::EncodedVersion from, types::EncodedVersion to);
void revert_goat_horn(types::NbtMap& horn, types::EncodedVersion from, types::EncodedVersion to);
void drop_filtered_book(types::NbtMap& book, types::EncodedVersion from, types::EncodedVersion to);
void drop_filtered_sign(types::NbtMap& sign, types::EncodedVersion from, types::EncodedVersion to);
void update_british(types::NbtMap& cat, types::EncodedVersion from, types::EncodedVersion to);
void revert_british(types::NbtMap& cat, types::EncodedVersion from, types::EncodedVersion to);
}  // namespace v3086

// ---- Data versions 3209 to 3814 (1.19.3 to 1.20.5). ----

namespace v3209 {
void register_version(types::Registry& registry);
}  // namespace v3209

namespace v3322 {
void register_version(types::Registry& registry);
}  // namespace v3322

// The walkers of 3325, which the build registers.
namespace v3325 {
void block_display_walker(const types::Registry& registry, types::NbtMap& display, types::EncodedVersion from,
                          types::EncodedVersion to);
void text_display_walker(const types::Registry& registry, types::NbtMap& display, types::EncodedVersion from,
                         types::EncodedVersion to);
}  // namespace v3325

namespace v3327 {
void register_version(types::Registry& registry);
}  // namespace v3327

namespace v3438 {
void register_version(types::Registry& registry);
}  // namespace v3438

namespace v3439 {
void register_version(types::Registry& registry);
// The sign's lines, colour and glow to a front and a back side, and back.
void sign_tile_updater(types::NbtMap& sign, types::EncodedVersion from, types::EncodedVersion to);
void sign_tile_reverter(types::NbtMap& sign, types::EncodedVersion from, types::EncodedVersion to);
}  // namespace v3439

namespace v3448 {
void register_version(types::Registry& registry);
}  // namespace v3448

// The sign converters of 3564, which the build registers.
namespace v3564 {
void convert_sign(types::NbtMap& sign, types::EncodedVersion from, types::EncodedVersion to);
void reverse_sign(types::NbtMap& sign, types::EncodedVersion from, types::EncodedVersion to);
}  // namespace v3564

namespace v3568 {
void register_version(types::Registry& registry);
}  // namespace v3568

namespace v3682 {
void register_version(types::Registry& registry);
}  // namespace v3682

namespace v3683 {
void register_version(types::Registry& registry);
}  // namespace v3683

namespace v3685 {
void register_version(types::Registry& registry);
// The walkers of one arrow-like entity: the block it sticks in and the item it carries.
void register_arrow_entity(types::Registry& registry, std::string_view id);
}  // namespace v3685

// The trial spawner walker of 3689, which the build registers.
namespace v3689 {
void trial_spawner_walker(const types::Registry& registry, types::NbtMap& spawner, types::EncodedVersion from,
                          types::EncodedVersion to);
}  // namespace v3689

namespace v3803 {
void register_version(types::Registry& registry);
// "sweeping" to "minecraft:sweeping"; a text with a colon, an empty one or one with other
// characters comes back as it is.
std::string correct_namespace(std::string_view id);
}  // namespace v3803

// The vault walker of 3807, which the build registers.
namespace v3807 {
void vault_walker(const types::Registry& registry, types::NbtMap& vault, types::EncodedVersion from,
                  types::EncodedVersion to);
}  // namespace v3807

namespace v3808 {
void register_version(types::Registry& registry);
}  // namespace v3808

namespace v3809 {
void register_version(types::Registry& registry);
}  // namespace v3809

// The wolf converters of 3812, which the build registers.
namespace v3812 {
void update_wolf(types::NbtMap& wolf, types::EncodedVersion from, types::EncodedVersion to);
void revert_wolf(types::NbtMap& wolf, types::EncodedVersion from, types::EncodedVersion to);
}  // namespace v3812

namespace v3813 {
void register_version(types::Registry& registry);
// A block position {X, Y, Z} under `key` to the int array [X, Y, Z], and back; any other value stays.
void flatten_block_pos(types::NbtMap& data, std::string_view key);
void unflatten_block_pos(types::NbtMap& data, std::string_view key);
}  // namespace v3813

namespace v3814 {
void register_version(types::Registry& registry);
}  // namespace v3814

// ---- Data versions 3818 to 4061 (1.20.5 to 1.21.2). ----

namespace v3818 {
void register_version(types::Registry& registry);
// The walker of an item's components compound, up to 4059.
void data_components_walk(const types::Registry& registry, types::NbtMap& components, types::EncodedVersion from,
                          types::EncodedVersion to);
// The `blocks` of one block predicate: one name or a list of names.
void walk_block_predicates(const types::Registry& registry, types::NbtMap& predicate, types::EncodedVersion from,
                           types::EncodedVersion to);
}  // namespace v3818

namespace v3820 {
void register_version(types::Registry& registry);
// At most 16 characters, each printable ASCII without the space.
bool valid_profile_name(std::string_view name);
// "minecraft:lodestone_target" {pos, dimension, ...} of an item stack's components to
// "minecraft:lodestone_tracker" {target: {pos, dimension}, ...}, and back.
void update_lodestone(types::NbtMap& stack, types::EncodedVersion from, types::EncodedVersion to);
void revert_lodestone(types::NbtMap& stack, types::EncodedVersion from, types::EncodedVersion to);
}  // namespace v3820

namespace v3825 {
void register_version(types::Registry& registry);
// The "translate" key of a JSON text component; nothing for other text.
std::optional<std::string> retrieve_translation_string(std::string_view text);
}  // namespace v3825

// The trade converter of 3828, which the build registers.
namespace v3828 {
void drop_empty_second_price(types::NbtMap& trade, types::EncodedVersion from, types::EncodedVersion to);
}  // namespace v3828

// The brushable block converter of 3833, which the build registers.
namespace v3833 {
void drop_empty_item(types::NbtMap& block, types::EncodedVersion from, types::EncodedVersion to);
}  // namespace v3833

namespace v3938 {
// The walkers of one arrow id; the build calls it for each arrow.
void register_arrow(types::Registry& registry, std::string_view id);
}  // namespace v3938

namespace v3945 {
void register_version(types::Registry& registry);
// Legacy-identity modifiers to id-keyed ones; a later modifier of an id replaces the earlier in place.
types::NbtValue::List remap_modifiers(types::NbtValue::List&& modifiers);
// One id-keyed modifier back to its uuid or name, reporting what cannot be told apart.
void unremap_modifier(types::NbtMap& modifier);
// Hexadecimal UUID text (hyphens anywhere) to four ints; nothing unless 32 hexadecimal digits.
std::optional<types::NbtValue::IntArray> uuid_string_to_ints(std::string_view text);
}  // namespace v3945

// The ominous banner converters of 4054, which the build registers for the block entity and the item.
namespace v4054 {
void convert_components(types::NbtMap& data, types::EncodedVersion from, types::EncodedVersion to);
void reverse_convert_components(types::NbtMap& data, types::EncodedVersion from, types::EncodedVersion to);
}  // namespace v4054

namespace v4055 {
void register_version(types::Registry& registry);
// The namespace correction of attribute ids; text that is not a valid id comes back unchanged.
std::string correct_namespace(std::string_view text);
// The attribute id under `key` without its group prefix, and back.
void rename_string(types::NbtMap& data, std::string_view key);
void rename_string_inverse(types::NbtMap& data, std::string_view key);
}  // namespace v4055

namespace v4059 {
void register_version(types::Registry& registry);
void walk(const types::Registry& registry, types::NbtMap& components, types::EncodedVersion from,
          types::EncodedVersion to);
void walk_can_predicates(const types::Registry& registry, types::NbtMap& component, types::EncodedVersion from,
                         types::EncodedVersion to);
}  // namespace v4059

// The trial spawner converters of 4061, which the build registers.
namespace v4061 {
struct Preset {
  std::string id;  // "minecraft:trial_chamber/breeze"
  types::NbtMap normal;
  // The ominous configuration as written (also what a downgrade writes), merged over the normal
  // one, and merged without the fields that hold the game's defaults.
  std::array<types::NbtMap, 3> ominous;
};
// The fourteen presets, read once from the text compiled into the program.
const std::vector<Preset>& presets();
std::optional<types::NbtMap> parse_snbt(std::string_view text);
// A copy of `base` with `overlay` laid over it; compounds merge deeply, anything else is replaced.
types::NbtMap merge(const types::NbtMap& base, const types::NbtMap& overlay);
void references_from_presets(types::NbtMap& spawner, types::EncodedVersion from, types::EncodedVersion to);
void presets_from_references(types::NbtMap& spawner, types::EncodedVersion from, types::EncodedVersion to);
}  // namespace v4061

// ---- Data versions 4064 to 4763. ----

namespace v4064 {
void register_version(types::Registry& registry);
}  // namespace v4064

namespace v4067 {
void register_version(types::Registry& registry);
}  // namespace v4067

namespace v4068 {
void register_version(types::Registry& registry);
// A lock string moved from `old_key` to a predicate on the key item's custom name under `new_key`.
void convert_lock(types::NbtMap& data, std::string_view old_key, std::string_view new_key);
void reverse_convert_lock(types::NbtMap& data, std::string_view legacy_key, std::string_view current_key);
// The custom name text of a lock: quotes and backslashes behind a backslash, and back.
std::string escape_lock(std::string_view text);
std::string unescape_lock(std::string_view text);
}  // namespace v4068

// Salmon size of 4081, which the build registers.
namespace v4081 {
void update_salmon(types::NbtMap& salmon, types::EncodedVersion from, types::EncodedVersion to);
}  // namespace v4081

namespace v4173 {
void register_version(types::Registry& registry);
}  // namespace v4173

namespace v4175 {
void register_version(types::Registry& registry);
}  // namespace v4175

namespace v4176 {
void register_version(types::Registry& registry);
// Drops the predicate an empty legacy lock became: a custom name of the text "".
void fix_invalid_lock(types::NbtMap& data, std::string_view key);
}  // namespace v4176

// Furnace time counters of 4181, which the build registers for each furnace kind.
namespace v4181 {
void update_furnace(types::NbtMap& furnace, types::EncodedVersion from, types::EncodedVersion to);
void revert_furnace(types::NbtMap& furnace, types::EncodedVersion from, types::EncodedVersion to);
}  // namespace v4181

namespace v4187 {
void register_version(types::Registry& registry);
}  // namespace v4187

// The first text component walker, at step 1 of 4290, which the build registers.
namespace v4290 {
void text_component_walker(const types::Registry& registry, types::NbtMap& text, types::EncodedVersion from,
                           types::EncodedVersion to);
}  // namespace v4290

namespace v4291 {
void register_version(types::Registry& registry);
}  // namespace v4291

namespace v4292 {
void register_version(types::Registry& registry);
// Whether an open_url value keeps its click event: a scheme of http or https, any letter case.
bool is_allowed_url(std::string_view url);
// Whether a command holds no control character, no DEL and no section sign.
bool is_allowed_command(std::string_view command);
// A change_page value as an int: numbers by their low 32 bits, text as a decimal int.
std::optional<std::int32_t> page_number(const types::NbtValue& value);
}  // namespace v4292

namespace v4293 {
void register_version(types::Registry& registry);
}  // namespace v4293

namespace v4294 {
void register_version(types::Registry& registry);
}  // namespace v4294

// The cloud potion scale of 4296, which the build registers.
namespace v4296 {
void update_cloud(types::NbtMap& cloud, types::EncodedVersion from, types::EncodedVersion to);
void revert_cloud(types::NbtMap& cloud, types::EncodedVersion from, types::EncodedVersion to);
}  // namespace v4296

namespace v4299 {
void register_version(types::Registry& registry);
}  // namespace v4299

namespace v4300 {
void register_version(types::Registry& registry);
}  // namespace v4300

namespace v4301 {
void register_version(types::Registry& registry);
}  // namespace v4301

namespace v4302 {
void register_version(types::Registry& registry);
}  // namespace v4302

namespace v4303 {
void register_version(types::Registry& registry);
}  // namespace v4303

namespace v4305 {
void register_version(types::Registry& registry);
}  // namespace v4305

namespace v4306 {
void register_version(types::Registry& registry);
}  // namespace v4306

namespace v4307 {
void register_version(types::Registry& registry);
}  // namespace v4307

namespace v4314 {
void register_version(types::Registry& registry);
}  // namespace v4314

namespace v4420 {
void register_version(types::Registry& registry);
}  // namespace v4420

namespace v4424 {
void register_version(types::Registry& registry);
}  // namespace v4424

namespace v4439 {
void register_version(types::Registry& registry);
}  // namespace v4439

// The copper golem's oxidation stage of 4535, which the build registers.
namespace v4535 {
void update_golem(types::NbtMap& golem, types::EncodedVersion from, types::EncodedVersion to);
void revert_golem(types::NbtMap& golem, types::EncodedVersion from, types::EncodedVersion to);
// The text between double quotes, quotes and backslashes inside behind a backslash.
std::string quoted(std::string_view text);
}  // namespace v4535

namespace v4649 {
void register_version(types::Registry& registry);
}  // namespace v4649

// Villagers marked as finalised at 4763, which the build registers.
namespace v4763 {
void finalize_villager(types::NbtMap& villager, types::EncodedVersion from, types::EncodedVersion to);
void revert_villager(types::NbtMap& villager, types::EncodedVersion from, types::EncodedVersion to);
}  // namespace v4763

}  // namespace kelvara::dataconverter::versions
