/*
 * Turns the text inside a block string's braces into a block entity's NBT map, accepting raw NBT
 * fields mixed with the shorthands signal=, item=, items= and record=. The text is split at
 * top-level commas; fields with an equals sign ahead of any colon are shorthands, and the others
 * are rejoined and handed to the SNBT parser. Shorthand values are checked first, then their fit
 * with the block and with the raw fields, and only then is the result built. Each failure comes
 * back as a message, so no partial map is returned.
 */
#include "kelvara/utils/enhanced_nbt_parser.hpp"

#include <charconv>
#include <cmath>

#include "kelvara/utils/container_spec.hpp"
#include "tervane_nbt/snbt.hpp"

namespace kelvara::utils::enhanced_nbt_parser {
namespace {

using nbt::NbtMap;
using nbt::NbtValue;

bool is_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }

std::string_view trim(std::string_view text) {
  while (!text.empty() && is_space(text.front())) text.remove_prefix(1);
  while (!text.empty() && is_space(text.back())) text.remove_suffix(1);
  return text;
}

std::unexpected<std::string> fail(std::string message) { return std::unexpected(std::move(message)); }

// The key of a shorthand field: an equals sign outside quotes with no colon outside quotes
// before it.
std::optional<std::string_view> shorthand_key(std::string_view field) {
  // In `items=[minecraft:stone*3]` the equals sign comes before the colon, so the key is "items".
  // In `Name:"a=b"` the sign is quoted, and in `a:[b=c]` a colon precedes it, so both stay raw
  // NBT.
  auto eq = unquoted_separator(field, '=');
  if (!eq) return std::nullopt;
  auto colon = unquoted_separator(field, ':');
  if (colon && *colon < *eq) return std::nullopt;
  return trim(field.substr(0, *eq));
}

// A decimal from 0 to 255 with an optional leading plus sign.
std::optional<std::uint32_t> small_number(std::string_view text) {
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  // Checked after the sign is removed, so a lone "+" is refused as well as empty text.
  if (text.empty()) return std::nullopt;
  std::uint32_t value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + static_cast<std::uint32_t>(c - '0');
    // Stopping at the first value above 255 also keeps long digit runs from overflowing.
    if (value > 255) return std::nullopt;
  }
  return value;
}

// Builds one item stack with an int count and a byte slot. Leave `slot` empty for an item that is
// not in a numbered slot, such as a jukebox's record.
NbtMap stack(std::string id, std::int32_t count, std::optional<std::int8_t> slot) {
  NbtMap item;
  item.set_string("id", std::move(id));
  item.set_i32("count", count);
  if (slot) item.set_generic("Slot", *slot);
  return item;
}

NbtValue::List as_list(std::vector<NbtMap> maps) {
  NbtValue::List list;
  list.reserve(maps.size());
  for (NbtMap& map : maps) list.emplace_back(std::move(map));
  return list;
}

bool path_char(char c, bool slash) {
  return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '-' || c == '.' || (slash && c == '/');
}

}  // namespace

// Splits at commas that lie outside quotes, braces and brackets. Fields keep their surrounding
// spaces, so callers trim them, and blank ones are dropped: "a,,b" gives two fields.
std::expected<std::vector<std::string>, std::string> split_nbt_fields(std::string_view text) {
  std::vector<std::string> fields;
  std::string current;
  char quote = 0;
  int braces = 0, brackets = 0;
  auto finish = [&]() {
    if (!trim(current).empty()) fields.push_back(current);
    current.clear();
  };
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (quote != 0) {
      current.push_back(c);
      // The character after a backslash is copied along with it, so an escaped quote does not end
      // the string.
      if (c == '\\') {
        if (i + 1 < text.size()) current.push_back(text[++i]);
      } else if (c == quote) {
        quote = 0;
      }
      continue;
    }
    switch (c) {
      case '\'':
      case '"': quote = c; break;
      case '{': ++braces; break;
      case '[': ++brackets; break;
      case '}':
        // Failing as soon as the count goes negative catches "}{", which would add up to zero by
        // the end.
        if (--braces < 0) return fail("Unmatched closing '}' in block entity data");
        break;
      case ']':
        if (--brackets < 0) return fail("Unmatched closing ']' in block entity data");
        break;
      case ',':
        if (braces == 0 && brackets == 0) {
          finish();
          continue;
        }
        break;
      default: break;
    }
    current.push_back(c);
  }
  if (quote != 0) return fail("Unterminated quoted string in block entity data");
  if (braces != 0 || brackets != 0) return fail("Unbalanced brackets or braces in block entity data");
  finish();
  return fields;
}

