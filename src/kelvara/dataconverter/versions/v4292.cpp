// Data version 4292 (1.21.5): hover and click events take snake-case names and typed fields; a click
// event the newer game would refuse (a URL of another scheme, a command with control characters, a
// page that is no number) is dropped on the way up.
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "kelvara/dataconverter/loss.hpp"
#include "kelvara/dataconverter/registry.hpp"
#include "kelvara/dataconverter/versions/modules.hpp"
#include "kelvara/dataconverter/walker.hpp"

namespace kelvara::dataconverter::versions::v4292 {

namespace {

using types::EncodedVersion;
using types::NbtMap;
using types::NbtValue;

constexpr std::int32_t kVersion = 4292;

bool is_ascii_letter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool is_ascii_digit(char c) { return c >= '0' && c <= '9'; }

// Folds ASCII letters only, which is enough for the scheme names it is given and does not depend
// on the locale. The length check comes first so that the loop can index both texts.
bool equals_ignoring_case(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    if (lower(a[i]) != lower(b[i])) return false;
  }
  return true;
}

// The value under `from` moved to `to` in `target`, or `to` removed there when `source` lacks it.
void move_or_clear(NbtMap& source, std::string_view from, NbtMap& target, std::string_view to) {
  if (auto value = source.remove(from))
    target.insert(std::string(to), std::move(*value));
  else
    target.remove(to);
}

// Unlike move_or_clear, this leaves `to` alone when `from` is absent, so the compounds rebuilt on
// the way down hold only the fields the event had.
void move_if_present(NbtMap& source, std::string_view from, NbtMap& target, std::string_view to) {
  if (auto value = source.remove(from)) target.insert(std::string(to), std::move(*value));
}

// The key is taken out whatever its type. An absent value or one that is not a compound gives an
// empty compound, in which the callers then simply find no fields.
NbtMap take_compound(NbtMap& hover, std::string_view key) {
  auto value = hover.remove(key);
  NbtMap* map = value ? value->as_map() : nullptr;
  return map ? std::move(*map) : NbtMap{};
}

// Expects the event after its own key is renamed, and rewrites its fields by action. An event with
// a missing, empty or other action keeps its fields as they are.
void update_hover(NbtMap& hover) {
  const auto action = hover.get_string("action");
  if (!action || action->empty()) return;
  if (*action == "show_text") {
    hover.rename_key("contents", "value");
  } else if (*action == "show_item") {
    // A bare text is the item id itself: contents "minecraft:stone" becomes id "minecraft:stone".
    // This has to come before take_compound, which would throw the text away.
    if (hover.get_string("contents")) {
      hover.rename_key("contents", "id");
      return;
    }
    NbtMap contents = take_compound(hover, "contents");
    // The item's fields now lie beside `action` in the event itself. Clearing matters when the
    // contents lack a field, since a stray `count` already on the event would otherwise pass for
    // the item's.
    for (std::string_view key : {"id", "count", "components"}) move_or_clear(contents, key, hover, key);
  } else if (*action == "show_entity") {
    NbtMap contents = take_compound(hover, "contents");
    // The key `id` changes its meaning here: the older `id` becomes `uuid`, and the older `type`
    // takes over `id`. An older type "minecraft:pig" thus ends up as id "minecraft:pig".
    move_or_clear(contents, "id", hover, "uuid");
    move_or_clear(contents, "type", hover, "id");
    move_or_clear(contents, "name", hover, "name");
  }
}

// Whether the click event stays; it is rewritten in place when it does.
bool update_click(NbtMap& click) {
  // Copies, so that both texts outlive the renames and removals below. A missing value reads as
  // empty, which fails the URL check but passes the command check.
  const std::string action(click.get_string("action").value_or(""));
  const std::string value(click.get_string("value").value_or(""));
  if (action == "open_url") {
    if (!is_allowed_url(value)) return false;
    click.rename_key("value", "url");
  } else if (action == "open_file") {
    click.rename_key("value", "path");
  } else if (action == "run_command" || action == "suggest_command") {
    if (!is_allowed_command(value)) return false;
    click.rename_key("value", "command");
  } else if (action == "change_page") {
    const auto* raw = click.get("value");
    const auto page = raw ? page_number(*raw) : std::nullopt;
    if (!page) return false;
    click.remove("value");
    // Pages count from one, so "0" and "-3" become 1 while "7" becomes 7. The field also changes
    // from text to integer.
    click.set_i32("page", *page < 1 ? 1 : *page);
  }
  return true;
}

// The keys are renamed first, so the helpers get the compounds under their new names;
// revert_events works the other way round and renames last.
void update_events(NbtMap& text, EncodedVersion, EncodedVersion) {
  text.rename_key("hoverEvent", "hover_event");
  if (NbtMap* hover = text.get_map_mut("hover_event")) update_hover(*hover);
  text.rename_key("clickEvent", "click_event");
  // update_click sees only the compound and cannot take it out of its parent, so its answer is
  // acted on here. The rest of the text component stays when the event goes.
  if (NbtMap* click = text.get_map_mut("click_event"); click && !update_click(*click)) text.remove("click_event");
}

void revert_hover(NbtMap& hover) {
  const auto action = hover.get_string("action");
  if (!action || action->empty()) return;
  if (*action == "show_entity") {
    // Filled apart from the event, because `id` is both a source and a target: the event's `uuid`
    // becomes the inner `id`, while the event's own `id` becomes the inner `type`.
    NbtMap contents;
    move_if_present(hover, "uuid", contents, "id");
    move_if_present(hover, "id", contents, "type");
    move_if_present(hover, "name", contents, "name");
    hover.set_map("contents", std::move(contents));
  } else if (*action == "show_text") {
    hover.rename_key("value", "contents");
  } else if (*action == "show_item") {
    NbtMap contents;
    for (std::string_view key : {"id", "count", "components"}) move_if_present(hover, key, contents, key);
    // Two older forms lead to an event with `id` alone: the bare text "minecraft:stone" and a
    // compound holding just that id. The compound is written back, and the doubt is reported.
    if (contents.size() == 1 && contents.contains("id"))
      loss::report_loss(kVersion, loss::LossKind::FingerprintCollapse, true,
                        "show_item hover_event with only id could have come from legacy bare-string contents or "
                        "contents map; restored map form");
    hover.set_map("contents", std::move(contents));
  }
}

void revert_click(NbtMap& click) {
  const auto action_view = click.get_string("action");
  if (!action_view || action_view->empty()) return;
  const std::string action(*action_view);
  if (action == "open_url") {
    click.rename_key("url", "value");
  } else if (action == "open_file") {
    click.rename_key("path", "value");
  } else if (action == "run_command" || action == "suggest_command") {
    click.rename_key("command", "value");
  } else if (action == "change_page") {
    const auto page = click.get_i32("page");
    if (!page) return;
    click.remove("page");
    // The page goes back as text, so 3 becomes "3". A 1 may have been "0" or a negative number
    // before the update, hence the report.
    click.set_string("value", std::to_string(*page));
    loss::report_loss(kVersion, loss::LossKind::Other, true,
                      "click_event change_page restored as string value from clamped int page; original value "
                      "type/sub-1 magnitude not recoverable");
  }
}

void revert_events(NbtMap& text, EncodedVersion, EncodedVersion) {
  if (NbtMap* hover = text.get_map_mut("hover_event")) revert_hover(*hover);
  text.rename_key("hover_event", "hoverEvent");
  if (NbtMap* click = text.get_map_mut("click_event")) revert_click(*click);
  text.rename_key("click_event", "clickEvent");
}

void walk(const types::Registry& r, NbtMap& text, EncodedVersion from, EncodedVersion to) {
  walker::convert_list(r, r.text_component, text, "extra", from, to);
  walker::convert(r, r.text_component, text, "separator", from, to);
  NbtMap* hover = text.get_map_mut("hover_event");
  const auto action = hover ? hover->get_string("action") : std::nullopt;
  if (!action || action->empty()) return;
  if (*action == "show_text") {
    walker::convert(r, r.text_component, *hover, "value", from, to);
  } else if (*action == "show_item") {
    // The item's fields lie in the event itself, so the whole event is handed over as an item
    // stack, named by its key in `text`. The other actions pass a single field of the event.
    walker::convert(r, r.item_stack, text, "hover_event", from, to);
  } else if (*action == "show_entity") {
    walker::convert_value(r.entity_name, *hover, "id", from, to);
    walker::convert(r, r.text_component, *hover, "name", from, to);
  }
}

}  // namespace

