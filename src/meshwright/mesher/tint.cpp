/*
 * Finds the colour that a block's tinted faces are multiplied with. A built-in JSON table is
 * parsed once, on first use, into rules that map block names to a kind of colour; get_tint finds
 * the rule for a block and reads the colour from the provider's TintColors. Those colours start
 * from the defaults or a biome, and sample_colormaps may then replace some with samples from the
 * resource pack, so it has to run after the biome's colours are set.
 */
#include "meshwright/mesher/tint.hpp"

#include <algorithm>
#include <charconv>

#include "tervane_json/json.hpp"

namespace meshwright::mesher::tint {
namespace {

// Parsed as a whole: one malformed rule makes parse_table fail, and table() then falls back to no
// rules, leaving blocks white. Names need their namespace here, because get_tint adds it before
// comparing.
constexpr std::string_view kTable = R"({
  "about": "Which blocks take a colour at draw time. Each rule names blocks (one * matches any run of characters), older names of the same blocks, optionally the one tint index it applies to, and the kind of colour: grass, foliage, dry_foliage, water, redstone (by power), stem (by age), lily_pad, or {\"fixed\": \"#RRGGBB\"}. The first matching rule wins; unmatched blocks are white.",
  "rules": [
    {"blocks": ["minecraft:grass_block", "minecraft:short_grass", "minecraft:tall_grass", "minecraft:fern", "minecraft:large_fern", "minecraft:potted_fern", "minecraft:bush", "minecraft:sugar_cane"], "legacy": ["minecraft:grass"], "tint": "grass"},
    {"blocks": ["minecraft:pink_petals", "minecraft:wildflowers"], "tint_index": 1, "tint": "grass"},
    {"blocks": ["minecraft:oak_leaves", "minecraft:jungle_leaves", "minecraft:acacia_leaves", "minecraft:dark_oak_leaves", "minecraft:vine"], "tint": "foliage"},
    {"blocks": ["minecraft:spruce_leaves"], "tint": {"fixed": "#619961"}},
    {"blocks": ["minecraft:birch_leaves"], "tint": {"fixed": "#80A755"}},
    {"blocks": ["minecraft:mangrove_leaves"], "tint": {"fixed": "#92C648"}},
    {"blocks": ["minecraft:leaf_litter"], "tint": "dry_foliage"},
    {"blocks": ["minecraft:water", "minecraft:bubble_column", "minecraft:water_cauldron"], "tint": "water"},
    {"blocks": ["minecraft:redstone_wire"], "tint": "redstone"},
    {"blocks": ["minecraft:melon_stem", "minecraft:pumpkin_stem"], "tint": "stem"},
    {"blocks": ["minecraft:attached_melon_stem", "minecraft:attached_pumpkin_stem"], "tint": {"fixed": "#E0C71C"}},
    {"blocks": ["minecraft:lily_pad"], "tint": "lily_pad"}
  ]
})";

Color rgb(float r, float g, float b) { return {r, g, b, 1}; }

// One entry that is not a string rejects the whole list, so a mistake in the table is not passed
// over in part.
std::optional<std::vector<std::string>> strings(tervane_json::ValueRef list) {
  if (!list.is_array()) return std::nullopt;
  std::vector<std::string> out;
  for (std::size_t i = 0; i < list.size(); ++i) {
    auto text = list.at(i).as_string();
    if (!text) return std::nullopt;
    out.emplace_back(*text);
  }
  return out;
}

// Needs "blocks" and "tint"; "legacy" and "tint_index" may be left out, but a wrong type in either
// rejects the rule.
std::optional<TintRule> parse_rule(tervane_json::ValueRef rule) {
  if (!rule.is_object()) return std::nullopt;
  auto blocks = rule.find("blocks");
  auto tint = rule.find("tint");
  if (!blocks || !tint) return std::nullopt;
  TintRule out;
  auto names = strings(*blocks);
  if (!names) return std::nullopt;
  out.blocks = std::move(*names);
  if (auto legacy = rule.find("legacy")) {
    auto old = strings(*legacy);
    if (!old) return std::nullopt;
    out.legacy = std::move(*old);
  }
  // A null index means the same as none: the rule then holds for any index that is not negative.
  if (auto index = rule.find("tint_index"); index && !index->is_null()) {
    auto value = index->as_i64();
    // Checked before narrowing, since a larger number would otherwise turn into a different index.
    if (!value || *value < INT32_MIN || *value > INT32_MAX) return std::nullopt;
    out.tint_index = static_cast<std::int32_t>(*value);
  }
  // A string names one of the kinds below; an unknown name rejects the rule.
  if (auto kind = tint->as_string()) {
    static constexpr std::pair<std::string_view, TintKind> kinds[] = {
        {"grass", TintKind::Grass},     {"foliage", TintKind::Foliage},   {"dry_foliage", TintKind::DryFoliage},
        {"water", TintKind::Water},     {"redstone", TintKind::Redstone}, {"stem", TintKind::Stem},
        {"lily_pad", TintKind::LilyPad}};
    auto found = std::ranges::find(kinds, *kind, &std::pair<std::string_view, TintKind>::first);
    if (found == std::end(kinds)) return std::nullopt;
    out.tint = found->second;
    return out;
  }
  // Otherwise the tint has to be an object whose single key is "fixed", holding a colour string.
  if (!tint->is_object() || tint->size() != 1 || tint->key_at(0) != "fixed") return std::nullopt;
  auto text = tint->at(0).as_string();
  auto colour = text ? fixed_color(*text) : std::nullopt;
  if (!colour) return std::nullopt;
  out.tint = TintKind::Fixed;
  out.fixed = *colour;
  return out;
}