// Skips quoted text and escapes within it, but does not track braces or brackets, so the match may
// lie inside a nested value.
std::optional<std::size_t> unquoted_separator(std::string_view text, char c) {
  char quote = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char ch = text[i];
    if (quote != 0) {
      if (ch == '\\')
        ++i;
      else if (ch == quote)
        quote = 0;
    } else if (ch == '\'' || ch == '"') {
      quote = ch;
    } else if (ch == c) {
      return i;
    }
  }
  return std::nullopt;
}

// There are three outcomes: an error for malformed text or a repeated key, an empty optional when
// the key is absent, and otherwise the trimmed value. `signal=` with nothing after it gives an
// empty string, not an absent one, and so is refused later as a number.
std::expected<std::optional<std::string>, std::string> assignment_value(std::string_view text, std::string_view key) {
  auto fields = split_nbt_fields(text);
  if (!fields) return std::unexpected(fields.error());
  std::optional<std::string> found;
  for (const std::string& field : *fields) {
    auto eq = unquoted_separator(field, '=');
    if (!eq || trim(std::string_view(field).substr(0, *eq)) != key) continue;
    if (found) return fail("Duplicate " + std::string(key) + "= shorthand");
    found = std::string(trim(std::string_view(field).substr(*eq + 1)));
  }
  return found;
}

std::expected<std::string, std::string> normalize_item_id(std::string_view text) {
  const std::string_view trimmed = trim(text);
  if (trimmed.empty() || std::any_of(trimmed.begin(), trimmed.end(), is_space)) {
    return fail("Item id must not be empty or contain whitespace");
  }
  // An id without a namespace gets "minecraft:", so "stone" becomes "minecraft:stone". After this
  // a colon is certain to be found.
  std::string id =
      trimmed.find(':') == std::string_view::npos ? "minecraft:" + std::string(trimmed) : std::string(trimmed);
  const std::size_t colon = id.find(':');
  const std::string_view ns = std::string_view(id).substr(0, colon);
  const std::string_view path = std::string_view(id).substr(colon + 1);
  // Exactly one colon, both sides non-empty, lowercase characters only; a slash is allowed in the
  // path but not in the namespace. "a:b:c" and ":stone" both fail.
  const bool valid = id.find(':', colon + 1) == std::string::npos && !ns.empty() && !path.empty() &&
                     std::all_of(ns.begin(), ns.end(), [](char c) { return path_char(c, false); }) &&
                     std::all_of(path.begin(), path.end(), [](char c) { return path_char(c, true); });
  if (!valid) return fail("Invalid item id '" + std::string(trimmed) + "'");
  return id;
}

// `value` must still have its brackets, which the caller has checked; they are cut off unseen.
// Entries take slots in the order written: `[stone*3,dirt]` puts three stone in slot 0 and one
// dirt in slot 1. A trailing comma leaves an empty last entry, which is refused as an item id.
std::expected<std::vector<NbtMap>, std::string> parse_explicit_items(std::string_view value) {
  std::string_view inner = trim(value.substr(1, value.size() - 2));
  std::vector<NbtMap> stacks;
  if (inner.empty()) return stacks;
  std::size_t number = 0;
  while (true) {
    const std::size_t comma = inner.find(',');
    const std::string_view piece = trim(inner.substr(0, comma));
    // 256 entries is as many as a one-byte slot number can tell apart. The container's real slot
    // limit is checked later by the caller.
    if (number == 256) return fail("Too many item entries");
    std::string_view item = piece;
    std::int32_t count = 1;
    // The last star separates the count, so in "stone*2*3" the item part is "stone*2", which then
    // fails as an id.
    if (const std::size_t star = piece.rfind('*'); star != std::string_view::npos) {
      item = piece.substr(0, star);
      auto parsed = small_number(trim(piece.substr(star + 1)));
      if (!parsed) return fail("Invalid item count in '" + std::string(piece) + "'");
      if (*parsed == 0 || *parsed > 64)
        return fail("Item count must be between 1 and 64 in '" + std::string(piece) + "'");
      count = static_cast<std::int32_t>(*parsed);
    }
    auto id = normalize_item_id(item);
    if (!id) return std::unexpected(id.error());
    stacks.push_back(stack(std::move(*id), count, static_cast<std::int8_t>(number)));
    ++number;
    if (comma == std::string_view::npos) break;
    inner.remove_prefix(comma + 1);
  }
  return stacks;
}

