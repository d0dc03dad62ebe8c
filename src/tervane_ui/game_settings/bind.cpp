/*
 * Lets the player choose which preset a game follows, or none, and previews what that choice would
 * change in the game's options. The free functions hold the rules: whether anything blocks a
 * choice, whether it differs from the bound preset, and how the preset's values compare with the
 * game's. The dialog keeps the choice in `chosen_` and rebuilds its whole body from it through
 * `redraw()`. `commit()` passes the choice to the caller's handler, and `finished()` takes the
 * outcome and redraws if the dialog is still there.
 */
#include "tervane_ui/game_settings/bind.hpp"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>
#include <algorithm>

#include <fmt/format.h>

#include "tervane_ui/controls/lights.hpp"
#include "tervane_ui/game_settings/labels.hpp"
#include "tervane_ui/game_settings/presentation.hpp"
#include "tervane_ui/i18n/texts.hpp"
#include "tervane_ui/kit/frame.hpp"
#include "tervane_ui/kit/rows.hpp"
#include "tervane_ui/kit/style.hpp"
#include "tervane_ui/live/words.hpp"
#include "tervane_ui/qt_text.hpp"

namespace tervane_ui::game_settings::bind {
namespace {

using tervane_core::game_settings::OptionsFile;

constexpr int change_list_most = 220;

std::string counted(std::string_view id, std::size_t count) {
  return i18n::current_loader().format(id, {{"count", live::count_arg(count)}});
}

// The id is read as Latin-1, so it should be plain ASCII. With a null id the label gets no object
// name.
QLabel* words(std::string_view text, float size, theme::spec::Color color, const char* id = nullptr) {
  QLabel* label = kit::text_label(text, kit::ui_font(kit::rem(size)), color);
  label->setWordWrap(true);
  if (id != nullptr) label->setObjectName(QString::fromLatin1(id));
  return label;
}

// One choice: radio mark, title and detail; selected or under the pointer on `key_grey`.
class ChoiceRow final : public QWidget {
 public:
  // Selection and enabled state are fixed when the row is built. A new choice is shown by building
  // new rows, not by changing this one.
  ChoiceRow(std::string id, std::string_view title, std::string_view detail, bool selected, bool enabled,
            std::function<void()> on_click)
      : selected_(selected), enabled_(enabled), on_click_(std::move(on_click)) {
    setObjectName(qs(id));
    // Makes Qt send the hover events that `event()` repaints on. Without it the grey ground would
    // not follow the pointer.
    setAttribute(Qt::WA_Hover);
    if (enabled_) setCursor(Qt::PointingHandCursor);
    kit::Body b = kit::body();
    auto* row = new QHBoxLayout(this);
    const int side = static_cast<int>(kit::rem(0.75f));
    row->setContentsMargins(side, 8, side, 8);
    row->setSpacing(static_cast<int>(kit::rem(0.75f)));
    auto* mark = new controls::RadioMark;
    mark->set_on(selected_);
    row->addWidget(mark, 0, Qt::AlignVCenter);
    auto* texts = new QWidget;
    texts->setMinimumWidth(0);
    auto* column = new QVBoxLayout(texts);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(2);
    QLabel* name =
        kit::text_label(title, kit::ui_font(kit::rem(0.875f), selected_ ? 500 : 400), selected_ ? b.ink : b.muted);
    // Lets the label become narrower than its text. Otherwise a long preset name would hold the
    // row wide and never be shortened; the tooltip carries the full name.
    name->setMinimumWidth(1);
    name->setToolTip(kit::plain_tooltip(qs(title)));
    column->addWidget(name);
    column->addWidget(kit::text_label(detail, kit::ui_font(kit::rem(0.75f)), b.muted));
    row->addWidget(texts, 1, Qt::AlignVCenter);
    title_ = name;
    full_title_ = qs(title);
  }

