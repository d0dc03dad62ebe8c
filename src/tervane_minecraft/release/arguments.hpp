// Argument templates of release documents: a plain argument, or a group of arguments
// guarded by compatibility rules, any of which may hold `${name}` placeholders.
//
//   Variables vars{{"auth_player_name", "Steve"}};
//   template_.render(host, vars);   // {"--username", "Steve"} when the rules allow the host
//
// A placeholder without a value stays in the text; the launch rendering refuses it later.
#pragma once

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "tervane_json/record.hpp"
#include "tervane_minecraft/environment.hpp"

namespace tervane_minecraft::release {

// Placeholder values by name, ordered by the bytes of the name.
using Variables = std::map<std::string, std::string, std::less<>>;

struct ArgumentTemplate {
  struct Guarded {
    std::vector<CompatibilityRule> rules;
    std::vector<std::string> value;

    friend bool operator==(const Guarded&, const Guarded&) = default;
  };

  std::variant<std::string, Guarded> form;

  static ArgumentTemplate plain(std::string text) { return {std::move(text)}; }
  static ArgumentTemplate guarded(std::vector<CompatibilityRule> rules, std::vector<std::string> value) {
    return {Guarded{std::move(rules), std::move(value)}};
  }

  // The texts this template yields on `host`, placeholders expanded; never fails.
  std::vector<std::string> render(const HostProfile& host, const Variables& variables) const;

  friend bool operator==(const ArgumentTemplate&, const ArgumentTemplate&) = default;
};

// The `arguments` entry of a release. An absent list differs from an empty one: the launch
// plan falls back to default arguments only for an absent list.
struct ArgumentGroups {
  std::optional<std::vector<ArgumentTemplate>> game;
  std::optional<std::vector<ArgumentTemplate>> jvm;

  // Each list holds the first's templates followed by the second's; a list stays absent
  // only when both lack it, and the result is absent only when both inputs are.
  static std::optional<ArgumentGroups> merge(const std::optional<ArgumentGroups>& first,
                                             const std::optional<ArgumentGroups>& second);

  friend bool operator==(const ArgumentGroups&, const ArgumentGroups&) = default;
};

// JSON forms. A template is a text, or an object read whole whose "rules" guard it and whose
// "value" (else "values") holds a text or a list of texts; it is written as the text, or as
// {"rules": [...], "value": [...]}.
void json_read(tervane_json::Tag<ArgumentTemplate>, tervane_json::Reader& in, ArgumentTemplate& out);
void json_write(tervane_json::Writer& out, const ArgumentTemplate& argument);
tervane_json::Record<ArgumentGroups> json_record(tervane_json::Tag<ArgumentGroups>);

// Replaces every `${name}` whose name is a variable; other placeholders, and a `${` that is
// never closed, stay as written. Substituted values are not scanned again.
std::string expand_variables(std::string_view text, const Variables& variables);

}  // namespace tervane_minecraft::release