// Fills slots from 0 with full stacks of 64 until the amount for `signal` is placed; the last
// stack takes the remainder. Signal 0 yields no stacks at all.
std::vector<NbtMap> create_container_items_nbt(std::uint32_t slots, std::uint8_t signal,
                                               std::optional<std::string_view> item) {
  std::vector<NbtMap> stacks;
  if (signal == 0 || slots == 0) return stacks;
  std::string id = item ? std::string(*item) : "minecraft:redstone_block";
  if (id.find(':') == std::string::npos) id.insert(0, "minecraft:");
  const std::uint32_t capacity = slots * 64;
  // For 27 slots and signal 3: the capacity is 1728, 1728 / 14 * 2 is about 246.9, rounded up to
  // 247. That becomes three stacks of 64 and one of 55.
  const auto needed = static_cast<std::uint32_t>(std::ceil(static_cast<double>(capacity) / 14.0 * (signal - 1.0)));
  // Signal 1 makes the formula 0, so the lower bound raises it to one item. The upper bound keeps
  // the total within the slots.
  std::uint32_t remaining = std::min(std::max(needed, std::uint32_t{signal}), capacity);
  for (std::uint32_t slot = 0; slot < slots && remaining > 0; ++slot) {
    const std::uint32_t count = std::min<std::uint32_t>(remaining, 64);
    stacks.push_back(stack(id, static_cast<std::int32_t>(count), static_cast<std::int8_t>(slot)));
    remaining -= count;
  }
  return stacks;
}

std::optional<std::string_view> get_jukebox_disc(std::uint8_t signal) {
  static constexpr std::string_view discs[] = {
      "minecraft:music_disc_13",      "minecraft:music_disc_cat",       "minecraft:music_disc_blocks",
      "minecraft:music_disc_chirp",   "minecraft:music_disc_far",       "minecraft:music_disc_mall",
      "minecraft:music_disc_mellohi", "minecraft:music_disc_stal",      "minecraft:music_disc_strad",
      "minecraft:music_disc_ward",    "minecraft:music_disc_11",        "minecraft:music_disc_wait",
      "minecraft:music_disc_pigstep", "minecraft:music_disc_otherside", "minecraft:music_disc_5"};
  // Signals 1 to 15 select entries 0 to 14, so the order of the table is the mapping itself.
  if (signal == 0 || signal > 15) return std::nullopt;
  return discs[signal - 1];
}

// Reads an integer stored as a byte, short, int or text. Text may carry b or s suffixes, so "3b"
// gives 3; other NBT types are an error.
std::expected<std::int32_t, std::string> legacy_integer(const NbtValue& value, std::string_view name) {
  if (const auto* b = value.get_if<std::int8_t>()) return *b;
  if (const auto* s = value.get_if<std::int16_t>()) return *s;
  if (const auto* i = value.get_if<std::int32_t>()) return *i;
  if (const auto* text = value.get_if<std::string>()) {
    std::string_view digits = *text;
    while (!digits.empty() &&
           (digits.back() == 'b' || digits.back() == 'B' || digits.back() == 's' || digits.back() == 'S')) {
      digits.remove_suffix(1);
    }
    // `from_chars` does not accept a leading plus sign, so it is removed first.
    if (!digits.empty() && digits.front() == '+') digits.remove_prefix(1);
    std::int32_t parsed = 0;
    auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), parsed);
    // Comparing `end` refuses leftovers such as "3x", and `ec` reports values that do not fit 32
    // bits.
    if (digits.empty() || ec != std::errc() || end != digits.data() + digits.size()) {
      return fail("Invalid " + std::string(name) + " value: " + *text);
    }
    return parsed;
  }
  return fail("Invalid " + std::string(name) + " value type");
}

