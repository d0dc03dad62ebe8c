// Data version 1803 (1.14): the lore lines of items are JSON text components. The game writes them
// with its HTML-safe JSON quoting, so the same escapes are made here.
#include <cstdint>
#include <string>
#include <string_view>

#include <fmt/format.h>

#include "kelvara/dataconverter/registry.hpp"
#include "kelvara/dataconverter/versions/modules.hpp"

namespace kelvara::dataconverter::versions::v1803 {

namespace {

using types::EncodedVersion;
using types::NbtMap;

constexpr std::int32_t kVersion = 1803;
constexpr std::string_view kLineSeparator = "\xE2\x80\xA8";
constexpr std::string_view kParagraphSeparator = "\xE2\x80\xA9";

types::NbtValue::List* lore_of(NbtMap& item) {
  NbtMap* tag = item.get_map_mut("tag");
  NbtMap* display = tag ? tag->get_map_mut("display") : nullptr;
  return display ? display->get_list_mut("Lore") : nullptr;
}

void lore_to_components(NbtMap& item, EncodedVersion, EncodedVersion) {
  auto* lore = lore_of(item);
  if (!lore) return;
  for (auto& line : *lore)
    if (const auto* text = line.get_if<std::string>())
      line = fmt::format("{{\"text\":{}}}", html_safe_json_literal(*text));
}

void lore_to_text(NbtMap& item, EncodedVersion, EncodedVersion) {
  auto* lore = lore_of(item);
  if (!lore) return;
  for (auto& line : *lore) {
    auto* text = line.get_if<std::string>();
    if (!text) continue;
    NbtMap holder;
    holder.set_string("Lore", *text);
    v1458::revert_custom_name(holder, "Lore");
    line = std::string(*holder.get_string("Lore"));
  }
}

}  // namespace

std::string html_safe_json_literal(std::string_view text) {
  std::string out = "\"";
  out.reserve(text.size() + 2);
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (text.substr(i).starts_with(kLineSeparator) || text.substr(i).starts_with(kParagraphSeparator)) {
      out += text.substr(i).starts_with(kLineSeparator) ? "\\u2028" : "\\u2029";
      i += kLineSeparator.size() - 1;
      continue;
    }
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\b': out += "\\b"; break;
      case '\t': out += "\\t"; break;
      case '\n': out += "\\n"; break;
      case '\f': out += "\\f"; break;
      case '\r': out += "\\r"; break;
      case '&':
      case '\'':
      case '<':
      case '=':
      case '>': out += fmt::format("\\u{:04x}", static_cast<unsigned>(c)); break;
      default:
        if (static_cast<unsigned char>(c) < 0x20)
          out += fmt::format("\\u{:04x}", static_cast<unsigned>(static_cast<unsigned char>(c)));
        else
          out += c;
    }
  }
  out += '"';
  return out;
}

void register_version(types::Registry& r) {
  const EncodedVersion at = types::encode(kVersion, 0);
  r.item_stack.converters.push_back({at, lore_to_components});
  r.item_stack.reverse_converters.push_back({at, lore_to_text});
}

}  // namespace kelvara::dataconverter::versions::v1803
