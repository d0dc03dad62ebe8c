/*
 * Turns ids, property pairs and item counts into display text. Names come from the caller's table
 * and the other words from the message catalogue, both looked up at call time, so a language
 * change shows at the next call. Property text falls back from a word for the key and value
 * together to a plain pair, and from a catalogued key to the raw key, so an unknown property still
 * reads as something.
 */
#include "tervane_ui/schematic_studio/words.hpp"

#include <fmt/format.h>

#include "tervane_ui/i18n/texts.hpp"

namespace tervane_ui::schematic_studio::words {
namespace {

std::optional<std::string> catalogued(const std::string& id) {
  const auto& loader = i18n::current_loader();
  // Asking first lets a missing message show up as nullopt, which the callers turn into their own
  // fallback.
  if (!loader.has(id)) return std::nullopt;
  return loader.format(id);
}

std::string pair_text(std::string_view key, const std::string& value) {
  return i18n::current_loader().format("studio-prop-pair", {{"key", key_word(key)}, {"value", value}});
}

}  // namespace

std::string_view name_language() { return i18n::locale() == i18n::Locale::En ? "en_us" : "zh_cn"; }

std::string block_name(const tervane_block_assets::BlockNames& names, std::string_view id) {
  if (auto found = names.block(id, name_language())) return std::string(*found);
  return std::string(id);
}

std::string entity_name(const tervane_block_assets::BlockNames& names, std::string_view id) {
  if (auto found = names.entity(id, name_language())) return std::string(*found);
  return std::string(id);
}

std::string key_word(std::string_view key) {
  return catalogued(fmt::format("studio-prop-{}", key)).value_or(std::string(key));
}

std::optional<std::string> property_word(std::string_view key, std::string_view value) {
  if (value == "true") return key_word(key);
  if (value == "false") return std::nullopt;
  // A message for the exact pair wins over the generic form: north=none reads "Nothing north" in
  // English, while age=3 has to be put together as "Age 3".
  if (auto word = catalogued(fmt::format("studio-prop-{}-{}", key, value))) return word;
  return pair_text(key, std::string(value));
}

std::string property_line(std::string_view key, std::string_view value) {
  if (auto word = property_word(key, value)) return std::move(*word);
  // Reached for the value "false" alone, the one case where `property_word` returns nothing.
  return pair_text(key, i18n::current_loader().format("studio-prop-no"));
}

std::vector<std::string> property_words(const std::vector<Property>& properties) {
  std::vector<std::string> out;
  for (const auto& [key, value] : properties) {
    if (auto word = property_word(key, value)) out.push_back(std::move(*word));
  }
  return out;
}

std::string stacks(std::uint64_t count) {
  if (count < kStackSize) return std::to_string(count);
  // For 200 items this gives 200 / 64 = 3 whole stacks and a rest of 200 % 64 = 8; 128 leaves no
  // rest and takes the shorter message.
  const auto whole = static_cast<std::int64_t>(count / kStackSize);
  const auto rest = static_cast<std::int64_t>(count % kStackSize);
  if (rest == 0) return i18n::current_loader().format("studio-stacks", {{"count", whole}});
  return i18n::current_loader().format("studio-stacks-rest", {{"count", whole}, {"rest", rest}});
}

std::string state_string(std::string_view name, const std::vector<Property>& properties) {
  std::string out(name);
  if (properties.empty()) return out;
  out += '[';
  for (std::size_t i = 0; i < properties.size(); ++i) {
    if (i > 0) out += ',';
    out += properties[i].first;
    out += '=';
    out += properties[i].second;
  }
  out += ']';
  return out;
}

}  // namespace tervane_ui::schematic_studio::words