NbtValue nbt_tag_to_value(const tervane_nbt::Tag& tag) { return NbtValue::from_tag(tag); }

// Parses only the raw fields and skips shorthands of any name, so the caller must reject unknown
// ones itself. Item lists are then brought to one form: an int "count" and a byte "Slot".
std::expected<NbtMap, std::string> parse_generic_nbt(std::string_view text) {
  auto fields = split_nbt_fields(text);
  if (!fields) return std::unexpected(fields.error());
  std::string joined;
  for (const std::string& field : *fields) {
    if (shorthand_key(field)) continue;
    if (!joined.empty()) joined += ',';
    joined += trim(field);
  }
  NbtMap map;
  if (joined.empty()) return map;
  auto compound = tervane_nbt::parse_snbt_compound("{" + joined + "}");
  if (!compound) return fail("Invalid raw NBT: " + compound.error());
  for (const auto& [key, tag] : *compound->get_if<tervane_nbt::Tag::Compound>()) map.insert(key, nbt_tag_to_value(tag));

  if (NbtValue* items = map.get_mut("Items")) {
    auto* list = items->get_if<NbtValue::List>();
    if (list == nullptr) return fail("Items must be an NBT list");
    for (NbtValue& element : *list) {
      NbtMap* entry = element.as_map();
      if (entry == nullptr) return fail("Items entries must be NBT compounds");
      // The older "Count" key is removed and stored as "count", so `Count:3b` becomes an int count
      // of 3.
      if (auto count = entry->remove("Count")) {
        auto value = legacy_integer(*count, "count");
        if (!value) return std::unexpected(value.error());
        entry->set_i32("count", *value);
      }
      // Runs for entries written with the lowercase key as well, turning a byte, short or text
      // into an int. The number is read out before the entry is written again.
      if (const NbtValue* count = entry->get("count")) {
        auto value = legacy_integer(*count, "count");
        if (!value) return std::unexpected(value.error());
        entry->set_i32("count", *value);
      }
      if (const NbtValue* slot = entry->get("Slot")) {
        auto value = legacy_integer(*slot, "Slot");
        if (!value) return std::unexpected(value.error());
        // The range must be checked before the cast, which would otherwise wrap 128 to -128. An
        // entry without a slot is left as it is.
        if (*value < -128 || *value > 127) return fail("Invalid Slot value: " + std::to_string(*value));
        entry->set_generic("Slot", static_cast<std::int8_t>(*value));
      }
    }
  }
  return map;
}

