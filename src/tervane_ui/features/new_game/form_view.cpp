/*
 * Builds the dialog's widgets once and afterwards only rewrites them from the form. An edit goes
 * from a control's callback to a method of the form, and the form's `changed` signal brings
 * `refresh` back to copy the resulting state into the widgets. Parts that do not apply are hidden,
 * not destroyed, so the member pointers keep their widgets for the dialog's life. The keys and the
 * error text get their content in `refresh`, so the constructor must end with it.
 * `open_form_dialog` is the way in and settles who owns the form; `close_dialog` is the shared way
 * out for Esc, cancel and the form's `closing`.
 */
#include "tervane_ui/features/new_game/form_view.hpp"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPointer>
#include <QVBoxLayout>

#include "tervane_core/instances/instance_store.hpp"
#include "tervane_ui/controls/checkbox.hpp"
#include "tervane_ui/controls/segments.hpp"
#include "tervane_ui/features/new_game/version_picker.hpp"
#include "tervane_ui/i18n/texts.hpp"
#include "tervane_ui/key/key.hpp"
#include "tervane_ui/kit/controls.hpp"
#include "tervane_ui/kit/frame.hpp"
#include "tervane_ui/kit/overlay.hpp"
#include "tervane_ui/kit/rows.hpp"
#include "tervane_ui/kit/style.hpp"
#include "tervane_ui/live/library.hpp"
#include "tervane_ui/qt_text.hpp"

