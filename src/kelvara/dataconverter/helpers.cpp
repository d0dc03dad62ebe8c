/*
 * Turns rename rules into converters over NBT data, completes identifiers that lack a namespace,
 * and writes JSON text components. A RenameSpec holds a table or functions; forward() and
 * reverse() make a renamer from it, a converter wraps that renamer for one shape of data, and the
 * register functions append the converter to a type's lists under an encoded version. A renamer
 * answers nullopt for a name it does not know, and the converters then leave the data as it was.
 * The converters run long after registration, so whatever they capture must still be alive then.
 */
#include "kelvara/dataconverter/helpers.hpp"

#include <unordered_map>

#include <fmt/format.h>

#include "kelvara/dataconverter/registry.hpp"
#include "tervane_json/json.hpp"
#include "tervane_json/value.hpp"

namespace kelvara::dataconverter::helpers {

namespace {

using types::EncodedVersion;
using types::NbtMap;
using types::NbtValue;

using NameMap = std::unordered_map<std::string, std::string, nbt::SeededHash, std::equal_to<>>;

// The map moves into the closure, so the renamer carries its own names and needs nothing from the
// table afterwards.
RenameFn map_table_renamer(NameMap map) {
  return types::make_renamer([map = std::move(map)](std::string_view name) -> std::optional<std::string> {
    auto it = map.find(name);
    if (it == map.end()) return std::nullopt;
    return it->second;
  });
}

// For the pair ("a", "b") the forward map holds a -> b and the reverse map b -> a. The texts are
// copied into the map, which gets a hash seed of its own.
RenameFn table_renamer(std::span<const RenamePair> table, bool forward) {
  NameMap map(table.size(), nbt::SeededHash{nbt::fresh_seed()});
  for (const auto& [old_name, new_name] : table) {
    // emplace keeps the first value of a repeated key.
    if (forward)
      map.emplace(std::string(old_name), std::string(new_name));
    else
      map.emplace(std::string(new_name), std::string(old_name));
  }
  return map_table_renamer(std::move(map));
}

// Stands in for a null side, so converters can dereference their renamer without a check. The one
// instance is shared by every caller.
RenameFn no_rename() {
  static const RenameFn none = types::make_renamer([](std::string_view) -> std::optional<std::string> { return {}; });
  return none;
}

// The closure keeps key as a view, not a copy, so it must point at text that outlives the
// converter; the callers here pass literals. A field that get_string does not return is left
// alone.
ConverterFn field_rename_converter(std::string_view key, const RenameFn& rename) {
  return [key, rename](NbtMap& data, EncodedVersion, EncodedVersion) {
    auto name = data.get_string(key);
    if (!name) return;
    if (auto renamed = (*rename)(std::string(*name))) data.set_string(key, std::move(*renamed));
  };
}

bool valid_namespace_byte(char c) {
  return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '-' || c == '.';
}

}  // namespace

RenameSpec::RenameSpec(RenameFn forward) : forward_(std::move(forward)), reverse_(no_rename()) {}

// A rule with pairs of its own must point table_ at the copied vector, since the other rule's
// vector may die first. This relies on owned_ being declared before table_ and so being built
// first. A borrowed table is simply shared.
RenameSpec::RenameSpec(const RenameSpec& other)
    : owned_(other.owned_),
      table_(other.owned_.empty() ? other.table_ : std::span<const RenamePair>(owned_)),
      forward_(other.forward_),
      reverse_(other.reverse_) {}

// A function rule with a missing side renames nothing on that side.
RenameFn RenameSpec::forward() const {
  // Two empty sides mean the table form. A rule made from two null functions also lands here and,
  // with an empty table, renames nothing.
  if (!forward_ && !reverse_) return table_renamer(table_, true);
  return forward_ ? forward_ : no_rename();
}

RenameFn RenameSpec::reverse() const {
  if (!forward_ && !reverse_) return table_renamer(table_, false);
  return reverse_ ? reverse_ : no_rename();
}

// Both directions are filed under the same encoded point, so a downgrade across it undoes what the
// upgrade did.
void register_value_rename(MCValueType& type, std::int32_t version, std::int32_t step, const RenameSpec& rule) {
  const EncodedVersion at = types::encode(version, static_cast<std::uint32_t>(step));
  type.converters.push_back({at, value_rename_converter(rule.forward())});
  type.reverse_converters.push_back({at, value_rename_converter(rule.reverse())});
}

// The two renamers are made once and shared by all three types; asking the rule again for each
// type would build a new map every time.
void register_block_rename(Registry& registry, std::int32_t version, const RenameSpec& rule) {
  const RenameFn forward = rule.forward();
  const RenameFn reverse = rule.reverse();
  register_value_rename(registry.block_name, version, 0, RenameSpec(forward, reverse));
  const EncodedVersion at = types::encode(version, 0);
  registry.block_state.converters.push_back({at, name_field_rename_converter(forward)});
  registry.block_state.reverse_converters.push_back({at, name_field_rename_converter(reverse)});
  registry.flat_block_state.converters.push_back({at, flat_state_rename_converter(forward)});
  registry.flat_block_state.reverse_converters.push_back({at, flat_state_rename_converter(reverse)});
}

void register_entity_rename(Registry& registry, std::int32_t version, const RenameSpec& rule) {
  const EncodedVersion at = types::encode(version, 0);
  registry.entity.converters.push_back({at, id_field_rename_converter(rule.forward())});
  registry.entity.reverse_converters.push_back({at, id_field_rename_converter(rule.reverse())});
  register_value_rename(registry.entity_name, version, 0, rule);
}

void register_entity_rename(Registry& registry, std::int32_t version, const RenameFn& forward) {
  register_entity_rename(registry, version, RenameSpec(forward));
}

ValueConverterFn value_rename_converter(const RenameFn& rename) {
  return [rename](NbtValue& value, EncodedVersion, EncodedVersion) {
    auto* text = value.get_if<std::string>();
    if (!text) return;
    if (auto renamed = (*rename)(*text)) *text = std::move(*renamed);
  };
}

ConverterFn name_field_rename_converter(const RenameFn& rename) { return field_rename_converter("Name", rename); }
ConverterFn id_field_rename_converter(const RenameFn& rename) { return field_rename_converter("id", rename); }

// In "minecraft:grass_path[snowy=false]" the bracket is at 20, so the first 20 characters are
// looked up and the rest is put back after the new name.
ValueConverterFn flat_state_rename_converter(const RenameFn& rename) {
  return [rename](NbtValue& value, EncodedVersion, EncodedVersion) {
    auto* text = value.get_if<std::string>();
    if (!text || text->empty()) return;
    // A bracket or brace at the very start does not end the name.
    std::size_t end = text->size();
    for (char c : {'[', '{'}) {
      // The nearer delimiter wins: in "a{x:[1]}" the brace at 1 beats the bracket at 4.
      const std::size_t at = text->find(c);
      if (at != std::string::npos && at != 0) end = std::min(end, at);
    }
    if (auto renamed = (*rename)(std::string_view(*text).substr(0, end)))
      *text = std::move(*renamed) + text->substr(end);
  };
}

ConverterFn enforce_namespaced_id_hook(std::string_view key) {
  return [key](NbtMap& data, EncodedVersion, EncodedVersion) {
    auto id = data.get_string(key);
    // An empty id has to stop here, because correct_namespace would turn it into "minecraft:".
    if (!id || id->empty()) return;
    std::string corrected = correct_namespace(*id);
    if (corrected != *id) data.set_string(key, std::move(corrected));
  };
}

ValueConverterFn enforce_namespaced_value_hook() {
  return [](NbtValue& value, EncodedVersion, EncodedVersion) {
    auto* text = value.get_if<std::string>();
    if (!text || text->empty()) return;
    std::string corrected = correct_namespace(*text);
    if (corrected != *text) *text = std::move(corrected);
  };
}

// Splits at the first colon only, so in "a:b:c" the path is "b:c", whose colon is not allowed, and
// the text comes back unchanged. An empty namespace passes the check, which leaves ":stone" as it
// is.
std::string correct_namespace(std::string_view id) {
  std::string_view ns = "minecraft";
  std::string_view path = id;
  if (auto colon = id.find(':'); colon != std::string_view::npos) {
    ns = id.substr(0, colon);
    path = id.substr(colon + 1);
  }
  for (char c : ns)
    if (!valid_namespace_byte(c)) return std::string(id);
  for (char c : path)
    if (!valid_namespace_byte(c) && c != '/') return std::string(id);
  return fmt::format("{}:{}", ns, path);
}

// Only text that looks like a string, object or array is parsed, so 123 or true stays literal
// text. Text that fails to parse is wrapped whole.
std::string convert_from_lenient(std::string_view text) {
  if (text.empty() || text == "null") return create_plain_text_component("");
  // The size check keeps a lone quote from counting as both the opening and the closing one.
  const bool quoted = text.size() >= 2 && text.front() == '"' && text.back() == '"';
  const bool object = text.front() == '{' && text.back() == '}';
  const bool array = text.front() == '[' && text.back() == ']';
  if (quoted || object || array) {
    if (auto parsed = tervane_json::parse(text)) {
      // A JSON string is unwrapped into a text component; an object or array is already a
      // component and is only written out again.
      if (auto content = parsed->ref().as_string()) return create_plain_text_component(*content);
      return parsed->dump();
    }
  }
  return create_plain_text_component(text);
}

std::string create_plain_text_component(std::string_view text) {
  auto component = tervane_json::Value::object();
  component.set("text", tervane_json::Value(text));
  return component.dump();
}

std::string create_translatable_component(std::string_view key) {
  auto component = tervane_json::Value::object();
  component.set("translate", tervane_json::Value(key));
  return component.dump();
}

}  // namespace kelvara::dataconverter::helpers