 protected:
  bool event(QEvent* event) override {
    if (event->type() == QEvent::HoverEnter || event->type() == QEvent::HoverLeave) update();
    return QWidget::event(event);
  }
  // Shortens from the stored full title each time, not from the label's text, so a row that grows
  // wider gets its letters back.
  void resizeEvent(QResizeEvent* event) override {
    QWidget::resizeEvent(event);
    const int room = std::max(0, title_->width());
    title_->setText(title_->fontMetrics().elidedText(full_title_, Qt::ElideRight, room));
  }
  // The click counts on release and only inside the row, so moving the pointer away before letting
  // go cancels it.
  void mouseReleaseEvent(QMouseEvent* event) override {
    if (enabled_ && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) {
      auto click = on_click_;  // the click redraws the list this row belongs to
      click();
    }
  }
  void paintEvent(QPaintEvent*) override {
    // A disabled row has no hover ground but still shows that it is selected.
    if (!selected_ && !(enabled_ && underMouse())) return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(kit::qcolor(kit::body().key_grey));
    p.drawPath(kit::rounded(QRectF(rect()), kit::rem(0.375f)));
  }

 private:
  bool selected_;
  bool enabled_;
  std::function<void()> on_click_;
  QLabel* title_ = nullptr;
  QString full_title_;
};

QWidget* change_row(const ChangeLine& line, const theme::spec::Body& b) {
  auto* row = new QWidget;
  auto* layout = new QHBoxLayout(row);
  layout->setContentsMargins(0, 6, 0, 6);
  layout->setSpacing(static_cast<int>(kit::rem(0.75f)));
  QLabel* label = kit::text_label(line.label, kit::ui_font(kit::rem(0.875f)), b.ink);
  // The label gives way when space is short, while the before and after values beside it keep
  // their width.
  label->setMinimumWidth(1);
  layout->addWidget(label, 1, Qt::AlignVCenter);
  QLabel* shift =
      kit::text_label(i18n::current_loader().format("options-change", {{"before", line.before}, {"after", line.after}}),
                      kit::mono_font(kit::rem(0.75f)), b.muted);
  layout->addWidget(shift, 0, Qt::AlignVCenter);
  return row;
}

}  // namespace

// Returns the id of a text, not the text itself, and only the first reason that applies: a busy
// view with pending changes gives `options-busy`. The message, the rows, `choose()` and `ready()`
// all rely on it, so they agree on when a choice is possible.
std::optional<std::string_view> blocker(const GameSettingsView& view) {
  if (view.busy) return "options-busy";
  if (view.recovery) return "options-bind-recovery";
  if (!view.pending.empty()) return "options-bind-pending";
  return std::nullopt;
}

// No preset is a choice like any other. None against none is no difference, while none against a
// bound preset 1 is one.
bool differs(std::optional<std::int64_t> chosen, const GameSettingsView& view) {
  std::optional<std::int64_t> bound;
  if (view.preset) bound = view.preset->id;
  return chosen != bound;
}

std::vector<table::OptionLine> changes(const SettingsPreset& preset) { return presentation::preset_lines(preset); }

// Counts the values that are not excluded. Twelve values with `guiScale` excluded give 11; an
// excluded key that has no value changes nothing.
std::size_t shared_count(const SettingsPreset& preset) {
  return static_cast<std::size_t>(
      std::ranges::count_if(preset.values, [&](const auto& entry) { return !preset.excluded.contains(entry.first); }));
}

// The order of the cases matters: an unchanged choice has no preview, then comes the choice of no
// preset, then a file that is not ready, and values are compared last.
std::optional<Preview> preview_of(const std::vector<SettingsPreset>& presets, const InstanceOptions& options,
                                  std::optional<std::int64_t> chosen) {
  if (!differs(chosen, options.view)) return std::nullopt;
  auto target = chosen ? std::ranges::find(presets, *chosen, &SettingsPreset::id) : presets.end();
  // No choice ends up here, and so does an id that is not in the list. The check must come before
  // `target` is dereferenced below.
  if (target == presets.end()) return preview::StopSyncing{};
  if (options.file.kind != OptionsFile::Kind::Ready) return preview::FirstLaunch{};
  preview::Changes out;
  for (const table::OptionLine& line : changes(*target)) {
    auto now = options.values.find(line.key);
    // A key the game does not have has no value to show as the one before, so it is counted
    // instead of listed.
    if (now == options.values.end()) {
      ++out.missing;
      continue;
    }
    // Compares the values, not their labels. With `fov` at 70 in the game and 90 in the preset a
    // line is added; 90 on both sides adds none.
    if (now->second == line.value) continue;
    out.lines.push_back({labels::setting_label(line.key), labels::value_label(line.key, now->second),
                         labels::value_label(line.key, line.value)});
  }
  return out;
}

std::string chosen_notice(const std::vector<SettingsPreset>& presets, std::optional<std::int64_t> chosen) {
  if (!chosen) return std::string(i18n::text("options-unbound"));
  auto target = std::ranges::find(presets, *chosen, &SettingsPreset::id);
  // An id without a matching preset is shown as its number.
  const std::string name = target != presets.end() ? target->name : std::to_string(*chosen);
  return i18n::current_loader().format("options-bound", {{"name", name}});
}

// Returns null if the dialog is gone by the time `form::open` comes back, so callers have to check
// before they use it.
ChoosePreset* ChoosePreset::open(std::vector<SettingsPreset> presets, InstanceOptions options,
                                 std::shared_ptr<const OnChoose> on_choose, QWidget* window) {
  auto* dialog = new ChoosePreset(std::move(presets), std::move(options), std::move(on_choose));
  QPointer<ChoosePreset> alive(dialog);
  form::open(dialog, i18n::text("options-bind-title"), window, 480);
  return alive.data();
}

ChoosePreset::ChoosePreset(std::vector<SettingsPreset> presets, InstanceOptions options,
                           std::shared_ptr<const OnChoose> on_choose)
    : presets_(std::move(presets)), options_(std::move(options)), on_choose_(std::move(on_choose)) {
  // Starts on the bound preset, so the dialog opens without a preview and is not ready until
  // another row is chosen.
  if (options_.view.preset) chosen_ = options_.view.preset->id;
  setObjectName(QStringLiteral("options-bind"));
  column_ = new QVBoxLayout(this);
  column_->setContentsMargins(0, 0, 0, 0);
  redraw();
}

// Builds a new body from the current state and leaves its parent to `redraw()`. As a side effect
// it sets `change_list_`, which is null unless this body has a list of changes.
QWidget* ChoosePreset::body() {
  kit::Body b = kit::body();
  auto* box = new QWidget;
  auto* column = new QVBoxLayout(box);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(static_cast<int>(kit::rem(1.0f)));
  const auto blocked = blocker(options_.view);
  if (blocked) column->addWidget(words(i18n::text(*blocked), 0.875f, b.danger_text, "options-bind-blocker"));

  auto* list = new QWidget;
  list->setObjectName(QStringLiteral("options-bind-list"));
  auto* rows = new QVBoxLayout(list);
  rows->setContentsMargins(0, 0, 0, 0);
  rows->setSpacing(static_cast<int>(kit::rem(0.25f)));
  const bool enabled = !sending_.busy && !blocked;
  // The rows hold a guarded pointer, so a click that arrives after the dialog is gone does
  // nothing.
  QPointer<ChoosePreset> weak(this);
  auto row = [&](std::optional<std::int64_t> preset, std::string_view title, const std::string& detail) {
    std::string id = preset ? fmt::format("options-bind-{}", *preset) : std::string("options-bind-none");
    // Two empty optionals are equal, so the row for no preset is the marked one when nothing is
    // chosen.
    rows->addWidget(new ChoiceRow(std::move(id), title, detail, preset == chosen_, enabled, [weak, preset] {
      if (weak) weak->choose(preset);
    }));
  };
  row(std::nullopt, i18n::text("options-preset-none"), std::string(i18n::text("options-preset-none-detail")));
  for (const SettingsPreset& preset : presets_)
    row(preset.id, preset.name, counted("preset-fields", shared_count(preset)));
  column->addWidget(list);
  if (presets_.empty()) column->addWidget(words(i18n::text("options-bind-no-presets"), 0.875f, b.muted));

  // Cleared before the early returns below. Otherwise the next `redraw()` would read the scroll
  // bar of a list that went with the old body.
  change_list_ = nullptr;
  auto shown = preview_of(presets_, options_, chosen_);
  if (!shown) return box;
  if (std::holds_alternative<preview::StopSyncing>(*shown)) {
    column->addWidget(words(i18n::text("options-bind-none-preview"), 0.875f, b.muted, "options-bind-preview"));
    return box;
  }
  if (std::holds_alternative<preview::FirstLaunch>(*shown)) {
    column->addWidget(words(i18n::text("options-bind-first-launch"), 0.875f, b.muted, "options-bind-preview"));
    return box;
  }
  const auto& found = std::get<preview::Changes>(*shown);
  auto* part = new QWidget;
  part->setObjectName(QStringLiteral("options-bind-preview"));
  auto* stack = new QVBoxLayout(part);
  stack->setContentsMargins(0, 0, 0, 0);
  stack->setSpacing(static_cast<int>(kit::rem(0.5f)));
  stack->addWidget(words(found.lines.empty() ? std::string(i18n::text("options-bind-same"))
                                             : counted("options-bind-changes", found.lines.size()),
                         0.875f, b.ink, "options-bind-heading"));
  // With no differences the heading says so and no list is made. The count of missing keys can
  // still follow.
  if (!found.lines.empty()) {
    std::vector<QWidget*> change_rows;
    change_rows.reserve(found.lines.size());
    for (const ChangeLine& line : found.lines) change_rows.push_back(change_row(line, b));
    QWidget* lines = kit::list(change_rows, b);
    change_list_ = new QScrollArea;
    change_list_->setObjectName(QStringLiteral("options-bind-changes"));
    change_list_->setFrameShape(QFrame::NoFrame);
    change_list_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    change_list_->setWidgetResizable(true);
    change_list_->viewport()->setAutoFillBackground(false);
    change_list_->setWidget(lines);
    // Short lists take their natural height and longer ones scroll: 150 pixels stay 150, while 600
    // become 220.
    change_list_->setFixedHeight(std::min(lines->sizeHint().height(), change_list_most));
    stack->addWidget(change_list_);
  }
  if (found.missing > 0) {
    QLabel* missing = words(counted("options-bind-missing", found.missing), 0.75f, b.muted, "options-bind-missing");
    stack->addWidget(missing);
  }
  column->addWidget(part);
  return box;
}

void ChoosePreset::redraw() {
  // The offset is read before the old body goes. A choice without a list leaves `scroll_` as it
  // was, so the offset returns with the next list.
  if (change_list_ != nullptr) scroll_ = change_list_->verticalScrollBar()->value();
  if (body_ != nullptr) {
    // A row's own click may be running: the old body leaves the dialog now, and goes later.
    body_->hide();
    body_->setParent(nullptr);
    body_->deleteLater();
  }
  body_ = body();
  column_->addWidget(body_);
  if (change_list_ != nullptr && scroll_ > 0) {
    // The new list knows its range only once laid out.
    QPointer<QScrollArea> list(change_list_);
    // The call is queued on the new list, and the guarded pointer covers the case that another
    // redraw replaces the list first. An offset beyond the new range is cut to its end by the
    // scroll bar.
    QMetaObject::invokeMethod(
        change_list_,
        [list, offset = scroll_] {
          if (list) list->verticalScrollBar()->setValue(offset);
        },
        Qt::QueuedConnection);
  }
  form::redraw(*this);
}

void ChoosePreset::choose(std::optional<std::int64_t> preset) {
  // Inert rows do not call this, but other code can, so the same conditions are checked again
  // here.
  if (sending_.busy || blocker(options_.view)) return;
  chosen_ = preset;
  redraw();
}

bool ChoosePreset::ready() const { return differs(chosen_, options_.view) && !blocker(options_.view); }

std::string ChoosePreset::commit_label() const {
  // Tests whether there is a choice, not its number, so an id of 0 would still count as a preset.
  return std::string(i18n::text(chosen_ ? "options-bind-commit" : "options-unbind-commit"));
}

void ChoosePreset::commit(QWidget* window) {
  redraw();  // busy: the rows go inert
  // Both the pointer and the function it holds may be empty, and then nothing is sent. An empty
  // `chosen_` passed on below asks for no preset.
  if (!on_choose_ || !*on_choose_) return;
  (*on_choose_)(chosen_, QPointer<ChoosePreset>(this), window);
}

void ChoosePreset::finished(const form::Outcome& outcome, QWidget* window) {
  // Taken before `finish()`, which may end the dialog. After that call no member may be touched
  // until the pointer has been checked.
  QPointer<ChoosePreset> alive(this);
  sending_.finish(outcome, window);
  if (alive) redraw();
}

}  // namespace tervane_ui::game_settings::bind
