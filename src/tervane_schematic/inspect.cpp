/*
 * Turns the block entity at a position into something displayable: its item stacks and the grid to
 * draw them in, a plain name, lines of text, and the remaining data as SNBT. block_entity drives
 * the work; it reads items through stack, sizes them with grid, flattens names and messages with
 * text, and prints the data through write_snbt. text and json_text walk two forms of the same
 * nested text, NBT and JSON. The functions share no state, and the SNBT writers append to a string
 * passed down the recursion.
 */
#include "tervane_schematic/inspect.hpp"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <limits>
#include <system_error>
#include <type_traits>

#include "tervane_json/json.hpp"
#include "tervane_json/value.hpp"
#include "tervane_text/characters.hpp"

namespace tervane_schematic::inspect {

namespace {

using kelvara::nbt::NbtMap;

// kind is compared with the lower-cased part of an id after its last colon. minimum counts cells,
// not rows, and is a multiple of columns in each entry of the table, which cells relies on to
// return full rows.
struct Layout {
  std::string_view kind;
  std::uint32_t columns;
  std::uint32_t minimum;
};

constexpr std::array<Layout, 16> layouts{{
    {"chest", 9, 27},
    {"trapped_chest", 9, 27},
    {"barrel", 9, 27},
    {"shulker_box", 9, 27},
    {"hopper", 5, 5},
    {"dispenser", 3, 9},
    {"dropper", 3, 9},
    {"crafter", 3, 9},
    {"furnace", 3, 3},
    {"blast_furnace", 3, 3},
    {"smoker", 3, 3},
    {"brewing_stand", 5, 5},
    {"campfire", 4, 4},
    {"chiseled_bookshelf", 3, 6},
    {"shelf", 3, 3},
    {"decorated_pot", 1, 1},
}};

// Keys that place the block entity rather than describe it.
constexpr std::array<std::string_view, 7> placement_keys{"x", "y", "z", "id", "Id", "Pos", "keepPacked"};

// Keys that hold one item each, in the order their stacks are read.
constexpr std::array<std::string_view, 3> single_item_keys{"RecordItem", "Book", "item"};

// Floats, strings, arrays and the other kinds give nullopt, so callers can keep their default.
std::optional<std::int64_t> integer(const NbtValue& value) {
  switch (value.kind()) {
    case NbtValue::Kind::Byte:
    case NbtValue::Kind::Short:
    case NbtValue::Kind::Int:
    case NbtValue::Kind::Long: return value.integer_view();
    default: return std::nullopt;
  }
}

// The smallest multiple of `columns` holding `needed` cells, and at least `minimum`.
std::uint32_t cells(std::uint64_t needed, std::uint32_t columns, std::uint32_t minimum) {
  // With 9 columns and a minimum of 27, 28 needed cells round up to 36, while 5 round to 9 and are
  // lifted to 27. The sum is done in 64 bits so that it cannot wrap, and the result is capped to
  // fit 32.
  const std::uint64_t rounded = (needed + columns - 1) / columns * columns;
  return static_cast<std::uint32_t>(
      std::min<std::uint64_t>(std::max<std::uint64_t>(rounded, minimum), std::numeric_limits<std::uint32_t>::max()));
}

// Shortest round-trip digits written out in full: the fixed form would print a large value's
// exact binary expansion, so the scientific form's digits are moved around the point by hand.
template <class Float>
std::string decimal(Float value) {
  // NaN and infinity have no exponent in their printed form, so they must leave before the search
  // for e below.
  if (std::isnan(value)) return "NaN";
  if (std::isinf(value)) return value < 0 ? "-inf" : "inf";
  std::array<char, 64> buffer{};
  const auto [end, error] =
      std::to_chars(buffer.data(), buffer.data() + buffer.size(), value, std::chars_format::scientific);
  if (error != std::errc()) return "0";
  const std::string_view scientific(buffer.data(), static_cast<std::size_t>(end - buffer.data()));
  const auto e = scientific.find('e');
  std::string_view mantissa = scientific.substr(0, e);
  int exponent = 0;
  const auto exponent_text = scientific.substr(e + 1);
  // from_chars does not accept a leading plus sign, though it does take a minus, so the plus is
  // stepped over.
  const auto* first = exponent_text.data() + (exponent_text.starts_with('+') ? 1 : 0);
  (void)std::from_chars(first, exponent_text.data() + exponent_text.size(), exponent);

  std::string out;
  if (mantissa.starts_with('-')) {
    out.push_back('-');
    mantissa.remove_prefix(1);
  }
  // The mantissa without its point: 1.25 becomes 125, and the exponent alone then decides where
  // the point goes.
  std::string digits;
  for (const char c : mantissa) {
    if (c != '.') digits.push_back(c);
  }
  if (exponent >= 0) {
    // Number of digits before the point. 1.5e+03 has digits 15 and whole 4, so two zeros are added
    // to give 1500; 1.25e+01 has whole 2 and splits into 12.5. A whole number gets no point.
    const auto whole = static_cast<std::size_t>(exponent) + 1;
    if (digits.size() <= whole) {
      out += digits;
      out.append(whole - digits.size(), '0');
    } else {
      out += digits.substr(0, whole);
      out.push_back('.');
      out += digits.substr(whole);
    }
  } else {
    // One zero fewer than the size of the exponent follows the point: 1.5e-03 gives two zeros,
    // then 15, so 0.0015.
    out += "0.";
    out.append(static_cast<std::size_t>(-exponent - 1), '0');
    out += digits;
  }
  return out;
}

// Builds forms such as [B; 1b, 2b]. An empty array still has its letter, as in [B; ].
template <class T>
void join_array(std::string& out, char letter, const std::vector<T>& values, std::string_view suffix) {
  out += '[';
  out += letter;
  out += "; ";
  for (std::size_t i = 0; i < values.size(); ++i) {
    if (i > 0) out += ", ";
    out += std::to_string(values[i]);
    out += suffix;
  }
  out += ']';
}

// Declared ahead because write_snbt and write_compound call each other.
void write_compound(std::string& out, const NbtMap& map);

void write_snbt(std::string& out, const NbtValue& value) {
  std::visit(
      [&](const auto& v) {
        using T = std::decay_t<decltype(v)>;
        // The suffixes keep number kinds apart in the text; a plain int32 has none. to_string
        // promotes the int8, so it prints as a number and not as a character.
        if constexpr (std::is_same_v<T, std::int8_t>) {
          out += std::to_string(v) + "b";
        } else if constexpr (std::is_same_v<T, std::int16_t>) {
          out += std::to_string(v) + "s";
        } else if constexpr (std::is_same_v<T, std::int32_t>) {
          out += std::to_string(v);
        } else if constexpr (std::is_same_v<T, std::int64_t>) {
          out += std::to_string(v) + "L";
        } else if constexpr (std::is_same_v<T, float>) {
          out += decimal(v) + "f";
        } else if constexpr (std::is_same_v<T, double>) {
          out += decimal(v) + "d";
        } else if constexpr (std::is_same_v<T, NbtValue::ByteArray>) {
          join_array(out, 'B', v, "b");
        } else if constexpr (std::is_same_v<T, NbtValue::IntArray>) {
          join_array(out, 'I', v, "");
        } else if constexpr (std::is_same_v<T, NbtValue::LongArray>) {
          join_array(out, 'L', v, "L");
        } else if constexpr (std::is_same_v<T, std::string>) {
          out += inspect::quoted(v);
        } else if constexpr (std::is_same_v<T, NbtValue::List>) {
          out += '[';
          for (std::size_t i = 0; i < v.size(); ++i) {
            if (i > 0) out += ", ";
            write_snbt(out, v[i]);
          }
          out += ']';
        } else {
          // The remaining kind is the compound, whose holder must not be null.
          write_compound(out, *v);
        }
      },
      value.payload());
}

void write_compound(std::string& out, const NbtMap& map) {
  out += '{';
  bool first = true;
  for (const auto& [key, value] : map.sorted_entries()) {
    if (!first) out += ", ";
    first = false;
    out += snbt_key(*key);
    out += ": ";
    write_snbt(out, *value);
  }
  out += '}';
}

// Appends to lines, and adds nothing when the side or its list is absent. Blank messages are added
// too; the caller removes them once the lines from each source are in.
void message_lines(const NbtMap& data, std::string_view side, std::vector<std::string>& lines) {
  const auto* face = data.get_map(side);
  if (face == nullptr) return;
  const auto* messages = face->get_list("messages");
  if (messages == nullptr) return;
  for (const auto& message : *messages) lines.push_back(text(message));
}

}  // namespace

// nullopt means only that no block entity is there. Data that is absent or unreadable leaves the
// matching part of the result at its default.
std::optional<Contents> block_entity(const UniversalSchematic& schematic, IVec3 position) {
  const auto* found = schematic.get_block_entity(position);
  if (found == nullptr) return std::nullopt;
  const NbtMap& data = *found->nbt;
  Contents out;
  out.id = found->id;

  std::vector<Stack> items;
  if (const auto* list = data.get_list("Items")) {
    for (const auto& element : *list) {
      // An element that stack cannot read is dropped, and the others are kept.
      if (auto read = stack(element)) items.push_back(std::move(*read));
    }
  }
  bool single = false;
  for (const auto key : single_item_keys) {
    if (const auto* value = data.get(key)) {
      if (auto read = stack(*value)) {
        items.push_back(std::move(*read));
        // Set only when the key held a readable stack, so an unreadable one does not by itself
        // produce a grid.
        single = true;
      }
    }
  }
  // An Items key is enough even when the list is empty, so an emptied chest still gets its 27
  // cells. With neither Items nor a single item, grid and items stay unset.
  if (data.contains("Items") || single) {
    // Stacks without a slot sort last, and the stable sort keeps them in the order they were read.
    std::ranges::stable_sort(items, {},
                             [](const Stack& s) { return s.slot.value_or(std::numeric_limits<std::int32_t>::max()); });
    // The grid has to be computed before the stacks are moved out on the next line.
    out.grid = grid(out.id, items);
    out.items = std::move(items);
  }

  if (const auto* name = data.get("CustomName")) {
    // A name that flattens to nothing counts as no name.
    if (auto plain = text(*name); !plain.empty()) out.name = std::move(plain);
  }

  message_lines(data, "front_text", out.lines);
  message_lines(data, "back_text", out.lines);
  for (const auto key : {"Text1", "Text2", "Text3", "Text4"}) {
    if (const auto* line = data.get(key)) out.lines.push_back(text(*line));
  }
  if (const auto command = data.get_string("Command")) out.lines.emplace_back(*command);
  // Runs after front, back, Text1 to Text4 and Command have been collected in that order. Since
  // blank lines disappear, an index into lines does not tell which row a line came from.
  std::erase_if(out.lines, [](const std::string& line) { return tervane_text::is_blank(line); });

  for (const auto& [key, value] : data.sorted_entries()) {
    // Placement keys are left out at this level only; nested compounds print in full. Items and
    // CustomName also appear here, although they were read above.
    if (std::ranges::find(placement_keys, *key) != placement_keys.end()) continue;
    // An empty string marks the first entry, so the text neither starts nor ends with a separator.
    if (!out.data.empty()) out.data += '\n';
    out.data += snbt_key(*key);
    out.data += ": ";
    write_snbt(out.data, *value);
  }
  return out;
}

Grid grid(std::string_view id, const std::vector<Stack>& stacks) {
  // minecraft:Chest becomes chest; an id without a colon is used whole.
  const auto colon = id.rfind(':');
  const auto kind = tervane_text::ascii_lower(colon == std::string_view::npos ? id : id.substr(colon + 1));
  std::uint64_t needed = 0;
  bool slotted = false;
  if (!stacks.empty()) {
    needed = std::min<std::uint64_t>(stacks.size(), std::numeric_limits<std::uint32_t>::max());
    for (const auto& s : stacks) {
      slotted = slotted || s.slot.has_value();
      // A slot needs all the cells up to its own: slot 30 needs 31, which in a chest rounds up to
      // 36. Negative slots count as slot 0, and 64-bit arithmetic keeps the largest slot plus one
      // from overflowing.
      const std::int64_t end = s.slot ? std::max<std::int64_t>(*s.slot, 0) + 1 : 1;
      needed = std::max(needed, static_cast<std::uint64_t>(end));
    }
  }
  if (const auto* layout = std::ranges::find(layouts, kind, &Layout::kind); layout != layouts.end()) {
    return {layout->columns, cells(needed, layout->columns, layout->minimum)};
  }
  // A kind outside the table gets rows of nine if it has several stacks or a numbered slot, even
  // slot 0 alone. No stack, or one without a slot, gets a single cell.
  if (needed > 1 || slotted) return {9, cells(needed, 9, 9)};
  return {1, 1};
}

// Requires a compound with a string id. Other flaws do not reject the stack: a missing or
// non-integer count stays 1, and an unusable slot stays unset.
std::optional<Stack> stack(const NbtValue& value) {
  const auto* compound = value.as_map();
  if (compound == nullptr) return std::nullopt;
  const auto id = compound->get_string("id");
  if (!id) return std::nullopt;
  Stack out{.id = std::string(*id), .slot = std::nullopt, .count = 1};
  const auto* count = compound->get("count");
  // The lower-case key wins when both spellings are present.
  if (count == nullptr) count = compound->get("Count");
  if (count != nullptr) {
    if (const auto n = integer(*count)) {
      // A count that is negative or too large for 32 bits becomes 0 instead of wrapping to an
      // unrelated number.
      out.count = *n < 0 || *n > std::numeric_limits<std::uint32_t>::max() ? 0 : static_cast<std::uint32_t>(*n);
    }
  }
  if (const auto* slot = compound->get("Slot")) {
    // Among the integer kinds only Long can exceed int32, so only Long is range-checked. Without
    // the check a slot of 4294967296 would be cut down to 0.
    if (slot->kind() != NbtValue::Kind::Long || std::in_range<std::int32_t>(*slot->integer_view())) {
      if (const auto n = integer(*slot)) out.slot = static_cast<std::int32_t>(*n);
    }
  }
  return out;
}

std::string text(const NbtValue& value) {
  if (const auto* string = value.get_if<std::string>()) {
    // The JSON reader's depth bound turns a crafted, deeply nested text into the raw string.
    auto parsed = tervane_json::parse(*string);
    // Text that is not valid JSON is shown as it stands: Hello stays Hello, while "Hello" in
    // quotes loses them.
    if (!parsed) return *string;
    return json_text(parsed->ref());
  }
  if (const auto* list = value.get_if<NbtValue::List>()) {
    std::string out;
    for (const auto& element : *list) out += text(element);
    return out;
  }
  if (const auto* compound = value.as_map()) {
    std::string out;
    // The component's own text comes before its extra parts, and both go through text again, so
    // strings inside are tried as JSON too. A compound with neither gives an empty string.
    if (const auto* own = compound->get("text")) out = text(*own);
    if (const auto* extra = compound->get_list("extra"); extra != nullptr && !extra->empty()) {
      for (const auto& element : *extra) out += text(element);
    }
    return out;
  }
  return snbt(value);
}

// Flattens a parsed component in reading order: {"text":"a","extra":["b",{"text":"c"}]} gives abc.
// Other object keys contribute nothing, and null is empty. Unlike in text, nested strings are
// taken literally and not parsed again.
std::string json_text(tervane_json::ValueRef value) {
  switch (value.kind()) {
    case tervane_json::Kind::Null: return {};
    case tervane_json::Kind::String: return std::string(*value.as_string());
    case tervane_json::Kind::Bool:
    case tervane_json::Kind::Number: return value.dump();
    case tervane_json::Kind::Array: {
      std::string out;
      for (std::size_t i = 0; i < value.size(); ++i) out += json_text(value.at(i));
      return out;
    }
    case tervane_json::Kind::Object: {
      std::string out;
      if (const auto own = value.find("text")) out = json_text(*own);
      if (const auto extra = value.find("extra"); extra && extra->is_array()) {
        for (std::size_t i = 0; i < extra->size(); ++i) out += json_text(extra->at(i));
      }
      return out;
    }
  }
  return {};
}

std::string snbt(const NbtValue& value) {
  std::string out;
  write_snbt(out, value);
  return out;
}

std::string snbt_key(std::string_view key) {
  // front_text can stand bare, while a key with a colon or a space needs quotes. The empty key is
  // quoted as well, as it would otherwise vanish from the output.
  const bool bare = !key.empty() && std::ranges::all_of(key, [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '+' || c == '-' ||
           c == '.' || c == '_';
  });
  return bare ? std::string(key) : quoted(key);
}

// Escapes only the backslash and the double quote, the two characters that would disturb the
// quoting; a"b becomes "a\"b". Line breaks pass through, so one entry in the data text can span
// several lines.
std::string quoted(std::string_view text) {
  std::string out = "\"";
  for (const char c : text) {
    if (c == '\\') {
      out += "\\\\";
    } else if (c == '"') {
      out += "\\\"";
    } else {
      out += c;
    }
  }
  out += '"';
  return out;
}

}  // namespace tervane_schematic::inspect
