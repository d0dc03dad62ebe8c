/*
 * Builds the modal frame around a DialogForm and keeps it in step with that dialog. The
 * constructor places the dialog's view, a hidden failure block and two footer keys, then connects
 * changed() to refresh(). A change in the submission travels through its on_change and changed()
 * to refresh(), which writes the keys, the failure and the width anew. Clicks go the other way:
 * the commit key reaches the dialog through try_commit(), which tests the state once more first.
 */
#include "tervane_ui/schematic_studio/dialogs/form.hpp"

#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QTimer>
#include <QVBoxLayout>
#include <utility>

#include "tervane_ui/i18n/texts.hpp"
#include "tervane_ui/key/key.hpp"
#include "tervane_ui/kit/overlay.hpp"
#include "tervane_ui/kit/rows.hpp"
#include "tervane_ui/kit/style.hpp"
#include "tervane_ui/qt_text.hpp"

namespace tervane_ui::schematic_studio::dialogs::form {
namespace {

QLabel* small_text(std::string_view text, theme::spec::Color colour, int weight = 400) {
  auto* label = new QLabel(qs(text));
  label->setTextFormat(Qt::PlainText);  // names and paths are shown as they are
  label->setWordWrap(true);
  label->setFont(kit::ui_font(kit::rem(0.875f), weight));
  label->setStyleSheet(kit::colour_rule(colour));
  return label;
}

}  // namespace

void clear(Submission& submission) {
  // Returning early without an error also keeps on_change quiet, so typing in a form that shows no
  // failure does not refresh the frame on each key press.
  if (submission.working || !submission.error) return;
  submission.error.reset();
  if (submission.on_change) submission.on_change();
}

// The base is initialised before dialog_, so dialog->width() is read while the parameter still
// holds the dialog; the move comes after. The dialog must not be null, which show() checks
// beforehand.
FormFrame::FormFrame(std::shared_ptr<DialogForm> dialog, std::string_view title)
    : kit::ModalPanel("studio-dialog", title, dialog->width(), Leave::OnlyByKeys), dialog_(std::move(dialog)) {
  // Its own close key: the frame hides it while busy.
  close_ = add_close("studio-dialog-close", [this] { dismiss(); });

  auto* content = new QWidget;
  auto* content_layout = new QVBoxLayout(content);
  content_layout->setContentsMargins(0, 0, 0, 0);
  content_layout->setSpacing(static_cast<int>(kit::rem(0.75f)));
  content_layout->addWidget(dialog_->make_view(this));
  failure_block_ = new QWidget;
  failure_block_->setObjectName(QStringLiteral("studio-dialog-failure"));
  auto* failure_layout = new QVBoxLayout(failure_block_);
  failure_layout->setContentsMargins(0, 0, 0, 0);
  failure_layout->setSpacing(static_cast<int>(kit::rem(0.25f)));
  failure_text_ = small_text({}, kit::body().danger_text);
  failure_text_->setObjectName(QStringLiteral("studio-dialog-failure-text"));
  failure_layout->addWidget(failure_text_);
  technical_ = new key::KeyButton;
  failure_layout->addWidget(technical_, 0, Qt::AlignLeft);
  // Hidden to match shown_failure_, which starts empty: refresh() touches the block only when the
  // failure differs from that value.
  failure_block_->setVisible(false);
  technical_->setVisible(false);
  content_layout->addWidget(failure_block_);
  column()->addWidget(content);

  cancel_ = new key::KeyButton;
  commit_ = new key::KeyButton;
  footer()->addWidget(cancel_);
  footer()->addWidget(commit_);

  connect(dialog_.get(), &DialogForm::changed, this, [this] { refresh(); });
  // The keys have no label or handler until this first call, so it must come after all the widgets
  // exist.
  refresh();
}

FormFrame::~FormFrame() {
  // The view goes with the panel; a dialog someone still holds must not call into it.
  if (dialog_) QObject::disconnect(dialog_.get(), nullptr, this, nullptr);
}

bool FormFrame::busy_now() const {
  // A dialog may return no submission; that counts as not busy, and refresh() then shows no
  // failure either.
  auto submission = dialog_->submission();
  return submission && busy(*submission);
}

void FormFrame::refresh() {
  auto submission = dialog_->submission();
  const bool is_busy = submission && busy(*submission);
  std::optional<Submission::Error> failure = submission ? submission->error : std::nullopt;

  // A dialog that returns the same widget again keeps it in place; a different one, or null,
  // deletes the old widget first. The QPointer turns null if the widget was destroyed elsewhere,
  // and deleting null does nothing.
  if (QWidget* start = dialog_->footer_start(this); start != footer_start_.data()) {
    delete footer_start_.data();
    footer_start_ = start;
    if (start != nullptr) {
      footer()->insertWidget(0, start);
      start->show();
    }
  }

  // Skipping an unchanged failure avoids setting the text and building the details key again on
  // refreshes caused by something else.
  if (failure != shown_failure_) {
    shown_failure_ = failure;
    failure_block_->setVisible(failure.has_value());
    failure_text_->setText(failure ? qs(failure->message) : QString());
    const std::optional<std::string> detail = failure ? failure->technical : std::nullopt;
    technical_->setVisible(detail.has_value());
    if (detail) technical_->apply(kit::technical("studio-dialog-technical", *detail, this));
  }

  // The handlers below are stored in the keys and the timer, so they hold the frame weakly and do
  // nothing once it is gone.
  QPointer<FormFrame> self(this);
  cancel_->apply(key::KeySpec("studio-dialog-cancel")
                     .label(i18n::text("common-cancel"))
                     .kind(key::KeyFace::White)
                     .disabled(is_busy)
                     .on_click([self] {
                       if (self) self->close();
                     }));
  commit_->apply(key::KeySpec("studio-dialog-commit")
                     .label(dialog_->commit_label())
                     .kind(key::KeyFace::Orange)
                     .disabled(!dialog_->ready() || is_busy)
                     .busy(is_busy)
                     .on_click([self] {
                       if (self) self->try_commit();
                     }));
  close_->setVisible(!is_busy);
  if (width() != dialog_->width()) setFixedWidth(dialog_->width());
  // The constructor's refresh() runs before open_in(), so there may be no root to fit into yet.
  if (root() != nullptr) {
    root()->refit();
    // Text that wraps settles its height once laid out: fit again on the next turn.
    QTimer::singleShot(0, this, [self] {
      if (self && self->root() != nullptr) self->root()->refit();
    });
  }
}

void FormFrame::try_commit() {
  // Asks the dialog again because the key's disabled look dates from the last refresh(): is_ready
  // may have turned false without a changed() in between.
  if (!dialog_->ready() || busy_now()) return;
  dialog_->commit(this);
}

void FormFrame::dismiss() {
  if (!busy_now()) close();
}

FormFrame* show(std::shared_ptr<DialogForm> dialog, std::string_view title, QWidget* window) {
  if (dialog == nullptr) return nullptr;
  auto* frame = new FormFrame(std::move(dialog), title);
  if (!frame->open_in(window)) return nullptr;  // the frame and its dialog are gone
  return frame;
}

QWidget* field(std::string_view label, QWidget* control, const theme::spec::Body& colours) {
  auto* box = new QWidget;
  auto* layout = new QVBoxLayout(box);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(static_cast<int>(kit::rem(0.5f)));
  auto* caption = small_text(label, colours.ink, 500);
  caption->setObjectName(QStringLiteral("studio-field-label"));
  layout->addWidget(caption);
  layout->addWidget(control);
  return box;
}

QLabel* note(std::string_view text, const theme::spec::Body& colours) { return small_text(text, colours.muted); }

QLabel* danger_note(std::string_view text, const theme::spec::Body& colours) {
  return small_text(text, colours.danger_text);
}

}  // namespace tervane_ui::schematic_studio::dialogs::form
