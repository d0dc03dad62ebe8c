/*
 * Converts option values to and from JSON, builds the display text and makes canonical fractions.
 * Both JSON entry points for a whole value pass its payload to the variant codec, which takes the
 * member names from json_variant and the contents from the small readers and writers here.
 * Decimals and plain texts travel as JSON strings, so the member name is what tells them apart.
 */
#include "tervane_core/game_settings/value.hpp"

#include <charconv>
#include <cmath>
#include <system_error>

#include "tervane_json/variant.hpp"
#include "tervane_text/format.hpp"

namespace tervane_core::game_settings {

void json_read(tervane_json::Tag<GameSettingValue::DecimalText>, tervane_json::Reader& in,
               GameSettingValue::DecimalText& out) {
  out.text = in.read_string("a string");
}
void json_write(tervane_json::Writer& out, const GameSettingValue::DecimalText& value) { out.string(value.text); }

void json_read(tervane_json::Tag<GameSettingValue::PlainText>, tervane_json::Reader& in,
               GameSettingValue::PlainText& out) {
  out.text = in.read_string("a string");
}
void json_write(tervane_json::Writer& out, const GameSettingValue::PlainText& value) { out.string(value.text); }

// Names pair with the Payload alternatives by position, which must also match Kind.
tervane_json::Variant<GameSettingValue::Payload> json_variant(tervane_json::Tag<GameSettingValue::Payload>) {
  return tervane_json::Variant<GameSettingValue::Payload>::external("enum GameSettingValue",
                                                                    {"Boolean", "Integer", "Decimal", "Text"});
}

std::string shortest_fixed(double x) {
  // Catches -0.0 too, which to_chars would write as "-0".
  if (x == 0) return "0";
  // 5e-324 takes 326 characters in fixed notation, and the largest doubles 309 digits.
  char buffer[400];
  auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, x, std::chars_format::fixed);
  if (error != std::errc{}) return {};
  return std::string(buffer, end);
}

std::optional<GameSettingValue> GameSettingValue::fraction(double x) {
  // Both comparisons are false for NaN, so it needs the isfinite test; the range applies before
  // rounding, so 1.0000001 is refused.
  if (!std::isfinite(x) || x < 0 || x > 1) return std::nullopt;
  // std::round rounds halves away from zero.
  const double rounded = std::round(x * 1'000'000.0) / 1'000'000.0;
  return decimal(shortest_fixed(rounded));
}

const std::string& GameSettingValue::as_text() const {
  if (const auto* decimal = std::get_if<DecimalText>(&payload_)) return decimal->text;
  // A Boolean or Integer throws std::bad_variant_access here.
  return std::get<PlainText>(payload_).text;
}

std::string GameSettingValue::display() const {
  switch (kind()) {
    case Kind::Boolean: return as_boolean() ? "true" : "false";
    case Kind::Integer: return fmt::format("{}", as_integer());
    case Kind::Decimal:
    case Kind::Text: return as_text();
  }
  return {};
}

void json_read(tervane_json::Tag<GameSettingValue>, tervane_json::Reader& in, GameSettingValue& out) {
  tervane_json::Codec<GameSettingValue::Payload>::read(in, out.payload());
}

void json_write(tervane_json::Writer& out, const GameSettingValue& value) {
  tervane_json::Codec<GameSettingValue::Payload>::write(out, value.payload());
}

}  // namespace tervane_core::game_settings