namespace tervane_ui::features::new_game {
namespace {

// Plain text, wrapped: names typed by the player never become markup.
QLabel* text_label(std::string_view text, kit::Color color, float size, int weight = 400) {
  auto* label = kit::text_label(text, kit::ui_font(kit::rem(size), weight), color);
  label->setWordWrap(true);
  return label;
}

// A small caption over its control.
QWidget* captioned(std::string_view caption, QWidget* control, QVBoxLayout** column_out = nullptr) {
  // With a null `control` the part holds just its caption, and the caller fills it through
  // `column_out`; the loader version part puts four widgets under one caption this way.
  auto* part = new QWidget;
  auto* column = new QVBoxLayout(part);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(4);
  column->addWidget(text_label(caption, kit::body().muted, 0.75f, 600));
  if (control != nullptr) column->addWidget(control);
  if (column_out != nullptr) *column_out = column;
  return part;
}

// The order is a contract with `loader_segment` and `loader_of_segment`, which turn a loader into
// a position in this list and back. A label moved here alone would select the wrong loader.
std::vector<std::string> loader_labels() {
  return {std::string(i18n::text("loader-vanilla")), "Fabric", "NeoForge", "Forge", "Quilt"};
}

}  // namespace

NewGameDialog::NewGameDialog(NewGameForm* form) : form_(form) {
  // As a child of the dialog the form is deleted with it, so `form_` stays valid in the handlers
  // that run while the dialog lives.
  form_->setParent(this);
  setObjectName(QStringLiteral("new-game-dialog"));
  setFixedWidth(480);
  const kit::Body b = kit::body();
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(20, 18, 20, 16);
  column->setSpacing(14);
  title_ = text_label({}, b.ink, 1.0f, 600);
  title_->setObjectName(QStringLiteral("dialog-title"));
  column->addWidget(title_);

  auto* body = new QWidget;
  body->setObjectName(QStringLiteral("new-game-form"));
  auto* stack = new QVBoxLayout(body);
  stack->setContentsMargins(0, 0, 0, 0);
  stack->setSpacing(12);
  column->addWidget(body);

  name_ = new QLineEdit;
  name_->setObjectName(QStringLiteral("new-game-name"));
  name_->setFont(kit::ui_font(kit::rem(0.875f)));
  name_->setMaxLength(static_cast<int>(tervane_core::instances::max_name_characters));
  // `textEdited` fires for the player's typing but not for `setText`, so the name that `refresh`
  // writes does not come back here as an edit.
  connect(name_, &QLineEdit::textEdited, this, [this](const QString& text) { form_->set_name(text.toStdString()); });
  name_part_ = captioned(i18n::text("common-name"), name_);
  stack->addWidget(name_part_);

  loaders_ = new controls::Segments;
  loaders_->setObjectName(QStringLiteral("new-game-loader"));
  stack->addWidget(captioned(i18n::text("library-loader"), loaders_));

  game_picker_ = new VersionPicker;
  game_picker_->on_pick = [this](const std::string& v) { form_->pick_game_version(v); };
  game_picker_->on_retry = [this] { form_->retry_game_versions(); };
  stack->addWidget(captioned(i18n::text("discover-section-version"), game_picker_));

  QVBoxLayout* loader_column = nullptr;
  loader_part_ = captioned(i18n::text("new-game-loader-version-label"), nullptr, &loader_column);
  unsupported_ = text_label({}, b.muted, 0.875f);
  unsupported_->setObjectName(QStringLiteral("new-game-loader-unsupported"));
  loader_column->addWidget(unsupported_);
  picks_ = new controls::Segments;
  picks_->setObjectName(QStringLiteral("new-game-loader-pick"));
  loader_column->addWidget(picks_, 0, Qt::AlignLeft);
  loader_picker_ = new VersionPicker;
  loader_picker_->on_pick = [this](const std::string& v) { form_->pick_loader_version(v); };
  loader_picker_->on_retry = [this] { form_->retry_loader_versions(); };
  loader_column->addWidget(loader_picker_);
  resolved_ = text_label({}, b.muted, 0.8125f);
  resolved_->setObjectName(QStringLiteral("new-game-resolved-note"));
  loader_column->addWidget(resolved_);
  stack->addWidget(loader_part_);

  install_part_ = new QWidget;
  auto* install_row = new QHBoxLayout(install_part_);
  install_row->setContentsMargins(0, 0, 0, 0);
  install_ = new controls::Checkbox;
  install_row->addWidget(install_);
  install_info_ = new key::KeyButton(kit::info("new-game-install-info", i18n::text("new-game-install-help")));
  install_row->addWidget(install_info_);
  install_row->addStretch(1);
  stack->addWidget(install_part_);

  change_part_ = new QWidget;
  auto* change_column = new QVBoxLayout(change_part_);
  change_column->setContentsMargins(0, 0, 0, 0);
  change_column->setSpacing(6);
  change_column->addWidget(text_label(i18n::text("new-game-change-warning"), b.muted, 0.8125f));
  // Left blank here, as are the technical, cancel and confirm keys: `refresh` applies their labels
  // and click handlers, since these depend on the form's state or need the guarded pointer made
  // there.
  snapshot_ = new key::KeyButton;
  change_column->addWidget(snapshot_, 0, Qt::AlignLeft);
  stack->addWidget(change_part_);

  error_part_ = new QWidget;
  auto* error_row = new QHBoxLayout(error_part_);
  error_row->setContentsMargins(0, 0, 0, 0);
  error_text_ = text_label({}, b.danger_text, 0.875f);
  error_text_->setObjectName(QStringLiteral("new-game-error"));
  error_row->addWidget(error_text_, 1);
  technical_ = new key::KeyButton;
  error_row->addWidget(technical_);
  stack->addWidget(error_part_);

  auto* footer = new QHBoxLayout;
  // Each key carries a margin of its own, so two of them already lie between neighbouring keys and
  // are taken off the wanted gap. If the gap were 8 pixels and the margin 2, the layout would add
  // 4.
  footer->setSpacing(static_cast<int>(kit::rem(0.5f)) - 2 * key::KeyButton::margins.left());
  footer->addStretch(1);
  cancel_ = new key::KeyButton;
  confirm_ = new key::KeyButton;
  footer->addWidget(cancel_);
  footer->addWidget(confirm_);
  column->addLayout(footer);

  connect(form_, &NewGameForm::changed, this, &NewGameDialog::refresh);
  connect(form_, &NewGameForm::closing, this, &NewGameDialog::close_dialog);
  // The form may already hold state for which it will emit no further `changed`, so the first
  // showing is done by hand.
  refresh();
}

// Runs after each change of the form, so every write must bear being repeated. It reads the form
// and hands it callbacks' targets, but calls nothing on it that edits, which could emit `changed`
// in the middle of the pass.
void NewGameDialog::refresh() {
  const NewGameForm& f = *form_;
  const bool busy = f.busy();
  const bool change = f.change_mode();
  const std::string loader = live::loader_label(f.loader());
  title_->setText(qs(i18n::text(change ? "new-game-change-title" : "library-new-game")));

  name_part_->setVisible(!change);
  name_->setEnabled(!busy);
  name_->setPlaceholderText(qs(f.default_name()));
  // `setText` moves the cursor to the end and drops the undo history. When the change came from
  // typing and the form kept the text, both sides are equal and the field is left alone.
  if (name_->text().toStdString() != f.name()) name_->setText(qs(f.name()));

  loaders_->apply({.id = "new-game-loader",
                   .labels = loader_labels(),
                   .selected = loader_segment(f.loader()),
                   .handler = [this](std::size_t i) { form_->choose_loader(loader_of_segment(i)); }});
  loaders_->setEnabled(!busy);
  game_picker_->show_state(f.game_picker());

  loader_part_->setVisible(f.loader() != tervane_core::instances::Loader::Vanilla);
  const auto& versions = f.loader_versions();
  // `versions` has two layers: the outer may hold nothing and the inner may have no value.
  // `listed` requires both, and only then may `**versions` be read.
  const bool listed = versions && versions->has_value();
  const bool empty = listed && (*versions)->empty();
  unsupported_->setVisible(empty);
  if (empty) {
    unsupported_->setText(qs(i18n::current_loader().format("new-game-loader-unsupported", {{"loader", loader}})));
  }
  picks_->setVisible(!empty);
  picks_->apply(
      {.id = "new-game-loader-pick",
       .labels = {std::string(i18n::text("new-game-loader-stable")), std::string(i18n::text("new-game-loader-latest")),
                  std::string(i18n::text("new-game-loader-other"))},
       .selected = static_cast<std::size_t>(f.loader_pick()),
       .handler = [this](std::size_t i) {
         // The reverse of the cast for `selected` above. Both need Stable, Latest and Other to
         // have the values 0, 1 and 2, in the order of the labels.
         form_->choose_pick(i == 0 ? LoaderPick::Stable : i == 1 ? LoaderPick::Latest : LoaderPick::Other);
       }});
  picks_->setEnabled(!busy);
  // Without a list the picker shows whatever the pick, since it is the place for loading, failure
  // and retry. With a list that has entries it shows just for Other, and with an empty list the
  // notice stands in for it.
  loader_picker_->setVisible(!empty && (!listed || f.loader_pick() == LoaderPick::Other));
  loader_picker_->show_state(f.loader_picker());
  std::optional<std::string> will_install;
  // Gives the version the present pick stands for: Stable over a list whose one entry is the
  // stable 0.16.9 gives 0.16.9. No result hides the note.
  if (listed) will_install = resolve(f.loader_pick(), **versions, f.loader_picker().selection);
  resolved_->setVisible(!empty && will_install.has_value());
  if (will_install) {
    resolved_->setText(
        qs(i18n::current_loader().format("new-game-resolved-note", {{"loader", loader}, {"version", *will_install}})));
  }

  install_part_->setVisible(!change);
  install_->apply(controls::CheckboxSpec("new-game-install")
                      .label(i18n::text("new-game-install-now"))
                      .checked(f.install_now())
                      .disabled(busy)
                      .on_click([this] { form_->toggle_install(); }));

  change_part_->setVisible(change);
  // Becomes null when the dialog is destroyed, so a key handler that holds it and runs later does
  // nothing instead of using a dead `this`.
  QPointer<NewGameDialog> self(this);
  snapshot_->apply(kit::ghost("new-game-snapshot", i18n::text("new-game-snapshot-first"), [self] {
                     // The runtime and its `snapshot` callback are both optional; without either
                     // the click has no effect.
                     if (!self || !self->form_->runtime() || !self->form_->runtime()->snapshot) return;
                     self->form_->runtime()->snapshot(self->window());
                   }).disabled(busy));

  // Text and details are written only when there is an error. Otherwise the hidden row keeps its
  // old content, which the next error replaces before it can be read.
  error_part_->setVisible(f.error().has_value());
  if (f.error()) {
    error_text_->setText(qs(f.error()->message));
    technical_->apply(kit::technical("new-game-technical", f.error()->details, this));
  }

  cancel_->apply(key::KeySpec("new-game-cancel")
                     .label(i18n::text("common-cancel"))
                     .kind(key::KeyFace::White)
                     .disabled(busy)
                     .on_click([self] {
                       if (self) self->close_dialog();
                     }));
  confirm_->apply(key::KeySpec("new-game-create")
                      .label(i18n::text(change ? "new-game-change" : "new-game-create"))
                      .kind(key::KeyFace::Orange)
                      .disabled(busy || !f.request())
                      .busy(busy)
                      .on_click([self] {
                        if (self) self->form_->submit();
                      }));
  // Parts come and go: keep the panel at its new size, centred where the root put it.
  if (QWidget* root = parentWidget(); root != nullptr) {
    // Leaves at least 16 pixels free on each side. In a root of 1000 by 800 the bound is 968 by
    // 768, and a hint of 480 by 400 lands at x 260, y 200.
    const QSize size = sizeHint().boundedTo(root->size() - QSize(32, 32));
    setGeometry((root->width() - size.width()) / 2, (root->height() - size.height()) / 2, size.width(), size.height());
  } else {
    adjustSize();
  }
}

void NewGameDialog::close_dialog() {
  // The root must let go of the dialog itself when this is the one it shows. Otherwise deletion
  // waits for the event loop, because the call may come from inside a child's click handler or the
  // form's signal.
  if (auto* root = kit::OverlayRoot::of(window()); root != nullptr && root->dialog() == this) {
    root->close_dialog();
  } else {
    deleteLater();
  }
}

void NewGameDialog::keyPressEvent(QKeyEvent* event) {
  // Esc closes like the cancel key, and like it not while a request is with the host.
  if (event->key() == Qt::Key_Escape) {
    if (!form_->busy()) close_dialog();
    // Returning without the base class keeps the event accepted, so Esc does not travel on to the
    // parent, even when it was refused.
    return;
  }
  QWidget::keyPressEvent(event);
}

void NewGameDialog::paintEvent(QPaintEvent*) {
  const kit::Body b = kit::body();
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(QPen(kit::qcolor(b.hairline), 1));
  // A fully transparent `panel_surface` counts as not set; the fill is then the panel colour laid
  // over the page colour of the same tone.
  p.setBrush(kit::qcolor(kit::context().component.colors.panel_surface.a > 0
                             ? kit::context().component.colors.panel_surface
                             : theme::spec::over(b.panel, kit::Body::of(b.tone).page)));
  // A one-pixel pen is centred on its path, so the half-pixel inset puts the line on whole pixels.
  // At a width of 480 the path runs from 0.5 to 479.5 and the stroke fills the first and last
  // column.
  p.drawPath(kit::rounded(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 8));
}

bool open_form_dialog(NewGameForm* form, QWidget* window) {
  kit::OverlayRoot* root = window != nullptr ? kit::OverlayRoot::of(window) : nullptr;
  if (root == nullptr) {
    // The caller gives the form up in either case, so after false its pointer is dead and must not
    // be used, not even for `open`.
    delete form;
    return false;
  }
  root->open_dialog(new NewGameDialog(form));
  return true;
}

}  // namespace tervane_ui::features::new_game
