#pragma once
// Item stacks across data version 3818, where the free-form legacy "tag" gave way to typed data
// components. `convert_item` upgrades one legacy stack ("id", "Count", optional "tag") to the
// component form ("id", "count", optional "components"); whatever no step understands stays in the
// tag and ends up, verbatim, in "minecraft:custom_data". Values nested in the components made here
// (contained items, block-entity and entity data, text) keep their legacy form; the version
// module's walkers convert them.
//
//   NbtMap upgraded = convert_item(legacy_stack);  // never fails; reports nothing
//
// The builders take the working record of one upgrade, remove the legacy keys they consume from
// its tag and store their component.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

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

}  // namespace kelvara::dataconverter::components
