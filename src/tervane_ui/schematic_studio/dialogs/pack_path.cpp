/*
 * Turns typed or pasted text into a path and hands it to the setup's `add` callback. The dialog
 * keeps the text as typed and cleans it on each read, so readiness and the committed path follow
 * one rule. Edits run from the input through set_text, which also clears the submission; busy
 * state comes back through the changed signal and disables the input.
 */
#include "tervane_ui/schematic_studio/dialogs/pack_path.hpp"

#include <QLineEdit>
#include <QPointer>
#include <utility>

#include "tervane_text/characters.hpp"
#include "tervane_ui/i18n/texts.hpp"
#include "tervane_ui/kit/style.hpp"
#include "tervane_ui/qt_text.hpp"

namespace tervane_ui::schematic_studio::dialogs::pack_path {

std::string cleaned(std::string_view text) {
  std::string_view path = tervane_text::trim(text);
  while (!path.empty() && path.front() == '"') path.remove_prefix(1);
  while (!path.empty() && path.back() == '"') path.remove_suffix(1);
  // Quotes can shield white space from the first trim: a quoted run of three spaces is still three
  // spaces here, and only this trim makes it empty and so not ready.
  return std::string(tervane_text::trim(path));
}

PackPathDialog::PackPathDialog(PackPathSetup setup) : setup_(std::move(setup)) {
  // The other methods dereference the submission without a check, so a setup that brings none gets
  // its own.
  if (!setup_.submission) setup_.submission = std::make_shared<Submission>();
  follow(*setup_.submission);
}

std::string PackPathDialog::commit_label() const { return i18n::said("studio-sources-path-add"); }

void PackPathDialog::set_text(std::string text) {
  text_ = std::move(text);
  form::clear(*setup_.submission);
  emit changed();  // the commit key follows the text
}

void PackPathDialog::enter(QWidget* window) {
  if (ready() && !form::busy(*setup_.submission)) commit(window);
}

// Nothing here marks the submission as busy; that is left to the callback.
void PackPathDialog::commit(QWidget* /*window*/) {
  std::string path = typed();
  if (path.empty() || !setup_.add) return;
  setup_.add(std::move(path));
}

QWidget* PackPathDialog::make_view(QWidget* window) {
  auto* input = new QLineEdit(qs(text_));
  input->setObjectName(QStringLiteral("studio-sources-path-input"));
  input->setPlaceholderText(qs(i18n::text("studio-sources-path")));
  input->setFont(kit::ui_font(kit::rem(0.875f)));
  QPointer<PackPathDialog> self(this);
  QPointer<QWidget> anchor(window);
  // textEdited fires for the user's edits only, not for setText from code. The connection lives as
  // long as the input, so the dialog is held by a QPointer.
  QObject::connect(input, &QLineEdit::textEdited, input, [self](const QString& text) {
    if (self) self->set_text(text.toStdString());
  });
  QObject::connect(input, &QLineEdit::returnPressed, input, [self, anchor] {
    if (self) self->enter(anchor.data());
  });
  auto follow_busy = [self, input] {
    if (self) input->setEnabled(!form::busy(*self->submission()));
  };
  QObject::connect(this, &DialogForm::changed, input, follow_busy);
  // The signal reports later changes only, so a view made during a request needs this first call.
  follow_busy();
  return form::field(i18n::text("studio-sources-path-label"), input, kit::body());
}

std::weak_ptr<void> show(QWidget* window, PackPathSetup setup) {
  auto dialog = std::make_shared<PackPathDialog>(std::move(setup));
  if (form::show(dialog, i18n::text("studio-sources-path-title"), window) == nullptr) return {};
  return dialog;
}

}  // namespace tervane_ui::schematic_studio::dialogs::pack_path
