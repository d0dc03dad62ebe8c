// Data version 4291 (1.21.5): the style flags of a text component are bytes; older data may hold
// them as the texts "true" and "false".
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "kelvara/dataconverter/registry.hpp"
#include "kelvara/dataconverter/versions/modules.hpp"

namespace kelvara::dataconverter::versions::v4291 {

namespace {

using types::EncodedVersion;
using types::NbtMap;

constexpr std::int32_t kVersion = 4291;
constexpr std::array<std::string_view, 6> kFlags = {"bold",          "italic",     "underlined",
                                                    "strikethrough", "obfuscated", "interpret"};

constexpr std::string_view kTrue = "true";

// The whole text must match, with ASCII letters compared without regard to case: "TRUE" and "True"
// give true, while "1", "yes" and " true" give false.
bool is_true_text(std::string_view text) {
  if (text.size() != kTrue.size()) return false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i] >= 'A' && text[i] <= 'Z' ? static_cast<char>(text[i] - 'A' + 'a') : text[i];
    if (c != kTrue[i]) return false;
  }
  return true;
}

// Touches only flags held as text, so a flag that is absent or already a byte stays as it is. A
// text that does not spell true, such as "no", becomes false rather than being dropped.
void update_flags(NbtMap& text, EncodedVersion, EncodedVersion) {
  for (std::string_view key : kFlags)
    if (const auto flag = text.get_string(key)) text.set_bool(key, is_true_text(*flag));
}

void revert_flags(NbtMap& text, EncodedVersion, EncodedVersion) {
  for (std::string_view key : kFlags) {
    const auto* value = text.get(key);
    // Asks for the byte type alone, so a missing flag or one of another type is not turned into
    // text. Any byte but zero counts as true: 1 and 5 both give "true".
    const auto* byte = value ? value->get_if<std::int8_t>() : nullptr;
    if (byte) text.set_string(key, *byte != 0 ? "true" : "false");
  }
}

}  // namespace

void register_version(types::Registry& r) {
  const auto at = types::encode(kVersion, 0);
  r.text_component.converters.push_back({at, update_flags});
  r.text_component.reverse_converters.push_back({at, revert_flags});
}

}  // namespace kelvara::dataconverter::versions::v4291
