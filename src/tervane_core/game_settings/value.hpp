// GameSettingValue: the typed value of one option of the game's `options.txt`, and the values
// map that holds values by option key.
//
// The catalogue decodes a line's text into a value and encodes it back (catalog.hpp); presets,
// bindings and snapshots hold values in `ValuesMap`s; the editor shows `display()`.
//
//   auto gamma = GameSettingValue::fraction(0.5);        // Decimal "0.5"
//   GameSettingValue::integer(-12).display();            // "-12"
//   tervane_json::write_compact(GameSettingValue::boolean(true));  // {"Boolean":true}
//
// Two values are equal when the variant and the payload are equal; decimals compare as text,
// so "0.5" and "0.50" differ.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "tervane_json/codec.hpp"

namespace tervane_core::game_settings {

class GameSettingValue {
 public:
  // Declaration order is the variant order of the JSON form.
  enum class Kind : std::uint8_t { Boolean, Integer, Decimal, Text };

  GameSettingValue() = default;  // Boolean false

  static GameSettingValue boolean(bool value) { return GameSettingValue(Payload(std::in_place_index<0>, value)); }
  static GameSettingValue integer(std::int64_t value) {
    return GameSettingValue(Payload(std::in_place_index<1>, value));
  }
  // Taken as given: only `fraction` makes canonical decimals.
  static GameSettingValue decimal(std::string text) {
    return GameSettingValue(Payload(std::in_place_index<2>, DecimalText{std::move(text)}));
  }
  static GameSettingValue text(std::string text) {
    return GameSettingValue(Payload(std::in_place_index<3>, PlainText{std::move(text)}));
  }

  // A fraction in 0..1 as a Decimal with at most 6 places, halves away from zero, in the
  // shortest form that reads back to the same number and never with an exponent ("0.5",
  // "0.123457", "1", "0"); none for a number that is not finite or lies outside 0..1.
  static std::optional<GameSettingValue> fraction(double x);

  Kind kind() const noexcept { return static_cast<Kind>(payload_.index()); }
  bool is(Kind kind) const noexcept { return this->kind() == kind; }

  // The payload; each is valid only for its kind.
  bool as_boolean() const { return std::get<0>(payload_); }
  std::int64_t as_integer() const { return std::get<1>(payload_); }
  // The text of a Decimal or a Text.
  const std::string& as_text() const;

  // The text written into `options.txt` and shown: "true"/"false", decimal digits, or the
  // text unchanged.
  std::string display() const;

  bool operator==(const GameSettingValue&) const = default;

  // The JSON layer's view of the payload (see value.cpp).
  struct DecimalText {
    std::string text;
    bool operator==(const DecimalText&) const = default;
  };
  struct PlainText {
    std::string text;
    bool operator==(const PlainText&) const = default;
  };
  using Payload = std::variant<bool, std::int64_t, DecimalText, PlainText>;
  const Payload& payload() const noexcept { return payload_; }
  Payload& payload() noexcept { return payload_; }

 private:
  explicit GameSettingValue(Payload payload) : payload_(std::move(payload)) {}
  Payload payload_{};
};

// Option key to value, ordered by the bytes of the key.
using ValuesMap = std::map<std::string, GameSettingValue>;

// The shortest text of `x` that reads back to the same number, in fixed notation (no
// exponent); "0" for both zeros. Shared by `fraction` and the field-of-view encoding.
std::string shortest_fixed(double x);

// The JSON form: an object with exactly one member named by the variant ("Boolean",
// "Integer", "Decimal", "Text") holding the payload.
void json_read(tervane_json::Tag<GameSettingValue>, tervane_json::Reader& in, GameSettingValue& out);
void json_write(tervane_json::Writer& out, const GameSettingValue& value);

}  // namespace tervane_core::game_settings
