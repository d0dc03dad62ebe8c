// Data version 2505 (1.16): each of a villager's brain memories is wrapped in a compound under
// `value`; the piglin's inventory is walked.
#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "kelvara/dataconverter/loss.hpp"
#include "kelvara/dataconverter/registry.hpp"
#include "kelvara/dataconverter/versions/modules.hpp"
#include "kelvara/dataconverter/walker.hpp"

namespace kelvara::dataconverter::versions::v2505 {

namespace {

using types::EncodedVersion;
using types::NbtMap;

// Puts each villager memory into a compound of its own under `value`, and takes it out again on
// the way back. Both directions reach the memories through memories_of and edit them in place, key
// by key. The way back must cope with entries that do not have the wrapped form, so it restores
// those as they are, and it reports a loss where a wrapper lacks `value` or holds more than that.
constexpr std::int32_t kVersion = 2505;

// Null when the brain is absent or empty or has no `memories` compound; both callers then change
// nothing.
NbtMap* memories_of(NbtMap& villager) {
  NbtMap* brain = villager.get_map_mut("Brain");
  return brain && !brain->empty() ? brain->get_map_mut("memories") : nullptr;
}

void wrap_memories(NbtMap& villager, EncodedVersion, EncodedVersion) {
  NbtMap* memories = memories_of(villager);
  if (!memories) return;
  // Goes over the list of keys, since the body removes and adds entries of the map itself.
  for (const std::string& key : memories->keys()) {
    auto value = memories->remove(key);
    NbtMap wrapper;
    wrapper.set_generic("value", std::move(*value));
    memories->set_map(key, std::move(wrapper));
  }
}

void unwrap_memories(NbtMap& villager, EncodedVersion, EncodedVersion) {
  NbtMap* memories = memories_of(villager);
  if (!memories) return;
  // In key order, so the reports of one villager come in the same order every time.
  std::vector<std::string> keys = memories->keys();
  std::ranges::sort(keys);
  for (const std::string& key : keys) {
    auto value = memories->remove(key);
    NbtMap* wrapper = value->as_map();
    if (!wrapper) {
      memories->set_generic(key, std::move(*value));
      continue;
    }
    auto inner = wrapper->remove("value");
    if (!inner) {
      loss::report_loss(
          kVersion, loss::LossKind::UnsupportedInTarget, true,
          fmt::format("villager Brain.memories `{}` wrapper had no `value`; preserved compound as legacy memory value",
                      key));
      memories->set_generic(key, std::move(*value));
      continue;
    }
    // With `value` already taken out, anything left is extra: {value: 5, ttl: 100} goes back to 5
    // and the ttl is lost.
    if (!wrapper->empty())
      loss::report_loss(
          kVersion, loss::LossKind::UnsupportedInTarget, false,
          fmt::format(
              "villager Brain.memories `{}` wrapper had modern-only fields that cannot be represented before V2505",
              key));
    memories->set_generic(key, std::move(*inner));
  }
}

}  // namespace

void register_version(types::Registry& r) {
  r.entity.add_converter_for_id("minecraft:villager", kVersion, 0, wrap_memories);
  r.entity.add_reverse_converter_for_id("minecraft:villager", kVersion, 0, unwrap_memories);
  r.entity.add_walker(kVersion, 0, "minecraft:piglin", walker::item_lists({"Inventory"}));
}

}  // namespace kelvara::dataconverter::versions::v2505
