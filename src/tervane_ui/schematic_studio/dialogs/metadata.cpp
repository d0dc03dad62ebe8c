/*
 * Holds the typed name, author and description in the setup it was given and turns them into one
 * write on commit. Edits in the inputs flow through the setters into setup_, and commit() builds
 * the write from there without reading the widgets. In the other direction, changed() reaches the
 * view, which locks its inputs while the submission is busy. The frame owns the dialog, and show()
 * hands out only a weak handle to it.
 */
#include "tervane_ui/schematic_studio/dialogs/metadata.hpp"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QVBoxLayout>
#include <algorithm>
#include <utility>

#include "tervane_text/characters.hpp"
#include "tervane_ui/i18n/texts.hpp"
#include "tervane_ui/kit/style.hpp"
#include "tervane_ui/qt_text.hpp"
#include "tervane_ui/schematic_studio/tree.hpp"

namespace tervane_ui::schematic_studio::dialogs::metadata {
namespace {

QLineEdit* line_input(const std::string& text, const char* id) {
  auto* line = new QLineEdit(qs(text));
  line->setObjectName(QString::fromLatin1(id));
  line->setFont(kit::ui_font(kit::rem(0.875f)));
  return line;
}

// Grows with its lines from three to six, then scrolls.
class DescriptionArea final : public QPlainTextEdit {
 public:
  explicit DescriptionArea(const std::string& text) : QPlainTextEdit(qs(text)) {
    setObjectName(QStringLiteral("studio-meta-description"));
    setFont(kit::ui_font(kit::rem(0.875f)));
    connect(this, &QPlainTextEdit::textChanged, this, [this] { fit(); });
    fit();
  }

 private:
  void fit() {
    const int line = fontMetrics().lineSpacing();
    // The clamp bounds the height: 1 line gives room for 3, 4 lines give 4, and 9 lines give 6,
    // with the rest reached by scrolling.
    const int lines = std::clamp(static_cast<int>(document()->lineCount()), 3, 6);
    // The document margin and the widget's frame each count twice, for top and bottom; without
    // them the last line would be cut off.
    const int frame = static_cast<int>(document()->documentMargin() * 2) + 2 * frameWidth();
    setFixedHeight(lines * line + frame);
  }
};

}  // namespace

std::string file_label(std::string_view path) {
  const auto slash = path.rfind('/');
  std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
  // The ending has 10 characters, so "builds/house.litematic" becomes "house.litematic" (15) and
  // then "house" (5). Another ending, as in "notes.schem", is kept whole.
  if (schematic_studio::is_schematic(name)) name.remove_suffix(10);
  return std::string(name);
}

MetadataDialog::MetadataDialog(MetadataSetup setup) : setup_(std::move(setup)) {
  // The setters and commit() use the submission without a null check, so one is made here if the
  // opener gave none.
  if (!setup_.submission) setup_.submission = std::make_shared<Submission>();
  follow(*setup_.submission);
}

std::string MetadataDialog::commit_label() const { return i18n::said("common-save"); }

void MetadataDialog::set_name(std::string text) {
  setup_.name = std::move(text);
  form::clear(*setup_.submission);
}

void MetadataDialog::set_author(std::string text) {
  setup_.author = std::move(text);
  form::clear(*setup_.submission);
}

void MetadataDialog::set_description(std::string text) { setup_.description = std::move(text); }

void MetadataDialog::commit(QWidget* /*window*/) {
  // Trims a copy: setup_.name stays as typed, so a refused name such as three spaces is still what
  // the input shows.
  std::string name(tervane_text::trim(setup_.name));
  if (name.empty()) {
    setup_.submission->refuse(i18n::said("studio-meta-name-empty"));
    return;
  }
  if (!setup_.submit) return;
  const auto& loader = i18n::current_loader();
  // Both texts are made before the name is moved into the step below. They are captured by value,
  // so the callback does not depend on the dialog still being there.
  std::string summary = loader.format("studio-meta-summary", {{"name", name}});
  std::string saved = loader.format("studio-meta-saved", {{"file", file_label(setup_.opened.file)}});
  setup_.submit(setup_.submission, std::nullopt,
                writes::metadata_step({std::move(name), setup_.author, setup_.description}),
                [summary = std::move(summary), saved = std::move(saved)](std::uint64_t /*count*/) {
                  return Described{"metadata", summary, saved};
                });
}

QWidget* MetadataDialog::make_view(QWidget* /*window*/) {
  const theme::spec::Body colours = kit::body();
  auto* view = new QWidget;
  auto* layout = new QVBoxLayout(view);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(static_cast<int>(kit::rem(1)));
  auto* name = line_input(setup_.name, "studio-meta-name");
  auto* author = line_input(setup_.author, "studio-meta-author");
  auto* description = new DescriptionArea(setup_.description);
  layout->addWidget(form::field(i18n::text("studio-meta-name"), name, colours));
  layout->addWidget(form::field(i18n::text("studio-meta-author"), author, colours));
  layout->addWidget(form::field(i18n::text("studio-meta-description"), description, colours));

  QPointer<MetadataDialog> self(this);
  // textEdited comes only from the user's typing, not from setText(). With the view as context,
  // the connections end when the view is destroyed.
  QObject::connect(name, &QLineEdit::textEdited, view, [self](const QString& text) {
    if (self) self->set_name(text.toStdString());
  });
  QObject::connect(author, &QLineEdit::textEdited, view, [self](const QString& text) {
    if (self) self->set_author(text.toStdString());
  });
  // QPlainTextEdit has no textEdited, so this also runs when a program sets the text.
  QObject::connect(description, &QPlainTextEdit::textChanged, view, [self, description] {
    if (self) self->set_description(description->toPlainText().toStdString());
  });
  auto follow_busy = [self, name, author, description] {
    if (!self) return;
    const bool busy = form::busy(*self->submission());
    for (QWidget* input : {static_cast<QWidget*>(name), static_cast<QWidget*>(author),
                           static_cast<QWidget*>(description)}) {
      input->setEnabled(!busy);
    }
  };
  QObject::connect(this, &DialogForm::changed, view, follow_busy);
  // Run once by hand, since the submission may already be busy when the view is made and no
  // changed() would follow to lock the inputs.
  follow_busy();
  return view;
}

std::weak_ptr<void> show(QWidget* window, MetadataSetup setup) {
  auto dialog = std::make_shared<MetadataDialog>(std::move(setup));
  if (form::show(dialog, i18n::text("studio-meta-title"), window) == nullptr) return {};
  // The local shared_ptr ends here and leaves the frame's as the owner. The weak_ptr<void> shares
  // its count, so it expires once the frame lets go.
  return dialog;
}

}  // namespace tervane_ui::schematic_studio::dialogs::metadata
