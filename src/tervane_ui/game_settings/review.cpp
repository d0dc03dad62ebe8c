/*
 * Builds the review panel as new widgets from the state it is given: the pending changes become
 * sorted lines, and these become a header, one row for each change and, after a conflict, a
 * footer. Clicks do not alter the ticks or texts here; they call the shared callbacks of the
 * actions, and a changed state shows only in a newly built panel. The Replace answer takes a
 * longer way, through a confirmation dialog on the window's overlay. The selection class at the
 * end holds the ticked keys and the conflicts that the caller passes back in for the next build.
 */
#include "tervane_ui/game_settings/review.hpp"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QVBoxLayout>
#include <algorithm>
#include <array>

#include "tervane_ui/controls/checkbox.hpp"
#include "tervane_ui/game_settings/labels.hpp"
#include "tervane_ui/game_settings/table.hpp"
#include "tervane_ui/i18n/texts.hpp"
#include "tervane_ui/kit/frame.hpp"
#include "tervane_ui/kit/overlay.hpp"
#include "tervane_ui/kit/rows.hpp"
#include "tervane_ui/kit/style.hpp"
#include "tervane_ui/live/words.hpp"
#include "tervane_ui/qt_text.hpp"
#include "tervane_ui/theme/look.hpp"

namespace tervane_ui::game_settings::review {
namespace {

using tervane_core::game_settings::SettingChange;

// One answer key: the value passed to the callback, the ending of the key's name, and the ids of
// its label and tooltip. The last two are text ids, looked up when the keys are built, so they
// follow the language in use at that moment.
struct Answer {
  SettingResolution resolution;
  const char* suffix;
  const char* label;
  const char* help;
};

// The order here is the order of the keys in the header. Replace is left out on purpose of this
// table's loop: it is sent only by the confirmation dialog.
constexpr std::array<Answer, 3> answers{{
    {SettingResolution::Local, "local", "options-keep-here", "options-keep-here-help"},
    {SettingResolution::Share, "shared", "options-share", "options-share-help"},
    {SettingResolution::Restore, "restore", "options-restore", "options-restore-help"},
}};

// The text behind the id has to take its number under the name "count".
std::string counted(std::string_view id, std::size_t count) {
  return i18n::current_loader().format(id, {{"count", live::count_arg(count)}});
}

// Callers cast the layout of this box to QHBoxLayout without a check, so it must keep installing
// exactly that type. The box has no parent until the caller adds it to a layout.
QWidget* hrow(int gap) {
  auto* box = new QWidget;
  auto* layout = new QHBoxLayout(box);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(gap);
  return box;
}

// The confirmation before the preset's new values are replaced.
class ReplaceAlert final : public QWidget {
 public:
  // The count is the number of conflicting options, not of ticked ones, and is used for the title
  // alone.
  ReplaceAlert(std::size_t count, std::shared_ptr<const std::function<void(SettingResolution)>> resolve) {
    setObjectName(QStringLiteral("options-replace-dialog"));
    setFixedWidth(420);
    kit::Body b = kit::body();
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(20, 18, 20, 16);
    column->setSpacing(12);
    QLabel* title = kit::text_label(counted("options-replace-title", count), kit::ui_font(kit::rem(1.0f), 600), b.ink);
    title->setObjectName(QStringLiteral("options-replace-title"));
    title->setWordWrap(true);
    column->addWidget(title);
    QLabel* body = kit::text_label(i18n::text("options-replace-body"), kit::ui_font(kit::rem(0.875f)), b.muted);
    body->setWordWrap(true);
    column->addWidget(body);
    auto* footer = new QHBoxLayout;
    footer->addStretch(1);
    // The click handlers hold a weak pointer, which turns null once the alert is destroyed, so a
    // late click does nothing.
    QPointer<QWidget> weak(this);
    footer->addWidget(new key::KeyButton(key::KeySpec("alert-cancel")
                                             .label(i18n::text("common-cancel"))
                                             .kind(key::KeyFace::White)
                                             .on_click([weak] {
                                               if (!weak) return;
                                               if (auto* root = kit::OverlayRoot::of(weak->window())) root->close_dialog();
                                             })));
    footer->addWidget(new key::KeyButton(key::KeySpec("alert-confirm")
                                             .label(i18n::text("options-replace"))
                                             .kind(key::KeyFace::Danger)
                                             .on_click([weak, resolve] {
                                               if (!weak) return;
                                               // The alert closes before the answer goes out. In
                                               // the opposite order the close could hit a dialog
                                               // that the callback had just opened.
                                               if (auto* root = kit::OverlayRoot::of(weak->window())) root->close_dialog();
                                               // Two checks are needed: the shared pointer may be
                                               // null, and the function inside may be empty, in
                                               // which case calling it would throw.
                                               if (resolve && *resolve) (*resolve)(SettingResolution::Replace);
                                             })));
    column->addLayout(footer);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    kit::Body b = kit::body();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(kit::qcolor(b.hairline), 1));
    const auto& surface = kit::context().component.colors.panel_surface;
    // A surface colour with alpha 0 counts as not set by the theme; the panel colour laid over the
    // page colour of the same tone takes its place.
    p.setBrush(kit::qcolor(surface.a > 0 ? surface : theme::spec::over(b.panel, kit::Body::of(b.tone).page)));
    // The half-pixel inset puts the one-pixel outline on pixel centres, so it stays sharp and is
    // not cut off at the widget's edge.
    p.drawPath(kit::rounded(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 8));
  }
};

QWidget* header(std::size_t chosen, std::size_t total, bool busy, const theme::spec::Body& look,
                const ReviewActions& actions) {
  QWidget* line = hrow(static_cast<int>(kit::rem(0.75f)));
  line->setObjectName(QStringLiteral("options-review-header"));
  auto* layout = static_cast<QHBoxLayout*>(line->layout());
  // The total is at least 1, because no panel is built without pending changes, so an empty
  // selection cannot pass for a full one. With 2 of 5 ticked the box is unchecked and a click asks
  // for all; with 5 of 5 a click asks for none.
  const bool all = chosen == total;
  layout->addWidget(new controls::Checkbox(controls::CheckboxSpec("options-review-all")
                                               .checked(all)
                                               .disabled(busy)
                                               .on_click([select_all = actions.select_all, all] {
                                                 if (select_all && *select_all) (*select_all)(!all);
                                               })),
                    0, Qt::AlignVCenter);
  std::string words = chosen == 0 ? std::string(i18n::text("options-review-none-selected"))
                                  : counted("options-review-selected", chosen);
  QLabel* said = kit::text_label(words, kit::ui_font(kit::rem(0.875f)), look.ink);
  said->setObjectName(QStringLiteral("options-review-count"));
  layout->addWidget(said, 0, Qt::AlignVCenter);
  layout->addStretch(1);
  // The answer keys exist only while something is ticked, so an answer cannot be given for an
  // empty selection from here.
  if (chosen > 0) {
    for (key::KeySpec& spec : resolutions(actions, busy)) layout->addWidget(new key::KeyButton(std::move(spec)));
  }
  return line;
}

// Builds one line: tick box, name with an optional conflict note below it, and the change from old
// to new value. The setting's key ends the object names, which keeps the rows apart when widgets
// are looked up by name.
QWidget* change_row(const table::OptionLine& line, const SettingChange& change, const GameSettingsView& view,
                    const KeySet& selected, const std::vector<std::string>& conflicts, bool busy,
                    const theme::spec::Body& look, const ReviewActions& actions) {
  QWidget* row = hrow(static_cast<int>(kit::rem(0.75f)));
  row->setObjectName(qs("options-review-" + line.key));
  auto* layout = static_cast<QHBoxLayout*>(row->layout());
  layout->setContentsMargins(0, 9, 0, 9);
  layout->addWidget(new controls::Checkbox(controls::CheckboxSpec("options-review-check-" + line.key)
                                               .checked(selected.contains(line.key))
                                               .disabled(busy)
                                               .on_click([toggle = actions.toggle, key = line.key] {
                                                 if (toggle && *toggle) (*toggle)(key);
                                               })),
                    0, Qt::AlignVCenter);
  auto* names = new QWidget;
  auto* column = new QVBoxLayout(names);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(2);
  column->addWidget(kit::text_label(labels::setting_label(line.key), kit::ui_font(kit::rem(0.875f), 500), look.ink));
  // The note shows the value the preset holds now, which can differ from both values of the
  // change. It is left out when the view has no preset or the preset no longer holds a value for
  // the key, even if the key was reported as a conflict.
  if (std::ranges::find(conflicts, line.key) != conflicts.end() && view.preset) {
    if (auto now = view.preset->values.find(line.key); now != view.preset->values.end()) {
      QLabel* note = kit::text_label(
          i18n::current_loader().format("options-review-conflict",
                                        {{"value", labels::value_label(line.key, now->second)}}),
          kit::ui_font(kit::rem(0.75f)), look.danger_text);
      note->setObjectName(qs("options-review-conflict-" + line.key));
      column->addWidget(note);
    }
  }
  // The names get the stretch, so they take the spare width and push the change text to the right
  // edge.
  layout->addWidget(names, 1, Qt::AlignVCenter);
  QLabel* shift = kit::text_label(i18n::current_loader().format(
                                      "options-change", {{"before", labels::value_label(line.key, change.before)},
                                                         {"after", labels::value_label(line.key, change.value)}}),
                                  kit::mono_font(kit::rem(0.75f)), look.muted);
  shift->setObjectName(qs("options-review-change-" + line.key));
  layout->addWidget(shift, 0, Qt::AlignVCenter);
  return row;
}

QWidget* conflict_footer(std::size_t count, bool busy, const theme::spec::Body& look, const ReviewActions& actions) {
  QWidget* line = hrow(static_cast<int>(kit::rem(0.75f)));
  line->setObjectName(QStringLiteral("options-review-conflicts"));
  auto* layout = static_cast<QHBoxLayout*>(line->layout());
  QLabel* help = kit::text_label(i18n::text("options-review-conflict-help"), kit::ui_font(kit::rem(0.875f)),
                                 look.danger_text);
  help->setWordWrap(true);
  layout->addWidget(help, 1, Qt::AlignVCenter);
  // The key is created empty and filled in afterwards because its click handler needs a weak
  // pointer to the key itself.
  auto* replace = new key::KeyButton;
  QPointer<QWidget> weak(replace);
  replace->apply(key::KeySpec("options-review-replace")
                     .label(i18n::text("options-review-replace"))
                     .disabled(busy)
                     .on_click([weak, count, resolve = actions.resolve] {
                       if (!weak) return;
                       // The overlay is looked up at click time through the key's window, since
                       // the panel has no window yet while it is being built. Without an overlay
                       // the click has no effect.
                       if (auto* root = kit::OverlayRoot::of(weak->window())) {
                         root->open_dialog(new ReplaceAlert(count, resolve));
                       }
                     }));
  layout->addWidget(replace, 0, Qt::AlignVCenter);
  return line;
}

}  // namespace

