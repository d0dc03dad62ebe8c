/*
 * Turns a server's message of the day into styled runs. JSON components go through `walk`, which
 * works out each part's style with `own_style` and hands its text to `push_formatted`; legacy text
 * enters there directly. That step interprets the formatting codes and passes plain pieces to
 * `push`, the single place where runs are added, so the length limit and the merging of equal
 * neighbours are enforced there. `lines` reads the finished runs and changes nothing.
 */
#include "tervane_core/worlds/multiplayer/motd.hpp"

#include "tervane_io/hex.hpp"
#include "tervane_json/value.hpp"
#include "tervane_text/utf8.hpp"

namespace tervane_core::worlds::multiplayer {

// Searched from two sides: legacy codes match `code`, and JSON colours match `name` exactly. Both
// the letters and the names are lower case.
const std::array<MotdColor, 16> MOTD_COLORS = {{
    {'0', "black", 0x000000},
    {'1', "dark_blue", 0x0000AA},
    {'2', "dark_green", 0x00AA00},
    {'3', "dark_aqua", 0x00AAAA},
    {'4', "dark_red", 0xAA0000},
    {'5', "dark_purple", 0xAA00AA},
    {'6', "gold", 0xFFAA00},
    {'7', "gray", 0xAAAAAA},
    {'8', "dark_gray", 0x555555},
    {'9', "blue", 0x5555FF},
    {'a', "green", 0x55FF55},
    {'b', "aqua", 0x55FFFF},
    {'c', "red", 0xFF5555},
    {'d', "light_purple", 0xFF55FF},
    {'e', "yellow", 0xFFFF55},
    {'f', "white", 0xFFFFFF},
}};

namespace {

constexpr char32_t section_sign = U'\u00A7';

// The style after the legacy code `code` (already lower case).
MotdStyle apply_code(char32_t code, const MotdStyle& current, const MotdStyle& base) {
  for (const auto& color : MOTD_COLORS) {
    // A colour starts from a fresh style and so drops the flags set before it: bold green followed
    // by code c gives plain red.
    if (static_cast<char32_t>(color.code) == code) return MotdStyle{.color = color.rgb};
  }
  // Format codes add to the current style, so l and then o gives bold italic. An unknown code
  // returns the style unchanged and simply disappears from the text.
  MotdStyle next = current;
  switch (code) {
    case U'k': next.obfuscated = true; break;
    case U'l': next.bold = true; break;
    case U'm': next.strikethrough = true; break;
    case U'n': next.underlined = true; break;
    case U'o': next.italic = true; break;
    case U'r': return base;
    default: break;
  }
  return next;
}

}  // namespace

Motd Motd::from_legacy(std::string_view text) {
  Motd motd;
  motd.push_formatted(text, {});
  return motd;
}

void Motd::push(std::string_view text, const MotdStyle& style) {
  if (characters_ >= motd_limit || text.empty()) return;
  std::size_t end = 0;
  std::size_t kept = 0;
  // Counts characters, not bytes, and moves by whole scalars so that a cut never splits a
  // multi-byte character. With 1020 characters stored, "abcdef" is cut to "abcd".
  while (end < text.size() && characters_ + kept < motd_limit) {
    end += tervane_text::next_scalar(text, end).bytes.size();
    ++kept;
  }
  const auto piece = text.substr(0, end);
  characters_ += kept;
  // Equal neighbours are joined here, so callers may push text in as many pieces as they like.
  if (!spans_.empty() && spans_.back().style == style) {
    spans_.back().text.append(piece);
  } else {
    spans_.push_back({std::string(piece), style});
  }
}

void Motd::push_formatted(std::string_view text, const MotdStyle& base) {
  MotdStyle current = base;
  std::string pending;
  std::size_t at = 0;
  while (at < text.size()) {
    const auto scalar = tervane_text::next_scalar(text, at);
    at += scalar.bytes.size();
    if (scalar.value != section_sign) {
      pending.append(scalar.bytes);
      continue;
    }
    // A section sign at the very end has no code after it and is dropped.
    if (at >= text.size()) break;
    const auto code = tervane_text::next_scalar(text, at);
    at += code.bytes.size();
    char32_t letter = code.value;
    if (letter >= U'A' && letter <= U'Z') letter += U'a' - U'A';
    const MotdStyle next = apply_code(letter, current, base);
    // Text is flushed only when the style really changes, and under the old style. In "a§zb" the
    // unknown code changes nothing and "ab" stays one piece.
    if (next != current) {
      push(pending, current);
      pending.clear();
      current = next;
    }
  }
  // The text after the last style change is still pending here; `push` ignores it when empty.
  push(pending, current);
}

void Motd::walk(const tervane_json::ValueRef& value, const MotdStyle& parent, unsigned depth) {
  if (depth > motd_depth_limit) return;
  switch (value.kind()) {
    case tervane_json::Kind::Null: return;
    case tervane_json::Kind::String: push_formatted(*value.as_string(), parent); return;
    case tervane_json::Kind::Bool: push_formatted(*value.as_bool() ? "true" : "false", parent); return;
    case tervane_json::Kind::Number: push_formatted(value.dump(), parent); return;
    case tervane_json::Kind::Array: {
      // An empty array has no first element to read, so it must return before `at(0)`.
      if (value.size() == 0) return;
      const auto first = value.at(0);
      walk(first, parent, depth + 1);
      // The first element acts as parent of the rest: in [{"text": "a", "color": "gold"}, "b"] the
      // "b" is gold too. A first element that is not an object passes on the array's own parent
      // style.
      const MotdStyle inherited = own_style(first, parent);
      for (std::size_t i = 1; i < value.size(); ++i) walk(value.at(i), inherited, depth + 1);
      return;
    }
    case tervane_json::Kind::Object: {
      const MotdStyle style = own_style(value, parent);
      if (const auto text = value.find("text")) {
        if (text->is_string()) {
          push_formatted(*text->as_string(), style);
        } else if (text->kind() == tervane_json::Kind::Bool || text->kind() == tervane_json::Kind::Number) {
          // Numbers and booleans reuse the scalar cases above. Null, arrays and objects under
          // "text" add nothing, but "extra" is still read.
          walk(*text, style, depth + 1);
        }
      }
      if (const auto extra = value.find("extra")) {
        if (extra->is_array()) {
          // Elements are walked directly, so the "extra" array adds no level of its own, unlike an
          // array met as a component.
          for (std::size_t i = 0; i < extra->size(); ++i) walk(extra->at(i), style, depth + 1);
        } else {
          walk(*extra, style, depth + 1);
        }
      }
      return;
    }
  }
}

// Starts from the parent's style and replaces what the object sets validly. A missing or unusable
// member keeps the inherited value.
MotdStyle own_style(const tervane_json::ValueRef& value, const MotdStyle& parent) {
  if (!value.is_object()) return parent;
  MotdStyle style = parent;
  if (const auto color = value.find("color"); color && color->is_string()) {
    const std::string_view text = *color->as_string();
    if (!text.starts_with('#')) {
      for (const auto& named : MOTD_COLORS) {
        if (named.name == text) style.color = named.rgb;
      }
    } else if (text.size() == 7) {
      if (const auto bytes = tervane_io::decode_hex(text.substr(1)); bytes && bytes->size() == 3) {
        // The bytes are joined with red highest: "#1a2B3c" gives 0x1A, 0x2B, 0x3C and so 0x1A2B3C.
        style.color = (std::uint32_t{(*bytes)[0]} << 16) | (std::uint32_t{(*bytes)[1]} << 8) | (*bytes)[2];
      }
    }
  }
  const auto flag = [&](std::string_view key, bool inherited) {
    const auto member = value.find(key);
    if (!member) return inherited;
    // An explicit false switches off an inherited flag, while a value that is not a boolean leaves
    // it as it was.
    return member->as_bool().value_or(inherited);
  };
  style.bold = flag("bold", parent.bold);
  style.italic = flag("italic", parent.italic);
  style.underlined = flag("underlined", parent.underlined);
  style.strikethrough = flag("strikethrough", parent.strikethrough);
  style.obfuscated = flag("obfuscated", parent.obfuscated);
  return style;
}

std::vector<std::vector<MotdSpan>> Motd::lines() const {
  std::vector<std::vector<MotdSpan>> out(1);
  for (const auto& span : spans_) {
    std::size_t start = 0;
    bool first = true;
    while (true) {
      const auto end = span.text.find('\n', start);
      // A new line opens for the second and later pieces of a run, never for its first, so a run
      // continues the line where the previous one stopped.
      if (!first) out.emplace_back();
      first = false;
      const auto piece = std::string_view(span.text).substr(start, end == std::string::npos ? end : end - start);
      if (!piece.empty()) out.back().push_back({std::string(piece), span.style});
      if (end == std::string::npos) break;
      // After a trailing line feed `start` equals the text's size. The search then finds nothing
      // and the piece is empty, but the new line has already been added.
      start = end + 1;
    }
  }
  return out;
}

}  // namespace tervane_core::worlds::multiplayer
