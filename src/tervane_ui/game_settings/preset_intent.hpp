// `PresetIntent`: the request a preset view sends up to the library page, one kind per
// operation, in index order (new, rename, copy, shared options, delete, edit one option in its
// dialog, switch a yes/no option at once). Plain values; light enough for the live intents.
#pragma once

#include <cstdint>
#include <string>
#include <variant>

#include "tervane_core/game_settings/value.hpp"

namespace tervane_ui::game_settings::preset_intent {

using tervane_core::game_settings::GameSettingValue;

struct Create {
  bool operator==(const Create&) const = default;
};
struct Rename {
  std::int64_t preset = 0;
  bool operator==(const Rename&) const = default;
};
struct Copy {
  std::int64_t preset = 0;
  bool operator==(const Copy&) const = default;
};
struct Scope {
  std::int64_t preset = 0;
  bool operator==(const Scope&) const = default;
};
struct Delete {
  std::int64_t preset = 0;
  bool operator==(const Delete&) const = default;
};
struct Edit {
  std::string key;
  std::int64_t preset = 0;
  bool operator==(const Edit&) const = default;
};
// `before` is the value the user saw; the core refuses the write when the preset holds another.
struct Set {
  std::string key;
  GameSettingValue before;
  GameSettingValue value;
  std::int64_t preset = 0;
  bool operator==(const Set&) const = default;
};

using PresetIntent = std::variant<Create, Rename, Copy, Scope, Delete, Edit, Set>;

}  // namespace tervane_ui::game_settings::preset_intent
