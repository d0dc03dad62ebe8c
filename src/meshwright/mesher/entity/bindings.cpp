/*
 * Finds the row that draws an input block and collects the variables its templates and conditions
 * read. find_for goes from specific to general: the table's pattern rows, then rows listed under
 * the entity look's renderer name, then a row built on the spot for item-like or living entities.
 * A Bound holds a plain pointer to its row, so built rows must pass through made, which stores
 * them for the life of the process. That store is the one piece of state changed here after its
 * creation, and its mutex guards it.
 */
#include "meshwright/mesher/entity/bindings.hpp"

#include <memory>
#include <mutex>
#include <unordered_map>

#include "meshwright/mesher/entity/render.hpp"

namespace meshwright::mesher::entity::bindings {

namespace {

// The part after the first colon, and whether the part before it is `prefix`.
struct Split {
  // Empty when the text has no colon. Both views point into the split text, which must outlive
  // them.
  std::string_view head;
  // The whole text when there is no colon.
  std::string_view rest;
  // Tells "chest" from ":chest", which both have an empty head.
  bool has_colon = false;
};

// Cuts at the first colon and leaves later ones in the rest, so "entity:othermod:zombie" gives
// "entity" and "othermod:zombie".
Split split_first_colon(std::string_view text) {
  auto colon = text.find(':');
  if (colon == std::string_view::npos) return {{}, text, false};
  return {text.substr(0, colon), text.substr(colon + 1), true};
}

// Backtracking match: the literal before the first placeholder must fit, then the placeholder
// takes one more character at a time until the remaining pattern matches the remaining text. On
// failure `captured` is left as it was on entry, which lets the caller's loop try a longer value.
bool capture_into(std::string_view pattern, std::string_view text,
                  std::vector<std::pair<std::string, std::string>>& captured) {
  auto open = pattern.find('{');
  // Ends the recursion. Equality, not a prefix test, so leftover text makes the caller lengthen
  // its value.
  if (open == std::string_view::npos) return pattern == text;
  if (!text.starts_with(pattern.substr(0, open))) return false;
  auto close = pattern.find('}', open);
  // A pattern with an unclosed brace matches no text.
  if (close == std::string_view::npos) return false;
  std::string name(pattern.substr(open + 1, close - open - 1));
  std::string_view after = pattern.substr(close + 1);
  // The literal prefix has just matched, so the text has at least `open` characters and substr
  // cannot throw.
  std::string_view rest = text.substr(open);
  // Starting at one refuses empty values: "{color}_bed" does not match "_bed".
  for (std::size_t length = 1; length <= rest.size(); ++length) {
    captured.emplace_back(name, std::string(rest.substr(0, length)));
    if (capture_into(after, rest.substr(length), captured)) return true;
    // Takes back the rejected value, so that failed attempts leave no entries behind.
    captured.pop_back();
  }
  return false;
}

// The prefix rule: entity patterns only for entity inputs, all other patterns only for blocks.
std::optional<std::vector<std::pair<std::string, std::string>>> match_pattern(std::string_view pattern,
                                                                              const Split& input, bool is_entity) {
  // A pattern's head matters just for being "entity" or not; any other head is ignored. So
  // "block:chest" also matches "othermod:chest", while an entity id keeps its namespace in the
  // compared rest and "othermod:zombie" does not match "zombie".
  Split split = split_first_colon(pattern);
  bool entity_pattern = split.has_colon && split.head == "entity";
  if (entity_pattern != is_entity) return std::nullopt;
  return capture(split.rest, input.rest);
}

bool is_entity_input(const Split& input) { return input.has_colon && input.head == "entity"; }

// Copies the properties into the ordered map that a Bound owns, so the result does not depend on
// the input block staying alive.
std::map<std::string, std::string> properties_of(const types::InputBlock& block) {
  return {block.properties.begin(), block.properties.end()};
}

std::string_view trim(std::string_view text) {
  constexpr std::string_view space = " \t\r\n\f\v";
  auto first = text.find_first_not_of(space);
  // Without this return, blank text would pass npos to substr, which throws.
  if (first == std::string_view::npos) return {};
  auto last = text.find_last_not_of(space);
  return text.substr(first, last - first + 1);
}

// Other namespaces stay in place: "mod:thing" comes back unchanged.
std::string_view without_minecraft(std::string_view key) {
  if (key.starts_with("minecraft:")) key.remove_prefix(10);
  return key;
}

// Exact comparison; an empty list contains nothing, not even the empty text.
bool lists(const std::vector<std::string>& names, std::string_view name) {
  for (const auto& candidate : names)
    if (candidate == name) return true;
  return false;
}

// Marks the input as an entity without checking, so it may be called only after entity_key has
// accepted the name. The row is kept by address and must live for the process.
Bound bound_on(const Binding& binding, std::map<std::string, std::string> vars, const types::InputBlock& block) {
  return Bound{&binding, std::move(vars), properties_of(block), true};
}

// The pattern is not used for matching here. It puts the entity id into the row's rendered text,
// which keeps rows of different entities apart in the store of made.
Binding synthesized(std::string_view key) {
  Binding row;
  row.patterns.push_back("entity:" + std::string(without_minecraft(key)));
  row.facing = Facing::Horizontal;
  row.opaque = false;
  return row;
}

}  // namespace

// A match without placeholders returns an empty list, so callers must test the optional and not
// the list.
std::optional<std::vector<std::pair<std::string, std::string>>> capture(std::string_view pattern,
                                                                        std::string_view text) {
  std::vector<std::pair<std::string, std::string>> captured;
  if (!capture_into(pattern, text, captured)) return std::nullopt;
  return captured;
}

// The first map that has the name decides, even if its value is empty. The row's defaults are read
// through `binding`, which must therefore be set.
std::optional<std::string> Bound::var(std::string_view name) const {
  std::string key(name);
  if (auto it = vars.find(key); it != vars.end()) return it->second;
  if (auto it = properties.find(key); it != properties.end()) return it->second;
  if (auto it = binding->defaults.find(key); it != binding->defaults.end()) return it->second;
  return std::nullopt;
}

std::optional<std::string> Bound::var_in(const std::map<std::string, std::string>& extra, std::string_view name) const {
  if (auto it = extra.find(std::string(name)); it != extra.end()) return it->second;
  return var(name);
}

// Conditions are joined by "and", the accepted texts of one condition by "or". An empty set of
// conditions holds.
bool Bound::holds(const Conditions& conditions) const {
  for (const auto& [name, accepted] : conditions) {
    // Lets a row ask for an absent variable by accepting the empty text.
    std::string value = var(name).value_or("");
    if (!lists(accepted.texts, value)) return false;
  }
  return true;
}

// Works in one pass from left to right. Values go straight to the output and are not scanned
// again, so a brace inside a value stays as text. With color red and part foot, "a{color}b{part}"
// grows to "ared" and then "aredbfoot".
std::optional<std::string> Bound::expand_in(const std::map<std::string, std::string>& extra,
                                            std::string_view text) const {
  if (text.find('{') == std::string_view::npos) return std::string(text);
  std::string out;
  while (true) {
    auto open = text.find('{');
    if (open == std::string_view::npos) break;
    auto close = text.find('}', open);
    if (close == std::string_view::npos) return std::nullopt;
    auto value = var_in(extra, text.substr(open + 1, close - open - 1));
    // One name without a value fails the whole text, so no half-filled path gets out.
    if (!value) return std::nullopt;
    out.append(text.substr(0, open));
    out.append(*value);
    text.remove_prefix(close + 1);
  }
  out.append(text);
  return out;
}

std::optional<std::string> Bound::expand(std::string_view text) const {
  static const std::map<std::string, std::string> none;
  return expand_in(none, text);
}

// Rows are tried in table order and the first whose pattern and conditions both fit wins. The
// result points into `table`, which must outlive it.
std::optional<Bound> find_in(const BindingTable& table, const types::InputBlock& block) {
  Split input = split_first_colon(block.name);
  bool is_entity = is_entity_input(input);
  for (const Binding& row : table.bindings) {
    for (const std::string& pattern : row.patterns) {
      auto captured = match_pattern(pattern, input, is_entity);
      if (!captured) continue;
      Bound bound{&row, {}, properties_of(block), is_entity};
      // If a pattern repeats a name, the last captured value stays.
      for (auto& [name, value] : *captured) bound.vars.insert_or_assign(std::move(name), std::move(value));
      // try_emplace lets a captured value win over the row's own variable of that name. This must
      // come before the conditions are tested, since they read these variables.
      for (const auto& [name, value] : row.vars) bound.vars.try_emplace(name, value);
      if (bound.holds(row.when)) return bound;
    }
  }
  return std::nullopt;
}

// Answers whether a pattern fits at all, so a block counts even when its current state meets no
// row's conditions.
bool find_ignoring_conditions(const types::InputBlock& block) {
  Split input = split_first_colon(block.name);
  bool is_entity = is_entity_input(input);
  for (const Binding& row : table().bindings)
    for (const std::string& pattern : row.patterns)
      if (match_pattern(pattern, input, is_entity)) return true;
  return false;
}

std::optional<Bound> find_for(const Looks& looks, const types::InputBlock& block) {
  const BindingTable& rows = table();
  if (auto hit = find_in(rows, block)) return hit;
  // Blocks stop here; the fallbacks below are keyed by entity id.
  auto key = entity_key(block.name);
  if (!key) return std::nullopt;
  auto found = looks.find(*key);
  if (found == looks.end()) return std::nullopt;
  const auto& look = found->second;

  // Only the first renderer name the table knows is tried.
  for (const std::string& name : look.renderer) {
    auto renderer = rows.renderers.find(name);
    if (renderer == rows.renderers.end()) continue;
    std::optional<std::string> look_texture = look.texture ? texture_id(*look.texture) : std::nullopt;
    // Runs only while no texture has been found, so the first field with a usable path wins.
    for (std::size_t i = 0; !look_texture && i < look.texture_fields.size(); ++i)
      look_texture = texture_id(look.texture_fields[i]);
    for (const Binding& row : renderer->second) {
      std::map<std::string, std::string> vars;
      // Added before the row's variables so they cannot replace it. Without a usable path it stays
      // undefined, and templates that name it fail to expand.
      if (look_texture) vars.emplace("look_texture", *look_texture);
      for (const auto& [var_name, value] : row.vars) vars.try_emplace(var_name, value);
      Bound bound = bound_on(row, std::move(vars), block);
      if (bound.holds(row.when)) return bound;
    }
    // Reached when none of this renderer's rows holds; the search then goes on to the fallbacks
    // below, not to the next renderer name.
    break;
  }

  if (lists(look.renderer, "OminousItemSpawnerRenderer") || lists(look.renderer, "FireworkEntityRenderer") ||
      lists(look.renderer, "ThrownItemRenderer")) {
    Binding row = synthesized(*key);
    // A default ranks below the entity's properties: a snowball with item "minecraft:egg" shows
    // the egg, one without the property shows "minecraft:snowball".
    row.defaults.emplace("item", *key);
    row.compose = Compose::DroppedItem;
    // The Bound must point at the stored row, since the local one ends with this scope.
    return bound_on(made(std::move(row)), {}, block);
  }

  if (look.is_living() && !look.layers.empty()) {
    auto texture = look.texture ? texture_id(*look.texture) : std::nullopt;
    if (!texture) return std::nullopt;
    const std::string& first = look.layers.front();
    Binding row = synthesized(*key);
    row.layers.push_back(LayerRef{first, std::nullopt});
    row.texture = OneOrMany{{*texture}, false};
    // Stored by name, so the steps are looked up in the process-wide table when they are asked
    // for.
    row.transform = TransformRef{"mob", {}};
    row.humanoid = lists(look.renderer, "HumanoidMobRenderer");
    if (auto hash = first.find('#'); hash != std::string::npos) {
      // Puts "_baby" in front of the hash: "minecraft:moo#main" becomes "minecraft:moo_baby#main".
      std::string baby_layer = first.substr(0, hash) + "_baby" + first.substr(hash);
      auto baby_texture = look.baby_texture ? texture_id(*look.baby_texture) : std::nullopt;
      // A baby form needs both its layer in the look's list and a usable texture; otherwise the
      // row has none.
      if (lists(look.layers, baby_layer) && baby_texture) {
        row.baby = Baby{{LayerRef{baby_layer, std::nullopt}}, OneOrMany{{*baby_texture}, false}, {}, {}};
      }
    }
    return bound_on(made(std::move(row)), {}, block);
  }
  return std::nullopt;
}

bool draws_nothing(const Looks& looks, const types::InputBlock& block) {
  auto key = entity_key(block.name);
  if (!key) return false;
  // The table lists such entities without the "minecraft:" prefix, so the prefix is taken off
  // before comparing.
  if (lists(table().nothing, std::string(without_minecraft(*key)))) return true;
  auto found = looks.find(*key);
  return found != looks.end() && lists(found->second.renderer, "NoopRenderer");
}

// The pattern scan stands first, so the fuller lookups run only for names that fit no pattern.
bool known_for(const Looks& looks, const types::InputBlock& block) {
  return find_ignoring_conditions(block) || find_for(looks, block) || draws_nothing(looks, block);
}

bool draws(const resource_pack::ResourcePack& pack, const Bound& bound) {
  const Binding& row = *bound.binding;
  if (row.compose) {
    switch (*row.compose) {
      case Compose::ItemFrame:
      case Compose::DroppedItem:
      case Compose::Painting:
      case Compose::ItemDisplay:
      // These kinds count as drawn without asking the pack for layers; the others go on to the
      // checks below.
      case Compose::TextDisplay: return true;
      default: break;
    }
  }
  if (row.carries || row.sprite) return true;
  return render::has_geometry(pack, bound);
}

// Rows with equal rendered text share one stored object, so equal bindings can be compared by
// address.
const Binding& made(Binding binding) {
  // Rows are never freed: bounds and callers' caches hold plain references to them.
  struct Store {
    std::mutex lock;
    std::unordered_map<std::string, std::unique_ptr<const Binding>> rows;  // guarded by lock
  };
  // Allocated once and not deleted, so the references stay valid even while static objects are
  // destroyed at exit.
  static Store* store = new Store;
  // Rendered before the lock, which keeps the locked part short, and before the row is moved from.
  std::string key = render(binding);
  std::lock_guard guard(store->lock);
  // A new key creates an empty pointer that the next line fills. For a known key the first row
  // stays and the argument is dropped.
  auto& slot = store->rows[key];
  if (!slot) slot = std::make_unique<const Binding>(std::move(binding));
  return *slot;
}

std::optional<std::string> entity_key(std::string_view name) {
  Split split = split_first_colon(name);
  if (!split.has_colon || split.head != "entity") return std::nullopt;
  // A second colon means the id brings its own namespace: "entity:mod:thing" gives "mod:thing".
  if (split.rest.find(':') != std::string_view::npos) return std::string(split.rest);
  return "minecraft:" + std::string(split.rest);
}

std::optional<std::string> texture_id(std::string_view path) {
  Split split = split_first_colon(path);
  std::string_view ns = split.has_colon ? split.head : "minecraft";
  std::string_view rest = split.rest;
  // "textures/" and ".png" take 13 characters together, so shorter text is refused and the
  // subtraction below cannot wrap.
  if (rest.size() <= 12 || !rest.starts_with("textures/") || !rest.ends_with(".png")) return std::nullopt;
  // Skips the 9 leading characters and drops the 4 trailing ones: "textures/a.png" has 14, which
  // leaves one, "a".
  std::string_view name = rest.substr(9, rest.size() - 13);
  if (ns == "minecraft") return std::string(name);
  return std::string(ns) + ":" + std::string(name);
}

types::InputBlock parse_state(std::string_view text) {
  text = trim(text);
  types::InputBlock block;
  auto open = text.find('[');
  std::string_view name = open == std::string_view::npos ? text : text.substr(0, open);
  block.name = name.find(':') == std::string_view::npos ? "minecraft:" + std::string(name) : std::string(name);
  if (open == std::string_view::npos) return block;
  std::string_view rest = text.substr(open + 1);
  while (rest.ends_with(']')) rest.remove_suffix(1);
  while (!rest.empty()) {
    auto comma = rest.find(',');
    // Without a comma the count is npos, so the piece is the whole remainder.
    std::string_view piece = rest.substr(0, comma);
    rest = comma == std::string_view::npos ? std::string_view{} : rest.substr(comma + 1);
    auto equals = piece.find('=');
    // Skips pieces without an equals sign, including the empty one between two commas.
    if (equals == std::string_view::npos) continue;
    // A repeated property keeps its last value.
    block.properties.insert_or_assign(std::string(trim(piece.substr(0, equals))),
                                      std::string(trim(piece.substr(equals + 1))));
  }
  return block;
}

}  // namespace meshwright::mesher::entity::bindings
