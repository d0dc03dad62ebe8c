/*
 * Builds a column of labelled inputs from a `Form`, reads them back as one text per field and
 * hands these to the form's reader on save. The form's fields, `inputs_` and `chosen_` run in
 * parallel, so a field's index finds its widget, its chosen option and its text. A reader's error
 * is shown in the dialog; otherwise the dialog closes first and the request runs after it. Save,
 * reset and cancel all close through `close_self()`. The two panel functions take a plain widget,
 * so other panels can share the same height rule and surface.
 */
#include "tervane_ui/settings_dialog/settings_dialog.hpp"

#include <QComboBox>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QVBoxLayout>
#include <algorithm>
#include <string_view>

#include "tervane_ui/controls/segments.hpp"
#include "tervane_ui/i18n/texts.hpp"
#include "tervane_ui/key/key.hpp"
#include "tervane_ui/kit/controls.hpp"
#include "tervane_ui/kit/frame.hpp"
#include "tervane_ui/kit/overlay.hpp"
#include "tervane_ui/kit/style.hpp"
#include "tervane_ui/qt_text.hpp"

namespace tervane_ui::settings_dialog {
namespace {

// Plain text, wrapped: names typed by the player never become markup.
// A text area as high as its lines, between its first height and `most` lines.
class GrowingArea final : public QPlainTextEdit {
 public:
  // The limit is raised to at least `rows`, since `std::clamp` is undefined when its lower bound
  // exceeds the upper one.
  GrowingArea(std::size_t rows, std::size_t most) : rows_(rows), most_(std::max(most, rows)) {
    setFont(kit::mono_font(kit::rem(0.8125f)));
    // Without wrapping, one text block is one line on screen, which the height computed in `fit()`
    // relies on.
    setLineWrapMode(QPlainTextEdit::NoWrap);
    connect(this, &QPlainTextEdit::textChanged, this, [this] { fit(); });
    fit();
  }

 private:
  // With 4 rows and a limit of 8, two lines give a height of 4 rows, six lines give 6, and thirty
  // give 8, the rest being reached by scrolling.
  void fit() {
    const auto lines = static_cast<std::size_t>(std::max(1, document()->blockCount()));
    const auto shown = std::clamp(lines, rows_, most_);
    const int line = fontMetrics().lineSpacing();
    setFixedHeight(static_cast<int>(shown) * line + 2 * static_cast<int>(document()->documentMargin()) + 4);
  }