// Reads a number from a block's property. Missing or malformed text gives 0, while a number too
// large for 32 bits gives UINT32_MAX, so that the caller's clamp takes it to the top entry instead
// of the bottom one.
std::uint32_t unsigned_property(const types::InputBlock& block, const std::string& name) {
  auto found = block.properties.find(name);
  if (found == block.properties.end()) return 0;
  std::string_view text = found->second;
  if (text.starts_with('+')) text.remove_prefix(1);
  std::uint32_t value = 0;
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // On overflow from_chars still moves past all the digits, so the end check works there too:
  // "99999999999" goes on to the next line, while "12x" gives 0.
  if (text.empty() || error == std::errc::invalid_argument || end != text.data() + text.size()) return 0;
  if (error == std::errc::result_out_of_range) return UINT32_MAX;
  return value;
}

}  // namespace

// Reads "#RRGGBB" in either letter case, with alpha 1. "#80A755" gives 128, 167 and 85 over 255,
// about 0.50, 0.65 and 0.33.
std::optional<Color> fixed_color(std::string_view text) {
  if (text.size() != 7 || text[0] != '#') return std::nullopt;
  Color out{0, 0, 0, 1};
  for (int i = 0; i < 3; ++i) {
    unsigned byte = 0;
    auto digits = text.substr(1 + 2 * i, 2);
    auto [end, error] = std::from_chars(digits.data(), digits.data() + 2, byte, 16);
    // The end check catches a pair such as "8G", where parsing stops after one digit without an
    // error.
    if (error != std::errc{} || end != digits.data() + 2) return std::nullopt;
    out[i] = static_cast<float>(byte) / 255.0f;
  }
  return out;
}

// Returns a complete table or nothing. The rules keep their order in the file, which get_tint
// depends on.
std::optional<TintTable> parse_table(std::string_view json) {
  auto document = tervane_json::parse(json);
  if (!document || !document->ref().is_object()) return std::nullopt;
  auto rules = document->find("rules");
  if (!rules || !rules->is_array()) return std::nullopt;
  TintTable table;
  for (std::size_t i = 0; i < rules->size(); ++i) {
    auto rule = parse_rule(rules->at(i));
    if (!rule) return std::nullopt;
    table.rules.push_back(std::move(*rule));
  }
  return table;
}

// The static is initialised once, even when several threads make the first call together, and is
// only read afterwards.
const TintTable& table() {
  static const TintTable parsed = parse_table(kTable).value_or(TintTable{});
  return parsed;
}

// Just the first star is a wildcard; a later one is compared as a plain character. The length
// check keeps prefix and suffix from sharing characters: "ab*ba" does not match "aba".
bool pattern_matches(std::string_view pattern, std::string_view id) {
  auto star = pattern.find('*');
  if (star == std::string_view::npos) return pattern == id;
  auto prefix = pattern.substr(0, star);
  auto suffix = pattern.substr(star + 1);
  return id.size() >= prefix.size() + suffix.size() && id.starts_with(prefix) && id.ends_with(suffix);
}

TintColors TintColors::make_default() {
  TintColors c;
  // One colour for each redstone power. Power 0 is a dim 0.3 red, set apart from the ramp, which
  // runs from 0.44 at power 1 to 1.0 at 15. Green stays at 0 up to power 12 and reaches 0.2 at 15.
  for (int p = 0; p < 16; ++p) {
    float f = static_cast<float>(p) / 15.0f;
    float red = p == 0 ? 0.3f : 0.6f * f + 0.4f;
    c.redstone[p] = rgb(red, std::max(0.0f, 0.7f * f * f - 0.5f), 0);
  }
  // Stems turn from green to yellow as they grow: age 0 is (0, 255, 0) and age 7 is (224, 199,
  // 28), each over 255.
  for (int age = 0; age < 8; ++age)
    c.stem[age] = rgb(static_cast<float>(32 * age) / 255.0f, static_cast<float>(255 - 8 * age) / 255.0f,
                      static_cast<float>(4 * age) / 255.0f);
  c.grass = rgb(0x91 / 255.0f, 0xBD / 255.0f, 0x59 / 255.0f);
  c.foliage = rgb(0x77 / 255.0f, 0xAB / 255.0f, 0x2F / 255.0f);
  c.water = rgb(0x3F / 255.0f, 0x76 / 255.0f, 0xE4 / 255.0f);
  c.lily_pad = rgb(0x20 / 255.0f, 0x80 / 255.0f, 0x30 / 255.0f);
  c.dry_foliage = rgb(0xA3 / 255.0f, 0x75 / 255.0f, 0x46 / 255.0f);
  return c;
}

