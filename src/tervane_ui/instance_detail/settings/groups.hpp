// The six groups of a game's settings tab and their rows, decided without widgets: each row's
// id, label, help, the value that takes effect at the next launch (the game's own, or the
// launcher default it follows) and what its key does. The texts the rows are worded with live
// here too.
//
//   for (const Row& row : rows(3, {.record = record, .launcher = settings, .java = java})) ...
//   window_text(launch, defaults)   // "Follow default · 1920 × 1080 · Fullscreen"
//
// Pure functions but for the catalogue look-ups; UI thread.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tervane_core/instances/instance_record.hpp"
#include "tervane_core/java/installations/java.hpp"
#include "tervane_core/settings/launcher_settings.hpp"
#include "tervane_core/settings/tuning.hpp"
#include "tervane_ui/instance_detail/settings/saves.hpp"

namespace tervane_ui::instance_detail::settings::groups {

inline constexpr std::array<std::string_view, 6> group_labels = {
    "instance-settings-tab-game", "instance-settings-tab-options",     "instance-settings-tab-runtime",
    "instance-settings-tab-java", "instance-settings-tab-performance", "instance-settings-tab-advanced"};
inline constexpr std::size_t options_group = 1;
inline constexpr std::size_t java_group = 3;
inline constexpr std::size_t performance_group = 4;

constexpr std::size_t clamp_group(std::size_t group) { return group < group_labels.size() ? group : group_labels.size() - 1; }

// How the value is drawn: plain, monospace line, or a path with its copy key.
enum class Shape : std::uint8_t { Value, Line, Path };
// What the row's key does.
enum class Action : std::uint8_t { None, Edit, ChangeRuntime, Repair, JavaSelect };

struct Row {
  std::string id;
  std::string label;
  std::optional<std::string> hint;
  std::string value;
  Shape shape = Shape::Value;
  Action action = Action::None;
  std::string key;                   // the key's element id
  std::optional<saves::Row> editor;  // the dialog an Edit key opens
};

struct Inputs {
  const tervane_core::instances::InstanceRecord& record;
  const tervane_core::settings::LauncherSettings& launcher;
  std::optional<std::uint64_t> machine_mb{};
  // None while the Java section is not read.
  const tervane_core::java::installations::InstanceJava* java = nullptr;
};

// The rows of `group` (clamped); the Options group has none of its own here.
std::vector<Row> rows(std::size_t group, const Inputs& inputs);

// "Follow default · { $value }" unless the game has its own text.
std::string followed(const std::optional<std::string>& own, std::string_view inherited);
// "None", the only item, or "{ $count } items: { $first }, …".
std::string list_text(const std::vector<std::string>& items);
// One command of the commands row.
std::string command_text(const std::optional<std::string>& own, const std::optional<std::string>& inherited);
std::string quick_play_text(const std::optional<tervane_core::settings::QuickPlay>& target);
std::string window_text(const tervane_core::settings::InstanceLaunch& own, const tervane_core::settings::LaunchTuning& defaults);
// A memory row: "{} MB", "Follow default · { $value } MB" or "Decided by Java".
std::string effective_label(std::optional<std::uint32_t> own, std::optional<std::uint32_t> inherited);

}  // namespace tervane_ui::instance_detail::settings::groups
