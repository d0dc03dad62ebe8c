/*
 * Builds the library's modal panels on a window's overlay root: one asks for a name, one ticks the
 * collections a game belongs to, and one confirms a deletion. The open and confirm functions
 * create a panel and pass it to open_panel, which hands it to the root or deletes it. Confirming a
 * name or a membership first validates the input and, on a problem, keeps the dialog open with a
 * message. Otherwise the handler is copied out of the panel, the dialog is closed, and only then
 * does the handler run. Cancelling closes without calling it.
 */
#include "tervane_ui/features/library/collections.hpp"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPointer>
#include <QVBoxLayout>
#include <algorithm>
#include <memory>

#include "tervane_text/characters.hpp"
#include "tervane_ui/controls/checkbox.hpp"
#include "tervane_ui/i18n/texts.hpp"
#include "tervane_ui/key/key.hpp"
#include "tervane_ui/kit/overlay.hpp"
#include "tervane_ui/kit/style.hpp"
#include "tervane_ui/qt_text.hpp"

namespace tervane_ui::features::library {
namespace {

// HexArgb writes #AARRGGBB, which style sheets accept, so a translucent colour keeps its alpha:
// black at alpha 128 becomes "#80000000".
std::string colour_css(kit::Color color) { return kit::qcolor(color).name(QColor::HexArgb).toStdString(); }

void paint_panel(QWidget& panel) {
  kit::Body b = kit::body();
  QPainter p(&panel);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(QPen(kit::qcolor(b.hairline), 1));
  // A surface with alpha 0 counts as not set by the theme; the fill is then worked out from the
  // body's panel and page colours.
  p.setBrush(kit::qcolor(kit::context().component.colors.panel_surface.a > 0
                             ? kit::context().component.colors.panel_surface
                             : theme::spec::over(b.panel, kit::Body::of(b.tone).page)));
  // A 1 px pen is centred on its path, so the half-pixel inset makes the border cover whole pixels
  // inside the panel: at a width of 420 the path runs from 0.5 to 419.5 and the stroke from 0 to
  // 420.
  p.drawPath(kit::rounded(QRectF(panel.rect()).adjusted(0.5, 0.5, -0.5, -0.5), 8));
}

// Fixes the width and installs the layout that later rows are added to, so it is called once per
// panel. The side margins leave 380 of the 420 px for content, and a long heading wraps and adds
// height instead of width.
QVBoxLayout* panel_column(QWidget& panel, std::string_view title) {
  panel.setFixedWidth(420);
  auto* column = new QVBoxLayout(&panel);
  column->setContentsMargins(20, 18, 20, 16);
  column->setSpacing(12);
  auto* heading = new QLabel(qs(title));
  heading->setTextFormat(Qt::PlainText);  // it may hold a collection's or a game's name
  heading->setObjectName(QStringLiteral("dialog-title"));
  heading->setWordWrap(true);
  heading->setFont(kit::ui_font(kit::rem(1.0f), 600));
  heading->setStyleSheet(qs("color: " + colour_css(kit::body().ink)));
  column->addWidget(heading);
  return column;
}

// Plain text matters here too: the problem line is made by this function and can repeat a name the
// user typed.
QLabel* body_text(std::string_view text, kit::Color color) {
  auto* label = new QLabel(qs(text));
  label->setTextFormat(Qt::PlainText);
  label->setWordWrap(true);
  label->setFont(kit::ui_font(kit::rem(0.875f)));
  label->setStyleSheet(qs("color: " + colour_css(color)));
  return label;
}

QLineEdit* name_field(std::string_view placeholder, std::string_view id) {
  auto* field = new QLineEdit;
  field->setObjectName(qs(id));
  field->setPlaceholderText(qs(placeholder));
  field->setFont(kit::ui_font(kit::rem(0.875f)));
  return field;
}

// Hidden until the first failed confirm, so the column keeps no room for it.
QLabel* problem_line() {
  auto* problem = body_text({}, kit::body().danger_text);
  problem->setObjectName(QStringLiteral("collection-name-problem"));
  problem->hide();
  return problem;
}

// Cancel and confirm at the right; the cancel key closes the window's dialog.
QHBoxLayout* footer(QWidget* panel, std::string_view cancel_id, std::string_view confirm_id, std::string_view confirm,
                    key::KeyFace face, std::function<void()> on_confirm) {
  auto* row = new QHBoxLayout;
  // Each key carries its own margin, so two of them are taken off the gap to leave half a rem
  // between the visible faces: a gap of 8 with margins of 3 would give a spacing of 2.
  row->setSpacing(static_cast<int>(kit::rem(0.5f)) - 2 * key::KeyButton::margins.left());
  row->addStretch(1);
  QPointer<QWidget> weak(panel);
  row->addWidget(new key::KeyButton(key::KeySpec(std::string(cancel_id))
                                        .label(i18n::text("common-cancel"))
                                        .kind(key::KeyFace::White)
                                        .on_click([weak] {
                                          // The window is looked up at the click, not while
                                          // building, because the footer is made in the panel's
                                          // constructor, before the panel is placed in a window.
                                          if (!weak) return;
                                          if (auto* root = kit::OverlayRoot::of(weak->window())) root->close_dialog();
                                        })));
  row->addWidget(new key::KeyButton(
      key::KeySpec(std::string(confirm_id)).label(confirm).kind(face).on_click(std::move(on_confirm))));
  return row;
}

// Works only while the panel is still in its window, since the root is found through it; without a
// root it does nothing.
void close_of(QWidget* panel) {
  if (auto* root = kit::OverlayRoot::of(panel->window())) root->close_dialog();
}

// A title, a sentence and a Delete key. The handler is copied at construction, so the caller's
// function may be a temporary, and it runs after the dialog has been closed.
class AlertPanel final : public QWidget {
 public:
  AlertPanel(std::string_view id, std::string_view title, std::string_view body,
             const std::function<void()>& confirmed) {
    setObjectName(qs(id));
    QVBoxLayout* column = panel_column(*this, title);
    column->addWidget(body_text(body, kit::body().muted));
    auto shared = std::make_shared<std::function<void()>>(confirmed);
    QPointer<QWidget> weak(this);
    column->addLayout(footer(this, "alert-cancel", "alert-confirm", i18n::text("common-delete"), key::KeyFace::Danger,
                             [weak, shared] {
                               if (!weak) return;
                               auto run = *shared;  // closing deletes the panel later; keep the handler
                               close_of(weak.data());
                               if (run) run();
                             }));
  }

