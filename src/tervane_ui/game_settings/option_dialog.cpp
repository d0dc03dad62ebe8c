/*
 * Edits one game option in a form dialog, around a `Control` variant that holds the edited state.
 * `make_control` derives it from the stored value, the widgets change it, and `draft` turns it
 * back into a setting value, which `ready` compares with the stored one. The edit handlers update
 * `editor_` first and then call `redraw`, which pushes the state to the widgets and on to the
 * frame's footer. Saving and following the preset both run under `sending_.busy`, which locks the
 * editor until the opener calls `finished`.
 */
#include "tervane_ui/game_settings/option_dialog.hpp"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QSlider>
#include <QVBoxLayout>
#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>

#include <fmt/format.h>

#include "tervane_text/characters.hpp"
#include "tervane_text/numbers.hpp"
#include "tervane_ui/controls/segments.hpp"
#include "tervane_ui/game_settings/choices.hpp"
#include "tervane_ui/game_settings/labels.hpp"
#include "tervane_ui/i18n/texts.hpp"
#include "tervane_ui/kit/frame.hpp"
#include "tervane_ui/kit/style.hpp"
#include "tervane_ui/navigation/choices.hpp"
#include "tervane_ui/qt_text.hpp"

namespace tervane_ui::game_settings::option_dialog {
namespace {

using Tag = GameSettingKind::Tag;

// A fraction's decimal text in whole 1/scale units; 0 for text that is no finite number.
std::int64_t fraction_units(const GameSettingValue& value, std::uint16_t scale) {
  if (!value.is(GameSettingValue::Kind::Decimal)) return 0;
  const std::string& text = value.as_text();
  double x = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), x);
  // A number too large for a double, such as 1e400, also counts as 0 here, while the percentage
  // label saturates.
  if (error != std::errc{} || end != text.data() + text.size() || !std::isfinite(x)) return 0;
  // With scale 200, "0.5" becomes 100 units; with scale 100, "1.5" is held to 100.
  return std::clamp<std::int64_t>(labels::round_saturating(x * scale), 0, scale);
}

std::string current_text(const GameSettingValue& value) {
  return value.is(GameSettingValue::Kind::Text) ? value.as_text() : value.display();
}

control::Select select_of(bool language, const GameSettingValue& value) {
  control::Select select;
  select.values = language ? choices::language_codes() : choices::key_tokens();
  const std::string current = current_text(value);
  auto found = std::ranges::find(select.values, current);
  // A stored value that is not in the list becomes an extra first row, so the dialog shows it as
  // selected and can leave it as it is.
  if (found == select.values.end()) {
    select.values.insert(select.values.begin(), current);
    select.selected = 0;
  } else {
    select.selected = static_cast<std::size_t>(found - select.values.begin());
  }
  select.labels.reserve(select.values.size());
  // Labels are built in the order of `values`, after any inserted row, so one index serves both
  // lists.
  for (const std::string& row : select.values) {
    if (!language) {
      select.labels.push_back(choices::key_label(row));
      continue;
    }
    std::string name = choices::language_label(row);
    // A known language reads "English (US) · en_us"; a code without a name is its own label and is
    // shown once.
    select.labels.push_back(name == row ? row : fmt::format("{} \u00b7 {}", name, row));
  }
  return select;
}

