/*
 * Turns a block into the models it draws in two stages. The state stage looks up the blockstate
 * and picks variants, by key for a variants map or by condition for multipart. The model stage
 * loads each variant's model, climbs its parent chain to the root and merges back down, so nearer
 * models override farther ones. Texture variables are followed separately, on the merged model,
 * because a child may redefine a variable that its parent's textures refer to. Failures travel
 * back as error results.
 */
#include "meshwright/resolver/resolver.hpp"

#include <charconv>
#include <limits>
#include <optional>

namespace meshwright::resolver {
namespace {

using resource_pack::BlockModel;
using resource_pack::ModelVariant;

// The property map as {"name": "value", ...}, in the map's order.
std::string debug_properties(const types::Properties& properties) {
  std::string out = "{";
  bool first = true;
  for (const auto& [name, value] : properties) {
    if (!first) out += ", ";
    first = false;
    out += "\"" + name + "\": \"" + value + "\"";
  }
  return out + "}";
}

MesherError state_error(std::string text) { return {MesherError::Kind::BlockstateResolution, std::move(text)}; }

// Accepts a value only when the whole text is a number that fits 32 bits; "3x" and overflow give
// nothing. The plus sign is removed by hand because from_chars does not take one.
std::optional<std::int32_t> parse_int(std::string_view text) {
  if (text.starts_with('+')) text.remove_prefix(1);
  if (text.empty()) return std::nullopt;
  std::int32_t value = 0;
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc{} || end != text.data() + text.size()) return std::nullopt;
  return value;
}

// Calls visit with the name and value of each comma-separated piece of a variant key,
// "facing=east,half=top" giving two calls. Pieces without an equals sign are skipped.
template <class Visit>
void for_each_piece(std::string_view key, Visit visit) {
  while (!key.empty()) {
    auto comma = key.find(',');
    std::string_view piece = key.substr(0, comma);
    auto equals = piece.find('=');
    if (equals != std::string_view::npos) visit(piece.substr(0, equals), piece.substr(equals + 1));
    if (comma == std::string_view::npos) break;
    key.remove_prefix(comma + 1);
  }
}

// Adds as unsigned so that overflow wraps; signed overflow would be undefined behaviour.
std::int32_t wrapping_add(std::int32_t a, std::int32_t b) {
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(a) + static_cast<std::uint32_t>(b));
}

}  // namespace

// Numbers are scored first, whatever the property name, as value times -10: "3" gives -30 and "0"
// gives 0, so among non-negative numbers the smallest wins. The product is taken unsigned for the
// same reason as in wrapping_add.
std::int32_t StateResolver::value_default_score(std::string_view name, std::string_view value) {
  if (auto number = parse_int(value))
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(*number) * static_cast<std::uint32_t>(-10));
  auto pick = [&](std::initializer_list<std::pair<std::string_view, std::int32_t>> table, std::int32_t other) {
    for (const auto& [text, score] : table)
      if (text == value) return score;
    return other;
  };
  if (name == "facing") return pick({{"north", 50}, {"south", 40}, {"east", 30}, {"west", 20}, {"up", 10}}, 0);
  if (name == "axis") return pick({{"y", 50}}, 0);
  if (name == "half") return pick({{"lower", 50}, {"bottom", 50}, {"upper", -50}, {"top", -50}}, 0);
  if (name == "type") return pick({{"single", 50}, {"normal", 50}, {"bottom", 50}, {"double", -50}, {"top", -50}}, 0);
  if (name == "shape")
    return pick({{"straight", 50},
                 {"ascending_east", 0},
                 {"ascending_west", 0},
                 {"ascending_north", 0},
                 {"ascending_south", 0}},
                -20);
  if (name == "north" || name == "south" || name == "east" || name == "west")
    return pick({{"none", 50}, {"false", 50}, {"side", 0}, {"up", -20}, {"tall", -20}, {"true", -50}}, 0);
  // These names know just "true" and "false": "on" scores 0 under "lit", but -100 under an
  // unlisted name, which falls through to the wider table at the end.
  static constexpr std::string_view flags[] = {"up",         "lit",        "eye",         "open",        "drag",
                                               "snowy",      "locked",     "bottom",      "powered",     "enabled",
                                               "hanging",    "in_wall",    "inverted",    "extended",    "attached",
                                               "disarmed",   "occupied",   "has_book",    "unstable",    "triggered",
                                               "has_record", "persistent", "waterlogged", "signal_fire", "conditional"};
  for (auto flag : flags)
    if (flag == name) return pick({{"false", 100}, {"true", -100}}, 0);
  return pick({{"false", 100}, {"off", 100}, {"none", 100}, {"true", -100}, {"on", -100}}, 0);
}