// Starts from the defaults and changes just the colours a biome sets, so the desert keeps the
// default water and an unknown biome keeps everything. The name may come with or without the
// minecraft namespace.
TintColors TintColors::for_biome(std::string_view biome) {
  if (biome.starts_with("minecraft:")) biome.remove_prefix(10);
  TintColors c = make_default();
  auto is = [&](std::initializer_list<std::string_view> names) {
    return std::ranges::find(names, biome) != names.end();
  };
  if (is({"swamp", "mangrove_swamp"})) {
    c.grass = c.foliage = rgb(0.41f, 0.55f, 0.27f);
    c.water = rgb(0.38f, 0.48f, 0.27f);
  } else if (is({"ocean", "deep_ocean", "cold_ocean", "deep_cold_ocean"})) {
    c.water = rgb(0.24f, 0.36f, 0.75f);
  } else if (is({"warm_ocean", "lukewarm_ocean", "deep_lukewarm_ocean"})) {
    c.water = rgb(0.26f, 0.53f, 0.8f);
  } else if (is({"frozen_ocean", "deep_frozen_ocean"})) {
    c.water = rgb(0.24f, 0.3f, 0.6f);
  } else if (is({"desert"})) {
    c.grass = rgb(0.75f, 0.72f, 0.45f);
    c.foliage = rgb(0.68f, 0.68f, 0.4f);
  } else if (is({"jungle", "bamboo_jungle", "sparse_jungle"})) {
    c.grass = rgb(0.35f, 0.75f, 0.15f);
    c.foliage = rgb(0.3f, 0.72f, 0.2f);
  } else if (is({"badlands", "wooded_badlands", "eroded_badlands"})) {
    c.grass = rgb(0.56f, 0.5f, 0.3f);
    c.foliage = rgb(0.62f, 0.56f, 0.35f);
  } else if (is({"dark_forest"})) {
    c.grass = c.foliage = rgb(0.31f, 0.55f, 0.2f);
  } else if (is({"snowy_taiga", "snowy_beach", "snowy_plains", "snowy_slopes"})) {
    c.grass = rgb(0.5f, 0.7f, 0.5f);
    c.foliage = rgb(0.39f, 0.61f, 0.39f);
  }
  return c;
}

// Overwrites grass, foliage and dry foliage, including values a biome has set, where the pack has
// a sample of that name. Water has no sample here and keeps its colour.
void TintProvider::sample_colormaps(const resource_pack::ResourcePack& pack) {
  if (!use_colormaps || pack.tint_samples.empty()) return;
  auto take = [&](const char* name, Color& field) {
    auto found = pack.tint_samples.find(name);
    if (found == pack.tint_samples.end()) return;
    // Samples are channels from 0 to 255 and are scaled to the 0 to 1 range of the other colours.
    const auto& [r, g, b] = found->second;
    field = rgb(r / 255.0f, g / 255.0f, b / 255.0f);
  };
  take("grass", colors.grass);
  take("foliage", colors.foliage);
  take("dry_foliage", colors.dry_foliage);
}

// Goes through the rules in order and returns at the first one that fits both the index and the
// name.
Color TintProvider::get_tint(const types::InputBlock& block, std::int32_t tint_index) const {
  // A negative index marks a face without a tint.
  if (tint_index < 0) return kWhite;
  std::string id = block.name.find(':') != std::string::npos ? block.name : "minecraft:" + block.name;
  for (const auto& rule : table().rules) {
    // A rule for another index is passed over, not taken as an answer: pink_petals with index 0
    // skips its rule and ends up white.
    if (rule.tint_index && *rule.tint_index != tint_index) continue;
    auto matches = [&](const std::string& pattern) { return pattern_matches(pattern, id); };
    if (std::ranges::none_of(rule.blocks, matches) && std::ranges::none_of(rule.legacy, matches)) continue;
    // Each kind returns, so the loop goes on only through the two continues above.
    switch (rule.tint) {
      case TintKind::Grass: return colors.grass;
      case TintKind::Foliage: return colors.foliage;
      case TintKind::DryFoliage: return colors.dry_foliage;
      case TintKind::Water: return colors.water;
      case TintKind::LilyPad: return colors.lily_pad;
      case TintKind::Fixed: return rule.fixed;
      // Clamped to the last of the 16 entries, so a power of 20 reads as 15 and does not run past
      // the array.
      case TintKind::Redstone: return colors.redstone[std::min<std::uint32_t>(unsigned_property(block, "power"), 15)];
      // Stems have 8 entries, so an age above 7 takes the ripe colour.
      case TintKind::Stem: return colors.stem[std::min<std::uint32_t>(unsigned_property(block, "age"), 7)];
    }
  }
  return kWhite;
}

}  // namespace meshwright::mesher::tint
