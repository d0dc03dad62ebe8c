#include "tervane_core/settings/plugin_state.hpp"

#include <fmt/format.h>

namespace tervane_core::settings {

using tervane_json::Tag;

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
    in.fail(fmt::format("unknown variant `{}`, expected one of `Toggle`, `Choice`, `Text`, `Number`",
                        key));
  }
  if (in.next_key(key)) in.fail(std::string(one_member));
}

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
          out.key("Number");
          out.signed_integer(v.value);
        }
      },
      value);
  out.end_object();
}

tervane_json::Record<PluginState> json_record(Tag<PluginState>) {
  using namespace tervane_json;
  return Record<PluginState>("struct PluginState", DefaultFields | ObjectOnly)
      .field("enabled", &PluginState::enabled, WriteNull)
      .field("values", &PluginState::values, KeepEmpty);
}

}  // namespace tervane_core::settings
