/*
 * Drives the sign-in dialog from a single phase value. The constructor builds a section for each
 * phase that has something to show, and refresh then decides which one is visible and what the
 * keys say and do. User actions and the page's answers change the phase first, then call refresh,
 * and only then send an intent, so an answer arriving during the send meets the new phase. Closing
 * goes through the overlay, and the destructor sends the cancel for a sign-in still in progress.
 */
#include "tervane_ui/microsoft_login/sign_in_dialog.hpp"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPointer>
#include <QVBoxLayout>

#include "tervane_ui/i18n/texts.hpp"
#include "tervane_ui/key/key.hpp"
#include "tervane_ui/kit/controls.hpp"
#include "tervane_ui/kit/failure_detail.hpp"
#include "tervane_ui/kit/handlers.hpp"
#include "tervane_ui/kit/overlay.hpp"
#include "tervane_ui/kit/style.hpp"
#include "tervane_ui/qt_text.hpp"
#include "tervane_ui/toast/toast.hpp"

namespace tervane_ui::microsoft_login {
namespace {

// Plain text is forced because a QLabel otherwise guesses the format and could render markup found
// in a message or an address.
QLabel* line(std::string_view id, std::string_view text, float size, kit::Color color) {
  auto* label = new QLabel(qs(text));
  label->setObjectName(qs(id));
  label->setTextFormat(Qt::PlainText);
  label->setWordWrap(true);
  label->setFont(kit::ui_font(kit::rem(size)));
  label->setStyleSheet(kit::colour_rule(color));
  return label;
}

// Hands back the box and, through the reference, its layout, which the box owns. The constructor
// reuses one layout variable, so a section must be filled before the next call replaces it.
QWidget* column_box(QVBoxLayout*& layout, int spacing) {
  auto* box = new QWidget;
  layout = new QVBoxLayout(box);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(spacing);
  return box;
}

}  // namespace

bool open_verification_page(std::string_view address) {
  if (!address.starts_with("https://")) return false;
  return kit::open_address(address);
}

SignInDialog::SignInDialog(Send send, QWidget* parent)
    : kit::DialogPanel("signin-dialog", i18n::text("account-microsoft-title"), width_px, parent),
      send_(std::move(send)) {
  const kit::Body colours = kit::body();
  close_ = add_close("signin-close", [this] { dismiss(); });

  auto* body = new QWidget;
  body->setObjectName(QStringLiteral("signin"));
  auto* stack = new QVBoxLayout(body);
  stack->setContentsMargins(0, 0, 0, 0);
  stack->setSpacing(0);

  QVBoxLayout* layout = nullptr;
  intro_ = column_box(layout, static_cast<int>(kit::rem(0.75f)));
  layout->addWidget(line("signin-intro", i18n::text("account-microsoft-intro"), 0.875f, colours.ink));
  layout->addWidget(line("signin-storage-note", i18n::text("account-microsoft-storage-note"), 0.75f, colours.muted));
  stack->addWidget(intro_);

  requesting_ = column_box(layout, 0);
  layout->addWidget(line("signin-requesting", i18n::text("account-microsoft-requesting"), 0.875f, colours.ink));
  stack->addWidget(requesting_);

  waiting_ = column_box(layout, static_cast<int>(kit::rem(0.75f)));
  // Left empty because the sentence contains the address, which is known only once a code arrives;
  // refresh fills it in. It can be selected so that the address can be copied by hand.
  code_lead_ = line("signin-code-lead", "", 0.875f, colours.ink);
  code_lead_->setTextInteractionFlags(Qt::TextSelectableByMouse);
  layout->addWidget(code_lead_);
  code_ = new QLabel;
  code_->setObjectName(QStringLiteral("signin-code"));
  code_->setTextFormat(Qt::PlainText);
  code_->setTextInteractionFlags(Qt::TextSelectableByMouse);
  code_->setFont(kit::ui_font(kit::rem(1.75f), 600));
  code_->setAlignment(Qt::AlignCenter);
  code_->setStyleSheet(
      QStringLiteral("color: %1; background: %2; border: 1px solid %3; border-radius: 6px; padding: 10px")
          .arg(kit::qcolor(colours.ink).name(QColor::HexArgb), kit::qcolor(colours.page).name(QColor::HexArgb),
               kit::qcolor(colours.hairline).name(QColor::HexArgb)));
  layout->addWidget(code_);
  auto* keys = new QHBoxLayout;
  keys->setContentsMargins(0, 0, 0, 0);
  keys->setSpacing(static_cast<int>(kit::rem(0.5f)));
  // The keys start out blank; their labels, icons and handlers come from refresh.
  copy_ = new key::KeyButton;
  reopen_ = new key::KeyButton;
  keys->addWidget(copy_);
  keys->addWidget(reopen_);
  keys->addStretch(1);
  layout->addLayout(keys);
  layout->addWidget(line("signin-waiting", i18n::text("account-microsoft-waiting"), 0.75f, colours.muted));
  stack->addWidget(waiting_);

  // "Try again" stays beside the failure's detail, which opens in place.
  failed_ = new kit::FailureDetail({.row = "signin-failed",
                                    .text = "signin-failure",
                                    .key = "signin-technical",
                                    .detail = "signin-technical-detail"});
  stack->addWidget(failed_);
  column()->addWidget(body);

  cancel_ = new key::KeyButton;
  start_ = new key::KeyButton;
  footer()->addWidget(cancel_);
  footer()->addWidget(start_);
  // Must come last, since refresh touches the sections and keys created above.
  refresh();
}

SignInDialog::~SignInDialog() {
  // However the dialog goes (the window closing, another dialog taking its place), a sign-in it
  // still waits for goes with it: approving later in the browser adds no account.
  if (busy(phase_) && !close_requested_ && send_) send_(SignInIntent::Cancel);
}

// After a null root the dialog must not be touched, as it is already deleted.
bool SignInDialog::open(SignInDialog* dialog, QWidget* window) {
  kit::OverlayRoot* root = kit::OverlayRoot::open_on(window, dialog);
  if (root == nullptr) return false;
  // A click on the dimmed window around the dialog closes it, as Escape does.
  root->installEventFilter(dialog);
  // Without the focus, Escape would not reach the dialog's own key handler.
  dialog->setFocus(Qt::OtherFocusReason);
  return true;
}

// The phase becomes Requesting before the intent goes out, because code_arrived takes a code only
// in that phase; a page that answers from within the send is therefore still heard. The guard at
// the top keeps a second press from starting another sign-in.
void SignInDialog::start() {
  if (busy(phase_)) return;
  phase_ = phase::Requesting{};
  refresh();
  if (send_) send_(SignInIntent::Start);
}

void SignInDialog::cancel() {
  if (busy(phase_)) {
    // Leaving the busy phases before sending means the destructor finds nothing in progress and
    // does not send a second cancel.
    phase_ = phase::Cancelled{};
    refresh();
    if (send_) send_(SignInIntent::Cancel);
  }
  kit::close_dialog_of(this);
}

// Only Requesting accepts a code, so one that arrives after a cancel is refused, and so is a
// second one while the first is already shown.
bool SignInDialog::code_arrived(const std::string& code, const std::string& address) {
  if (!std::holds_alternative<phase::Requesting>(phase_) || close_requested_) return false;
  phase_ = phase::Waiting{.code = code, .address = address};
  toast::copy_text(code);
  refresh();
  return true;
}

// Failed is not a busy phase, so the start key becomes usable again as a retry, and Escape and the
// close key work once more.
void SignInDialog::failed(const live::AccountFailure& failure) {
  phase_ = phase::Failed{.failure = failure};
  refresh();
}

// The phase may still be Waiting at this point, which counts as busy. The flag keeps the
// destructor from cancelling a sign-in that has just succeeded.
void SignInDialog::request_close() {
  // The flag stays set: the dialog is on its way out and takes no code any more.
  close_requested_ = true;
  kit::close_dialog_of(this);
}

void SignInDialog::dismiss() {
  if (busy(phase_)) return;
  kit::close_dialog_of(this);
}

void SignInDialog::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Escape) {
    dismiss();
    // Escape is accepted even when dismiss refuses to close, so the key does not travel on to a
    // parent widget during a sign-in.
    event->accept();
    return;
  }
  kit::DialogPanel::keyPressEvent(event);
}

