// Data version 4061 (1.21.2): a trial spawner may name its configurations by one of the game's
// presets instead of holding them. The build registers the converters; the presets are read once
// from the text compiled in below.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "kelvara/dataconverter/loss.hpp"
#include "kelvara/dataconverter/registry.hpp"
#include "kelvara/dataconverter/versions/modules.hpp"
#include "tervane_nbt/snbt.hpp"

namespace kelvara::dataconverter::versions::v4061 {

namespace {

using types::EncodedVersion;
using types::NbtMap;

// Swaps a spawner's pair of inline configurations for two preset references, and expands such
// references again. Both directions work from the table that presets() builds once:
// references_from_presets searches it by content through preset_of, presets_from_references by id.
// An ominous configuration is recognised in three spellings, which build_presets prepares with
// merge and without_defaults. A spawner that matches no preset keeps what it has.
constexpr std::int32_t kVersion = 4061;
constexpr std::string_view kNormalSuffix = "/normal";
constexpr std::string_view kOminousSuffix = "/ominous";

// The included file stands in the place of the initializer, so its content must itself be a C++
// expression, such as a string literal.
constexpr std::string_view kPresetText =
#include "kelvara/dataconverter/versions/trial_spawner_presets.snbt"
    ;

// A missing field yields no number and so does not count as holding the default.
bool numeric_equals(const NbtMap& config, std::string_view key, double value) {
  const auto number = config.get_f64(key);
  return number && *number == value;
}

bool int_equals(const NbtMap& config, std::string_view key, std::int32_t value) {
  const auto number = config.get_i32(key);
  return number && *number == value;
}

// The merged form without the fields that hold the game's defaults.
NbtMap without_defaults(NbtMap config) {
  if (int_equals(config, "spawn_range", 4)) config.remove("spawn_range");
  if (numeric_equals(config, "total_mobs", 6.0)) config.remove("total_mobs");
  if (numeric_equals(config, "simultaneous_mobs", 2.0)) config.remove("simultaneous_mobs");
  if (numeric_equals(config, "total_mobs_added_per_player", 2.0)) config.remove("total_mobs_added_per_player");
  if (numeric_equals(config, "simultaneous_mobs_added_per_player", 1.0))
    config.remove("simultaneous_mobs_added_per_player");
  if (int_equals(config, "ticks_between_spawn", 40)) config.remove("ticks_between_spawn");
  return config;
}

// Text that does not parse, or that has no presets list, gives an empty table, and then both
// converters leave spawners unchanged. A row lacking its name or one of its two configurations is
// skipped.
std::vector<Preset> build_presets() {
  std::vector<Preset> presets;
  auto document = parse_snbt(kPresetText);
  const auto* list = document ? document->get_list("presets") : nullptr;
  if (!list) return presets;
  for (const auto& element : *list) {
    const NbtMap* row = element.as_map();
    const NbtMap* normal = row ? row->get_map("normal") : nullptr;
    const NbtMap* ominous = row ? row->get_map("ominous") : nullptr;
    auto name = row ? row->get_string("name") : std::nullopt;
    if (!normal || !ominous || !name) continue;
    Preset preset;
    preset.id = "minecraft:" + std::string(*name);
    preset.normal = *normal;
    NbtMap merged = merge(*normal, *ominous);
    // The order matters, as the way back writes form 0, the overlay as listed. If normal is
    // {spawn_range: 4} and ominous is {total_mobs: 12}, form 1 is {spawn_range: 4, total_mobs: 12}
    // and form 2 is {total_mobs: 12}.
    preset.ominous = {*ominous, merged, without_defaults(merged)};
    presets.push_back(std::move(preset));
  }
  return presets;
}

// The normal configuration must be equal as a whole; the ominous one may equal any of the stored
// forms. The first matching preset wins.
const Preset* preset_of(const NbtMap& normal, const NbtMap& ominous) {
  for (const Preset& preset : presets()) {
    if (!(preset.normal == normal)) continue;
    for (const NbtMap& form : preset.ominous)
      if (form == ominous) return &preset;
  }
  return nullptr;
}

}  // namespace

std::optional<NbtMap> parse_snbt(std::string_view text) {
  auto tag = tervane_nbt::parse_snbt_compound(text);
  if (!tag) return std::nullopt;
  const auto* compound = tag->get_if<tervane_nbt::Tag::Compound>();
  return compound ? std::optional<NbtMap>(NbtMap::from_tag_compound(*compound)) : std::nullopt;
}

// The overlay wins, except that two compounds under the same key are merged in turn; lists are
// replaced whole. {a: 1, b: {x: 1, y: 2}} overlaid with {b: {y: 3}} gives {a: 1, b: {x: 1, y: 3}}.
NbtMap merge(const NbtMap& base, const NbtMap& overlay) {
  NbtMap out = base;
  for (const auto& [key, value] : overlay) {
    const NbtMap* inner = value.as_map();
    const NbtMap* existing = out.get_map(key);
    if (inner && existing)
      out.set_map(key, merge(*existing, *inner));
    else
      out.insert(key, value);
  }
  return out;
}

void references_from_presets(NbtMap& spawner, EncodedVersion, EncodedVersion) {
  const NbtMap* normal = spawner.get_map("normal_config");
  const NbtMap* ominous = spawner.get_map("ominous_config");
  if (!normal || !ominous) return;
  const Preset* preset = preset_of(*normal, *ominous);
  if (!preset) return;
  spawner.set_string("normal_config", preset->id + std::string(kNormalSuffix));
  spawner.set_string("ominous_config", preset->id + std::string(kOminousSuffix));
}

void presets_from_references(NbtMap& spawner, EncodedVersion, EncodedVersion) {
  const auto normal = spawner.get_string("normal_config");
  const auto ominous = spawner.get_string("ominous_config");
  if (!normal || !ominous || !normal->ends_with(kNormalSuffix) || !ominous->ends_with(kOminousSuffix)) return;
  // The suffix checks above keep this subtraction from going below zero. Both references must
  // share the same base, so a pair that mixes two presets is left as it is.
  const std::string_view base = normal->substr(0, normal->size() - kNormalSuffix.size());
  if (ominous->substr(0, ominous->size() - kOminousSuffix.size()) != base) return;
  for (const Preset& preset : presets()) {
    if (preset.id != base) continue;
    spawner.set_map("normal_config", preset.normal);
    spawner.set_map("ominous_config", preset.ominous[0]);
    loss::report_loss(kVersion, loss::LossKind::FingerprintCollapse, true,
                      "trial_spawner ominous_config preset reference expanded to the canonical ominous template; the "
                      "original encoding (raw / merged / defaults-stripped) is not recoverable");
    return;
  }
}

const std::vector<Preset>& presets() {
  // Built by the first caller; others wait for it (a function-local static).
  static const std::vector<Preset> built = build_presets();
  return built;
}

}  // namespace kelvara::dataconverter::versions::v4061
