// The builders of an item-stack downgrade: components back into legacy tag keys.
#include <algorithm>
#include <limits>

#include <fmt/format.h>

#include "kelvara/dataconverter/component_tables.hpp"
#include "kelvara/dataconverter/components.hpp"
#include "kelvara/dataconverter/loss.hpp"

namespace kelvara::dataconverter::components {

namespace {

using tables::is_false;
using tables::kComponentsVersion;
// Copies and leaves the source as it was, so a builder must still list the key as known when it
// reports unconverted fields.
void copy_if_present(const NbtMap& from, std::string_view key, NbtMap& to, std::string_view new_key) {
  if (const auto* value = from.get(key)) to.insert(std::string(new_key), *value);
}

std::int32_t explosion_type(std::string_view shape) {
  // The position in this array is the legacy Type number, so the order must not change: "creeper"
  // gives 3.
  static constexpr std::array<std::string_view, 5> shapes = {"small_ball", "large_ball", "star", "creeper", "burst"};
  return tables::index_or_zero(shapes, shape);
}

// Joins a structured predicate into the legacy form of name, then [state], then {nbt}. For
// example, blocks "minecraft:chest", state {facing:"north"} and nbt "{Lock:1}" give
// minecraft:chest[facing=north]{Lock:1}. The text has room for one block name, so a list
// contributes its first element.
std::string predicate_text(const NbtMap& predicate) {
  std::string text;
  if (auto blocks = predicate.get_string("blocks")) {
    text = *blocks;
  } else if (const auto* list = predicate.get_list("blocks"); list && !list->empty()) {
    if (const auto* first = list->front().get_if<std::string>()) text = *first;
  }
  if (const NbtMap* state = predicate.get_map("state")) {
    std::vector<std::string> pairs;
    // State values that are not strings have no key=value form here and are passed over. If no
    // pair is left, the brackets are omitted too.
    for (const auto& [key, value] : *state)
      if (const auto* v = value.get_if<std::string>()) pairs.push_back(fmt::format("{}={}", key, *v));
    if (!pairs.empty()) text += fmt::format("[{}]", fmt::join(pairs, ","));
  }
  if (auto nbt = predicate.get_string("nbt")) text += *nbt;
  return text;
}

}  // namespace

// Moves the value whatever its kind, and does nothing when the component is absent.
void ReverseItemStack::comp_migrate_to_tag(std::string_view component, std::string_view key) {
  if (auto value = components.remove(component)) tag.insert(std::string(key), std::move(*value));
}

// Takes the component out of the stack and hands ownership to the caller. A value that is not a
// compound is put back, so nullopt means either absent or of another kind, and in the second case
// the component is still there for later steps.
std::optional<NbtMap> ReverseItemStack::take_compound(std::string_view component) {
  auto value = components.remove(component);
  if (!value) return std::nullopt;
  if (NbtMap* compound = value->as_map()) return std::move(*compound);
  components.insert(std::string(component), std::move(*value));
  return std::nullopt;
}

// The counterpart of take_compound for legacy keys already in the tag, with the same rule that a
// value of another kind is put back.
std::optional<NbtMap> ReverseItemStack::take_tag_compound(std::string_view key) {
  auto value = tag.remove(key);
  if (!value) return std::nullopt;
  if (NbtMap* compound = value->as_map()) return std::move(*compound);
  tag.insert(std::string(key), std::move(*value));
  return std::nullopt;
}

// Reports a loss for each field outside known and changes no data. The caller's list therefore has
// to match the fields its builder reads: a field missing from it would be reported as dropped
// although it was converted.
void report_unconverted_component_fields(std::string_view label, const NbtMap& component,
                                         std::initializer_list<std::string_view> known) {
  for (const std::string& key : component.keys()) {
    if (std::ranges::find(known, key) != known.end()) continue;
    loss::report_loss(kComponentsVersion, loss::LossKind::ComponentDropped, false,
                      fmt::format("{}.{}: no legacy tag representation", label, key));
  }
}

// Writes the levels map as a list of {id, lvl} compounds under key. Component, key and hide bit
// are parameters, so one routine can serve several enchantment components.
void unconvert_enchantments(ReverseItemStack& item, std::string_view component, std::string_view key,
                            std::int32_t hide_bit) {
  auto enchantments = item.take_compound(component);
  if (!enchantments) return;
  // Hide bits are OR-ed together because several components share the one hide_flags value.
  if (is_false(*enchantments, "show_in_tooltip")) item.hide_flags |= hide_bit;
  if (const NbtMap* levels = enchantments->get_map("levels")) {
    NbtValue::List list;
    for (const auto& [id, level] : *levels) {
      const std::int64_t lvl = level.integer_view().value_or(0);
      NbtMap entry;
      entry.set_string("id", id);
      // Clamps before narrowing to a short, since the cast alone would wrap: 40000 becomes 32767
      // instead of -25536. A level that is not an integer has already become 0.
      entry.set_generic(
          "lvl", static_cast<std::int16_t>(std::clamp<std::int64_t>(lvl, std::numeric_limits<std::int16_t>::min(),
                                                                    std::numeric_limits<std::int16_t>::max())));
      list.emplace_back(std::move(entry));
    }
    // With no levels the key is left out, because an empty legacy list has a meaning of its own:
    // the upgrade turns it into a glint.
    if (!list.empty()) item.tag.set_list(key, std::move(list));
  }
  report_unconverted_component_fields(component, *enchantments, {"levels", "show_in_tooltip"});
}

void unconvert_block_state_predicates(ReverseItemStack& item, std::string_view component, std::string_view key,
                                      std::int32_t hide_bit) {
  auto predicates = item.take_compound(component);
  if (!predicates) return;
  if (is_false(*predicates, "show_in_tooltip")) item.hide_flags |= hide_bit;
  if (const auto* list = predicates->get_list("predicates")) {
    NbtValue::List legacy;
    for (const auto& predicate : *list) {
      // Elements that are not compounds pass through unchanged and keep their place in the list.
      if (const NbtMap* compound = predicate.as_map())
        legacy.emplace_back(predicate_text(*compound));
      else
        legacy.push_back(predicate);
    }
    // Written even when empty, unlike enchantments, which mirrors the upgrade, where an empty list
    // gives predicates:[].
    item.tag.set_list(key, std::move(legacy));
  }
  report_unconverted_component_fields(component, *predicates, {"predicates", "show_in_tooltip"});
}

// Spreads the tracker over separate tag keys. Position and dimension are copied independently, so
// a target with just one of them still gives that key.
void unconvert_compass(ReverseItemStack& item) {
  auto tracker = item.take_compound("minecraft:lodestone_tracker");
  if (!tracker) return;
  if (const NbtMap* target = tracker->get_map("target")) {
    copy_if_present(*target, "pos", item.tag, "LodestonePos");
    copy_if_present(*target, "dimension", item.tag, "LodestoneDimension");
  }
  // Only an explicit false is written; a tracker that is true or lacks the field leaves no
  // LodestoneTracked key.
  if (is_false(*tracker, "tracked")) item.tag.set_generic("LodestoneTracked", std::int8_t{0});
  report_unconverted_component_fields("minecraft:lodestone_tracker", *tracker, {"target", "tracked"});
}

// Turns the decorations map back into a list, where each map key becomes the id of its entry.
void unconvert_map(ReverseItemStack& item) {
  // Comes before the early return below, so a map id moves even when the item has no decorations.
  item.comp_migrate_to_tag("minecraft:map_id", "map");
  auto decorations = item.take_compound("minecraft:map_decorations");
  if (!decorations) return;
  NbtValue::List legacy;
  for (const auto& [key, value] : *decorations) {
    const NbtMap* decoration = value.as_map();
    if (!decoration) continue;
    NbtMap out;
    out.set_string("id", key);
    // The legacy type is the position of the name in kDecorationTypes. A missing type is looked up
    // as "player", the same default the upgrade uses.
    out.set_i32("type",
                tables::index_or_zero(tables::kDecorationTypes, decoration->get_string("type").value_or("player")));
    out.set_generic("x", decoration->get_f64("x").value_or(0.0));
    out.set_generic("z", decoration->get_f64("z").value_or(0.0));
    out.set_generic("rot", decoration->get_f64("rotation").value_or(0.0));
    legacy.emplace_back(std::move(out));
  }
  if (!legacy.empty()) item.tag.set_list("Decorations", std::move(legacy));
  // The key goes into the label, so a loss report names the decoration it belongs to.
  for (const auto& [key, value] : *decorations)
    if (const NbtMap* decoration = value.as_map())
      report_unconverted_component_fields(fmt::format("minecraft:map_decorations.{}", key), *decoration,
                                          {"type", "x", "z", "rotation"});
}

// SkullOwner has two legacy shapes, a plain name or a compound, and the fields of the profile
// decide which is written.
void unconvert_skull(ReverseItemStack& item) {
  auto profile = item.take_compound("minecraft:profile");
  if (!profile) return;
  const NbtValue* properties = profile->get("properties");
  const auto* property_list = properties ? properties->get_if<NbtValue::List>() : nullptr;
  // A plain string can hold nothing but a name, so an id, or properties given as a map or list,
  // forces the compound. {name:"Notch"} becomes SkullOwner:"Notch", while adding an id gives
  // SkullOwner:{Name:"Notch",Id:...}.
  const bool compound_form = (properties && (properties->as_map() || property_list)) || profile->contains("id");
  if (!compound_form) {
    if (auto name = profile->get_string("name"))
      item.tag.set_string("SkullOwner", std::string(*name));
    else
      item.tag.set_map("SkullOwner", NbtMap{});
  } else {
    NbtMap owner;
    if (auto name = profile->get_string("name")) owner.set_string("Name", std::string(*name));
    copy_if_present(*profile, "id", owner, "Id");
    if (property_list) {
      // Regroups the flat property list by name, reversing the upgrade: two elements named
      // "textures" end up as two entries of the one list Properties.textures, in their original
      // order.
      NbtMap grouped;
      for (const auto& element : *property_list) {
        const NbtMap* property = element.as_map();
        if (!property) continue;
        NbtMap entry;
        entry.set_string("Value", std::string(property->get_string("value").value_or("")));
        if (auto signature = property->get_string("signature")) entry.set_string("Signature", std::string(*signature));
        const std::string name(property->get_string("name").value_or(""));
        // The first property of a name creates its list; later ones are appended to it.
        if (auto* list = grouped.get_list_mut(name))
          list->emplace_back(std::move(entry));
        else
          grouped.set_list(name, {NbtValue(std::move(entry))});
      }
      owner.set_map("Properties", std::move(grouped));
    }
    item.tag.set_map("SkullOwner", std::move(owner));
  }
  report_unconverted_component_fields("minecraft:profile", *profile, {"name", "id", "properties"});
}

// Returns the raw text, or "" when it is missing, and the filtered text only if it is a string.
// Both are copies, so they outlive the compound.
std::pair<std::string, std::optional<std::string>> unmake_filtered_text(const NbtMap& text) {
  std::optional<std::string> filtered;
  if (auto f = text.get_string("filtered")) filtered = std::string(*f);
  return {std::string(text.get_string("raw").value_or("")), std::move(filtered)};
}

// Splits pages into a list of raw texts and a map of filtered texts keyed by page index. If just
// the second of two pages has a filtered text, the map is {"1":...}.
std::pair<NbtValue::List, NbtMap> unconvert_book_pages(const NbtValue::List& pages) {
  NbtValue::List legacy;
  NbtMap filtered;
  for (std::size_t i = 0; i < pages.size(); ++i) {
    const NbtMap* page = pages[i].as_map();
    if (!page) {
      // A page that is not a compound is kept as it stands, which also keeps the indexes used as
      // filtered keys in step with the list.
      legacy.push_back(pages[i]);
      continue;
    }
    auto [raw, filtered_text] = unmake_filtered_text(*page);
    legacy.emplace_back(std::move(raw));
    if (filtered_text) filtered.set_string(std::to_string(i), std::move(*filtered_text));
  }
  return {std::move(legacy), std::move(filtered)};
}

namespace {

// Shared by both kinds of book. Empty results write no key, so a book without filtered text gets
// no filtered_pages.
void unconvert_pages(ReverseItemStack& item, const NbtMap& content) {
  const auto* pages = content.get_list("pages");
  if (!pages) return;
  auto [legacy, filtered] = unconvert_book_pages(*pages);
  if (!legacy.empty()) item.tag.set_list("pages", std::move(legacy));
  if (!filtered.empty()) item.tag.set_map("filtered_pages", std::move(filtered));
}

}  // namespace

void unconvert_writable_book(ReverseItemStack& item) {
  auto content = item.take_compound("minecraft:writable_book_content");
  if (!content) return;
  unconvert_pages(item, *content);
  report_unconverted_component_fields("minecraft:writable_book_content", *content, {"pages"});
}

// Title and author are read independently of the pages, so a book without pages still keeps them.
void unconvert_written_book(ReverseItemStack& item) {
  auto content = item.take_compound("minecraft:written_book_content");
  if (!content) return;
  unconvert_pages(item, *content);
  if (const NbtMap* title = content->get_map("title")) {
    auto [raw, filtered] = unmake_filtered_text(*title);
    item.tag.set_string("title", std::move(raw));
    if (filtered) item.tag.set_string("filtered_title", std::move(*filtered));
  }
  if (auto author = content->get_string("author")) item.tag.set_string("author", std::string(*author));
  copy_if_present(*content, "resolved", item.tag, "resolved");
  copy_if_present(*content, "generation", item.tag, "generation");
  report_unconverted_component_fields("minecraft:written_book_content", *content,
                                      {"pages", "title", "author", "resolved", "generation"});
}

// Converts one explosion in place and leaves a value that is not a compound alone. The star and
// the rocket share it.
void unconvert_firework_explosion(NbtValue& explosion) {
  NbtMap* compound = explosion.as_map();
  if (!compound) return;
  compound->rename_key("colors", "Colors");
  compound->rename_key("fade_colors", "FadeColors");
  compound->rename_key("has_trail", "Trail");
  compound->rename_key("has_twinkle", "Flicker");
  if (auto shape = compound->get_string("shape")) {
    // Worked out before the remove, because shape may still refer to text inside the entry being
    // erased. "large_ball" gives Type 1.
    const std::int32_t type = explosion_type(*shape);
    compound->remove("shape");
    compound->set_i32("Type", type);
  }
}

// Merges the component with an Explosion already in the tag. It removes the component directly
// instead of using take_compound, so a value of another kind also moves to the tag.
void unconvert_firework_star(ReverseItemStack& item) {
  auto component = item.components.remove("minecraft:firework_explosion");
  if (!component) return;
  std::optional<NbtMap> existing = item.take_tag_compound("Explosion");
  if (NbtMap* explosion = component->as_map()) {
    unconvert_firework_explosion(*component);
    // Runs after the renaming, so both sides use legacy names when compared. The component wins:
    // an existing Colors is used only if the converted explosion has none.
    if (existing)
      for (auto& [key, value] : *existing)
        if (!explosion->contains(key)) explosion->insert(key, std::move(value));
  }
  item.tag.insert("Explosion", std::move(*component));
}

void unconvert_firework_rocket(ReverseItemStack& item) {
  auto fireworks = item.take_compound("minecraft:fireworks");
  if (!fireworks) return;
  // Starts from any Fireworks compound already in the tag, so leftovers such as Extra survive
  // beside the converted fields.
  NbtMap legacy = item.take_tag_compound("Fireworks").value_or(NbtMap{});
  if (auto flight = fireworks->get_i32("flight_duration")) legacy.set_i32("Flight", *flight);
  if (const auto* explosions = fireworks->get_list("explosions")) {
    // Works on a copy, as the explosions are renamed in place while the component is still needed
    // for the report below.
    NbtValue::List converted = *explosions;
    for (auto& explosion : converted) unconvert_firework_explosion(explosion);
    legacy.set_list("Explosions", std::move(converted));
  }
  report_unconverted_component_fields("minecraft:fireworks", *fireworks, {"flight_duration", "explosions"});
  if (!legacy.empty()) item.tag.set_map("Fireworks", std::move(legacy));
}

// The three fields are independent, so a potion with only a custom colour gets just
// CustomPotionColor.
void unconvert_potion(ReverseItemStack& item) {
  auto contents = item.take_compound("minecraft:potion_contents");
  if (!contents) return;
  if (auto potion = contents->get_string("potion")) item.tag.set_string("Potion", std::string(*potion));
  copy_if_present(*contents, "custom_color", item.tag, "CustomPotionColor");
  copy_if_present(*contents, "custom_effects", item.tag, "custom_potion_effects");
  report_unconverted_component_fields("minecraft:potion_contents", *contents,
                                      {"potion", "custom_color", "custom_effects"});
}

// Bucket data has the same key names on both sides, so fields move from the component to the top
// level of the tag without renaming.
void unconvert_bucket(ReverseItemStack& item) {
  auto data = item.take_compound("minecraft:bucket_entity_data");
  if (!data) return;
  for (std::string_view key : tables::kBucketKeys) copy_if_present(*data, key, item.tag, key);
  // This list has to stay in step with kBucketKeys: a key added to the table alone would be copied
  // and also reported as lost.
  report_unconverted_component_fields("minecraft:bucket_entity_data", *data,
                                      {"NoAI", "Silent", "NoGravity", "Glowing", "Invulnerable", "Health", "Age",
                                       "Variant", "HuntingCooldown", "BucketVariantTag"});
}

}  // namespace kelvara::dataconverter::components
