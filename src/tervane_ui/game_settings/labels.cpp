/*
 * Turns option keys and values into the words the editor shows. A name is found by turning the key
 * into a message id and asking the catalogue, with the key or number itself as the fallback.
 * `value_label` words booleans first, then lets the option's kind choose a formatter; a value
 * whose type does not fit that kind drops out of the switch to its own display text. Words come
 * from the current loader at each call, so callers must ask again after a language change.
 */
#include "tervane_ui/game_settings/labels.hpp"

#include <charconv>
#include <cmath>
#include <limits>

#include <fmt/format.h>

#include "tervane_text/characters.hpp"
#include "tervane_ui/game_settings/choices.hpp"
#include "tervane_ui/i18n/texts.hpp"

namespace tervane_ui::game_settings::labels {
namespace {

using Tag = tervane_core::game_settings::catalog::GameSettingKind::Tag;

constexpr std::string_view binding_prefix = "key_key.";

// The message's text when the catalogue has it.
std::optional<std::string> catalogue_text(const std::string& id) {
  const auto& loader = i18n::current_loader();
  if (!loader.has(id)) return std::nullopt;
  return loader.format(id);
}

std::optional<double> finite_or_infinite(std::string_view text) {
  double x = 0;
  const char* end = text.data() + text.size();
  auto [stop, error] = std::from_chars(text.data(), end, x);
  // The whole text has to be a number: "1.0x" stops early and is refused.
  if (stop != end || std::isnan(x)) return std::nullopt;
  // from_chars reports a number too large for a double as out of range: it still reads as a
  // number here, and the percentage saturates.
  if (error == std::errc::result_out_of_range) {
    return text.starts_with('-') ? -std::numeric_limits<double>::infinity() : std::numeric_limits<double>::infinity();
  }
  // Empty text passes the first check, because its start is also its end; the error code refuses
  // it here.
  if (error != std::errc{}) return std::nullopt;
  return x;
}

}  // namespace

std::string group_label(GameSettingGroup group) {
  return std::string(i18n::text(tervane_core::game_settings::catalog::message_id(group)));
}

std::string group_detail(GameSettingGroup group) {
  return i18n::current_loader().format(
      std::string(tervane_core::game_settings::catalog::message_id(group)).append("-detail"));
}

// "key_key.hotbar.1" loses its prefix, becomes "key-hotbar.1" and ends as
// "preset-setting-key-hotbar-1". Each branch replaces only its own separator, so an underscore in
// a binding's name stays.
std::string setting_message_id(std::string_view key) {
  std::string name;
  if (key.starts_with(binding_prefix)) {
    name = "key-" + tervane_text::ascii_lower(key.substr(binding_prefix.size()));
    for (char& c : name) {
      if (c == '.') c = '-';
    }
  } else {
    name = tervane_text::ascii_lower(key);
    for (char& c : name) {
      if (c == '_') c = '-';
    }
  }
  return "preset-setting-" + name;
}

std::string setting_label(std::string_view key) {
  if (auto named = catalogue_text(setting_message_id(key))) return *named;
  return std::string(key);
}

std::int64_t round_saturating(double x) noexcept {
  // NaN compares false with both limits and would reach the cast, which is undefined for it.
  if (std::isnan(x)) return 0;
  double rounded = std::round(x);  // halves away from zero
  // 2^63 is exactly representable; anything at or above it does not fit.
  constexpr double limit = 9223372036854775808.0;
  if (rounded >= limit) return std::numeric_limits<std::int64_t>::max();
  // Strict, unlike the upper test: -2^63 is itself the smallest 64-bit number and converts
  // exactly.
  if (rounded < -limit) return std::numeric_limits<std::int64_t>::min();
  return static_cast<std::int64_t>(rounded);
}

std::string value_label(std::string_view key, const GameSettingValue& value) {
  // Comes before the kind lookup, so a flag with an unknown key still reads "On" or "Off".
  if (value.is(GameSettingValue::Kind::Boolean)) {
    return std::string(i18n::text(value.as_boolean() ? "preset-on" : "preset-off"));
  }
  auto kind = tervane_core::game_settings::catalog::game_setting_kind(key);
  if (kind) {
    switch (kind->tag) {
      case Tag::Decimal:
        if (value.is(GameSettingValue::Kind::Decimal)) {
          if (auto x = finite_or_infinite(value.as_text())) {
            // The scale is what a stored 1.0 shows as: with scale 200, a stored 0.5 reads "100%".
            return fmt::format("{}%", round_saturating(*x * static_cast<double>(kind->scale)));
          }
        }
        break;
      case Tag::Integer:
        if (value.is(GameSettingValue::Kind::Integer)) return number_label(key, value.as_integer());
        break;
      case Tag::Choice:
        if (value.is(GameSettingValue::Kind::Integer)) return choice_label(key, value.as_integer());
        break;
      case Tag::KeyBinding:
        if (value.is(GameSettingValue::Kind::Text)) return choices::key_label(value.as_text());
        break;
      case Tag::Text:
        if (value.is(GameSettingValue::Kind::Text)) return choices::language_label(value.as_text());
        break;
      // Boolean values returned at the top, so only a value of another type gets here, and it
      // shows its display text.
      case Tag::Boolean:
        break;
    }
  }
  return value.display();
}

std::string number_label(std::string_view key, std::int64_t number) {
  if (key == "fov") return fmt::format("{}°", number);
  if (key == "maxFps") {
    if (number == 260) return std::string(i18n::text("options-unlimited"));
    return fmt::format("{} FPS", number);
  }
  if (key == "guiScale" && number == 0) return std::string(i18n::text("options-auto"));
  if (key == "mipmapLevels" && number == 0) return std::string(i18n::text("preset-off"));
  if (key == "renderDistance" || key == "simulationDistance") {
    // The number goes in as an argument so that the message can choose its plural: "1 chunk", "12
    // chunks".
    return i18n::current_loader().format("options-chunks", {{"count", number}});
  }
  return std::to_string(number);
}

std::string choice_label(std::string_view key, std::int64_t number) {
  // For chatVisibility and 1 the id is "options-choice-chatvisibility-1"; a number without a
  // message is shown as it is.
  if (auto named = catalogue_text(fmt::format("options-choice-{}-{}", tervane_text::ascii_lower(key), number))) {
    return *named;
  }
  return std::to_string(number);
}

}  // namespace tervane_ui::game_settings::labels
