/*
 * Builds the preset dialogs in two layers: plain functions that check and transform the input, and
 * widgets that show their results. Each dialog keeps its choices in members, and `redraw` copies
 * them to the widgets, so a click changes the member first and then redraws. `commit` passes the
 * checked result to the opener's callback together with a weak pointer to the dialog, and the
 * opener ends the submission through `finished`. While `sending_.busy` is set the inputs are
 * disabled and clicks are ignored.
 */
#include "tervane_ui/game_settings/preset_dialogs.hpp"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>
#include <QVBoxLayout>
#include <algorithm>
#include <array>

#include <fmt/format.h>

#include "tervane_text/characters.hpp"
#include "tervane_text/utf8.hpp"
#include "tervane_ui/controls/checkbox.hpp"
#include "tervane_ui/game_settings/labels.hpp"
#include "tervane_ui/game_settings/table.hpp"
#include "tervane_ui/i18n/texts.hpp"
#include "tervane_ui/kit/frame.hpp"
#include "tervane_ui/kit/style.hpp"
#include "tervane_ui/qt_text.hpp"

namespace tervane_ui::game_settings::preset_dialogs {
namespace {

// The order here is the order of the checkboxes and of the sections. A group left out would get no
// checkbox in `CreatePreset`, and its options no line in `PresetScope`.
constexpr std::array<GameSettingGroup, 6> every_group{GameSettingGroup::Controls,      GameSettingGroup::Sound,
                                                      GameSettingGroup::Video,         GameSettingGroup::Chat,
                                                      GameSettingGroup::Accessibility, GameSettingGroup::General};

// Installs the layout on `box` with no margins, so nested columns add no padding of their own; the
// gap is cut to whole pixels.
QVBoxLayout* column_of(QWidget* box, float gap_rem) {
  auto* column = new QVBoxLayout(box);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(static_cast<int>(kit::rem(gap_rem)));
  return column;
}

QLabel* field_label(std::string_view text) {
  return kit::text_label(text, kit::ui_font(kit::rem(0.875f), 500), kit::body().ink);
}

// A label over its control, 0.5 rem apart.
QWidget* field(std::string_view label, QWidget* control) {
  // Created without a parent: the layout takes `control` into the box, and the box gets its own
  // parent when the caller adds it to a column.
  auto* box = new QWidget;
  QVBoxLayout* column = column_of(box, 0.5f);
  column->addWidget(field_label(label));
  column->addWidget(control);
  return box;
}

// The single-line name input; every edit redraws the dialog so the commit key follows it.
template <class Dialog>
QLineEdit* make_name_input(Dialog* dialog, std::string_view text, void (Dialog::*redraw)()) {
  // The text is set before the signal is connected, so the starting text triggers no redraw. That
  // matters because the dialog is still being built here, and `redraw` uses widgets that do not
  // exist yet. With `dialog` as the context object, the connection ends with the dialog.
  auto* input = new QLineEdit(qs(text));
  input->setObjectName(QStringLiteral("preset-name-input"));
  input->setFont(kit::ui_font(kit::rem(0.875f)));
  input->setPlaceholderText(qs(i18n::text("preset-name-placeholder")));
  QObject::connect(input, &QLineEdit::textChanged, dialog, [dialog, redraw] { (dialog->*redraw)(); });
  return input;
}

QWidget* indented(QWidget* inner) {
  auto* box = new QWidget;
  auto* row = new QHBoxLayout(box);
  row->setContentsMargins(28, 0, 0, 0);
  row->setSpacing(0);
  row->addWidget(inner);
  return box;
}

}  // namespace

// Trims before measuring, so outer spaces do not count towards the limit. The limit is in code
// points, not bytes: 80 two-byte letters take 160 bytes and pass, while 81 letters give none.
std::optional<std::string> preset_name(std::string_view typed) {
  std::string_view name = tervane_text::trim(typed);
  if (name.empty() || tervane_text::code_points(name).size() > longest_name) return std::nullopt;
  return std::string(name);
}

// With games a, b and c, a current "b" gives 1, while an unknown "z" or no current game gives 0.
std::optional<std::size_t> initial_source(const std::vector<SourceGame>& sources,
                                          const std::optional<std::string>& current) {
  if (sources.empty()) return std::nullopt;
  if (current) {
    auto found = std::ranges::find(sources, *current, &SourceGame::id);
    if (found != sources.end()) return static_cast<std::size_t>(found - sources.begin());
  }
  return 0;
}

// Initializes `groups_` before the constructor body runs, so the first redraw already shows these
// ticks.
std::vector<GameSettingGroup> initial_groups() {
  std::vector<GameSettingGroup> groups;
  for (GameSettingGroup group : every_group) {
    if (group != GameSettingGroup::Video) groups.push_back(group);
  }
  return groups;
}

// Order is kept for the remaining groups, but a group that is unticked and ticked again moves to
// the end: Controls, Sound, Chat becomes Sound, Chat, Controls after two clicks on Controls.
void toggle_group(std::vector<GameSettingGroup>& groups, GameSettingGroup group) {
  if (std::ranges::find(groups, group) != groups.end()) {
    std::erase(groups, group);
  } else {
    groups.push_back(group);
  }
}

// Gives a draft when the source index is in range, at least one group is ticked and the name
// passes `preset_name`. `CreatePreset` uses it both for `ready` and for `commit`, so the two
// cannot disagree on what is valid.
std::optional<NewPreset> create_draft(const std::vector<SourceGame>& sources, std::optional<std::size_t> source,
                                      std::string_view typed, const std::vector<GameSettingGroup>& groups) {
  if (!source || *source >= sources.size() || groups.empty()) return std::nullopt;
  auto name = preset_name(typed);
  if (!name) return std::nullopt;
  return NewPreset{.source = sources[*source].id, .name = std::move(*name), .groups = groups};
}

// Compares the trimmed name: renaming "Survival" to " Survival " is no change and gives false,
// while a copy accepts it.
bool name_ready(std::string_view typed, std::string_view old_name, bool copy) {
  auto name = preset_name(typed);
  if (!name) return false;
  return copy || *name != old_name;
}

// Exclusion wins over having a value: values a, b, c with b excluded give a and c.
KeySet initially_shared(const SettingsPreset& preset) {
  KeySet shared;
  for (const auto& [key, value] : preset.values) {
    if (!preset.excluded.contains(key)) shared.insert(key);
  }
  return shared;
}

// Which sections exist, and their keys, depends on the preset's values alone; `shared` affects
// just the counts. `PresetScope` relies on this to match sections to its headers by index across
// redraws.
std::vector<ScopeSection> scope_sections(const SettingsPreset& preset, const KeySet& shared) {
  std::vector<table::OptionLine> lines;
  lines.reserve(preset.values.size());
  for (const auto& [key, value] : preset.values) lines.push_back({key, value, table::LineSource::Own});
  // Sorting once up front is enough: each group then picks its keys from the list in line order.
  table::sort_lines(lines);
  std::vector<ScopeSection> sections;
  for (GameSettingGroup group : every_group) {
    ScopeSection section{.group = group, .keys = {}, .shared = 0};
    for (const auto& line : lines) {
      if (tervane_core::game_settings::catalog::game_setting_group(line.key) != group) continue;
      section.keys.push_back(line.key);
      if (shared.contains(line.key)) ++section.shared;
    }
    // Skipping empty groups means that a section's index is not its group's position in
    // `every_group`.
    if (!section.keys.empty()) sections.push_back(std::move(section));
  }
  return sections;
}

void toggle_section(KeySet& shared, const ScopeSection& section) {
  // Decided before the loop, which changes `shared` as it goes. A section at 2/3 first goes to
  // 3/3, and the next click takes it to 0/3.
  const bool all = std::ranges::all_of(section.keys, [&](const std::string& key) { return shared.contains(key); });
  for (const std::string& key : section.keys) {
    if (all) {
      shared.erase(key);
    } else {
      shared.insert(key);
    }
  }
}

// With values a, b, c, stored exclusions b and z, and only a shared, the result is b, c and z. A
// shared key without a value has no effect.
KeySet excluded(const SettingsPreset& preset, const KeySet& shared) {
  KeySet out;
  for (const auto& [key, value] : preset.values) {
    if (!shared.contains(key)) out.insert(key);
  }
  // Excluded keys without a value are never listed; they stay as they were.
  for (const std::string& key : preset.excluded) {
    if (!preset.values.contains(key)) out.insert(key);
  }
  return out;
}

// An untouched dialog rebuilds exactly the stored set, including excluded keys that hold no value,
// and so is not ready. Ticking an option and unticking it again leads back to the same state.
bool scope_ready(const SettingsPreset& preset, const KeySet& shared) {
  return !shared.empty() && excluded(preset, shared) != preset.excluded;
}

// --- New preset ---

CreatePreset* CreatePreset::open(std::vector<SourceGame> sources, const std::optional<std::string>& current,
                                 std::shared_ptr<const OnCreate> on_create, QWidget* window) {
  // The weak pointer is taken before `form::open`, so a dialog destroyed during that call is
  // returned as null instead of as a dangling pointer.
  auto* dialog = new CreatePreset(std::move(sources), current, std::move(on_create));
  QPointer<CreatePreset> alive(dialog);
  form::open(dialog, i18n::text("preset-create-title"), window, 480);
  return alive.data();
}

// Builds the name input, the source list and the group boxes, and calls `redraw` last, because it
// uses all of them and reads one box for each entry of `every_group`.
CreatePreset::CreatePreset(std::vector<SourceGame> sources, const std::optional<std::string>& current,
                           std::shared_ptr<const OnCreate> on_create)
    : sources_(std::move(sources)), on_create_(std::move(on_create)) {
  setObjectName(QStringLiteral("preset-create"));
  kit::Body b = kit::body();
  QVBoxLayout* column = column_of(this, 1.0f);
  name_ = make_name_input(this, {}, &CreatePreset::redraw);
  column->addWidget(field(i18n::text("preset-name"), name_));

  source_ = new QComboBox;
  source_->setObjectName(QStringLiteral("preset-source"));
  source_->setFont(kit::ui_font(kit::rem(0.875f)));
  source_->setPlaceholderText(qs(i18n::text("preset-source-none")));
  // Rows are added in the order of `sources_`, so a row number is also an index into it; `draft`
  // depends on that.
  for (const SourceGame& game : sources_)
    source_->addItem(qs(fmt::format("{} \u00b7 {}", game.name, game.game_version)));
  // Filling the list and preselecting a row both change the current index, so the signal is
  // connected afterwards; otherwise `redraw` would run before the group boxes exist. Without games
  // the index is -1 and the placeholder shows.
  auto chosen = initial_source(sources_, current);
  source_->setCurrentIndex(chosen ? static_cast<int>(*chosen) : -1);
  connect(source_, &QComboBox::currentIndexChanged, this, [this] { redraw(); });
  column->addWidget(field(i18n::text("preset-source"), source_));

  auto* share = new QWidget;
  QVBoxLayout* share_column = column_of(share, 0.5f);
  share_column->addWidget(field_label(i18n::text("preset-share")));
  auto* blocks = new QWidget;
  QVBoxLayout* block_column = column_of(blocks, 0.75f);
  for (GameSettingGroup group : every_group) {
    auto* block = new QWidget;
    QVBoxLayout* inner = column_of(block, 0.25f);
    auto* box = new controls::Checkbox;
    box->setObjectName(qs(fmt::format("preset-group{}", static_cast<int>(group))));
    // Stored in the order of `every_group`, since `redraw` pairs box and group by index.
    group_boxes_.push_back(box);
    inner->addWidget(box, 0, Qt::AlignLeft);
    QLabel* detail = kit::text_label(labels::group_detail(group), kit::ui_font(kit::rem(0.75f)), b.muted);
    detail->setWordWrap(true);
    inner->addWidget(indented(detail));
    block_column->addWidget(block);
  }
  share_column->addWidget(blocks);
  column->addWidget(share);
  redraw();
}

// Runs after every edit, selection or click and when a submission ends. It rewrites the ticks from
// `groups_`, which holds the real state; the checkboxes just display it.
void CreatePreset::redraw() {
  const bool busy = sending_.busy;
  name_->setEnabled(!busy);
  // With no games there is nothing to choose, so the list stays disabled even when no submission
  // is running.
  source_->setEnabled(!busy && !sources_.empty());
  QPointer<CreatePreset> weak(this);
  for (std::size_t i = 0; i < every_group.size(); ++i) {
    const GameSettingGroup group = every_group[i];
    group_boxes_[i]->apply(controls::CheckboxSpec(group_boxes_[i]->objectName().toStdString())
                               .label(labels::group_label(group))
                               .checked(std::ranges::find(groups_, group) != groups_.end())
                               .disabled(busy)
                               .on_click([weak, group] {
                                 // Reads `busy` again at click time, as the value captured when
                                 // drawing could be out of date, and does nothing once the dialog
                                 // is gone.
                                 if (!weak || weak->sending_.busy) return;
                                 toggle_group(weak->groups_, group);
                                 weak->redraw();
                               }));
  }
  form::redraw(*this);
}

std::optional<NewPreset> CreatePreset::draft() const {
  // Qt reports no selection as -1, which becomes an empty optional here rather than being cast to
  // an unsigned index.
  const int row = source_->currentIndex();
  std::optional<std::size_t> source;
  if (row >= 0) source = static_cast<std::size_t>(row);
  return create_draft(sources_, source, name_->text().toStdString(), groups_);
}

std::string CreatePreset::commit_label() const { return std::string(i18n::text("preset-create")); }

// Computes the draft afresh from the inputs and stops without one. Both callback checks are
// needed: the shared pointer may be null, and calling an empty `std::function` throws.
void CreatePreset::commit(QWidget* window) {
  redraw();
  auto preset = draft();
  if (!preset || !on_create_ || !*on_create_) return;
  (*on_create_)(*preset, QPointer<CreatePreset>(this), window);
}

// Ending the submission can destroy the dialog, so the members are touched again only if it is
// still alive. The redraw then matches the inputs to the new busy state.
void CreatePreset::finished(const form::Outcome& outcome, QWidget* window) {
  QPointer<CreatePreset> alive(this);
  sending_.finish(outcome, window);
  if (alive) redraw();
}

// --- Rename or copy ---

NamePreset* NamePreset::open(bool copy, std::string name, std::shared_ptr<const OnName> on_name, QWidget* window) {
  // Same guard as in `CreatePreset::open`: the result is null if the dialog does not outlive
  // `form::open`.
  auto* dialog = new NamePreset(copy, std::move(name), std::move(on_name));
  QPointer<NamePreset> alive(dialog);
  form::open(dialog, i18n::text(copy ? "preset-copy-title" : "preset-rename-title"), window, 420);
  return alive.data();
}

NamePreset::NamePreset(bool copy, std::string name, std::shared_ptr<const OnName> on_name)
    : copy_(copy), old_name_(std::move(name)), on_name_(std::move(on_name)) {
  setObjectName(QStringLiteral("preset-name"));
  QVBoxLayout* column = column_of(this, 1.0f);
  // Reads `old_name_`, because `name` has already been moved from. A copy starts with a suggested
  // name built around the old one; if that exceeds `longest_name`, the dialog is not ready until
  // it is shortened.
  const std::string start =
      copy_ ? i18n::current_loader().format("preset-copy-name", {{"name", old_name_}}) : old_name_;
  name_ = make_name_input(this, start, &NamePreset::redraw);
  column->addWidget(field(i18n::text("preset-name"), name_));
  redraw();
}

void NamePreset::redraw() {
  name_->setEnabled(!sending_.busy);
  form::redraw(*this);
}

// A rename of "Survival" opens with that same text and so is not ready until the name is edited; a
// copy can be ready at once.
bool NamePreset::ready() const { return name_ready(name_->text().toStdString(), old_name_, copy_); }

std::string NamePreset::commit_label() const {
  return std::string(i18n::text(copy_ ? "preset-copy-commit" : "common-save"));
}

// Hands over the trimmed name from `preset_name`, not the raw text of the input.
void NamePreset::commit(QWidget* window) {
  redraw();
  auto name = preset_name(name_->text().toStdString());
  if (!name || !on_name_ || !*on_name_) return;
  (*on_name_)(*name, QPointer<NamePreset>(this), window);
}

void NamePreset::finished(const form::Outcome& outcome, QWidget* window) {
  QPointer<NamePreset> alive(this);
  sending_.finish(outcome, window);
  if (alive) redraw();
}

// --- Shared options ---

PresetScope* PresetScope::open(SettingsPreset preset, std::shared_ptr<const OnScope> on_scope, QWidget* window) {
  auto* dialog = new PresetScope(std::move(preset), std::move(on_scope));
  QPointer<PresetScope> alive(dialog);
  form::open(dialog, i18n::text("preset-scope-title"), window, 480);
  return alive.data();
}

// `shared_` is computed from `preset_`, not from the moved-from parameter, so `preset_` must stay
// declared before `shared_` in the class.
PresetScope::PresetScope(SettingsPreset preset, std::shared_ptr<const OnScope> on_scope)
    : preset_(std::move(preset)), shared_(initially_shared(preset_)), on_scope_(std::move(on_scope)) {
  setObjectName(QStringLiteral("preset-scope"));
  kit::Body b = kit::body();
  QVBoxLayout* column = column_of(this, 1.0f);
  QLabel* help = kit::text_label(i18n::text("preset-scope-help"), kit::ui_font(kit::rem(0.875f)), b.muted);
  help->setWordWrap(true);
  column->addWidget(help);

  auto* list = new QWidget;
  list->setObjectName(QStringLiteral("preset-scope-sections"));
  QVBoxLayout* sections = column_of(list, 1.0f);
  sections->setContentsMargins(0, 0, static_cast<int>(kit::rem(0.5f)), 0);
  // The rows are built once, as `preset_` does not change while the dialog is open; later redraws
  // update ticks, labels and counts in place.
  for (const ScopeSection& section : scope_sections(preset_, shared_)) {
    auto* block = new QWidget;
    QVBoxLayout* inner = column_of(block, 0.5f);
    auto* header = new QWidget;
    auto* header_row = new QHBoxLayout(header);
    header_row->setContentsMargins(0, 0, 0, 0);
    header_row->setSpacing(static_cast<int>(kit::rem(0.5f)));
    auto* box = new controls::Checkbox;
    box->setObjectName(qs(fmt::format("preset-scope-group{}", static_cast<int>(section.group))));
    QLabel* count = kit::text_label({}, kit::mono_font(kit::rem(0.75f)), b.muted);
    count->setObjectName(qs(fmt::format("preset-scope-count{}", static_cast<int>(section.group))));
    header_row->addWidget(box, 0, Qt::AlignVCenter);
    header_row->addWidget(count, 0, Qt::AlignVCenter);
    header_row->addStretch(1);
    // Entry i belongs to section i; `redraw` uses the same index to find the checkbox and count
    // label.
    headers_.emplace_back(box, count);
    inner->addWidget(header);
    auto* keys = new QWidget;
    QVBoxLayout* key_column = column_of(keys, 0.5f);
    for (const std::string& key : section.keys) {
      auto* key_box = new controls::Checkbox;
      key_box->setObjectName(qs("preset-scope-" + key));
      boxes_.emplace_back(key_box, key);
      key_column->addWidget(key_box, 0, Qt::AlignLeft);
    }
    inner->addWidget(indented(keys));
    sections->addWidget(block);
  }

  auto* scroll = new QScrollArea;
  scroll->setObjectName(QStringLiteral("preset-scope-list"));
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  scroll->setWidgetResizable(true);
  scroll->setWidget(list);
  // Must follow `setWidget`, which turns on background filling for the widget it is given; turned
  // off earlier, the list would be filled again.
  scroll->viewport()->setAutoFillBackground(false);
  list->setAutoFillBackground(false);
  // A list asking for 200 pixels gets 200; one asking for 900 gets 360 and scrolls.
  scroll->setFixedHeight(std::min(list->sizeHint().height(), 360));
  column->addWidget(scroll);
  redraw();
}

// Recomputes the sections for their counts, then updates the headers by index and the single
// options by key.
void PresetScope::redraw() {
  const bool busy = sending_.busy;
  QPointer<PresetScope> weak(this);
  const std::vector<ScopeSection> sections = scope_sections(preset_, shared_);
  for (std::size_t i = 0; i < sections.size() && i < headers_.size(); ++i) {
    const ScopeSection& section = sections[i];
    auto [box, count] = headers_[i];
    box->apply(controls::CheckboxSpec(box->objectName().toStdString())
                   .label(labels::group_label(section.group))
                   .checked(section.shared > 0)
                   .disabled(busy)
                   .on_click([weak, group = section.group] {
                     if (!weak || weak->sending_.busy) return;
                     // Rebuilds the sections at click time from the group alone, because `section`
                     // refers to a vector that ends with this call to `redraw`.
                     for (const ScopeSection& now : scope_sections(weak->preset_, weak->shared_)) {
                       if (now.group == group) toggle_section(weak->shared_, now);
                     }
                     weak->redraw();
                   }));
    count->setText(qs(fmt::format("{}/{}", section.shared, section.keys.size())));
  }
  for (auto& [box, key] : boxes_) {
    box->apply(controls::CheckboxSpec(box->objectName().toStdString())
                   .label(labels::setting_label(key))
                   .checked(shared_.contains(key))
                   .disabled(busy)
                   .on_click([weak, key = key] {
                     if (!weak || weak->sending_.busy) return;
                     // `erase` returns 0 when the key was not shared, and in that case the key is
                     // inserted; one line thus flips the state either way.
                     if (!weak->shared_.erase(key)) weak->shared_.insert(key);
                     weak->redraw();
                   }));
  }
  form::redraw(*this);
}

std::string PresetScope::commit_label() const { return std::string(i18n::text("common-save")); }

// The callback receives the excluded keys, the complement of the ticks, in the form the preset
// stores them.
void PresetScope::commit(QWidget* window) {
  redraw();
  if (!on_scope_ || !*on_scope_) return;
  (*on_scope_)(excluded(preset_, shared_), QPointer<PresetScope>(this), window);
}

void PresetScope::finished(const form::Outcome& outcome, QWidget* window) {
  // As in the other dialogs, `finish` may end the dialog's life, so `alive` is checked before
  // drawing.
  QPointer<PresetScope> alive(this);
  sending_.finish(outcome, window);
  if (alive) redraw();
}

}  // namespace tervane_ui::game_settings::preset_dialogs
