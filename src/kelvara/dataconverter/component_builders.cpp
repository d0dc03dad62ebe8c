// The builders of the larger components of an item-stack upgrade.
#include <algorithm>
#include <array>
#include <utility>

#include "kelvara/dataconverter/component_tables.hpp"
#include "kelvara/dataconverter/components.hpp"
#include "tervane_text/characters.hpp"

namespace kelvara::dataconverter::components {

namespace {

std::string_view decoration_type(std::int32_t number) {
  // Negative numbers must be caught before the cast to an unsigned index; -1 and numbers past the
  // table's end both give "player".
  if (number < 0 || number >= static_cast<std::int32_t>(tables::kDecorationTypes.size())) return "player";
  return tables::kDecorationTypes[static_cast<std::size_t>(number)];
}

// A missing type counts as 0 and an unknown one such as 7 takes the default, so both give
// "small_ball".
std::string_view explosion_shape(std::optional<std::int32_t> type) {
  switch (type.value_or(0)) {
    case 1: return "large_ball";
    case 2: return "star";
    case 3: return "creeper";
    case 4: return "burst";
    default: return "small_ball";
  }
}

// The length is in bytes, at most 16, and each byte must be printable ASCII other than a space.
// Bytes of multi-byte characters fail the range test whether `char` is signed or not. An empty
// name passes, which `convert_skull` relies on when no name is stored.
bool valid_player_name(std::string_view name) {
  if (name.size() > 16) return false;
  return std::ranges::all_of(name, [](char c) { return c >= 33 && c <= 126; });
}

// The starting map for a component whose tooltip is hidden; callers begin with an empty map
// otherwise, so "show_in_tooltip" is written only when it is false.
NbtMap hidden_tooltip() {
  NbtMap out;
  out.set_bool("show_in_tooltip", false);
  return out;
}

using tervane_text::trim;  // White_Space in the Unicode sense

}  // namespace

// The key leaves the tag whatever its type: a value that is not a string is dropped and answered
// like a missing one.
std::optional<std::string> TransientItemStack::tag_remove_string(std::string_view key) {
  auto value = tag.remove(key);
  if (!value) return std::nullopt;
  if (auto* text = value->get_if<std::string>()) return std::move(*text);
  return std::nullopt;
}

void TransientItemStack::tag_migrate_non_empty_list(std::string_view key, std::string_view component) {
  auto value = tag.remove(key);
  if (!value) return;
  // An empty list is dropped without a component; a value of another kind is moved over as it is.
  if (const auto* list = value->get_if<NbtValue::List>(); list && list->empty()) return;
  components.insert(std::string(component), std::move(*value));
}

// Takes `key` out of the tag in every case. A list with entries becomes levels by id, an empty
// list becomes the glint override, and a missing or non-list value leaves a trace only when `hide`
// is set.
void convert_enchantments(TransientItemStack& item, std::string_view key, std::string_view component, bool hide) {
  auto value = item.tag.remove(key);
  // `list` points into `value`, so `value` has to stay alive and unmoved while the list is in use.
  const auto* list = value ? value->get_if<NbtValue::List>() : nullptr;
  if (list && !list->empty()) {
    NbtMap levels;
    for (const auto& element : *list) {
      const NbtMap* enchantment = element.as_map();
      if (!enchantment) continue;
      auto id = enchantment->get_string("id");
      auto level = enchantment->get_i32("lvl");
      // Entries without an id or a level, or with a level of 0 or less, are skipped, so a list
      // with entries can still yield no levels.
      if (!id || !level || *level <= 0) continue;
      // Levels are capped at 255: a stored 300 becomes 255 and 5 stays 5.
      levels.set_i32(*id, std::min(*level, 255));
    }
    // When no entry was usable, the component is still needed to carry the hidden tooltip; without
    // `hide` nothing is written.
    if (!levels.empty() || hide) {
      NbtMap out = hide ? hidden_tooltip() : NbtMap{};
      out.set_map("levels", std::move(levels));
      item.components.set_map(component, std::move(out));
    }
    return;
  }
  if (hide) {
    NbtMap out = hidden_tooltip();
    out.set_map("levels", NbtMap{});
    item.components.set_map(component, std::move(out));
  }
  // Reached with a list only when that list is empty, as the branch above returns. With `hide`
  // set, the item gets both the empty hidden component and the override.
  if (list) item.components.set_bool("minecraft:enchantment_glint_override", true);
}

void convert_block_state_predicates(TransientItemStack& item, std::string_view key, std::string_view component,
                                    bool hide) {
  auto value = item.tag.remove(key);
  auto* list = value ? value->get_if<NbtValue::List>() : nullptr;
  // A value that is not a list has already left the tag and is dropped here; an empty list still
  // produces a component with no predicates.
  if (!list) return;
  NbtMap out = hide ? hidden_tooltip() : NbtMap{};
  // Strings are replaced in place by their parsed form; elements of other kinds stay as they are,
  // so order and count are kept.
  for (auto& element : *list)
    if (const auto* text = element.get_if<std::string>()) element = convert_block_state_predicate(*text);
  out.set_list("predicates", std::move(*list));
  item.components.set_map(component, std::move(out));
}

// Splits a block predicate into its parts: "minecraft:oak_log[axis=y]" gives blocks
// "minecraft:oak_log" and state {axis: "y"}, and a "{...}" part is kept as text under "nbt",
// braces included.
NbtMap convert_block_state_predicate(std::string_view text) {
  const std::size_t bracket = text.find('[');
  const std::size_t brace = text.find('{');
  NbtMap out;
  // `npos` is the largest size, so the minimum is the first delimiter present, or the whole text
  // when there is neither.
  out.set_string("blocks", std::string(trim(text.substr(0, std::min(bracket, brace)))));
  if (bracket != std::string_view::npos) {
    if (const std::size_t close = text.find(']', bracket); close != std::string_view::npos) {
      NbtMap state;
      std::string_view inside = text.substr(bracket + 1, close - bracket - 1);
      // Runs at least once, so the last piece, which has no comma after it, is handled before the
      // break. A piece without "=" is skipped, and "[]" gives an empty state.
      while (true) {
        const std::size_t comma = inside.find(',');
        std::string_view piece = inside.substr(0, comma);
        // The property name is trimmed, but the value keeps its spaces.
        if (const std::size_t equals = piece.find('='); equals != std::string_view::npos)
          state.set_string(trim(piece.substr(0, equals)), std::string(piece.substr(equals + 1)));
        if (comma == std::string_view::npos) break;
        inside.remove_prefix(comma + 1);
      }
      out.set_map("state", std::move(state));
    }
  }
  if (brace != std::string_view::npos) {
    if (const std::size_t close = text.find('}', brace); close != std::string_view::npos)
      out.set_string("nbt", std::string(text.substr(brace, close - brace + 1)));
  }
  return out;
}

void convert_map(TransientItemStack& item) {
  if (auto id = item.tag.remove("map")) item.components.insert("minecraft:map_id", std::move(*id));
  auto value = item.tag.remove("Decorations");
  const auto* list = value ? value->get_if<NbtValue::List>() : nullptr;
  if (!list) return;
  NbtMap decorations;
  for (const auto& element : *list) {
    const NbtMap* decoration = element.as_map();
    // Stays empty for an element that is not a compound or has no id, so such elements share one
    // key.
    std::string key;
    if (decoration)
      if (auto id = decoration->get_string("id")) key = std::string(*id);
    // The first decoration with a key wins; later ones with the same key are dropped.
    if (decorations.contains(key)) continue;
    NbtMap out;
    out.set_string("type", std::string(decoration_type(decoration ? decoration->get_i32("type").value_or(0) : 0)));
    out.set_generic("x", decoration ? decoration->get_f64("x").value_or(0.0) : 0.0);
    out.set_generic("z", decoration ? decoration->get_f64("z").value_or(0.0) : 0.0);
    // Read as a double and narrowed, since the component holds the rotation as a float.
    out.set_generic("rotation", static_cast<float>(decoration ? decoration->get_f64("rot").value_or(0.0) : 0.0));
    decorations.set_map(key, std::move(out));
  }
  if (!decorations.empty()) item.components.set_map("minecraft:map_decorations", std::move(decorations));
}

void convert_compass(TransientItemStack& item) {
  auto pos = item.tag.remove("LodestonePos");
  auto dimension = item.tag.remove("LodestoneDimension");
  // Returns before "LodestoneTracked" is touched, so an item with that flag alone keeps it in its
  // tag.
  if (!pos && !dimension) return;
  NbtMap tracker;
  // A target needs both halves. When one is missing, the other has already been removed and is
  // dropped, and the tracker is written without a target.
  if (pos && dimension) {
    NbtMap target;
    target.insert("pos", std::move(*pos));
    target.insert("dimension", std::move(*dimension));
    tracker.set_map("target", std::move(target));
  }
  auto tracked = item.tag.get_bool("LodestoneTracked");
  item.tag.remove("LodestoneTracked");
  // An optional equals `false` only when it holds false, so an absent flag adds nothing.
  if (tracked == false) tracker.set_bool("tracked", false);
  item.components.set_map("minecraft:lodestone_tracker", std::move(tracker));
}

// Accepts an owner stored as a plain name or as a compound; a value of another kind becomes a
// profile with an empty name. A name that fails the check is left out, but the profile is still
// written.
void convert_skull(TransientItemStack& item) {
  auto owner = item.tag.remove("SkullOwner");
  if (!owner) return;
  NbtMap profile;
  if (const auto* name = owner->get_if<std::string>()) {
    if (valid_player_name(*name)) profile.set_string("name", *name);
  } else if (const NbtMap* compound = owner->as_map()) {
    const std::string name(compound->get_string("Name").value_or(""));
    // A compound without "Name" gives an empty string, which passes the check, so the profile then
    // carries an empty name.
    if (valid_player_name(name)) profile.set_string("name", name);
    if (!compound->empty()) {
      if (const auto* id = compound->get("Id")) profile.insert("id", *id);
      const NbtMap* properties = compound->get_map("Properties");
      if (properties && !properties->empty()) {
        NbtValue::List list;
        // Flattens lists keyed by property name into one list: {textures: [a, b]} becomes two
        // entries, both named "textures". An entry that is not a compound is kept with an empty
        // value.
        for (const auto& [key, values] : *properties) {
          const auto* entries = values.get_if<NbtValue::List>();
          if (!entries) continue;
          for (const auto& entry : *entries) {
            const NbtMap* fields = entry.as_map();
            NbtMap property;
            property.set_string("name", key);
            property.set_string("value", std::string(fields ? fields->get_string("Value").value_or("") : ""));
            if (fields)
              if (auto signature = fields->get_string("Signature"))
                property.set_string("signature", std::string(*signature));
            list.emplace_back(std::move(property));
          }
        }
        profile.set_list("properties", std::move(list));
      }
    }
  } else {
    profile.set_string("name", "");
  }
  item.components.set_map("minecraft:profile", std::move(profile));
}

std::optional<NbtValue::List> convert_book_pages(TransientItemStack& item) {
  // Both keys are removed before the early return, so neither stays in the tag when there are no
  // pages.
  auto pages = item.tag.remove("pages");
  auto filtered = item.tag.remove("filtered_pages");
  const auto* list = pages ? pages->get_if<NbtValue::List>() : nullptr;
  const NbtMap* filtered_pages = filtered ? filtered->as_map() : nullptr;
  if (!list || list->empty()) return std::nullopt;
  NbtValue::List out;
  for (std::size_t i = 0; i < list->size(); ++i) {
    NbtMap page;
    const auto* text = (*list)[i].get_if<std::string>();
    // A page that is not a string becomes an empty one instead of being skipped, because filtered
    // texts are matched by page index: "2" belongs to the third page.
    page.set_string("raw", text ? *text : std::string());
    if (filtered_pages)
      if (auto filtered_text = filtered_pages->get_string(std::to_string(i)))
        page.set_string("filtered", std::string(*filtered_text));
    out.emplace_back(std::move(page));
  }
  return out;
}

// The component is written even for an empty tag: title and author fall back to empty strings,
// while pages, "resolved" and "generation" appear only when present.
void convert_written_book(TransientItemStack& item) {
  NbtMap content;
  if (auto pages = convert_book_pages(item)) content.set_list("pages", std::move(*pages));
  NbtMap title;
  title.set_string("raw", item.tag_remove_string("title").value_or(""));
  if (auto filtered = item.tag_remove_string("filtered_title")) title.set_string("filtered", std::move(*filtered));
  content.set_map("title", std::move(title));
  content.set_string("author", item.tag_remove_string("author").value_or(""));
  for (std::string_view key : {"resolved", "generation"})
    if (auto value = item.tag.remove(key)) content.insert(std::string(key), std::move(*value));
  item.components.set_map("minecraft:written_book_content", std::move(content));
}

void convert_writable_book(TransientItemStack& item) {
  auto pages = convert_book_pages(item);
  // Unlike a written book, a book without pages gets no component.
  if (!pages) return;
  NbtMap content;
  content.set_list("pages", std::move(*pages));
  item.components.set_map("minecraft:writable_book_content", std::move(content));
}

void convert_firework_explosion(NbtValue& explosion) {
  NbtMap* compound = explosion.as_map();
  if (!compound) return;
  compound->rename_key("Colors", "colors");
  compound->rename_key("FadeColors", "fade_colors");
  compound->rename_key("Trail", "has_trail");
  compound->rename_key("Flicker", "has_twinkle");
  // Read before the key is removed; the shape is written even when no type was stored.
  const auto type = compound->get_i32("Type");
  compound->remove("Type");
  compound->set_string("shape", std::string(explosion_shape(type)));
}

void convert_firework_star(TransientItemStack& item) {
  auto explosion = item.tag.remove("Explosion");
  if (!explosion) return;
  // The component is built from a copy, so the original still has its old key names when leftovers
  // are sorted out below.
  NbtValue component = *explosion;
  convert_firework_explosion(component);
  item.components.insert("minecraft:firework_explosion", std::move(component));
  if (NbtMap* leftover = explosion->as_map()) {
    for (std::string_view key : {"Type", "Colors", "FadeColors", "Trail", "Flicker"}) leftover->remove(key);
    if (leftover->empty()) return;
  }
  // Unknown keys go back into the tag under the old name; an explosion that is not a compound also
  // returns whole.
  item.tag.insert("Explosion", std::move(*explosion));
}

void convert_firework_rocket(TransientItemStack& item) {
  auto value = item.tag.remove("Fireworks");
  if (!value) return;
  NbtMap fireworks;
  NbtMap* legacy = value->as_map();
  // A value that is not a compound cannot be read, so the component gets defaults and the value
  // goes back into the tag.
  if (!legacy) {
    fireworks.set_list("explosions", {});
    fireworks.set_generic("flight_duration", std::int8_t{0});
    item.components.set_map("minecraft:fireworks", std::move(fireworks));
    item.tag.insert("Fireworks", std::move(*value));
    return;
  }
  // Keeps the low eight bits as a signed byte: 3 stays 3, 300 becomes 44 and 200 becomes -56.
  fireworks.set_generic("flight_duration", static_cast<std::int8_t>(legacy->get_i32("Flight").value_or(0) & 0xFF));
  NbtValue::List explosions;
  if (auto removed = legacy->remove("Explosions"))
    if (auto* list = removed->get_if<NbtValue::List>()) explosions = std::move(*list);
  for (auto& explosion : explosions) convert_firework_explosion(explosion);
  fireworks.set_list("explosions", std::move(explosions));
  item.components.set_map("minecraft:fireworks", std::move(fireworks));
  // "Explosions" and "Flight" are now both out of the compound, so what remains is unknown data,
  // and only then is it put back into the tag.
  legacy->remove("Flight");
  if (!legacy->empty()) item.tag.insert("Fireworks", std::move(*value));
}

}  // namespace kelvara::dataconverter::components
