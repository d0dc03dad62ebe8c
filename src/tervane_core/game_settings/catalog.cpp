/*
 * Turns the text of game options into typed values and back, using constant tables that give each
 * key its kind, limits and first release. decode is the gate: it reads the version, looks the key
 * up through find_setting and hands the trimmed text to the reader for that kind. encode formats a
 * value and passes the text through decode again, accepting it if the same value comes back, so
 * the reading rules also decide what may be written. valid is encode at one fixed release.
 * Grouping into editor sections is separate and looks at the key's text alone. No call changes any
 * shared state, so calls may come in any order.
 */
#include "tervane_core/game_settings/catalog.hpp"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <limits>
#include <system_error>

#include "tervane_json/json.hpp"
#include "tervane_text/characters.hpp"
#include "tervane_text/utf8.hpp"

namespace tervane_core::game_settings::catalog {
namespace {

using Tag = GameSettingKind::Tag;

// The earliest release supported() accepts, so an entry marked with it is available in every
// served release.
constexpr Release k1_16{1, 16, 0};

// These builders fill GameSettingKind by position (tag, scale, min, max, count), with zero for the
// fields a tag does not use, so their order must follow the struct's.
constexpr GameSettingKind boolean_kind() { return {Tag::Boolean, 0, 0, 0, 0}; }
constexpr GameSettingKind decimal_kind(std::uint16_t scale) { return {Tag::Decimal, scale, 0, 0, 0}; }
constexpr GameSettingKind integer_kind(std::int64_t min, std::int64_t max) { return {Tag::Integer, 0, min, max, 0}; }
constexpr GameSettingKind choice_kind(std::uint8_t count) { return {Tag::Choice, 0, 0, 0, count}; }

struct Named {
  std::string_view key;
  GameSettingSpec setting;
};

// The size must equal the number of rows: a spare slot would have an empty key, and
// find_setting("") would then answer with it. The 30..110 of "fov" is not consulted when reading,
// since decode_fov has its own bounds, so the two must change together. A new key also needs a
// place in game_setting_group, or it falls into General unless its prefix already puts it
// elsewhere.
constexpr std::array<Named, 33> kNamed{{
    {"autoJump", {boolean_kind(), k1_16}},
    {"invertYMouse", {boolean_kind(), k1_16}},
    {"toggleCrouch", {boolean_kind(), k1_16}},
    {"toggleSprint", {boolean_kind(), k1_16}},
    {"rawMouseInput", {boolean_kind(), k1_16}},
    {"mouseSensitivity", {decimal_kind(200), k1_16}},
    {"fov", {integer_kind(30, 110), k1_16}},
    {"gamma", {decimal_kind(100), k1_16}},
    {"maxFps", {integer_kind(10, 260), k1_16}},
    {"bobView", {boolean_kind(), k1_16}},
    {"guiScale", {integer_kind(0, 16), k1_16}},
    {"mipmapLevels", {integer_kind(0, 4), k1_16}},
    {"entityShadows", {boolean_kind(), k1_16}},
    {"renderDistance", {integer_kind(2, 32), k1_16}},
    {"simulationDistance", {integer_kind(5, 32), {1, 18, 0}}},
    {"chatVisibility", {choice_kind(3), k1_16}},
    {"chatColors", {boolean_kind(), k1_16}},
    {"chatLinks", {boolean_kind(), k1_16}},
    {"chatLinksPrompt", {boolean_kind(), k1_16}},
    {"chatOpacity", {decimal_kind(100), k1_16}},
    {"chatBackgroundOpacity", {decimal_kind(100), k1_16}},
    {"chatScale", {decimal_kind(100), k1_16}},
    {"chatLineSpacing", {decimal_kind(100), k1_16}},
    {"chatWidth", {decimal_kind(100), k1_16}},
    {"chatHeightFocused", {decimal_kind(100), k1_16}},
    {"chatHeightUnfocused", {decimal_kind(100), k1_16}},
    {"subtitles", {boolean_kind(), k1_16}},
    {"highContrast", {boolean_kind(), {1, 19, 4}}},
    {"fovEffectScale", {decimal_kind(100), {1, 16, 2}}},
    {"screenEffectScale", {decimal_kind(100), {1, 16, 2}}},
    {"darknessEffectScale", {decimal_kind(100), {1, 19, 0}}},
    {"damageTiltStrength", {decimal_kind(100), {1, 19, 4}}},
    {"lang", {{Tag::Text, 0, 0, 0, 0}, k1_16}},
}};

constexpr std::string_view kSoundPrefix = "soundCategory_";
// A spare slot here would be an empty name and would make the bare prefix a known key.
constexpr std::array<std::string_view, 11> kSounds{"master",  "music",  "record",  "weather", "block", "hostile",
                                                   "neutral", "player", "ambient", "voice",   "ui"};

constexpr std::string_view kKeyPrefix = "key_key.";
// Names are matched whole after the prefix, dots included, so each hotbar slot needs its own
// entry.
constexpr std::array<std::string_view, 33> kKeys{"forward",
                                                 "left",
                                                 "back",
                                                 "right",
                                                 "jump",
                                                 "sneak",
                                                 "sprint",
                                                 "inventory",
                                                 "swapOffhand",
                                                 "drop",
                                                 "use",
                                                 "attack",
                                                 "pickItem",
                                                 "chat",
                                                 "playerlist",
                                                 "command",
                                                 "screenshot",
                                                 "togglePerspective",
                                                 "smoothCamera",
                                                 "fullscreen",
                                                 "spectatorOutlines",
                                                 "advancements",
                                                 "saveToolbarActivator",
                                                 "loadToolbarActivator",
                                                 "hotbar.1",
                                                 "hotbar.2",
                                                 "hotbar.3",
                                                 "hotbar.4",
                                                 "hotbar.5",
                                                 "hotbar.6",
                                                 "hotbar.7",
                                                 "hotbar.8",
                                                 "hotbar.9"};

template <std::size_t N>
bool one_of(std::string_view key, const std::array<std::string_view, N>& names) {
  for (auto name : names) {
    if (name == key) return true;
  }
  return false;
}

// The text without an optional leading plus sign, which std::from_chars does not take; none
// for a sign alone or a second sign.
std::optional<std::string_view> without_plus(std::string_view text) {
  if (text.starts_with('+')) {
    text.remove_prefix(1);
    // A second sign has to be refused here: std::from_chars takes a minus itself, so "+-5" would
    // otherwise read as -5.
    if (text.starts_with('+') || text.starts_with('-')) return std::nullopt;
  }
  // Catches both an empty text and a lone "+", so callers may use front() on the result without a
  // check of their own.
  if (text.empty()) return std::nullopt;
  return text;
}

// Digits with an optional sign, as the game's own number reader takes them: a sign alone,
// an empty text and an overflow are refused.
template <class Int>
std::optional<Int> parse_integer(std::string_view text) {
  auto digits = without_plus(text);
  if (!digits) return std::nullopt;
  // An unsigned number has no negative form, so even "-0" is refused.
  if constexpr (std::is_unsigned_v<Int>) {
    if (digits->front() == '-') return std::nullopt;
  }
  Int value{};
  auto [end, error] = std::from_chars(digits->data(), digits->data() + digits->size(), value);
  // std::from_chars stops without an error at the first character it cannot use, so the end is
  // checked as well: "12abc" would otherwise read as 12.
  if (error != std::errc{} || end != digits->data() + digits->size()) return std::nullopt;
  return value;
}

// A well-formed number beyond the range of a double reads as an infinity when too large and
// as zero when too small, with its sign. `text` has no plus sign; its mantissa is not zero (a
// zero is never out of range).
double beyond_range(std::string_view text) {
  const bool negative = text.starts_with('-');
  if (negative) text.remove_prefix(1);
  const auto e = text.find_first_of("eE");
  const std::string_view mantissa = text.substr(0, e);
  // Without a point the end of the mantissa stands in for it, so "1e400" has its point at 1.
  const std::size_t point = std::min(mantissa.find('.'), mantissa.size());
  // The index of the first significant digit gives the power below: "0.00012" has point 1 and
  // first 5, so power is -4, as in 1.2e-4; "123" has point 3 and first 0, so power is 2.
  const std::size_t first = mantissa.find_first_not_of("0.");
  if (first == std::string_view::npos) return negative ? -0.0 : 0.0;
  // The power of ten of the first significant digit.
  std::int64_t power =
      first < point ? static_cast<std::int64_t>(point - first) - 1 : -static_cast<std::int64_t>(first - point);
  if (e != std::string_view::npos) {
    std::string_view exponent = text.substr(e + 1);
    const bool down = exponent.starts_with('-');
    if (down || exponent.starts_with('+')) exponent.remove_prefix(1);
    // The exponent may have any number of digits, so the cap is applied at each step; the product
    // then stays near ten million and cannot overflow.
    std::int64_t magnitude = 0;
    // Saturates far beyond any double's exponent.
    for (char digit : exponent) magnitude = std::min<std::int64_t>(magnitude * 10 + (digit - '0'), 1'000'000);
    power += down ? -magnitude : magnitude;
  }
  // The number is already known to be out of range, so the sign of its power of ten is enough to
  // tell too large from too small: "1e400" has power 0 + 400 and becomes an infinity.
  const double size = power > 0 ? std::numeric_limits<double>::infinity() : 0.0;
  return negative ? -size : size;
}

// Decimal syntax with an optional sign, fraction and exponent (also "inf" and "NaN").
std::optional<double> parse_double(std::string_view text) {
  auto digits = without_plus(text);
  if (!digits) return std::nullopt;
  double value = 0;
  auto [end, error] =
      std::from_chars(digits->data(), digits->data() + digits->size(), value, std::chars_format::general);
  // Syntax is checked before the range because std::from_chars consumes the whole number even when
  // it does not fit: "1e400" goes on to beyond_range, while "1e400x" is refused here.
  if (end != digits->data() + digits->size()) return std::nullopt;
  // On this error value keeps its initial zero, which would be wrong for a number that is too
  // large.
  if (error == std::errc::result_out_of_range) return beyond_range(*digits);
  if (error != std::errc{}) return std::nullopt;
  return value;
}

// substr shortens the length to what is there, so a text shorter than the prefix simply compares
// unequal.
bool starts_with(std::string_view text, std::string_view prefix) { return text.substr(0, prefix.size()) == prefix; }

// Accepts two spellings, whole degrees from 30 to 110 and a fraction from -1 to 1; the ranges do
// not overlap, so a number belongs to one at most. "0.5" becomes 0.5 * 40 + 70 = 90, "85" stays
// 85, and "1.5" fits neither and is refused.
std::optional<GameSettingValue> decode_fov(std::string_view text) {
  auto number = parse_double(text);
  if (!number) return std::nullopt;
  double x = *number;
  // Both range tests are negated so that NaN, which fails every ordering comparison, ends in a
  // refusal instead of passing as degrees.
  if (!(x >= 30 && x <= 110)) {
    // The game stores the field of view as a fraction of -1..1 around 70 degrees.
    if (!(std::fabs(x) <= 1)) return std::nullopt;
    x = x * 40 + 70;
  }
  if (!std::isfinite(x)) return std::nullopt;
  const double whole = std::round(x);
  // The tolerance absorbs rounding error in the degrees: "30.0000001" reads as 30, but "0.51"
  // gives 90.4 and is refused.
  if (std::fabs(x - whole) > 0.000001) return std::nullopt;
  return GameSettingValue::integer(static_cast<std::int64_t>(whole));
}

// Takes 1 to 32 ASCII letters, digits or underscores. The spelled-out ranges keep the answer
// independent of the locale.
bool is_language_code(std::string_view text) {
  if (text.empty() || text.size() > 32) return false;
  for (char c : text) {
    const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
    if (!ok) return false;
  }
  return true;
}

}  // namespace

std::string_view message_id(GameSettingGroup group) noexcept {
  switch (group) {
    case GameSettingGroup::Controls: return "preset-group-controls";
    case GameSettingGroup::Sound: return "preset-group-sound";
    case GameSettingGroup::Video: return "preset-group-video";
    case GameSettingGroup::Chat: return "preset-group-chat";
    case GameSettingGroup::Accessibility: return "preset-group-accessibility";
    case GameSettingGroup::General: return "preset-group-general";
  }
  // Serves a value outside the enumerators, which a cast can produce.
  return "preset-group-general";
}

// Searches the named options first, then the two prefix families, whose entries are built on the
// spot. A key with a family's prefix but no listed name gets none. The result is a copy and holds
// no reference to the key's text.
std::optional<GameSettingSpec> find_setting(std::string_view key) noexcept {
  for (const auto& named : kNamed) {
    if (named.key == key) return named.setting;
  }
  if (starts_with(key, kSoundPrefix)) {
    // The prefix has matched, so this cannot start past the end of the key and throw out of a
    // noexcept function.
    const auto name = key.substr(kSoundPrefix.size());
    if (!one_of(name, kSounds)) return std::nullopt;
    // Among the sounds, "ui" alone has a later first release: decode refuses it for 1.21.5 and
    // takes it for 1.21.6.
    const Release since = name == "ui" ? Release{1, 21, 6} : k1_16;
    return GameSettingSpec{decimal_kind(100), since};
  }
  if (starts_with(key, kKeyPrefix) && one_of(key.substr(kKeyPrefix.size()), kKeys)) {
    return GameSettingSpec{{Tag::KeyBinding, 0, 0, 0, 0}, k1_16};
  }
  return std::nullopt;
}

std::optional<GameSettingKind> game_setting_kind(std::string_view key) noexcept {
  auto entry = find_setting(key);
  if (!entry) return std::nullopt;
  return entry->kind;
}

// Decides by names and prefixes without asking the catalogue, so an unlisted key that begins with
// "chat" still lands in Chat. What nothing here matches, "lang" included, is General.
GameSettingGroup game_setting_group(std::string_view key) noexcept {
  if (starts_with(key, "key_")) return GameSettingGroup::Controls;
  for (std::string_view k :
       {"autoJump", "invertYMouse", "toggleCrouch", "toggleSprint", "rawMouseInput", "mouseSensitivity"}) {
    if (key == k) return GameSettingGroup::Controls;
  }
  if (starts_with(key, kSoundPrefix)) return GameSettingGroup::Sound;
  for (std::string_view k : {"fov", "gamma", "maxFps", "bobView", "guiScale", "mipmapLevels", "entityShadows",
                             "renderDistance", "simulationDistance"}) {
    if (key == k) return GameSettingGroup::Video;
  }
  if (starts_with(key, "chat")) return GameSettingGroup::Chat;
  for (std::string_view k : {"subtitles", "highContrast", "fovEffectScale", "screenEffectScale", "damageTiltStrength",
                             "darknessEffectScale"}) {
    if (key == k) return GameSettingGroup::Accessibility;
  }
  return GameSettingGroup::General;
}

// Reads one part per turn, up to the next dot. parse_integer refuses an empty part, which rules
// out "1..2" and "1."; a patch that is left out stays 0, so "1.21" equals 1.21.0.
std::optional<Release> release(std::string_view version) noexcept {
  std::array<std::uint32_t, 3> parts{};
  std::size_t count = 0;
  while (true) {
    const auto dot = version.find('.');
    if (count == parts.size()) return std::nullopt;
    auto part = parse_integer<std::uint32_t>(version.substr(0, dot));
    if (!part) return std::nullopt;
    parts[count++] = *part;
    if (dot == std::string_view::npos) break;
    version.remove_prefix(dot + 1);
  }
  if (count < 2) return std::nullopt;
  return Release{parts[0], parts[1], parts[2]};
}

// decode and encode refuse any release not listed here, so a new one has to be added first. The
// patch is open for 1.16 to 1.20, 26.1 and 26.2, and capped for 1.21 and 26.3.
bool supported(const Release& r) noexcept {
  if (r.major == 1) return (r.minor >= 16 && r.minor <= 20) || (r.minor == 21 && r.patch <= 11);
  if (r.major == 26) return r.minor == 1 || r.minor == 2 || (r.minor == 3 && r.patch == 0);
  return false;
}

std::optional<GameSettingValue> decode(std::string_view key, std::string_view raw, std::string_view version) {
  auto game = release(version);
  if (!game || !supported(*game)) return std::nullopt;
  auto entry = find_setting(key);
  // Releases compare by major, then minor, then patch: 1.17.1 is below 1.18.0, so
  // "simulationDistance" is refused there.
  if (!entry || *game < entry->since) return std::nullopt;

  const std::string_view text = tervane_text::trim(raw);
  const GameSettingKind& kind = entry->kind;
  switch (kind.tag) {
    case Tag::Boolean:
      if (text == "true") return GameSettingValue::boolean(true);
      if (text == "false") return GameSettingValue::boolean(false);
      return std::nullopt;
    case Tag::Decimal: {
      auto number = parse_double(text);
      if (!number) return std::nullopt;
      // The number may still be NaN, infinite or outside 0..1 here; the tests expect fraction to
      // answer none for such input.
      return GameSettingValue::fraction(*number);
    }
    case Tag::Integer: {
      // Has to precede the integer parse, which would refuse "0.5" as text and "1" as below the
      // minimum, although the latter means 110 degrees.
      if (key == "fov") return decode_fov(text);
      auto number = parse_integer<std::int64_t>(text);
      if (!number || *number < kind.min || *number > kind.max) return std::nullopt;
      return GameSettingValue::integer(*number);
    }
    case Tag::Choice: {
      auto number = parse_integer<std::int64_t>(text);
      if (!number || *number < 0 || *number >= kind.count) return std::nullopt;
      return GameSettingValue::integer(*number);
    }
    case Tag::KeyBinding: {
      std::string binding(text);
      if (!text.empty() && text.front() == '"') {
        // A failed read leaves the leading quote in place, and the prefix test below then refuses
        // the text. A successful read resolves escapes, so the checks that follow must look at
        // binding and not at text.
        if (auto unquoted = tervane_json::read<std::string>(text)) binding = std::move(*unquoted);
      }
      if (!starts_with(binding, "key.keyboard.") && !starts_with(binding, "key.mouse.")) return std::nullopt;
      // The quoted form can spell a line break or a NUL byte, which written back would split
      // the line (or spoil the file) instead of naming a key.
      if (binding.find_first_of(std::string_view("\r\n\0", 3)) != std::string::npos) return std::nullopt;
      return GameSettingValue::text(std::move(binding));
    }
    case Tag::Text: {
      // Quotes are stripped from each end, paired or not, so the quoted and the bare code give the
      // same stored value.
      std::string_view code = text;
      while (!code.empty() && code.front() == '"') code.remove_prefix(1);
      while (!code.empty() && code.back() == '"') code.remove_suffix(1);
      if (!is_language_code(code)) return std::nullopt;
      return GameSettingValue::text(std::string(code));
    }
  }
  return std::nullopt;
}

// Formats first and validates afterwards, by decoding the text with the same key and version. That
// one step turns away unknown keys, unsupported versions and values of the wrong kind: a text
// value "true" for "autoJump" decodes to a boolean and so differs.
std::optional<std::string> encode(std::string_view key, const GameSettingValue& value, std::string_view version) {
  std::string text;
  if (key == "fov") {
    if (!value.is(GameSettingValue::Kind::Integer)) return std::nullopt;
    // The inverse of the conversion in decode_fov: 31 degrees gives (31 - 70) / 40 = -0.975.
    text = shortest_fixed((static_cast<double>(value.as_integer()) - 70.0) / 40.0);
  } else {
    text = value.display();
  }
  auto back = decode(key, text, version);
  // Decoding without an error is not enough: a field of view of 1270 would be written as 30, which
  // reads back as 30 degrees, and the comparison is what refuses it.
  if (!back || *back != value) return std::nullopt;
  return text;
}

// The literal must be a release supported() accepts, or every value would be invalid. Each entry's
// first release is earlier than this one, so no key is refused here for being too new.
bool valid(std::string_view key, const GameSettingValue& value) { return encode(key, value, "26.3").has_value(); }

}  // namespace tervane_core::game_settings::catalog
