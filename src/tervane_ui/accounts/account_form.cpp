#include "tervane_ui/accounts/account_form.hpp"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPointer>
#include <QVBoxLayout>

#include "tervane_core/accounts/account.hpp"
#include "tervane_text/characters.hpp"
#include "tervane_ui/i18n/texts.hpp"
#include "tervane_ui/key/key.hpp"
#include "tervane_ui/kit/controls.hpp"
#include "tervane_ui/kit/failure_detail.hpp"
#include "tervane_ui/kit/overlay.hpp"
#include "tervane_ui/kit/rows.hpp"
#include "tervane_ui/kit/style.hpp"
#include "tervane_ui/live/words.hpp"
#include "tervane_ui/qt_text.hpp"

namespace tervane_ui::accounts {
namespace {

QLabel* caption(std::string_view text) {
  auto* label = new QLabel(qs(text));
  label->setTextFormat(Qt::PlainText);
  label->setFont(kit::ui_font(kit::rem(0.875f), 500));
  label->setStyleSheet(kit::colour_rule(kit::body().ink));
  return label;
}

QLabel* small_line(std::string_view id) {
  auto* label = new QLabel;
  label->setObjectName(qs(id));
  label->setTextFormat(Qt::PlainText);
  label->setWordWrap(true);
  label->setFont(kit::ui_font(kit::rem(0.75f)));
  return label;
}

QLineEdit* input(std::string_view id, std::string_view placeholder) {
  auto* field = new QLineEdit;
  field->setObjectName(qs(id));
  field->setPlaceholderText(qs(placeholder));
  field->setFont(kit::ui_font(kit::rem(0.875f)));
  return field;
}

std::string name_help(bool first) {
  return i18n::current_loader().format(first ? "account-name-help-first" : "account-name-help",
                                       {{"count", live::count_arg(tervane_core::accounts::ProfileError::name_limit)}});
}

}  // namespace

AccountForm::AccountForm(Send send, bool first, bool ready, QWidget* parent)
    : kit::DialogPanel("account-form-dialog", i18n::text("account-add-offline"), width_px, parent),
      send_(std::move(send)),
      first_(first),
      ready_(ready) {
  close_ = add_close("account-close", [this] { dismiss(); });

  auto* body = new QWidget;
  body->setObjectName(QStringLiteral("account-form"));
  auto* stack = new QVBoxLayout(body);
  stack->setContentsMargins(0, 0, 0, 0);
  stack->setSpacing(static_cast<int>(kit::rem(0.75f)));

  auto* name_section = new QVBoxLayout;
  name_section->setSpacing(6);
  name_section->addWidget(caption(i18n::text("account-name-label")));
  name_input_ = input("account-name", i18n::text("account-name-placeholder"));
  name_section->addWidget(name_input_);
  name_line_ = small_line("account-name-line");
  name_section->addWidget(name_line_);
  stack->addLayout(name_section);

  advanced_key_ = new key::KeyButton;
  auto* advanced_row = new QHBoxLayout;
  advanced_row->setContentsMargins(0, 0, 0, 0);
  advanced_row->addWidget(advanced_key_);
  advanced_row->addStretch(1);
  stack->addLayout(advanced_row);

  uuid_section_ = new QWidget;
  auto* uuid_column = new QVBoxLayout(uuid_section_);
  uuid_column->setContentsMargins(0, 0, 0, 0);
  uuid_column->setSpacing(6);
  auto* uuid_head = new QHBoxLayout;
  uuid_head->setContentsMargins(0, 0, 0, 0);
  uuid_head->setSpacing(2);
  uuid_head->addWidget(caption("UUID"));
  uuid_head->addWidget(new key::KeyButton(kit::info("account-uuid-info", i18n::text("account-uuid-help"))));
  uuid_head->addStretch(1);
  uuid_column->addLayout(uuid_head);
  uuid_input_ = input("account-uuid", i18n::text("account-uuid-placeholder"));
  uuid_column->addWidget(uuid_input_);
  uuid_problem_ = small_line("account-uuid-problem");
  uuid_problem_->setText(qs(i18n::text("account-uuid-problem")));
  uuid_problem_->setStyleSheet(kit::colour_rule(kit::body().danger_text));
  uuid_column->addWidget(uuid_problem_);
  stack->addWidget(uuid_section_);

  failure_detail_ = new kit::FailureDetail({.row = "account-failure",
                                            .text = "account-failure-text",
                                            .key = "account-technical",
                                            .detail = "account-technical-detail"});
  stack->addWidget(failure_detail_);
  column()->addWidget(body);

  cancel_ = new key::KeyButton;
  add_ = new key::KeyButton;
  footer()->addWidget(cancel_);
  footer()->addWidget(add_);

  for (QLineEdit* field : {name_input_, uuid_input_}) {
    field->installEventFilter(this);
    connect(field, &QLineEdit::returnPressed, this, [this] { submit(); });
    connect(field, &QLineEdit::textChanged, this, [this] {
      failure_.reset();
      refresh();
    });
  }
  setFocusProxy(name_input_);
  refresh();
}

AccountForm::~AccountForm() = default;

bool AccountForm::open(AccountForm* form, QWidget* window) {
  kit::OverlayRoot* root = kit::OverlayRoot::open_on(window, form);
  if (root == nullptr) return false;
  // A click on the dimmed window around the form closes it, as Escape does.
  root->installEventFilter(form);
  form->name_input_->setFocus(Qt::OtherFocusReason);
  return true;
}

std::pair<std::string, std::string> AccountForm::typed() const {
  return {name_input_->text().toStdString(), uuid_input_->text().toStdString()};
}

std::optional<AccountRequest> AccountForm::request() const {
  const auto [name, uuid] = typed();
  return request_from(name, uuid, advanced_);
}

void AccountForm::submit() {
  if (submitting_ || !ready_) return;
  auto wanted = request();
  if (!wanted) return;
  submitting_ = true;
  failure_.reset();
  refresh();
  if (send_) send_(std::move(*wanted));
}

void AccountForm::fail(const live::AccountFailure& failure) {
  submitting_ = false;
  failure_ = failure;
  refresh();
  name_input_->setFocus(Qt::OtherFocusReason);
}

void AccountForm::finish() {
  submitting_ = false;
  refresh();
  kit::close_dialog_of(this);
}

void AccountForm::toggle_advanced() {
  advanced_ = !advanced_;
  refresh();
}

void AccountForm::dismiss() {
  if (submitting_) return;
  kit::close_dialog_of(this);
}

void AccountForm::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Escape) {
    dismiss();
    event->accept();
    return;
  }
  kit::DialogPanel::keyPressEvent(event);
}