 protected:
  void paintEvent(QPaintEvent*) override { paint_panel(*this); }
};

// Takes ownership of a panel that has no parent yet: the root receives it, or it is deleted and
// null returned. The template keeps the panel's own type for callers that use the result.
template <class Panel>
Panel* open_panel(QWidget* window, Panel* panel) {
  kit::OverlayRoot* root = kit::OverlayRoot::of(window);
  if (root == nullptr) {
    delete panel;
    return nullptr;
  }
  root->open_dialog(panel);
  return panel;
}

}  // namespace

// The order of the checks matters: the kept name is accepted before the taken names are searched,
// because a rename's own name may be among them. With "Sky" taken, typing "Sky" passes if "Sky" is
// kept and is refused otherwise. The comparison is exact, so "sky" passes in both cases.
std::optional<std::string> name_problem(std::string_view typed, const std::vector<std::string>& taken,
                                        const std::optional<std::string>& kept) {
  const std::string_view name = tervane_text::trim(typed);
  if (name.empty()) return std::string(i18n::text("collection-name-required"));
  if (kept && *kept == name) return std::nullopt;
  if (std::ranges::find(taken, name) != taken.end()) {
    return i18n::current_loader().format("collection-name-taken", {{"name", std::string(name)}});
  }
  return std::nullopt;
}

NamePrompt::NamePrompt(Spec spec, std::function<void(std::string)> submit)
    : spec_(std::move(spec)), submit_(std::move(submit)) {
  setObjectName(QStringLiteral("collection-name-prompt"));
  QVBoxLayout* column = panel_column(*this, spec_.title);
  field_ = name_field(i18n::text("collection-name-placeholder"), "collection-name-field");
  // A rename starts from the current name; a new collection starts empty.
  field_->setText(qs(spec_.current.value_or(std::string())));
  column->addWidget(field_);
  problem_ = problem_line();
  column->addWidget(problem_);
  column->addLayout(footer(this, "collection-name-cancel", "collection-name-ok", spec_.confirm, key::KeyFace::Orange,
                           [this] { confirm(); }));
  // Enter takes the same path as the confirm key, validation included.
  connect(field_, &QLineEdit::returnPressed, this, [this] { confirm(); });
  // Giving the prompt focus puts the cursor in the field.
  setFocusProxy(field_);
}

// Validates the field as it stands now. The current name goes in as the kept one, so confirming a
// rename unchanged succeeds.
std::expected<std::string, std::string> NamePrompt::name() const {
  const std::string typed = field_->text().toStdString();
  if (auto problem = name_problem(typed, spec_.taken, spec_.current)) return std::unexpected(std::move(*problem));
  return std::string(tervane_text::trim(typed));
}

void NamePrompt::confirm() {
  auto accepted = name();
  if (!accepted) {
    problem_->setText(qs(accepted.error()));
    problem_->show();
    return;
  }
  // Closing may destroy the panel and submit_ with it, so the handler is copied first; after
  // close_of only locals are used.
  auto submit = submit_;
  close_of(this);
  if (submit) submit(std::move(*accepted));
}

void NamePrompt::set_placeholder(std::string_view text) { field_->setPlaceholderText(qs(text)); }

void NamePrompt::paintEvent(QPaintEvent*) { paint_panel(*this); }

CollectionPicker::CollectionPicker(std::vector<std::pair<std::string, bool>> rows,
                                   std::function<void(Membership)> submit)
    : rows_(std::move(rows)), submit_(std::move(submit)) {
  setObjectName(QStringLiteral("collection-picker"));
  QVBoxLayout* column = panel_column(*this, i18n::text("collection-add-title"));
  // With no collections yet, the field below still lets the user create the first one.
  if (rows_.empty()) column->addWidget(body_text(i18n::text("collection-add-none"), kit::body().muted));
  for (std::size_t i = 0; i < rows_.size(); ++i) {
    checked_.push_back(rows_[i].second);
    auto* box = new controls::Checkbox;
    boxes_.push_back(box);
    column->addWidget(box);
  }
  // rows_, checked_ and boxes_ share one index, and apply_box reads all three.
  for (std::size_t i = 0; i < rows_.size(); ++i) apply_box(i);
  field_ = name_field(i18n::text("collection-new-placeholder"), "collection-new-field");
  column->addWidget(field_);
  problem_ = problem_line();
  column->addWidget(problem_);
  column->addLayout(footer(this, "collection-pick-cancel", "collection-pick-ok", i18n::text("collection-pick-ok"),
                           key::KeyFace::Orange, [this] { confirm(); }));
}

// Returns the full set of ticked names in row order, not the changes. Rows A (ticked) and B
// (unticked), with B then clicked and "C" typed, give chosen {A, B} and new_name "C". Nothing
// ticked and nothing typed is a valid, empty answer.
std::expected<Membership, std::string> CollectionPicker::membership() const {
  Membership chosen;
  // Kept as a named local because name is a view and must not outlive its text.
  const std::string typed = field_->text().toStdString();
  const std::string_view name = tervane_text::trim(typed);
  // Unlike in the name prompt, a blank field is no problem here; it means that no new collection
  // is wanted.
  if (!name.empty()) {
    std::vector<std::string> taken;
    for (const auto& row : rows_) taken.push_back(row.first);
    if (auto problem = name_problem(name, taken, std::nullopt)) return std::unexpected(std::move(*problem));
    chosen.new_name = std::string(name);
  }
  for (std::size_t i = 0; i < rows_.size(); ++i) {
    if (checked_[i]) chosen.chosen.push_back(rows_[i].first);
  }
  return chosen;
}

// Applies a whole new spec from checked_[i], which holds the state. A click flips that value and
// applies again. The handler keeps the index, so the three vectors must keep their order while the
// panel lives.
void CollectionPicker::apply_box(std::size_t i) {
  boxes_[i]->apply(controls::CheckboxSpec("collection-member-" + std::to_string(i))
                       .label(rows_[i].first)
                       .checked(checked_[i])
                       .on_click([this, i] {
                         checked_[i] = !checked_[i];
                         apply_box(i);
                       }));
}

void CollectionPicker::confirm() {
  auto chosen = membership();
  if (!chosen) {
    problem_->setText(qs(chosen.error()));
    problem_->show();
    return;
  }
  // Copied before closing for the same reason as in NamePrompt::confirm.
  auto submit = submit_;
  close_of(this);
  if (submit) submit(std::move(*chosen));
}

void CollectionPicker::paintEvent(QPaintEvent*) { paint_panel(*this); }

// Null when the window has no overlay root; the handler is then dropped with the panel and never
// runs.
NamePrompt* open_name_prompt(QWidget* window, NamePrompt::Spec spec, std::function<void(std::string)> submit) {
  return open_panel(window, new NamePrompt(std::move(spec), std::move(submit)));
}

// The flag beside each name is whether its box starts ticked.
void open_collection_picker(QWidget* window, std::vector<std::pair<std::string, bool>> rows,
                            std::function<void(Membership)> submit) {
  open_panel(window, new CollectionPicker(std::move(rows), std::move(submit)));
}

void confirm_collection_delete(QWidget* window, const std::string& name, const std::function<void()>& confirmed) {
  open_panel(window, new AlertPanel("collection-delete-dialog",
                                    i18n::current_loader().format("collection-delete-title", {{"name", name}}),
                                    i18n::text("collection-delete-body"), confirmed));
}

// card_menu passes a handler that sends DeleteGame, so that intent leaves only after the Delete
// key is pressed.
void confirm_game_delete(QWidget* window, const std::string& name, const std::function<void()>& confirmed) {
  open_panel(window,
             new AlertPanel("game-delete-dialog", i18n::current_loader().format("game-delete-title", {{"name", name}}),
                            i18n::text("game-delete-body"), confirmed));
}

}  // namespace tervane_ui::features::library