Result<std::vector<ModelVariant>> StateResolver::resolve_variants(
    const types::InputBlock& block, const resource_pack::BlockstateDefinition::Variants& variants) const {
  const auto& props = block.properties;
  auto take = [](const std::vector<ModelVariant>& list) -> Result<std::vector<ModelVariant>> {
    // Baking can leave an empty list; it draws nothing.
    if (list.empty()) return std::vector<ModelVariant>{};
    return std::vector<ModelVariant>{list.front()};
  };
  // Tries an exact key, then the empty key, and only then compares scores.
  if (auto exact = variants.find(resource_pack::build_property_string(props)); exact != variants.end())
    return take(exact->second);
  if (auto empty = variants.find(""); empty != variants.end()) return take(empty->second);

  const std::vector<ModelVariant>* best = nullptr;
  std::int32_t best_score = 0;
  for (const auto& [key, list] : variants) {
    bool compatible = key.empty() || props.empty();
    std::int32_t score = 0;
    // A key is ruled out only by a property the block has with another value. Properties the block
    // lacks do not count against it, and a block with no properties is compatible with every key.
    if (!compatible) {
      compatible = true;
      for_each_piece(key, [&](std::string_view name, std::string_view value) {
        auto found = props.find(std::string(name));
        if (found != props.end() && found->second != value) compatible = false;
      });
    }
    if (!compatible) continue;
    if (key.empty()) {
      score = std::numeric_limits<std::int32_t>::max();
    } else {
      for_each_piece(key, [&](std::string_view name, std::string_view value) {
        // Only properties the block leaves unset add to the score. For a block with just
        // facing=north, "facing=north,half=bottom" scores 50 and "facing=north,half=top" scores
        // -50, so the bottom half is chosen.
        if (!props.contains(std::string(name))) score = wrapping_add(score, value_default_score(name, value));
      });
    }
    // On a tie the later entry in map order wins, unlike in the fallback below, where the earlier
    // one stays.
    if (!best || score >= best_score) {
      best = &list;
      best_score = score;
    }
  }
  // Every key contradicts the block, so its own values are ignored and the most default-looking
  // key is taken. For facing=east with only north (50) and south (40) on offer, north is drawn.
  if (!best) {
    for (const auto& [key, list] : variants) {
      std::int32_t score = 0;
      for_each_piece(key, [&](std::string_view name, std::string_view value) {
        score = wrapping_add(score, value_default_score(name, value));
      });
      if (score > std::numeric_limits<std::int32_t>::min() && (!best || score > best_score)) {
        best = &list;
        best_score = score;
      }
    }
  }
  // An empty variants map ends here, since neither loop had anything to pick.
  if (!best)
    return std::unexpected(
        state_error("No matching variant for " + block.name + " with properties " + debug_properties(props)));
  return take(*best);
}

Result<std::vector<ModelVariant>> StateResolver::resolve(const types::InputBlock& block) const {
  const auto* definition = pack_->get_blockstate(block.name);
  if (!definition) return std::unexpected(state_error("No blockstate found for " + block.name));
  if (const auto* variants = definition->variants()) return resolve_variants(block, *variants);
  std::vector<ModelVariant> out;
  // A definition without a variants map must hold multipart cases, as the pointer is used
  // unchecked. A case without a condition applies to every block.
  for (const auto& c : *definition->multipart())
    if (!c.when || c.when->matches(block.properties))
      for (const auto* variant : c.apply.variants()) out.push_back(*variant);
  // Also reached when cases matched but their variant lists were empty.
  if (out.empty())
    return std::unexpected(state_error("No multipart cases matched for " + block.name + " with properties " +
                                       debug_properties(block.properties)));
  return out;
}

