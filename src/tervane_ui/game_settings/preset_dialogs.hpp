// The three dialogs the presets view manages shared option presets with, each in the options
// editor's form frame: "New preset" (`CreatePreset`: a name, the game whose options.txt gives
// the values, the groups it shares), `NamePreset` (rename, or copy under a new name) and
// "Shared options" (`PresetScope`: which of the preset's options its games keep in sync).
// None calls the core: a commit hands the checked result to the opener's callback, which ends
// the submission with `finished`.
//
//   CreatePreset::open(sources, current_game, on_create, window);
//   NamePreset::open(true, preset.name, on_name, window);        // "Copy preset"
//   PresetScope::open(preset, on_scope, window);
//
// The checks are plain functions over the input (`create_draft`, `name_ready`,
// `scope_sections`, `scope_ready`); the dialogs only show them. UI thread.
#pragma once

#include <QPointer>
#include <QWidget>
#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tervane_core/game_settings/catalog.hpp"
#include "tervane_core/game_settings/records.hpp"
#include "tervane_ui/game_settings/form.hpp"

class QComboBox;
class QLabel;
class QLineEdit;

namespace tervane_ui::controls {
class Checkbox;
}

namespace tervane_ui::game_settings::preset_dialogs {

using tervane_core::game_settings::KeySet;
using tervane_core::game_settings::SettingsPreset;
using tervane_core::game_settings::catalog::GameSettingGroup;

// A game offered as the source of a new preset's values.
struct SourceGame {
  std::string id;
  std::string name;
  std::string game_version;
  bool operator==(const SourceGame&) const = default;
};

struct NewPreset {
  std::string source;  // the game's id
  std::string name;    // trimmed
  // Never empty: those ticked at opening in value order, then each ticked later.
  std::vector<GameSettingGroup> groups;
  bool operator==(const NewPreset&) const = default;
};

// The longest preset name, in code points after trimming.
inline constexpr std::size_t longest_name = 80;

// The typed name trimmed of White_Space, when it is a name: not empty, at most 80 code points.
std::optional<std::string> preset_name(std::string_view typed);
// The game to preselect: the first whose id is `current`, else the first; none without games.
std::optional<std::size_t> initial_source(const std::vector<SourceGame>& sources,
                                          const std::optional<std::string>& current);
// The groups a new preset shares at first: every group but video.
std::vector<GameSettingGroup> initial_groups();
// Unticks a ticked group, or ticks it at the end.
void toggle_group(std::vector<GameSettingGroup>& groups, GameSettingGroup group);
std::optional<NewPreset> create_draft(const std::vector<SourceGame>& sources, std::optional<std::size_t> source,
                                      std::string_view typed, const std::vector<GameSettingGroup>& groups);
// A rename needs a name other than the old one; a copy may keep it.
bool name_ready(std::string_view typed, std::string_view old_name, bool copy);

// One group's options in the "Shared options" list, in line order.
struct ScopeSection {
  GameSettingGroup group = GameSettingGroup::General;
  std::vector<std::string> keys;
  std::size_t shared = 0;
  bool operator==(const ScopeSection&) const = default;
};
// The keys of a preset's values the preset shares at opening.
KeySet initially_shared(const SettingsPreset& preset);
// The sections of the preset's values in group order; a group without values has none.
std::vector<ScopeSection> scope_sections(const SettingsPreset& preset, const KeySet& shared);
// Clears the whole section when every key of it is shared, else shares every key of it.
void toggle_section(KeySet& shared, const ScopeSection& section);
// The preset's keys that are not shared, with the stored excluded keys that hold no value.
KeySet excluded(const SettingsPreset& preset, const KeySet& shared);
// At least one option is shared and the excluded set differs from the stored one.
bool scope_ready(const SettingsPreset& preset, const KeySet& shared);

class CreatePreset final : public QWidget, public form::Form {
 public:
  using OnCreate = std::function<void(const NewPreset& preset, const QPointer<CreatePreset>& dialog, QWidget* window)>;

  static CreatePreset* open(std::vector<SourceGame> sources, const std::optional<std::string>& current,
                            std::shared_ptr<const OnCreate> on_create, QWidget* window);

  std::optional<NewPreset> draft() const;
  void finished(const form::Outcome& outcome, QWidget* window);
  const std::vector<GameSettingGroup>& groups() const { return groups_; }
  QLineEdit* name_input() const { return name_; }
  QComboBox* source_select() const { return source_; }

  bool ready() const override { return draft().has_value(); }
  void commit(QWidget* window) override;
  form::Sending& sending() override { return sending_; }
  std::string commit_label() const override;

 private:
  CreatePreset(std::vector<SourceGame> sources, const std::optional<std::string>& current,
               std::shared_ptr<const OnCreate> on_create);
  void redraw();

  std::vector<SourceGame> sources_;
  std::vector<GameSettingGroup> groups_ = initial_groups();
  std::shared_ptr<const OnCreate> on_create_;
  form::Sending sending_;
  QLineEdit* name_ = nullptr;
  QComboBox* source_ = nullptr;
  std::vector<controls::Checkbox*> group_boxes_;
};

class NamePreset final : public QWidget, public form::Form {
 public:
  using OnName = std::function<void(const std::string& name, const QPointer<NamePreset>& dialog, QWidget* window)>;

  // `copy`: copies the preset under the new name; otherwise renames it.
  static NamePreset* open(bool copy, std::string name, std::shared_ptr<const OnName> on_name, QWidget* window);

  void finished(const form::Outcome& outcome, QWidget* window);
  QLineEdit* name_input() const { return name_; }

  bool ready() const override;
  void commit(QWidget* window) override;
  form::Sending& sending() override { return sending_; }
  std::string commit_label() const override;

 private:
  NamePreset(bool copy, std::string name, std::shared_ptr<const OnName> on_name);
  void redraw();

  bool copy_;
  std::string old_name_;
  std::shared_ptr<const OnName> on_name_;
  form::Sending sending_;
  QLineEdit* name_ = nullptr;
};

class PresetScope final : public QWidget, public form::Form {
 public:
  using OnScope = std::function<void(const KeySet& excluded, const QPointer<PresetScope>& dialog, QWidget* window)>;

  static PresetScope* open(SettingsPreset preset, std::shared_ptr<const OnScope> on_scope, QWidget* window);

  void finished(const form::Outcome& outcome, QWidget* window);
  const KeySet& shared() const { return shared_; }

  bool ready() const override { return scope_ready(preset_, shared_); }
  void commit(QWidget* window) override;
  form::Sending& sending() override { return sending_; }
  std::string commit_label() const override;

 private:
  PresetScope(SettingsPreset preset, std::shared_ptr<const OnScope> on_scope);
  void redraw();

  SettingsPreset preset_;
  KeySet shared_;
  std::shared_ptr<const OnScope> on_scope_;
  form::Sending sending_;
  std::vector<std::pair<controls::Checkbox*, QLabel*>> headers_;
  std::vector<std::pair<controls::Checkbox*, std::string>> boxes_;
};

}  // namespace tervane_ui::game_settings::preset_dialogs