bool AccountForm::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape &&
      (watched == name_input_ || watched == uuid_input_)) {
    dismiss();
    return true;
  }
  if (event->type() == QEvent::MouseButtonPress && watched == parentWidget()) {
    const QPoint at = static_cast<QMouseEvent*>(event)->position().toPoint();
    if (!geometry().contains(at)) {
      dismiss();
      return true;
    }
  }
  return kit::DialogPanel::eventFilter(watched, event);
}

void AccountForm::refresh() {
  const kit::Body colours = kit::body();
  const auto [name, uuid] = typed();
  const bool named = !tervane_text::trim(name).empty();
  const auto problem = named ? name_problem(name) : std::nullopt;
  name_line_->setText(qs(problem ? *problem : name_help(first_)));
  name_line_->setStyleSheet(kit::colour_rule(problem ? colours.danger_text : colours.muted));

  QPointer<AccountForm> self(this);
  advanced_key_->apply(kit::ghost("account-advanced",
                                  i18n::text(advanced_ ? "account-advanced-collapse" : "account-advanced-expand"),
                                  [self] {
                                    if (self) self->toggle_advanced();
                                  })
                           .icon(advanced_ ? assets::UiIcon::ChevronUp : assets::UiIcon::ChevronDown));
  uuid_section_->setVisible(advanced_);
  uuid_problem_->setVisible(uuid_refused(uuid));

  failure_detail_->show(failure_ ? std::optional(kit::FailureDetail::Failure{failure_->message, failure_->technical})
                                 : std::nullopt);

  name_input_->setEnabled(!submitting_);
  uuid_input_->setEnabled(!submitting_);
  // A disabled key runs nothing, so no handler is needed while one is shown disabled.
  close_->apply(key::KeySpec(close_->spec()).disabled(submitting_));
  cancel_->apply(key::KeySpec("account-cancel")
                     .label(i18n::text("common-cancel"))
                     .kind(key::KeyFace::White)
                     .disabled(submitting_)
                     .on_click([self] {
                       if (self) self->dismiss();
                     }));
  const bool can_add = ready_ && request().has_value();
  add_->apply(key::KeySpec("account-add")
                  .label(i18n::text("common-add"))
                  .kind(key::KeyFace::Orange)
                  .disabled(!can_add && !submitting_)
                  .busy(submitting_)
                  .on_click([self] {
                    if (self) self->submit();
                  }));
  if (auto* root = kit::OverlayRoot::of(window()); root != nullptr && root->dialog() == this) {
    adjustSize();
    root->refit();
  }
}

}  // namespace tervane_ui::accounts
