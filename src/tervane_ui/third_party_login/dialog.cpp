#include "tervane_ui/third_party_login/dialog.hpp"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QVBoxLayout>
#include <ostream>
#include <string>
#include <utility>

#include "tervane_text/characters.hpp"
#include "tervane_ui/i18n/texts.hpp"
#include "tervane_ui/key/key.hpp"
#include "tervane_ui/kit/controls.hpp"
#include "tervane_ui/kit/failure_detail.hpp"
#include "tervane_ui/kit/overlay.hpp"
#include "tervane_ui/kit/style.hpp"
#include "tervane_ui/qt_text.hpp"

namespace tervane_ui::third_party_login {

void intent::PrintTo(const SignIn& sign_in, std::ostream* out) {
  *out << "SignIn{" << sign_in.address << ", " << sign_in.login << ", <" << sign_in.password.size() << " characters>}";
}

namespace {

using tervane_core::accounts::yggdrasil::AuthServer;
using tervane_core::accounts::yggdrasil::Profile;

QLabel* caption(std::string_view text) {
  auto* label = new QLabel(qs(text));
  label->setTextFormat(Qt::PlainText);
  label->setFont(kit::ui_font(kit::rem(0.875f), 500));
  label->setStyleSheet(kit::colour_rule(kit::body().ink));
  return label;
}

QLabel* small_line(std::string_view id, kit::Color color) {
  auto* label = new QLabel;
  label->setObjectName(qs(id));
  label->setTextFormat(Qt::PlainText);
  label->setWordWrap(true);
  label->setFont(kit::ui_font(kit::rem(0.75f)));
  label->setStyleSheet(kit::colour_rule(color));
  return label;
}

QLineEdit* input(std::string_view id) {
  auto* field = new QLineEdit;
  field->setObjectName(qs(id));
  field->setFont(kit::ui_font(kit::rem(0.875f)));
  return field;
}

void clear_layout(QVBoxLayout* layout) {
  while (QLayoutItem* item = layout->takeAt(0)) {
    if (QWidget* widget = item->widget()) {
      widget->hide();  // drawn until deleted otherwise
      widget->deleteLater();
    }
    delete item;
  }
}

QVBoxLayout* column_of(QWidget* box, int spacing) {
  auto* layout = new QVBoxLayout(box);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(spacing);
  return layout;
}

}  // namespace

ThirdPartyDialog::ThirdPartyDialog(Send send, std::vector<AuthServer> servers, QWidget* parent)
    : kit::DialogPanel("tp-dialog", i18n::text("account-third-party-title"), width_px, parent),
      send_(std::move(send)),
      servers_(std::move(servers)) {
  const kit::Body colours = kit::body();
  close_ = add_close("tp-close", [this] { dismiss(); });

  auto* body = new QWidget;
  body->setObjectName(QStringLiteral("third-party"));
  auto* stack = column_of(body, 0);

  form_ = new QWidget;
  auto* form = column_of(form_, static_cast<int>(kit::rem(0.75f)));
  auto* server_section = new QVBoxLayout;
  server_section->setSpacing(6);
  server_section->addWidget(caption(i18n::text("account-server-label")));
  server_rows_ = new QVBoxLayout;
  server_rows_->setSpacing(0);
  server_section->addLayout(server_rows_);
  manage_ = new key::KeyButton;
  auto* manage_line = new QHBoxLayout;
  manage_line->addWidget(manage_);
  manage_line->addStretch(1);
  server_section->addLayout(manage_line);
  form->addLayout(server_section);

  warning_ = small_line("tp-insecure", colours.danger_text);
  warning_->setText(qs(i18n::text("account-http-warning")));
  form->addWidget(warning_);

  auto* login_section = new QVBoxLayout;
  login_section->setSpacing(6);
  login_caption_ = caption("");
  login_section->addWidget(login_caption_);
  login_ = input("tp-login");
  login_section->addWidget(login_);
  form->addLayout(login_section);

  auto* password_section = new QVBoxLayout;
  password_section->setSpacing(6);
  password_section->addWidget(caption(i18n::text("account-password-label")));
  password_ = input("tp-password");
  password_->setEchoMode(QLineEdit::Password);
  password_section->addWidget(password_);
  QLabel* hint = small_line("tp-password-hint", colours.muted);
  hint->setText(qs(i18n::text("account-password-hint")));
  password_section->addWidget(hint);
  form->addLayout(password_section);

  failure_detail_ = new kit::FailureDetail(
      {.row = "tp-failure", .text = "tp-failure-text", .key = "tp-technical", .detail = "tp-technical-detail"});
  form->addWidget(failure_detail_);
  stack->addWidget(form_);

  choice_ = new QWidget;
  auto* choice = column_of(choice_, 6);
  choice->addWidget(caption(i18n::text("account-choose-character")));
  character_rows_ = new QVBoxLayout;
  character_rows_->setSpacing(0);
  choice->addLayout(character_rows_);
  stack->addWidget(choice_);
  column()->addWidget(body);

  cancel_ = new key::KeyButton;
  go_ = new key::KeyButton;
  footer()->addWidget(cancel_);
  footer()->addWidget(go_);

  for (QLineEdit* field : {login_, password_}) {
    field->installEventFilter(this);
    connect(field, &QLineEdit::returnPressed, this, [this] { submit(); });
    connect(field, &QLineEdit::textChanged, this, [this] {
      failure_.reset();
      refresh();
    });
  }
  setFocusProxy(login_);
  rebuild_rows();
  refresh();
}

ThirdPartyDialog::~ThirdPartyDialog() {
  // A dialog destroyed while choosing must not leave the core holding live tokens.
  abandon();
  password_->clear();
}

bool ThirdPartyDialog::open(ThirdPartyDialog* dialog, QWidget* window) {
  if (kit::OverlayRoot::open_on(window, dialog) == nullptr) return false;
  dialog->login_->setFocus(Qt::OtherFocusReason);
  return true;
}

std::optional<intent::SignIn> ThirdPartyDialog::request() const {
  if (server_ >= servers_.size()) return std::nullopt;
  std::string login(tervane_text::trim(login_->text().toStdString()));
  std::string password = password_->text().toStdString();
  if (login.empty() || password.empty()) return std::nullopt;
  return intent::SignIn{
      .address = servers_[server_].address, .login = std::move(login), .password = std::move(password)};
}

void ThirdPartyDialog::submit() {
  if (!std::holds_alternative<phase::Editing>(phase_)) return;
  auto wanted = request();
  if (!wanted) return;
  phase_ = phase::SigningIn{};
  failure_.reset();
  refresh();
  if (send_) send_(ThirdPartyIntent(std::move(*wanted)));
}

void ThirdPartyDialog::go() {
  auto* choosing = std::get_if<phase::Choosing>(&phase_);
  if (choosing == nullptr) {
    submit();
    return;
  }
  intent::Choose chosen{.profile = choosing->characters.at(choosing->chosen).id, .pending = choosing->pending};
  phase_ = phase::SigningIn{};
  refresh();
  if (send_) send_(ThirdPartyIntent(chosen));
}

void ThirdPartyDialog::cancel() {
  if (std::holds_alternative<phase::SigningIn>(phase_)) return;
  abandon();
  close_self();
}

void ThirdPartyDialog::dismiss() { cancel(); }

void ThirdPartyDialog::abandon() {
  auto* choosing = std::get_if<phase::Choosing>(&phase_);
  if (choosing == nullptr) return;
  const std::uint64_t pending = choosing->pending;
  phase_ = phase::Editing{};
  if (send_) send_(ThirdPartyIntent(intent::Abandon{.pending = pending}));
}

void ThirdPartyDialog::close_self() {
  password_->clear();
  kit::close_dialog_of(this);
}

void ThirdPartyDialog::choose_server(std::size_t row) {
  if (row >= servers_.size() || std::holds_alternative<phase::Choosing>(phase_)) return;
  server_ = row;
  failure_.reset();
  rebuild_rows();
  refresh();
}

void ThirdPartyDialog::choose_character(std::size_t row) {
  auto* choosing = std::get_if<phase::Choosing>(&phase_);
  if (choosing == nullptr || row >= choosing->characters.size()) return;
  choosing->chosen = row;
  rebuild_rows();
}

void ThirdPartyDialog::failed(const live::AccountFailure& failure) {
  phase_ = phase::Editing{};
  failure_ = failure;
  rebuild_rows();
  refresh();
}

bool ThirdPartyDialog::characters_arrived(std::vector<Profile> characters, std::uint64_t pending) {
  if (!std::holds_alternative<phase::SigningIn>(phase_) || characters.empty()) return false;
  phase_ = phase::Choosing{.characters = std::move(characters), .pending = pending, .chosen = 0};
  rebuild_rows();
  refresh();
  return true;
}

void ThirdPartyDialog::request_close() {
  phase_ = phase::Editing{};
  close_self();
}

void ThirdPartyDialog::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Escape) {
    dismiss();
    event->accept();
    return;
  }
  if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) &&
      std::holds_alternative<phase::Choosing>(phase_)) {
    event->accept();
    return;  // only the go key confirms a character
  }
  kit::DialogPanel::keyPressEvent(event);
}

