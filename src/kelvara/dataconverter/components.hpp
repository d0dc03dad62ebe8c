#pragma once
// Item stacks across data version 3818, where the free-form legacy "tag" gave way to typed data
// components. `convert_item` upgrades one legacy stack ("id", "Count", optional "tag") to the
// component form ("id", "count", optional "components"); whatever no step understands stays in the
// tag and ends up, verbatim, in "minecraft:custom_data". Values nested in the components made here
// (contained items, block-entity and entity data, text) keep their legacy form; the version
// module's walkers convert them.
//
//   NbtMap upgraded = convert_item(legacy_stack);  // never fails; reports nothing
//   NbtMap legacy = unconvert_item(upgraded);       // what the legacy tag cannot hold is a loss
//
// The builders take the working record of one conversion and move one component's worth of data
// between the legacy tag and the components. Downgrade losses go to the thread's loss session,
// all at data version 3818 with the kind `component_dropped`.

#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "kelvara/nbt.hpp"

namespace kelvara::dataconverter::components {

using nbt::NbtMap;
using nbt::NbtValue;

struct TransientItemStack {
  std::string item_id;
  std::int32_t count = 0;
  NbtMap components;
  NbtMap tag;
  NbtMap rest;  // the stack without "id", "Count" and "tag"

  // Removes `key` whatever its kind; its text when it was a string.
  std::optional<std::string> tag_remove_string(std::string_view key);
  // An empty list is dropped; anything else moves to `component`.
  void tag_migrate_non_empty_list(std::string_view key, std::string_view component);
};

NbtMap convert_item(const NbtMap& stack);

void convert_enchantments(TransientItemStack& item, std::string_view key, std::string_view component, bool hide);
void convert_block_state_predicates(TransientItemStack& item, std::string_view key, std::string_view component,
                                    bool hide);
// "name[key=value,...]{nbt}" as {"blocks", optional "state", optional "nbt"}.
NbtMap convert_block_state_predicate(std::string_view text);
void convert_map(TransientItemStack& item);
void convert_compass(TransientItemStack& item);
void convert_skull(TransientItemStack& item);
std::optional<NbtValue::List> convert_book_pages(TransientItemStack& item);
void convert_written_book(TransientItemStack& item);
void convert_writable_book(TransientItemStack& item);
void convert_firework_star(TransientItemStack& item);
void convert_firework_rocket(TransientItemStack& item);
void convert_firework_explosion(NbtValue& explosion);

// The downgrade.
struct ReverseItemStack {
  std::string item_id;
  NbtMap components;  // not yet converted; what is left at the end is reported
  NbtMap tag;
  NbtMap rest;  // the stack without "components", "id" and "count"
  std::int32_t count = 0;
  std::int32_t hide_flags = 0;

  void comp_migrate_to_tag(std::string_view component, std::string_view key);
  // Removes `component` and answers it when it is a compound; another kind goes back into the
  // components (and so is reported as unconverted).
  std::optional<NbtMap> take_compound(std::string_view component);
  // Removes `key` from the tag and answers it when it is a compound; another kind stays there.
  std::optional<NbtMap> take_tag_compound(std::string_view key);
};

NbtMap unconvert_item(const NbtMap& stack);

// One loss per field of `component` that is not among `known`.
void report_unconverted_component_fields(std::string_view label, const NbtMap& component,
                                         std::initializer_list<std::string_view> known);
void unconvert_enchantments(ReverseItemStack& item, std::string_view component, std::string_view key,
                            std::int32_t hide_bit);
void unconvert_block_state_predicates(ReverseItemStack& item, std::string_view component, std::string_view key,
                                      std::int32_t hide_bit);
void unconvert_compass(ReverseItemStack& item);
void unconvert_map(ReverseItemStack& item);
void unconvert_skull(ReverseItemStack& item);
// The raw text (empty when not a string) and the filtered text.
std::pair<std::string, std::optional<std::string>> unmake_filtered_text(const NbtMap& text);
// The legacy page list and the filtered pages by page index.
std::pair<NbtValue::List, NbtMap> unconvert_book_pages(const NbtValue::List& pages);
void unconvert_writable_book(ReverseItemStack& item);
void unconvert_written_book(ReverseItemStack& item);
void unconvert_firework_explosion(NbtValue& explosion);
void unconvert_firework_star(ReverseItemStack& item);
void unconvert_firework_rocket(ReverseItemStack& item);
void unconvert_potion(ReverseItemStack& item);
void unconvert_bucket(ReverseItemStack& item);

}  // namespace kelvara::dataconverter::components
