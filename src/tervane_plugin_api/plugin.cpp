/*
 * Holds the behaviour of plug-in settings, their texts and errors, and the JSON forms of setting
 * values, plug-in state and file facts. A SettingKind describes a setting and a SettingValue holds
 * what was chosen; default_value makes a value from a kind, and accepts checks a value against
 * one. Reading a value from JSON checks only its form, so accepts still has to be called to test
 * it against the options or range.
 */
#include "tervane_plugin_api/plugin.hpp"

#include <algorithm>

namespace tervane_plugin_api::plugin {

using tervane_json::Tag;

// Only the first two bytes count, so "en", "en-GB" and "en_US" all select English. Every other
// locale, or an empty English text, gets zh, even when that is empty too.
const std::string& Words::get(std::string_view locale) const noexcept {
  if (locale.size() >= 2 && locale.substr(0, 2) == "en" && !en.empty()) return en;
  return zh;
}

SettingValue SettingKind::default_value() const {
  return std::visit(
      [](const auto& kind) -> SettingValue {
        using K = std::decay_t<decltype(kind)>;
        if constexpr (std::is_same_v<K, SettingKind::Toggle>) {
          // Inside SettingKind the plain name Toggle means the nested kind, so the value types
          // need the plugin:: prefix.
          return plugin::Toggle{kind.initial};
        } else if constexpr (std::is_same_v<K, SettingKind::Choice>) {
          return plugin::Choice{kind.initial};
        } else if constexpr (std::is_same_v<K, SettingKind::Text>) {
          return plugin::Text{kind.initial};
        } else {
          return plugin::Number{kind.initial};
        }
      },
      value);
}

// The candidate must hold the value type that belongs to the kind; nothing is converted, so a Text
// "5" is refused for a Number.
bool SettingKind::accepts(const SettingValue& candidate) const {
  if (const auto* toggle = std::get_if<SettingKind::Toggle>(&value)) {
    (void)toggle;
    return std::holds_alternative<plugin::Toggle>(candidate);
  }
  if (const auto* choice = std::get_if<SettingKind::Choice>(&value)) {
    const auto* given = std::get_if<plugin::Choice>(&candidate);
    // The match is exact, and a choice without options accepts nothing.
    return given != nullptr && std::ranges::find(choice->options, given->value) != choice->options.end();
  }
  if (std::holds_alternative<SettingKind::Text>(value)) return std::holds_alternative<plugin::Text>(candidate);
  const auto& number = std::get<SettingKind::Number>(value);
  const auto* given = std::get_if<plugin::Number>(&candidate);
  // Both ends belong to the range: with min 1 and max 10, 1 and 10 pass while 0 and 11 do not.
  return given != nullptr && number.min <= given->value && given->value <= number.max;
}

std::string PluginError::to_string() const {
  // This kind has a fixed text; message_ is ignored for it.
  if (kind_ == Kind::PermissionDenied) return "permission denied";
  return message_;
}

void json_read(Tag<SettingValue>, tervane_json::Reader& in, SettingValue& out) {
  constexpr std::string_view one_member = "expected an object with one member naming the kind";
  in.begin_object("enum SettingValue");
  std::string key;
  if (!in.next_key(key)) in.fail(std::string(one_member));
  if (key == "Toggle") {
    out = Toggle{in.read_bool("a boolean")};
  } else if (key == "Choice") {
    out = Choice{in.read_string("a string")};
  } else if (key == "Text") {
    out = Text{in.read_string("a string")};
  } else if (key == "Number") {
    std::int64_t number = 0;
    tervane_json::Codec<std::int64_t>::read(in, number);
    out = Number{number};
  } else {
    in.fail("unknown variant `" + key + "`, expected one of `Toggle`, `Choice`, `Text`, `Number`");
  }
  // By now `out` has already been assigned, so its content means nothing if a second member makes
  // the read fail.
  if (in.next_key(key)) in.fail(std::string(one_member));
}

// The object is opened and closed outside the visit and each branch adds one member, the shape
// json_read demands: Number 5 becomes {"Number":5}.
void json_write(tervane_json::Writer& out, const SettingValue& value) {
  out.begin_object();
  std::visit(
      [&](const auto& v) {
        using V = std::decay_t<decltype(v)>;
        if constexpr (std::is_same_v<V, Toggle>) {
          out.key("Toggle");
          out.boolean(v.value);
        } else if constexpr (std::is_same_v<V, Choice>) {
          out.key("Choice");
          out.string(v.value);
        } else if constexpr (std::is_same_v<V, Text>) {
          out.key("Text");
          out.string(v.value);
        } else {
          // Number is reached by elimination, so a new value type needs its own branch above.
          out.key("Number");
          out.signed_integer(v.value);
        }
      },
      value);
  out.end_object();
}

tervane_json::Record<PluginState> json_record(Tag<PluginState>) {
  using namespace tervane_json;
  return Record<PluginState>("struct PluginState", DefaultFields)
      .field("enabled", &PluginState::enabled, WriteNull)
      .field("values", &PluginState::values, KeepEmpty);
}

tervane_json::Record<FileStat> json_record(Tag<FileStat>) {
  using namespace tervane_json;
  return Record<FileStat>("struct FileStat").field("len", &FileStat::len).field("modified_ms", &FileStat::modified_ms);
}

}  // namespace tervane_plugin_api::plugin