// Returns descriptions rather than widgets, so the caller decides where the keys are placed. Names
// are put together from the table, for example "options-resolve-local".
std::vector<key::KeySpec> resolutions(const ReviewActions& actions, bool busy) {
  std::vector<key::KeySpec> keys;
  for (const Answer& answer : answers) {
    keys.push_back(key::KeySpec(std::string("options-resolve-") + answer.suffix)
                       .label(i18n::text(answer.label))
                       .tooltip(i18n::text(answer.help))
                       .disabled(busy)
                       .on_click([resolve = actions.resolve, chosen = answer.resolution] {
                         if (resolve && *resolve) (*resolve)(chosen);
                       }));
  }
  return keys;
}

QWidget* review(const GameSettingsView& view, const KeySet& selected, const std::vector<std::string>& conflicts,
                bool busy, const theme::spec::Body& look, const ReviewActions& actions) {
  if (view.pending.empty()) return nullptr;
  // The lines carry the new value only and are sorted for display, so the rows need not follow the
  // order of the pending changes.
  std::vector<table::OptionLine> lines;
  lines.reserve(view.pending.size());
  for (const SettingChange& change : view.pending) {
    lines.push_back({change.setting, change.value, table::LineSource::Undecided});
  }
  table::sort_lines(lines);
  // Counts the ticked keys among the pending lines instead of taking the size of the selection.
  // With a and b pending and a and x ticked the result is 1, so a leftover key cannot make the
  // header claim that all are ticked.
  const auto chosen = static_cast<std::size_t>(
      std::ranges::count_if(lines, [&](const table::OptionLine& line) { return selected.contains(line.key); }));

  auto* panel = new QWidget;
  panel->setObjectName(QStringLiteral("options-review"));
  auto* column = new QVBoxLayout(panel);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(static_cast<int>(kit::rem(0.5f)));
  column->addWidget(kit::silk_label(counted("options-review-title", lines.size()), std::nullopt, look));
  column->addWidget(header(chosen, lines.size(), busy, look, actions));
  std::vector<QWidget*> rows;
  rows.reserve(lines.size());
  for (const table::OptionLine& line : lines) {
    // Sorting lost the link to the change, and a line has no old value, so the change is found
    // again by its key. The search always hits because each line was made from a pending change;
    // it relies on one change per setting, as a second one would show the values of the first.
    const SettingChange& change = *std::ranges::find(view.pending, line.key, &SettingChange::setting);
    rows.push_back(change_row(line, change, view, selected, conflicts, busy, look, actions));
  }
  column->addWidget(kit::list(rows, look));
  // The footer depends on the reported conflicts alone, not on whether a row could show a note for
  // them.
  if (!conflicts.empty()) column->addWidget(conflict_footer(conflicts.size(), busy, look, actions));
  return panel;
}

// Erase returns how many keys it removed, so 0 means the key was not ticked and has to be added.
// The conflicts go because they were reported for the earlier selection.
void Selection::toggle(const std::string& key) {
  if (!selected_.erase(key)) selected_.insert(key);
  conflicts_.clear();
}

// Starts from an empty set even when ticking all, so keys that are no longer pending do not stay
// behind.
void Selection::select_all(bool all, const GameSettingsView& view) {
  selected_.clear();
  if (all) {
    for (const SettingChange& change : view.pending) selected_.insert(change.setting);
  }
  conflicts_.clear();
}

// Hands out a copy, so later ticks do not change a list that is already on its way.
std::optional<std::vector<std::string>> Selection::request() const {
  if (selected_.empty()) return std::nullopt;
  return std::vector<std::string>(selected_.begin(), selected_.end());
}

void Selection::answered() {
  selected_.clear();
  conflicts_.clear();
}

// Replaces the earlier list as a whole instead of adding to it; an empty list makes the footer and
// the notes disappear at the next build.
void Selection::conflicted(std::vector<std::string> keys) { conflicts_ = std::move(keys); }

}  // namespace tervane_ui::game_settings::review