bool ThirdPartyDialog::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape &&
      (watched == login_ || watched == password_)) {
    dismiss();
    return true;
  }
  return kit::DialogPanel::eventFilter(watched, event);
}

void ThirdPartyDialog::rebuild_rows() {
  QPointer<ThirdPartyDialog> self(this);
  // Rows keep their full height however tight the dialog is laid out.
  const auto sized = [](QWidget* row) {
    row->setFixedHeight(row->sizeHint().height());
    return row;
  };
  clear_layout(server_rows_);
  for (std::size_t row = 0; row < servers_.size(); ++row) {
    const AuthServer& server = servers_[row];
    server_rows_->addWidget(sized(new kit::LedOption("tp-server-" + std::to_string(row),
                                                     server.name.value_or(server.address), row == server_, [self, row] {
                                                       if (self) self->choose_server(row);
                                                     })));
  }
  clear_layout(character_rows_);
  if (const auto* choosing = std::get_if<phase::Choosing>(&phase_)) {
    for (std::size_t row = 0; row < choosing->characters.size(); ++row) {
      character_rows_->addWidget(sized(new kit::LedOption(
          "tp-character-" + std::to_string(row), choosing->characters[row].name, row == choosing->chosen, [self, row] {
            if (self) self->choose_character(row);
          })));
    }
  }
}