// Only successes are cached, so a failed name is looked up again on the next call. The key is the
// name as given: with and without "minecraft:" are separate entries.
Result<BlockModel> ModelResolver::resolve(const std::string& name) {
  if (auto cached = cache_.find(name); cached != cache_.end()) return cached->second;
  auto model = resolve_internal(name, 0);
  if (model) cache_.emplace(name, *model);
  return model;
}

Result<BlockModel> ModelResolver::resolve_internal(const std::string& name, int depth) {
  // Depths 0 to 9 allow ten models in a chain. A longer chain is reported as circular even if no
  // model repeats, and the error names the model that was next.
  if (depth >= 10) return std::unexpected(MesherError{MesherError::Kind::CircularInheritance, name});
  std::string full = name.find(':') != std::string::npos ? name : "minecraft:" + name;
  const BlockModel* model = pack_->get_model(full);
  if (!model) return std::unexpected(MesherError{MesherError::Kind::ModelResolution, "Model not found: " + full});
  // Built-in parents are not looked up in the pack; the model is returned with that parent still
  // set.
  if (!model->parent || model->parent->starts_with("builtin/")) return *model;
  auto parent = resolve_internal(*model->parent, depth + 1);
  if (!parent) return parent;
  return merge_models(*parent, *model);
}

BlockModel ModelResolver::merge_models(const BlockModel& parent, const BlockModel& child) {
  BlockModel out = parent;
  for (const auto& [variable, value] : child.textures) out.textures.insert_or_assign(variable, value);
  // Elements are replaced as a whole, never appended; an empty list means the child inherits its
  // parent's.
  if (!child.elements.empty()) out.elements = child.elements;
  if (child.ambient_occlusion) out.ambient_occlusion = child.ambient_occlusion;
  if (child.display) {
    // Two objects merge by top-level key: {gui: 1, fixed: 2} overlaid with {gui: 4} keeps fixed
    // and takes gui 4. With any other kinds the child's value replaces the parent's.
    if (out.display && out.display->kind() == tervane_json::Kind::Object &&
        child.display->kind() == tervane_json::Kind::Object) {
      auto ref = child.display->ref();
      for (std::size_t i = 0; i < ref.size(); ++i) out.display->set(ref.key_at(i), ref.at(i).to_value());
    } else {
      out.display = child.display;
    }
  }
  out.parent = parent.parent;  // none, or the built-in renderer that ended the chain
  return out;
}

// Follows "#name" references until a plain value, an unknown variable or the hop limit. In the
// last two cases the returned text still starts with '#', which is how a caller can tell that it
// was not resolved.
std::string ModelResolver::resolve_texture_chain(std::string value,
                                                 const std::unordered_map<std::string, std::string>& textures,
                                                 int hops) {
  for (; hops < 10; ++hops) {
    if (value.empty() || !value.starts_with('#')) return value;
    auto next = textures.find(value.substr(1));
    if (next == textures.end()) return value;
    value = next->second;
  }
  return value;
}

// Each variable is followed through the original map, not the output being built, so iteration
// order does not affect the result.
std::unordered_map<std::string, std::string> ModelResolver::resolve_textures(const ResolvedModel& resolved) const {
  std::unordered_map<std::string, std::string> out;
  for (const auto& [variable, value] : resolved.model.textures)
    out.emplace(variable, resolve_texture_chain(value, resolved.model.textures, 0));
  return out;
}

Result<std::vector<ResolvedModel>> resolve_block(const resource_pack::ResourcePack& pack,
                                                 const types::InputBlock& block) {
  auto variants = StateResolver(pack).resolve(block);
  if (!variants) return std::unexpected(variants.error());
  // One resolver serves all variants, so a model that several of them share is merged once.
  ModelResolver models(pack);
  std::vector<ResolvedModel> out;
  for (const auto& variant : *variants) {
    auto model = models.resolve(variant.model);
    // One unresolvable model fails the whole block; models already gathered are dropped.
    if (!model) return std::unexpected(model.error());
    out.push_back({std::move(*model), {variant.x, variant.y, variant.uvlock}});
  }
  return out;
}

}  // namespace meshwright::resolver