// Combines shorthands and raw NBT for one block. The block name decides which shorthands are
// allowed: containers take items= or signal= with an optional item=, jukeboxes take record= or
// signal=.
std::expected<NbtMap, std::string> parse_enhanced_nbt(std::string_view block_name, std::string_view text) {
  auto fields = split_nbt_fields(text);
  if (!fields) return std::unexpected(fields.error());
  // Unknown keys must be refused here, because `parse_generic_nbt` would drop them silently and a
  // misspelt shorthand would go unnoticed.
  for (const std::string& field : *fields) {
    auto key = shorthand_key(field);
    if (key && *key != "items" && *key != "item" && *key != "signal" && *key != "record") {
      return fail("Unknown block entity shorthand '" + std::string(*key) + "='");
    }
  }
  const bool jukebox = block_name == "minecraft:jukebox" || block_name == "jukebox";

  auto signal_text = assignment_value(text, "signal");
  if (!signal_text) return std::unexpected(signal_text.error());
  auto item_text = assignment_value(text, "item");
  if (!item_text) return std::unexpected(item_text.error());
  if (*item_text && !*signal_text) return fail("item= shorthand requires signal=");
  std::optional<std::uint8_t> signal;
  if (*signal_text) {
    auto value = small_number(**signal_text);
    if (!value) return fail("Invalid signal strength '" + **signal_text + "'");
    if (*value > 15) return fail("Signal strength must be between 0 and 15");
    signal = static_cast<std::uint8_t>(*value);
  }
  std::optional<std::string> item;
  if (*item_text) {
    auto id = normalize_item_id(**item_text);
    if (!id) return std::unexpected(id.error());
    item = std::move(*id);
  }

  auto items_text = assignment_value(text, "items");
  if (!items_text) return std::unexpected(items_text.error());
  std::optional<std::vector<NbtMap>> items;
  if (*items_text) {
    const std::string& value = **items_text;
    if (value.size() < 2 || value.front() != '[' || value.back() != ']') {
      return fail("items= shorthand must use [item*count,...]");
    }
    auto stacks = parse_explicit_items(value);
    if (!stacks) return std::unexpected(stacks.error());
    items = std::move(*stacks);
  }

  auto record_text = assignment_value(text, "record");
  if (!record_text) return std::unexpected(record_text.error());
  std::optional<NbtMap> record;
  if (*record_text) {
    auto id = normalize_item_id(**record_text);
    if (!id) return std::unexpected(id.error());
    // A short name is completed: "pigstep" has become "minecraft:pigstep" and now turns into
    // "minecraft:music_disc_pigstep". Names already in that form, and those of other namespaces,
    // are kept.
    if (id->starts_with("minecraft:") && !std::string_view(*id).substr(10).starts_with("music_disc_")) {
      *id = "minecraft:music_disc_" + id->substr(10);
    }
    record = stack(std::move(*id), 1, std::nullopt);
  }

  auto raw = parse_generic_nbt(text);
  if (!raw) return std::unexpected(raw.error());

  const auto container = container_spec::get_container_spec(block_name);
  // From here to the building of the result only combinations are checked, which needs all the
  // shorthands and the raw map parsed already.
  if (items && !container) return fail("items= shorthand requires a supported container block");
  if (record && !jukebox) return fail("record= shorthand requires a jukebox");
  if (items && raw->has_key("Items")) return fail("Use either items= or raw Items: NBT, not both");
  if (record && raw->has_key("RecordItem")) return fail("Use either record= or raw RecordItem: NBT, not both");
  if (signal && !jukebox && !container) return fail("signal= shorthand requires a supported container or jukebox");
  if (jukebox) {
    if (item) return fail("item= shorthand is not supported for jukeboxes");
    if (signal && record) return fail("Use either record= or signal= for a jukebox, not both");
  }
  if (container) {
    if (items && signal) return fail("Use either items= or signal= for a container, not both");
    if (items && items->size() > container->slots) {
      return fail(container->description + " has " + std::to_string(container->slots) + " slots, but items= contains " +
                  std::to_string(items->size()) + " entries");
    }
  }

  NbtMap result;
  if (jukebox) {
    if (record) {
      result.set_map("RecordItem", std::move(*record));
    } else if (signal) {
      // Signal 0 selects no disc, so no record is written for it.
      if (auto disc = get_jukebox_disc(*signal))
        result.set_map("RecordItem", stack(std::string(*disc), 1, std::nullopt));
    }
  }
  if (container) {
    // An explicit `items=[]` still writes an empty "Items" list, whereas signal=0 leaves the key
    // out.
    if (items) {
      result.set_list("Items", as_list(std::move(*items)));
    } else if (signal && !raw->has_key("Items")) {
      auto stacks = create_container_items_nbt(container->slots, *signal, item);
      if (!stacks.empty()) result.set_list("Items", as_list(std::move(stacks)));
    }
  }
  // Raw fields join after the generated ones, so custom names and the like end up in the same map.
  for (auto& [key, value] : *raw) result.insert(key, std::move(value));
  return result;
}

}  // namespace kelvara::utils::enhanced_nbt_parser