void ThirdPartyDialog::refresh() {
  const bool signing_in = std::holds_alternative<phase::SigningIn>(phase_);
  const bool choosing = std::holds_alternative<phase::Choosing>(phase_);
  const AuthServer* chosen = server_ < servers_.size() ? &servers_[server_] : nullptr;
  form_->setVisible(!choosing);
  choice_->setVisible(choosing);
  warning_->setVisible(chosen != nullptr && chosen->is_insecure());
  login_caption_->setText(
      qs(i18n::text(chosen != nullptr && chosen->non_email_login ? "account-login-username" : "account-login-email")));
  login_->setEnabled(!signing_in);
  password_->setEnabled(!signing_in);

  QPointer<ThirdPartyDialog> self(this);
  manage_->apply(key::KeySpec(kit::ghost("tp-manage", i18n::text("account-server-add-menu"), [self] {
                   if (self && self->send_) self->send_(ThirdPartyIntent(intent::ManageServers{}));
                 })).disabled(signing_in));

  failure_detail_->show(failure_ ? std::optional(kit::FailureDetail::Failure{failure_->message, failure_->technical})
                                 : std::nullopt);

  close_->apply(key::KeySpec(close_->spec()).disabled(signing_in));
  close_->setVisible(!signing_in);
  std::function<void()> cancel_press;
  if (!signing_in) {
    cancel_press = [self] {
      if (self) self->cancel();
    };
  }
  cancel_->apply(key::KeySpec("tp-cancel")
                     .label(i18n::text("common-cancel"))
                     .kind(key::KeyFace::White)
                     .disabled(signing_in)
                     .on_click(std::move(cancel_press)));
  const bool can_go = choosing || (!signing_in && request().has_value());
  std::function<void()> go_press;
  if (can_go) {
    go_press = [self] {
      if (self) self->go();
    };
  }
  go_->apply(key::KeySpec("tp-go")
                 .label(i18n::text(choosing ? "account-choose-character-action" : "account-sign-in-action"))
                 .kind(key::KeyFace::Orange)
                 .disabled(!can_go)
                 .busy(signing_in)
                 .on_click(std::move(go_press)));
  if (auto* root = kit::OverlayRoot::of(window()); root != nullptr && root->dialog() == this) {
    adjustSize();
    root->refit();
  }
}

}  // namespace tervane_ui::third_party_login