  std::size_t rows_;
  std::size_t most_;
};

// A field that asks for more rows than this still gets them, because `GrowingArea` lifts its limit
// to the field's own count.
constexpr std::size_t area_most_rows = 8;

}  // namespace

SettingsDialog::SettingsDialog(Form form) : form_(std::move(form)) {
  setObjectName(QStringLiteral("settings-dialog"));
  setFixedWidth(480);
  const kit::Body b = kit::body();
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(20, 18, 20, 16);
  column->setSpacing(10);
  auto* title = kit::wrapped_label(form_.title, b.ink, 1.0f, 600);
  title->setObjectName(QStringLiteral("dialog-title"));
  column->addWidget(title);
  if (form_.intro) {
    auto* intro = kit::wrapped_label(*form_.intro, b.muted, 0.875f);
    intro->setObjectName(QStringLiteral("settings-dialog-intro"));
    column->addWidget(intro);
  }
  // Every field gets a slot, not just the choice fields, so that the field index can be used
  // directly.
  chosen_.assign(form_.fields.size(), 0);
  for (std::size_t i = 0; i < form_.fields.size(); ++i) {
    const FieldSpec& field = form_.fields[i];
    auto* block = new QVBoxLayout;
    block->setSpacing(4);
    block->addWidget(kit::wrapped_label(field.label, b.ink, 0.8125f, 500));
    QWidget* input = make_input(i, field);
    // Must come before `choose`, which looks the widget up in `inputs_`.
    inputs_.push_back(input);
    if (const auto* choice = std::get_if<FieldSpec::Choice>(&field.kind)) choose(i, choice->selected);
    if (const auto* path = std::get_if<FieldSpec::Path>(&field.kind)) {
      auto* row = new QHBoxLayout;
      row->setSpacing(6);
      row->addWidget(input, 1);
      // The cast holds because `make_input` has no branch for a path field and so makes a
      // `QLineEdit` for it.
      auto* line = static_cast<QLineEdit*>(input);
      // The file picker runs an event loop of its own, in which the dialog can go away. The weak
      // pointer is therefore tested before the picker opens and again after it returns.
      QPointer<QLineEdit> weak(line);
      row->addWidget(new key::KeyButton(kit::ghost(
          "settings-browse", i18n::text("common-browse"),
          [weak, prompt = path->prompt, folders = path->folders, files = path->files] {
            if (!weak) return;
            const QString picked = folders && !files
                                       ? QFileDialog::getExistingDirectory(weak->window(), qs(prompt), weak->text())
                                       : QFileDialog::getOpenFileName(weak->window(), qs(prompt), weak->text());
            // A cancelled picker returns an empty string, which leaves the typed path as it was.
            if (weak && !picked.isEmpty()) weak->setText(picked);
          })));
      block->addLayout(row);
    } else {
      block->addWidget(input);
    }
    if (field.help) block->addWidget(kit::wrapped_label(*field.help, b.muted, 0.75f));
    column->addLayout(block);
  }
  problem_ = kit::wrapped_label({}, b.danger_text, 0.8125f);
  problem_->setObjectName(QStringLiteral("settings-dialog-problem"));
  problem_->hide();
  column->addWidget(problem_);

  auto* keys = new QHBoxLayout;
  // Two neighbouring keys each bring their own margin into the gap, so both are taken off the
  // spacing: a wanted gap of 8 with margins of 2 leaves 4.
  keys->setSpacing(static_cast<int>(kit::rem(0.5f)) - 2 * key::KeyButton::margins.left());
  if (form_.reset) {
    keys->addWidget(new key::KeyButton(key::KeySpec("settings-reset")
                                           .label(i18n::text("common-restore-defaults"))
                                           .kind(key::KeyFace::White)
                                           .on_click([this] { reset(); })));
  }
  keys->addStretch(1);
  keys->addWidget(new key::KeyButton(
      key::KeySpec("settings-cancel").label(i18n::text("common-cancel")).kind(key::KeyFace::White).on_click([this] {
        cancel();
      })));
  keys->addWidget(
      new key::KeyButton(key::KeySpec("settings-save")
                             .label(form_.confirm ? std::string_view(*form_.confirm) : i18n::text("common-save"))
                             .kind(form_.danger ? key::KeyFace::Danger : key::KeyFace::Orange)
                             .on_click([this] { save(); })));
  column->addSpacing(4);
  column->addLayout(keys);
  // `open_form` focuses the dialog itself; the proxy passes that focus on to the first field.
  if (!inputs_.empty()) setFocusProxy(inputs_.front());
}

QWidget* SettingsDialog::make_input(std::size_t index, const FieldSpec& field) {
  const QString name = QStringLiteral("settings-field-%1").arg(index);
  QWidget* made = nullptr;
  if (const auto* select = std::get_if<FieldSpec::Select>(&field.kind)) {
    auto* box = new QComboBox;
    for (const auto& option : select->options) box->addItem(qs(option));
    // A combo box selects its first item by itself when items are added, so "nothing chosen" has
    // to be set as -1. An index past the options ends up there too.
    box->setCurrentIndex(select->preselected && *select->preselected < select->options.size()
                             ? static_cast<int>(*select->preselected)
                             : -1);
    box->setPlaceholderText(qs(field.placeholder));
    box->setFont(kit::ui_font(kit::rem(0.875f)));
    made = box;
  } else if (const auto* area = std::get_if<FieldSpec::Area>(&field.kind)) {
    auto* edit = new GrowingArea(area->rows, area_most_rows);
    edit->setPlainText(qs(field.value));
    edit->setPlaceholderText(qs(field.placeholder));
    made = edit;
  } else if (std::holds_alternative<FieldSpec::Choice>(field.kind)) {
    made = new controls::Segments;  // drawn by `choose` once it is in place
  } else {
    auto* line = new QLineEdit(qs(field.value));
    line->setPlaceholderText(qs(field.placeholder));
    // Path fields also reach this branch but are no `Line`, hence the null check before `masked`
    // is read.
    if (const auto* plain = std::get_if<FieldSpec::Line>(&field.kind); plain != nullptr && plain->masked) {
      line->setEchoMode(QLineEdit::Password);
    }
    line->setFont(kit::ui_font(kit::rem(0.875f)));
    // Return saves from a one-line field; in a text area it starts a new line.
    connect(line, &QLineEdit::returnPressed, this, [this] { save(); });
    made = line;
  }
  made->setObjectName(name);
  return made;
}

// Records the option and applies a whole new spec to the segments, whose handler leads back here
// on a click. `field` must be a choice field: `std::get` throws for other kinds, and the cast
// below depends on it.
void SettingsDialog::choose(std::size_t field, std::size_t option) {
  chosen_.at(field) = option;
  const auto& choice = std::get<FieldSpec::Choice>(form_.fields[field].kind);
  static_cast<controls::Segments*>(inputs_[field])
      ->apply(controls::SegmentsSpec{.id = "settings-field-" + std::to_string(field),
                                     .labels = choice.options,
                                     .selected = option,
                                     .handler = [this, field](std::size_t next) { choose(field, next); },
                                     .wrap = false});
}

// A select field gives its option's label, or an empty text when nothing is chosen. `Segments`
// matches none of the casts, so a choice field ends in the last branch and gives its index: the
// third option reads "2".
Texts SettingsDialog::texts() const {
  Texts out;
  for (std::size_t i = 0; i < form_.fields.size(); ++i) {
    QWidget* input = inputs_[i];
    if (auto* box = qobject_cast<QComboBox*>(input)) {
      out.push_back(box->currentIndex() < 0 ? std::string() : box->currentText().toStdString());
    } else if (auto* area = qobject_cast<QPlainTextEdit*>(input)) {
      out.push_back(area->toPlainText().toStdString());
    } else if (auto* line = qobject_cast<QLineEdit*>(input)) {
      out.push_back(line->text().toStdString());
    } else {
      out.push_back(std::to_string(chosen_[i]));
    }
  }
  return out;
}

void SettingsDialog::save() {
  if (!form_.read) {
    close_self();
    return;
  }
  auto read = form_.read(texts());
  if (!read) {
    problem_->setText(qs(read.error()));
    problem_->show();
    return;
  }
  // Moved into a local because closing may destroy the dialog; after `close_self()` no member may
  // be used. The reader can also succeed with an empty function, and then the dialog just closes.
  auto send = std::move(*read);
  close_self();
  if (send) send();
}

void SettingsDialog::reset() {
  // A copy, so that the request outlives the dialog and its form.
  auto send = form_.reset;
  close_self();
  if (send) send();
}

void SettingsDialog::cancel() { close_self(); }

void SettingsDialog::close_self() {
  // The root is asked to close only if this dialog is the one it shows, otherwise it would close a
  // different one. In the other case deletion is deferred, since the call may come from a click on
  // a key inside this widget.
  if (auto* root = kit::OverlayRoot::of(window()); root != nullptr && root->dialog() == this) {
    root->close_dialog();
  } else {
    hide();
    deleteLater();
  }
}

SettingsDialog* SettingsDialog::open_form(Form form, QWidget* window) {
  // Looked up before the dialog is built, so a window without a root leaves no ownerless widget
  // behind.
  kit::OverlayRoot* root = kit::OverlayRoot::of(window);
  if (root == nullptr) return nullptr;
  auto* dialog = new SettingsDialog(std::move(form));
  root->open_dialog(dialog);
  dialog->setFocus();
  return dialog;
}

QSize panel_size_hint(const QWidget& panel) {
  // The qualified call skips the virtual override; `SettingsDialog::sizeHint()` calls this
  // function, so a plain call would recurse without end.
  const QSize natural = panel.QWidget::sizeHint();
  QLayout* layout = panel.layout();
  if (layout == nullptr || !layout->hasHeightForWidth()) return natural;
  // Uses the panel's present width, so the width has to be settled before the hint is meaningful;
  // the settings dialog fixes its own in the constructor.
  return {panel.width(), layout->heightForWidth(panel.width())};
}

void paint_panel(QWidget& panel) {
  const kit::Body b = kit::body();
  QPainter p(&panel);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(QPen(kit::qcolor(b.hairline), 1));
  // A panel surface colour with zero alpha counts as not set, and the body's panel colour laid
  // over the page colour is used instead.
  p.setBrush(kit::qcolor(kit::context().component.colors.panel_surface.a > 0
                             ? kit::context().component.colors.panel_surface
                             : theme::spec::over(b.panel, kit::Body::of(b.tone).page)));
  // The half-pixel inset puts the one-pixel outline on whole pixels and keeps it inside the
  // widget.
  p.drawPath(kit::rounded(QRectF(panel.rect()).adjusted(0.5, 0.5, -0.5, -0.5), 8));
}

QSize SettingsDialog::sizeHint() const {
  return panel_size_hint(*this);
}

void SettingsDialog::paintEvent(QPaintEvent*) {
  paint_panel(*this);
}

}  // namespace tervane_ui::settings_dialog
