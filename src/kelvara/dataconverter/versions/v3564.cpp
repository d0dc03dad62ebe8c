// Data version 3564 (1.20): the filtered lines of both sign sides are repaired, and the legacy sign
// keys that 3439 left in place go.
#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "kelvara/dataconverter/registry.hpp"
#include "kelvara/dataconverter/versions/modules.hpp"

namespace kelvara::dataconverter::versions::v3564 {

namespace {

using types::EncodedVersion;
using types::NbtMap;
using types::NbtValue;

// Converts both sides of a sign in place. Going forward, each side that exists goes through
// repair_side and then the flat keys are removed; going back only sets "_filtered_correct" on the
// front side. That mark ties the two directions together: a side that carries it loses the mark
// and keeps its lines as they are.
constexpr std::string_view kEmptyLine = R"({"text":""})";
constexpr std::array<std::string_view, 10> kLegacyKeys = {
    "Text1",         "Text2",         "Text3",         "Text4", "FilteredText0",
    "FilteredText1", "FilteredText2", "FilteredText3", "Color", "GlowingText"};

std::vector<std::string> texts_of(const NbtValue::List* list) {
  std::vector<std::string> texts;
  if (!list) return texts;
  for (const auto& element : *list) {
    const auto* text = element.get_if<std::string>();
    // An element that is not a string still takes a place in the result, so index i means the same
    // line in the filtered and the plain list.
    texts.push_back(text ? *text : std::string());
  }
  return texts;
}

// A filtered line left as the empty line means "not filtered": it takes the line's message.
void repair_side(NbtMap& side) {
  if (side.get_bool("_filtered_correct").value_or(false)) {
    side.remove("_filtered_correct");
    return;
  }
  const auto* filtered_list = side.get_list("filtered_messages");
  if (!filtered_list || filtered_list->empty()) return;
  const auto filtered = texts_of(filtered_list);
  const auto messages = texts_of(side.get_list("messages"));
  NbtValue::List lines;
  bool all_empty = true;
  for (std::size_t i = 0; i < filtered.size(); ++i) {
    std::string line = filtered[i] != kEmptyLine ? filtered[i]
                       : i < messages.size()     ? messages[i]
                                                 : std::string(kEmptyLine);
    all_empty = all_empty && line == kEmptyLine;
    lines.emplace_back(std::move(line));
  }
  // The list is kept only if at least one line has something to show after the repair.
  if (all_empty)
    side.remove("filtered_messages");
  else
    side.set_list("filtered_messages", std::move(lines));
}

}  // namespace

void convert_sign(NbtMap& sign, EncodedVersion, EncodedVersion) {
  for (std::string_view key : {"front_text", "back_text"})
    if (NbtMap* side = sign.get_map_mut(key)) repair_side(*side);
  // The flat keys go whether or not the sign has any side, and reverse_sign does not bring them
  // back.
  for (std::string_view key : kLegacyKeys) sign.remove(key);
}

void reverse_sign(NbtMap& sign, EncodedVersion, EncodedVersion) {
  if (NbtMap* front = sign.get_map_mut("front_text")) front->set_bool("_filtered_correct", true);
}

}  // namespace kelvara::dataconverter::versions::v3564