// Judges only what stands before the first colon, in upper or lower case: "HTTPS:x" passes, while
// "ftp:x", ":x" and a text without a colon fail.
bool is_allowed_url(std::string_view url) {
  const auto colon = url.find(':');
  if (colon == std::string_view::npos || colon == 0) return false;
  const std::string_view scheme = url.substr(0, colon);
  if (!is_ascii_letter(scheme.front())) return false;
  for (char c : scheme)
    if (!is_ascii_letter(c) && !is_ascii_digit(c) && c != '+' && c != '-' && c != '.') return false;
  return equals_ignoring_case(scheme, "http") || equals_ignoring_case(scheme, "https");
}

bool is_allowed_command(std::string_view command) {
  // The cast matters where char is signed: the bytes of non-ASCII UTF-8 text would be negative
  // there, and so would count as control characters below 0x20.
  for (char c : command)
    if (static_cast<unsigned char>(c) < 0x20 || c == '\x7f') return false;
  // These two bytes are the section sign in UTF-8, looked for as a pair because neither byte alone
  // identifies it.
  return command.find("\xc2\xa7") == std::string_view::npos;
}

// A text must be a whole decimal number with at most one sign in front, so "+4" gives 4, while
// "-", "4a" and the empty text give nothing.
std::optional<std::int32_t> page_number(const NbtValue& value) {
  if (const auto* text = value.get_if<std::string>()) {
    std::string_view digits = *text;
    bool negative = false;
    if (!digits.empty() && (digits.front() == '+' || digits.front() == '-')) {
      negative = digits.front() == '-';
      digits.remove_prefix(1);
    }
    if (digits.empty()) return std::nullopt;
    std::int64_t number = 0;
    for (char c : digits) {
      if (!is_ascii_digit(c)) return std::nullopt;
      number = number * 10 + (c - '0');
      // Stops long digit runs well before the 64-bit sum could overflow. The exact range is
      // checked after the sign is applied, so that "-2147483648" passes and "2147483648" does not.
      if (number > std::int64_t{1} << 32) return std::nullopt;
    }
    if (negative) number = -number;
    if (number < std::numeric_limits<std::int32_t>::min() || number > std::numeric_limits<std::int32_t>::max())
      return std::nullopt;
    return static_cast<std::int32_t>(number);
  }
  const auto number = value.integer_view();
  if (!number) return std::nullopt;
  // Keeps the low 32 bits instead of refusing a wide integer: 4294967297 gives 1. Going through
  // unsigned types keeps the bits of negative numbers.
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(static_cast<std::uint64_t>(*number)));
}

void register_version(types::Registry& r) {
  const auto at = types::encode(kVersion, 0);
  r.text_component.converters.push_back({at, update_events});
  r.text_component.reverse_converters.push_back({at, revert_events});
  // From this version on, nested texts, items and entity names are looked for under the new event
  // names, so this walker must stay in step with update_events.
  r.text_component.add_structure_walker(kVersion, 0, types::make_walker(walk));
}

}  // namespace kelvara::dataconverter::versions::v4292