// QSlider works in int while ranges are 64-bit, so numbers beyond int rest at the slider's ends.
int slider_int(std::int64_t n) {
  return static_cast<int>(
      std::clamp<std::int64_t>(n, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

QLabel* small_text(std::string_view text, theme::spec::Color color, float size = 0.875f) {
  QLabel* label = kit::text_label(text, kit::ui_font(kit::rem(size)), color);
  label->setWordWrap(true);
  return label;
}

}  // namespace

// A value whose type does not fit the kind starts the editor from a default: off, the first
// choice, zero or the minimum. For key bindings and text its display text is used instead.
Control make_control(const GameSettingKind& kind, const GameSettingValue& value) {
  switch (kind.tag) {
    case Tag::Boolean: return control::Switch{.on = value.is(GameSettingValue::Kind::Boolean) && value.as_boolean()};
    case Tag::Choice:
      return control::Choice{.count = kind.count,
                             .index = value.is(GameSettingValue::Kind::Integer) ? value.as_integer() : 0};
    case Tag::Decimal: return control::Range{.value = fraction_units(value, kind.scale), .min = 0, .max = kind.scale};
    case Tag::Integer: {
      const std::int64_t held = value.is(GameSettingValue::Kind::Integer) ? value.as_integer() : kind.min;
      // A stored number outside the range is pulled to the nearest end. With limits 2 and 32, a
      // stored 40 opens as 32, which differs from the stored value and can be saved without an
      // edit.
      return control::Range{.value = std::clamp(held, kind.min, kind.max), .min = kind.min, .max = kind.max};
    }
    case Tag::KeyBinding: return select_of(false, value);
    case Tag::Text: return select_of(true, value);
  }
  return control::Switch{};
}

// Blanks around the number are dropped first, so " 12 " reads as 12.
std::optional<std::int64_t> read_number(std::string_view text) {
  return tervane_text::signed_decimal(tervane_text::trim(text));
}

// An empty result means there is nothing that can be saved. `invalid` matters only for a range:
// the number box then shows text that was refused, while `range->value` still holds the last good
// number.
std::optional<GameSettingValue> draft(const Control& control, const GameSettingKind& kind, bool invalid) {
  if (const auto* flag = std::get_if<control::Switch>(&control)) return GameSettingValue::boolean(flag->on);
  if (const auto* choice = std::get_if<control::Choice>(&control)) return GameSettingValue::integer(choice->index);
  if (const auto* range = std::get_if<control::Range>(&control)) {
    if (invalid) return std::nullopt;
    if (kind.tag == Tag::Decimal) {
      if (kind.scale == 0) return std::nullopt;
      // Undoes the scaling of `fraction_units`: 100 units at scale 200 become 0.5 again.
      return GameSettingValue::fraction(static_cast<double>(range->value) / kind.scale);
    }
    return GameSettingValue::integer(range->value);
  }
  const auto& select = std::get<control::Select>(control);
  if (!select.selected || *select.selected >= select.values.size()) return std::nullopt;
  return GameSettingValue::text(select.values[*select.selected]);
}

// A draft equal to the stored value is not ready, so Save is offered only when it would change
// something.
bool ready(const std::optional<GameSettingValue>& draft, const GameSettingValue& stored) {
  return draft.has_value() && *draft != stored;
}

// Returns null for a key without a known kind, and also when the window has no overlay root,
// because the dialog is then deleted inside `form::open`. The QPointer turns that deletion into
// the null result.
OptionDialog* OptionDialog::open(OptionSpec spec, std::shared_ptr<const OnCommit> on_commit, QWidget* window) {
  auto kind = tervane_core::game_settings::catalog::game_setting_kind(spec.key);
  if (!kind) return nullptr;
  Control editor = make_control(*kind, spec.value);
  // Read before `spec` is moved into the dialog.
  const std::string title = labels::setting_label(spec.key);
  auto* dialog = new OptionDialog(std::move(spec), *kind, std::move(editor), std::move(on_commit));
  QPointer<OptionDialog> alive(dialog);
  form::open(dialog, title, window, 440);
  return alive.data();
}

OptionDialog::OptionDialog(OptionSpec spec, GameSettingKind kind, Control editor,
                           std::shared_ptr<const OnCommit> on_commit)
    : spec_(std::move(spec)), kind_(kind), editor_(std::move(editor)), on_commit_(std::move(on_commit)) {
  setObjectName(QStringLiteral("option-dialog"));
  kit::Body b = kit::body();
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(static_cast<int>(kit::rem(1.0f)));
  if (spec_.note) {
    QLabel* note = small_text(*spec_.note, b.muted);
    note->setObjectName(QStringLiteral("option-note"));
    column->addWidget(note);
  }
  column->addWidget(build_editor());
  // Only a range can hold refused input, since the other editors offer fixed choices, so only it
  // gets an error line.
  if (std::holds_alternative<control::Range>(editor_)) {
    error_ = small_text({}, b.danger_text);
    error_->setObjectName(QStringLiteral("option-error"));
    error_->hide();
    column->addWidget(error_);
  }
  // Fills in the segment labels and the select key, which the builders leave empty, so it must
  // follow them. The dialog has no frame yet, so no footer is touched.
  redraw();
}

// Switches and choices share one row of segments; the object name tells them apart and also serves
// as the segments' id in `redraw`.
QWidget* OptionDialog::build_editor() {
  if (auto* range = std::get_if<control::Range>(&editor_)) return build_range(*range);
  if (std::holds_alternative<control::Select>(editor_)) return build_select();
  const bool flag = std::holds_alternative<control::Switch>(editor_);
  auto* row = new QWidget;
  auto* layout = new QHBoxLayout(row);
  layout->setContentsMargins(0, 0, 0, 0);
  segments_ = new controls::Segments;
  segments_->setObjectName(flag ? QStringLiteral("option-switch") : QStringLiteral("option-choice"));
  layout->addWidget(segments_);
  layout->addStretch(1);
  return row;
}

QWidget* OptionDialog::build_range(const control::Range& range) {
  kit::Body b = kit::body();
  auto* stack = new QWidget;
  auto* column = new QVBoxLayout(stack);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(static_cast<int>(kit::rem(0.5f)));

  auto* row = new QHBoxLayout;
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(static_cast<int>(kit::rem(1.0f)));
  slider_ = new QSlider(Qt::Horizontal);
  slider_->setObjectName(QStringLiteral("option-slider"));
  slider_->setRange(slider_int(range.min), slider_int(range.max));
  slider_->setSingleStep(1);
  slider_->setValue(slider_int(range.value));
  // Connected after the range and value are set, so the setup does not call `slider_moved` while
  // `box_` is still null.
  connect(slider_, &QSlider::valueChanged, this, [this](int value) { slider_moved(value); });
  row->addWidget(slider_, 1, Qt::AlignVCenter);

  auto* cell = new QWidget;
  cell->setFixedWidth(96);
  auto* cell_row = new QHBoxLayout(cell);
  cell_row->setContentsMargins(0, 0, 0, 0);
  cell_row->setSpacing(4);
  box_ = new QLineEdit(qs(std::to_string(range.value)));
  box_->setObjectName(QStringLiteral("option-number"));
  box_->setFont(kit::ui_font(kit::rem(0.875f)));
  box_->setPlaceholderText(qs(fmt::format("{}\u2013{}", range.min, range.max)));
  // `textEdited` reports typing only. With `textChanged`, the `setText` in `slider_moved` would
  // come back here as if it had been typed.
  connect(box_, &QLineEdit::textEdited, this, [this](const QString& text) { box_edited(text); });
  cell_row->addWidget(box_, 1);
  const char* unit = kind_.tag == Tag::Decimal ? "%" : spec_.key == "fov" ? "\u00b0" : nullptr;
  if (unit != nullptr) {
    QLabel* suffix = kit::text_label(unit, kit::ui_font(kit::rem(0.875f)), b.muted);
    suffix->setObjectName(QStringLiteral("option-unit"));
    cell_row->addWidget(suffix);
  }
  row->addWidget(cell, 0, Qt::AlignVCenter);
  column->addLayout(row);

  // Whole numbers can have a wording of their own, such as "Unlimited" for a maxFps of 260. Field
  // of view is left out because its degree sign already stands beside the box.
  if (kind_.tag == Tag::Integer && spec_.key != "fov") {
    words_ = kit::text_label({}, kit::mono_font(kit::rem(0.75f)), b.muted);
    words_->setObjectName(QStringLiteral("option-words"));
    column->addWidget(words_);
  }
  return stack;
}

QWidget* OptionDialog::build_select() {
  const auto& select = std::get<control::Select>(editor_);
  select_ = new key::KeyButton;
  choices_ = new navigation::ChoicePopover(this);
  navigation::ChoiceList list{.id = "option-select",
                              .items = select.labels,
                              .selected = select.selected,
                              .title = labels::setting_label(spec_.key),
                              .placeholder = std::string(i18n::text("options-select-search")),
                              .empty = std::string(i18n::text("options-no-match")),
                              .manage = std::nullopt,
                              .manage_id = {},
                              .on_manage = {},
                              .row = {},
                              .pick = {},
                              .width = 392};
  // Holds its own copy of the labels, so drawing a row does not reach into the dialog.
  list.row = [labels = select.labels](std::size_t i) -> QWidget* {
    return kit::text_label(labels[i], kit::ui_font(kit::rem(0.875f)), kit::body().ink);
  };
  QPointer<OptionDialog> weak(this);
  list.pick = [weak](std::size_t i) {
    // The popover may still be open when a submission starts; a pick made then is dropped, so the
    // editor keeps showing what was sent.
    if (!weak || weak->sending_.busy) return;
    auto& chosen = std::get<control::Select>(weak->editor_);
    if (i < chosen.values.size()) chosen.selected = i;
    weak->redraw();
  };
  choices_->apply(std::move(list));
  return select_;
}

// Brings the widgets in line with `editor_`, `invalid_` and `busy`. Each block runs only for the
// editor that was built, so the widget pointers it uses are set.
void OptionDialog::redraw() {
  const bool busy = sending_.busy;
  if (segments_ != nullptr) {
    controls::SegmentsSpec segments;
    segments.id = segments_->objectName().toStdString();
    if (const auto* flag = std::get_if<control::Switch>(&editor_)) {
      segments.labels = {std::string(i18n::text("preset-on")), std::string(i18n::text("preset-off"))};
      // "On" is segment 0, the same order `pick_segment` reads back.
      segments.selected = flag->on ? 0 : 1;
    } else {
      const auto& choice = std::get<control::Choice>(editor_);
      for (std::int64_t i = 0; i < choice.count; ++i) segments.labels.push_back(labels::choice_label(spec_.key, i));
      // A negative stored index is shown as the first segment, but `choice.index` keeps it until a
      // segment is picked.
      segments.selected = choice.index < 0 ? 0 : static_cast<std::size_t>(choice.index);
    }
    QPointer<OptionDialog> weak(this);
    segments.handler = [weak](std::size_t i) {
      if (weak) weak->pick_segment(i);
    };
    segments_->apply(std::move(segments));
  }
  if (const auto* range = std::get_if<control::Range>(&editor_)) {
    slider_->setEnabled(!busy);
    box_->setEnabled(!busy);
    if (words_ != nullptr) {
      std::string words = labels::number_label(spec_.key, range->value);
      words_->setText(qs(words));
      // Hidden when the words only repeat the number: guiScale 3 reads "3" and shows nothing,
      // guiScale 0 reads "Auto" and is shown.
      words_->setVisible(words != std::to_string(range->value));
    }
    if (error_ != nullptr) {
      error_->setText(
          qs(i18n::current_loader().format("options-out-of-range", {{"min", range->min}, {"max", range->max}})));
      error_->setVisible(invalid_);
    }
  }
  if (const auto* select = std::get_if<control::Select>(&editor_)) {
    std::string shown = select->selected && *select->selected < select->labels.size()
                            ? select->labels[*select->selected]
                            : std::string();
    QPointer<OptionDialog> weak(this);
    select_->apply(
        key::KeySpec("select").label(shown).icon(assets::UiIcon::ChevronsUpDown).disabled(busy).on_click([weak] {
          if (weak && weak->choices_ != nullptr) weak->choices_->open_above(weak->select_);
        }));
    // Starts from the popover's current list and changes only the selection, so its rows and
    // handlers carry over.
    navigation::ChoiceList list = choices_->list();
    list.selected = select->selected;
    choices_->apply(std::move(list));
  }
  // Comes last, so the frame measures the body after labels have been shown or hidden, and asks
  // `ready()` with the new state.
  form::redraw(*this);
}

void OptionDialog::pick_segment(std::size_t index) {
  if (sending_.busy) return;
  if (auto* flag = std::get_if<control::Switch>(&editor_)) {
    flag->on = index == 0;
  } else if (auto* choice = std::get_if<control::Choice>(&editor_)) {
    choice->index = static_cast<std::int64_t>(index);
  }
  redraw();
}

void OptionDialog::slider_moved(int value) {
  if (auto* range = std::get_if<control::Range>(&editor_)) {
    range->value = value;
    box_->setText(qs(std::to_string(value)));
  }
  // A slider position is within the range, so it replaces refused text in the box and clears the
  // error.
  invalid_ = false;
  redraw();
}

void OptionDialog::box_edited(const QString& text) {
  if (auto* range = std::get_if<control::Range>(&editor_)) {
    auto number = read_number(text.toStdString());
    // Refused text leaves `range->value` alone and only sets `invalid_`, which blocks saving. With
    // limits 2 and 32, typing 12 passes through a refused 1 before the second digit makes it
    // valid.
    if (number && *number >= range->min && *number <= range->max) {
      range->value = *number;
      const QSignalBlocker quiet(slider_);  // the box keeps the text as typed
      slider_->setValue(slider_int(*number));
      invalid_ = false;
    } else {
      invalid_ = true;
    }
  }
  redraw();
}

std::optional<GameSettingValue> OptionDialog::draft() const { return option_dialog::draft(editor_, kind_, invalid_); }

bool OptionDialog::ready() const { return option_dialog::ready(draft(), spec_.value); }

std::string OptionDialog::commit_label() const { return std::string(i18n::text("common-save")); }

// The callback is the last step because the opener may end the submission inside it and close the
// dialog. It receives a QPointer, so work that ends later can tell whether the dialog still
// exists.
void OptionDialog::commit(QWidget* window) {
  redraw();  // the frame set `busy`: the editor goes inert
  auto value = draft();
  if (!value || !on_commit_ || !*on_commit_) return;
  (*on_commit_)(option_change::Set{std::move(*value)}, QPointer<OptionDialog>(this), window);
}

std::optional<key::KeySpec> OptionDialog::aside() {
  // The key is offered only when the preset has a value for this option and the option is not
  // following it already. Its label words that value, so a gamma of 0.5 appears as "50%".
  if (!spec_.preset_value || spec_.following) return std::nullopt;
  QPointer<OptionDialog> weak(this);
  return key::KeySpec("option-follow")
      .label(i18n::current_loader().format("options-follow",
                                           {{"value", labels::value_label(spec_.key, *spec_.preset_value)}}))
      .kind(key::KeyFace::Bare)
      .disabled(sending_.busy)
      .on_click([weak] {
        if (weak) weak->follow(weak->window());
      });
}

// Does not go through `form::submit`, whose `ready()` check would refuse an unchanged draft. It
// therefore tests and sets `busy` itself, and while one submission runs, neither Save nor a second
// follow can start.
void OptionDialog::follow(QWidget* window) {
  if (!spec_.preset_value || sending_.busy) return;
  sending_.busy = true;
  QPointer<OptionDialog> alive(this);
  if (on_commit_ && *on_commit_) (*on_commit_)(option_change::Follow{}, alive, window);
  // The opener may already have closed the dialog. If it is still there, the redraw locks the
  // editor, or unlocks it when the submission has already failed.
  if (alive) redraw();
}

// Use this to end a submission rather than `form::finished`, which refreshes only the frame: the
// member `redraw` also enables the slider, box and select key again after a failure.
void OptionDialog::finished(const form::Outcome& outcome, QWidget* window) {
  QPointer<OptionDialog> alive(this);
  sending_.finish(outcome, window);
  if (alive) redraw();
}

}  // namespace tervane_ui::game_settings::option_dialog
