// Data version 4068 (1.21.2): a container lock is no longer a plain string but a predicate on the
// key item, which tests the item's custom name.
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

#include "kelvara/dataconverter/loss.hpp"
#include "kelvara/dataconverter/registry.hpp"
#include "kelvara/dataconverter/versions/modules.hpp"

namespace kelvara::dataconverter::versions::v4068 {

namespace {

using types::EncodedVersion;
using types::NbtMap;

// Turns a lock string into a nested compound, components holding a custom name, and back into a
// string. convert_lock and reverse_convert_lock do this for any map and pair of keys, using
// escape_lock and unescape_lock on the text. register_version applies them to the components of
// item stacks, where the key stays the same, and to block entities, where its spelling changes.
constexpr std::int32_t kVersion = 4068;
constexpr std::string_view kCustomName = "minecraft:custom_name";

void dropped(std::string_view message) {
  loss::report_loss(kVersion, loss::LossKind::ComponentDropped, false, message);
}

}  // namespace

// Puts a backslash before each quote and backslash, so the text say "hi" becomes say \"hi\".
std::string escape_lock(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    if (c == '"' || c == '\\') out += '\\';
    out += c;
  }
  return out;
}

// A backslash before anything but a quote or a backslash, or at the very end, stays as written.
std::string unescape_lock(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\\' && i + 1 < text.size() && (text[i + 1] == '"' || text[i + 1] == '\\')) {
      // The increment consumes both characters of the pair, so an escaped backslash cannot also
      // escape what follows it: \\" gives \".
      out += text[++i];
      continue;
    }
    out += text[i];
  }
  return out;
}

void convert_lock(NbtMap& data, std::string_view old_key, std::string_view new_key) {
  // The old value is taken out before the new one is written, because both keys are the same for
  // items. An empty string, or a value that is not a string, leaves no lock behind.
  const auto value = data.remove(old_key);
  const std::string* text = value ? value->get_if<std::string>() : nullptr;
  if (!text || text->empty()) return;
  NbtMap components;
  components.set_string(kCustomName, escape_lock(*text));
  NbtMap predicate;
  predicate.set_map("components", std::move(components));
  data.set_map(new_key, std::move(predicate));
}

// The current key is removed in every case. A predicate without a custom name string is reported
// and leaves no legacy lock.
void reverse_convert_lock(NbtMap& data, std::string_view legacy_key, std::string_view current_key) {
  const auto value = data.remove(current_key);
  if (!value) return;
  const NbtMap* predicate = value->as_map();
  if (!predicate) {
    dropped("lock predicate was not a compound and cannot be represented as a legacy lock string");
    return;
  }
  const NbtMap* components = predicate->get_map("components");
  const auto name = components ? components->get_string(kCustomName) : std::nullopt;
  if (!name) {
    dropped("lock predicate had no components.minecraft:custom_name string; dropped unsupported lock predicate");
    return;
  }
  // Extra conditions are reported, yet the name is still restored. Both maps must have exactly one
  // entry to pass without a report.
  if (predicate->size() != 1 || components->size() != 1)
    dropped(
        "lock predicate had fields beyond components.minecraft:custom_name; dropped extras while restoring legacy "
        "lock string");
  data.set_string(legacy_key, unescape_lock(*name));
}

void register_version(types::Registry& r) {
  const auto at = types::encode(kVersion, 0);
  r.item_stack.converters.push_back({at, [](NbtMap& item, EncodedVersion, EncodedVersion) {
                                       if (NbtMap* c = item.get_map_mut("components"))
                                         convert_lock(*c, "minecraft:lock", "minecraft:lock");
                                     }});
  r.item_stack.reverse_converters.push_back({at, [](NbtMap& item, EncodedVersion, EncodedVersion) {
                                               if (NbtMap* c = item.get_map_mut("components"))
                                                 reverse_convert_lock(*c, "minecraft:lock", "minecraft:lock");
                                             }});
  r.tile_entity.converters.push_back(
      {at, [](NbtMap& block, EncodedVersion, EncodedVersion) { convert_lock(block, "Lock", "lock"); }});
  r.tile_entity.reverse_converters.push_back(
      {at, [](NbtMap& block, EncodedVersion, EncodedVersion) { reverse_convert_lock(block, "Lock", "lock"); }});
}

}  // namespace kelvara::dataconverter::versions::v4068
