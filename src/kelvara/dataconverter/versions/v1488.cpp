// Data version 1488 (1.13): kelp's block names shift, and the custom name of a command block or a
// command-block minecart becomes a JSON text component, quoted by the game's own rules.
#include <cstdint>
#include <string>
#include <string_view>

#include <fmt/format.h>

#include "kelvara/dataconverter/helpers.hpp"
#include "kelvara/dataconverter/loss.hpp"
#include "kelvara/dataconverter/registry.hpp"
#include "kelvara/dataconverter/versions/modules.hpp"
#include "kelvara/dataconverter/walker.hpp"
#include "tervane_json/json.hpp"
#include "tervane_json/value.hpp"

namespace kelvara::dataconverter::versions::v1488 {

namespace {

using registry::Registry;
using types::EncodedVersion;
using types::NbtMap;

// Turns the CustomName of command blocks and their minecarts into a text component and back,
// renames kelp, and leads later conversions into a command block's name and last output. These are
// the two ids that v1458 passes over, so their names are still plain text when they arrive here.
// The forward path quotes the name with json_string_literal, which v1803 also uses in its
// HTML-safe form for lore.
constexpr std::int32_t kVersion = 1488;

void update_name(NbtMap& data, EncodedVersion, EncodedVersion) { update_custom_name(data); }
void revert_name(NbtMap& data, EncodedVersion, EncodedVersion) { revert_custom_name(data); }

void command_block_walker(const Registry& r, NbtMap& block, EncodedVersion from, EncodedVersion to) {
  walker::convert(r, r.text_component, block, "CustomName", from, to);
  walker::convert(r, r.text_component, block, "LastOutput", from, to);
}

}  // namespace

std::string json_string_literal(std::string_view text, bool html_safe) {
  constexpr std::string_view line_separator = "\xE2\x80\xA8";
  constexpr std::string_view paragraph_separator = "\xE2\x80\xA9";
  std::string out = "\"";
  out.reserve(text.size() + 2);
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (html_safe && (text.substr(i).starts_with(line_separator) || text.substr(i).starts_with(paragraph_separator))) {
      out += text.substr(i).starts_with(line_separator) ? "\\u2028" : "\\u2029";
      // The separator takes three bytes: two are skipped here and the loop's own increment skips
      // the third.
      i += line_separator.size() - 1;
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
      case '>':
        if (html_safe) {
          out += fmt::format("\\u{:04x}", static_cast<unsigned>(c));
        } else {
          out += c;
        }
        break;
      default:
        // The cast matters where char is signed: UTF-8 bytes from 0x80 up would be negative, pass
        // for control characters and be escaped one by one.
        if (static_cast<unsigned char>(c) < 0x20)
          out += fmt::format("\\u{:04x}", static_cast<unsigned>(static_cast<unsigned char>(c)));
        else
          out += c;
    }
  }
  out += '"';
  return out;
}

void update_custom_name(NbtMap& data) {
  auto name = data.get_string("CustomName");
  if (!name || name->empty()) {
    data.remove("CustomName");
    return;
  }
  data.set_string("CustomName", fmt::format("{{\"text\":{}}}", json_string_literal(*name)));
}

// Looser than the v1458 revert: an object with further keys is still unwrapped, at the price of
// its formatting, and that loss is reported. {"text":"Bob","color":"red"} becomes Bob here.
void revert_custom_name(NbtMap& data) {
  auto stored = data.get_string("CustomName");
  if (!stored) return;
  auto parsed = tervane_json::parse(*stored);
  if (!parsed || !parsed->ref().is_object()) return;
  auto text = parsed->find("text");
  auto plain = text ? text->as_string() : std::nullopt;
  // With no string under text there is nothing plain to restore, so the JSON stays in place and
  // the loss is reported.
  if (!plain) {
    loss::report_loss(kVersion, loss::LossKind::ComponentDropped, false,
                      "command-block CustomName: non-text component has no legacy plain-string form");
    return;
  }
  if (parsed->ref().size() > 1)
    loss::report_loss(kVersion, loss::LossKind::ComponentDropped, true,
                      "command-block CustomName: dropped text-component formatting, kept plain text");
  data.set_string("CustomName", std::string(*plain));
}

void register_version(Registry& r) {
  // The pairs form a chain, so a name must be looked up once: applied in turn, they would carry
  // kelp_top past kelp to kelp_plant.
  helpers::register_block_rename(
      r, kVersion, helpers::RenameSpec({{"minecraft:kelp_top", "minecraft:kelp"}, {"minecraft:kelp", "minecraft:kelp_plant"}}));
  helpers::register_value_rename(r.item_name, kVersion, 0, helpers::RenameSpec({{"minecraft:kelp_top", "minecraft:kelp"}}));
  r.tile_entity.add_converter_for_id("minecraft:command_block", kVersion, 0, update_name);
  r.tile_entity.add_reverse_converter_for_id("minecraft:command_block", kVersion, 0, revert_name);
  // The minecart still has its old id at this version; v1510 renames it later.
  r.entity.add_converter_for_id("minecraft:commandblock_minecart", kVersion, 0, update_name);
  r.entity.add_reverse_converter_for_id("minecraft:commandblock_minecart", kVersion, 0, revert_name);
  r.tile_entity.add_walker(kVersion, 0, "minecraft:command_block", types::make_walker(command_block_walker));
}

}  // namespace kelvara::dataconverter::versions::v1488
