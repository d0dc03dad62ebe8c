// The saved state of one plug-in, kept in `settings.json` under "plugins" by plug-in id.
//
// JSON: {"enabled": true|false|null, "values": {key: value}}, both keys always written; a
// setting value is an object with one member naming its kind: {"Toggle": true},
// {"Choice": "a"}, {"Text": "..."} or {"Number": 3}.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <variant>

#include "tervane_json/codec.hpp"
#include "tervane_json/record.hpp"

namespace tervane_core::settings {

struct Toggle {
  bool value = false;
  bool operator==(const Toggle&) const = default;
};
struct Choice {
  std::string value;
  bool operator==(const Choice&) const = default;
};
struct Text {
  std::string value;
  bool operator==(const Text&) const = default;
};
struct Number {
  std::int64_t value = 0;
  bool operator==(const Number&) const = default;
};

using SettingValue = std::variant<Toggle, Choice, Text, Number>;

struct PluginState {
  // None: the user never switched the plug-in on or off.
  std::optional<bool> enabled;
  std::map<std::string, SettingValue> values;
  bool operator==(const PluginState&) const = default;
};

void json_read(tervane_json::Tag<SettingValue>, tervane_json::Reader& in, SettingValue& out);
void json_write(tervane_json::Writer& out, const SettingValue& value);
tervane_json::Record<PluginState> json_record(tervane_json::Tag<PluginState>);

}  // namespace tervane_core::settings
