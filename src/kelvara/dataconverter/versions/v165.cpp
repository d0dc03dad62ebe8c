// Data version 165 (1.9): the pages of a written book become JSON text components.
#include <optional>
#include <string>
#include <string_view>

#include "kelvara/dataconverter/helpers.hpp"
#include "kelvara/dataconverter/loss.hpp"
#include "kelvara/dataconverter/versions/modules.hpp"
#include "tervane_json/json.hpp"
#include "tervane_json/value.hpp"

namespace kelvara::dataconverter::versions::v165 {

namespace {

// Rewrites the pages of a written book in place, from lenient text to JSON components and back to
// raw text where a component holds nothing but text. Both directions fetch the list through
// pages_of, which gives null when the tag or its pages are absent, and both skip pages that are
// not strings.
types::NbtValue::List* pages_of(types::NbtMap& book) {
  types::NbtMap* tag = book.get_map_mut("tag");
  return tag && !tag->empty() ? tag->get_list_mut("pages") : nullptr;
}

}  // namespace

// Checks the id itself, so other items pass through unchanged.
void update_pages(types::NbtMap& stack, types::EncodedVersion, types::EncodedVersion) {
  if (stack.get_string("id") != std::optional<std::string_view>("minecraft:written_book")) return;
  auto* pages = pages_of(stack);
  if (!pages) return;
  for (auto& page : *pages)
    if (auto* text = page.get_if<std::string>()) *text = helpers::convert_from_lenient(*text);
}

// A page of plain text and a page written as a one-text component look the same afterwards.
void revert_pages(types::NbtMap& book, types::EncodedVersion, types::EncodedVersion) {
  auto* pages = pages_of(book);
  if (!pages) return;
  for (auto& page : *pages) {
    auto* text = page.get_if<std::string>();
    if (!text) continue;
    auto parsed = tervane_json::parse(*text);
    if (!parsed) continue;
    auto root = parsed->ref();
    // Only {"text":"Hi"} goes back to Hi; an object with any further key, an array or a bare JSON
    // string stays as it is.
    if (!root.is_object() || root.size() != 1 || root.key_at(0) != "text") continue;
    auto plain = root.at(0).as_string();
    if (!plain) continue;
    loss::report_loss(165, loss::LossKind::FingerprintCollapse, true,
                      "written_book page: single text component could be raw text or an original JSON component; "
                      "restoring raw text");
    *text = std::string(*plain);
  }
}

}  // namespace kelvara::dataconverter::versions::v165