// Sees the overlay root's events, because open installs the dialog as a filter there. The press
// position and the dialog's geometry are both in the root's coordinates, so they compare directly.
bool SignInDialog::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::MouseButtonPress && watched == parentWidget()) {
    const QPoint at = static_cast<QMouseEvent*>(event)->position().toPoint();
    if (!geometry().contains(at)) {
      dismiss();
      // The press is swallowed even when a running sign-in keeps the dialog open.
      return true;
    }
  }
  return kit::DialogPanel::eventFilter(watched, event);
}

// Rebuilds the visible state from the phase alone, so it can be called after any change. Cancelled
// has no section of its own: the body stays empty while the dialog closes.
void SignInDialog::refresh() {
  const bool is_busy = busy(phase_);
  intro_->setVisible(std::holds_alternative<phase::Intro>(phase_));
  requesting_->setVisible(std::holds_alternative<phase::Requesting>(phase_));
  const auto* waiting = std::get_if<phase::Waiting>(&phase_);
  waiting_->setVisible(waiting != nullptr);
  const auto* failure = std::get_if<phase::Failed>(&phase_);

  // The cancel and start handlers hold this guarded pointer, which turns null when the dialog is
  // destroyed, so a late click does nothing.
  QPointer<SignInDialog> self(this);
  if (waiting != nullptr) {
    code_lead_->setText(
        qs(i18n::current_loader().format("account-microsoft-code-lead", {{"address", waiting->address}})));
    code_->setText(qs(waiting->code));
    // The handler keeps its own copy of the code, so it does not depend on the phase value, which
    // a later change replaces.
    copy_->apply(kit::ghost("signin-copy", i18n::text("account-microsoft-copy-code"), [code = waiting->code] {
                   toast::copy_text(code);
                 }).icon(assets::UiIcon::Copy));
    // An address that is not https is only shown: there is nothing to open then.
    reopen_->apply(key::KeySpec(kit::ghost("signin-open", i18n::text("account-microsoft-reopen"),
                                           [address = waiting->address] { open_verification_page(address); }))
                       .icon(assets::UiIcon::ExternalLink)
                       .disabled(!waiting->address.starts_with("https://")));
  }
  failed_->show(failure != nullptr ? std::optional(kit::FailureDetail::Failure{failure->failure.message,
                                                                            failure->failure.technical})
                                    : std::nullopt);

  // While busy the close key would do nothing, so it is not offered.
  close_->apply(key::KeySpec(close_->spec()).disabled(is_busy));
  close_->setVisible(!is_busy);
  // One key serves both purposes: it reads as cancelling while a sign-in runs and as closing
  // otherwise, and cancel() makes the same distinction.
  cancel_->apply(key::KeySpec("signin-cancel")
                     .label(i18n::text(is_busy ? "account-microsoft-cancel-sign-in" : "common-close"))
                     .kind(key::KeyFace::White)
                     .on_click([self] {
                       if (self) self->cancel();
                     }));
  // A disabled key carries no handler.
  std::function<void()> press;
  if (!is_busy) {
    press = [self] {
      if (self) self->start();
    };
  }
  // The key is disabled in both busy phases but marked busy only while the code is being asked
  // for; once the code is shown, the wait is on the user.
  start_->apply(key::KeySpec("signin-start")
                    .label(i18n::text(failure != nullptr ? "account-microsoft-retry" : "account-microsoft-sign-in"))
                    .kind(key::KeyFace::Orange)
                    .disabled(is_busy)
                    .busy(std::holds_alternative<phase::Requesting>(phase_))
                    .on_click(std::move(press)));
  // The sections differ in height, so a dialog on screen is resized and then placed anew. The
  // constructor's call skips this, as the dialog is not yet the root's.
  if (auto* root = kit::OverlayRoot::of(window()); root != nullptr && root->dialog() == this) {
    adjustSize();
    root->refit();
  }
}

}  // namespace tervane_ui::microsoft_login
