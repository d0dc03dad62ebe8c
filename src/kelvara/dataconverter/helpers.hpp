#pragma once
// Renames and identifiers. Most format changes rename a block, entity, item or biome; a rename
// rule (a table of (old, new) pairs, or a pair of functions) becomes forward and reverse converters
// on the right types. Also the namespace normaliser behind the namespace hooks, and the JSON text
// components that converters write where legacy plain text became JSON text.
//
//   register_block_rename(reg, 2680, RenameSpec({{"minecraft:grass_path", "minecraft:dirt_path"}}));
//   correct_namespace("stone");               // "minecraft:stone"
//   convert_from_lenient("Hello");            // {"text":"Hello"}

#include <array>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "kelvara/dataconverter/engine.hpp"

namespace kelvara::dataconverter::helpers {

using engine::MCValueType;
using types::ConverterFn;
using types::Registry;
using types::RenameFn;
using types::ValueConverterFn;

using RenamePair = std::pair<std::string_view, std::string_view>;  // static texts

class RenameSpec {
 public:
  // Table form: a static table stays borrowed until a direction is asked for.
  template <std::size_t N>
  RenameSpec(const std::array<RenamePair, N>& table) : table_(table) {}  // NOLINT: a table is a rule
  static RenameSpec borrowing(std::span<const RenamePair> table) { return RenameSpec(table, 0); }
  RenameSpec(std::initializer_list<RenamePair> table) : owned_(table), table_(owned_) {}
  RenameSpec(RenameFn forward, RenameFn reverse) : forward_(std::move(forward)), reverse_(std::move(reverse)) {}
  // One function renames on upgrade only: a downgrade leaves every name alone.
  RenameSpec(RenameFn forward);  // NOLINT: the conversion from one function
  RenameSpec(const RenameSpec& other);
  RenameSpec& operator=(const RenameSpec&) = delete;

  // A fresh renamer per call; for a table each owns its own map (the first pair of a name wins).
  RenameFn forward() const;
  RenameFn reverse() const;

 private:
  RenameSpec(std::span<const RenamePair> table, int) : table_(table) {}

  std::vector<RenamePair> owned_;
  std::span<const RenamePair> table_;
  RenameFn forward_;
  RenameFn reverse_;
};

void register_value_rename(MCValueType& type, std::int32_t version, std::int32_t step, const RenameSpec& rule);
// "BlockName", "BlockState" ("Name") and "FlatBlockState", forward and reverse, at (version, 0).
void register_block_rename(Registry& registry, std::int32_t version, const RenameSpec& rule);
// "Entity" ("id") and "EntityName", forward and reverse, at (version, 0).
void register_entity_rename(Registry& registry, std::int32_t version, const RenameSpec& rule);
void register_entity_rename(Registry& registry, std::int32_t version, const RenameFn& forward);

ValueConverterFn value_rename_converter(const RenameFn& rename);
ConverterFn name_field_rename_converter(const RenameFn& rename);
ConverterFn id_field_rename_converter(const RenameFn& rename);
// "name[props]" or "name{data}": only the name before the first '[' or '{' is renamed.
ValueConverterFn flat_state_rename_converter(const RenameFn& rename);

ConverterFn enforce_namespaced_id_hook(std::string_view key);
ValueConverterFn enforce_namespaced_value_hook();

// "stone" to "minecraft:stone"; text that is not a valid identifier comes back unchanged.
std::string correct_namespace(std::string_view id);

// Legacy text (plain, or JSON) as a JSON text component.
std::string convert_from_lenient(std::string_view text);
std::string create_plain_text_component(std::string_view text);
std::string create_translatable_component(std::string_view key);

}  // namespace kelvara::dataconverter::helpers
