/*
 * Builds the dialog's widgets once in the constructor and from then on changes only what they
 * show. Three pieces of state decide that: the rows, the lookup (idle, finding or found) and an
 * optional failure. The methods that change them finish with `refresh`, which derives visibility,
 * texts and key handlers from scratch, so no widget has to be kept in step by hand. Requests leave
 * as intents through `send_` and change no rows here. The rows change only when `listed` delivers
 * a new list, and `rebuild_rows` must follow such a change because `refresh` doesn't touch the row
 * widgets.
 */
#include "tervane_ui/auth_servers/servers_dialog.hpp"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QVBoxLayout>
#include <algorithm>
#include <string>
#include <utility>

#include "tervane_text/characters.hpp"
#include "tervane_ui/i18n/texts.hpp"
#include "tervane_ui/key/key.hpp"
#include "tervane_ui/kit/controls.hpp"
#include "tervane_ui/kit/overlay.hpp"
#include "tervane_ui/kit/style.hpp"
#include "tervane_ui/live/words.hpp"
#include "tervane_ui/qt_text.hpp"

namespace tervane_ui::auth_servers {
namespace {

using tervane_core::accounts::yggdrasil::AuthServer;

// Plain text format keeps markup in a server's name or a failure message from being interpreted,
// so it shows as typed. Word wrap makes the label's height depend on its text, which is one reason
// `refresh` has to fit the dialog again after setting texts.
QLabel* text_line(std::string_view id, float size, kit::Color color, int weight = 400) {
  auto* label = new QLabel;
  label->setObjectName(qs(id));
  label->setTextFormat(Qt::PlainText);
  label->setWordWrap(true);
  label->setFont(kit::ui_font(kit::rem(size), weight));
  label->setStyleSheet(kit::colour_rule(color));
  return label;
}

// The margins are zeroed because a new layout otherwise takes the style's default ones, which
// would indent each nested box further.
QVBoxLayout* column_of(QWidget* box, int spacing) {
  auto* layout = new QVBoxLayout(box);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(spacing);
  return layout;
}

// The built-in wording wins over the count: a built-in row with 3 accounts shows its address as
// built in and doesn't mention the 3. Other rows show the count from 1 upwards, and just the
// address at 0.
std::string row_detail(const ServerRow& row) {
  if (row.builtin) return i18n::current_loader().format("account-server-builtin", {{"url", row.url}});
  if (row.accounts > 0) {
    return i18n::current_loader().format("account-server-accounts",
                                         {{"url", row.url}, {"count", live::count_arg(row.accounts)}});
  }
  return row.url;
}

// The result is a string of its own, built before the temporary from `toStdString` ends with the
// statement.
std::string trimmed(const QLineEdit* input) { return std::string(tervane_text::trim(input->text().toStdString())); }

}  // namespace

// Widgets are created without a parent and get one when their layout belongs to a widget, which
// then owns them. All the member pointers must be set before the closing `refresh`, which
// dereferences them unconditionally.
ServersDialog::ServersDialog(Send send, std::vector<ServerRow> rows, QWidget* parent)
    : kit::DialogPanel("servers-dialog", i18n::text("account-server-label"), width_px, parent),
      send_(std::move(send)),
      rows_(std::move(rows)) {
  const kit::Body colours = kit::body();
  close_ = add_close("servers-close-x", [this] { close(); });

  auto* body = new QWidget;
  body->setObjectName(QStringLiteral("auth-servers"));
  auto* stack = column_of(body, static_cast<int>(kit::rem(0.75f)));

  auto* list = new QWidget;
  list->setObjectName(QStringLiteral("server-list"));
  list->setAttribute(Qt::WA_StyledBackground);
  // The selector names this one widget, so the border isn't inherited by the rows and labels
  // inside it. The styled background attribute above lets a plain QWidget paint what the rule
  // describes.
  list->setStyleSheet(QStringLiteral("#server-list { border: 1px solid %1; border-radius: 6px; }")
                          .arg(kit::qcolor(colours.hairline).name(QColor::HexArgb)));
  row_list_ = column_of(list, 0);
  // Replaces the zero margins `column_of` has just set, to keep the rows off the border.
  row_list_->setContentsMargins(10, 4, 6, 4);
  stack->addWidget(list);

  QLabel* add_title = text_line("server-add-title", 0.875f, colours.ink, 500);
  add_title->setText(qs(i18n::text("account-server-add-title")));
  stack->addWidget(add_title);
  auto* find_line = new QHBoxLayout;
  find_line->setSpacing(static_cast<int>(kit::rem(0.5f)));
  input_ = new QLineEdit;
  input_->setObjectName(QStringLiteral("server-address"));
  input_->setPlaceholderText(qs(i18n::text("account-server-address-placeholder")));
  input_->setFont(kit::ui_font(kit::rem(0.875f)));
  find_line->addWidget(input_, 1);
  find_ = new key::KeyButton;
  find_line->addWidget(find_);
  stack->addLayout(find_line);

  found_ = new QWidget;
  found_->setObjectName(QStringLiteral("server-found"));
  auto* found = column_of(found_, 2);
  found_name_ = text_line("server-found-name", 0.875f, colours.ink, 500);
  found_address_ = text_line("server-found-address", 0.75f, colours.muted);
  found_warning_ = text_line("server-insecure", 0.75f, colours.danger_text);
  found_warning_->setText(qs(i18n::text("account-http-warning")));
  found_listed_ = text_line("server-listed", 0.75f, colours.muted);
  found_listed_->setText(qs(i18n::text("account-server-already-listed")));
  found->addWidget(found_name_);
  found->addWidget(found_address_);
  found->addWidget(found_warning_);
  found->addWidget(found_listed_);
  add_ = new key::KeyButton;
  auto* add_line = new QHBoxLayout;
  add_line->addWidget(add_);
  // The stretch takes the spare width, leaving the Add key at its natural size.
  add_line->addStretch(1);
  found->addLayout(add_line);
  stack->addWidget(found_);

  failure_row_ = new QWidget;
  failure_row_->setObjectName(QStringLiteral("server-failure"));
  auto* failure_column = column_of(failure_row_, 4);
  auto* failure_line = new QHBoxLayout;
  failure_text_ = text_line("server-failure-text", 0.8125f, colours.danger_text);
  failure_line->addWidget(failure_text_, 1);
  technical_ = new key::KeyButton;
  // A long message wraps over several lines; top alignment keeps the key beside the first one.
  failure_line->addWidget(technical_, 0, Qt::AlignTop);
  failure_column->addLayout(failure_line);
  technical_text_ = text_line("server-technical-detail", 0.75f, colours.muted);
  technical_text_->setFont(kit::mono_font(kit::rem(0.75f)));
  technical_text_->setTextInteractionFlags(Qt::TextSelectableByMouse);
  failure_column->addWidget(technical_text_);
  stack->addWidget(failure_row_);
  column()->addWidget(body);

  close_key_ = new key::KeyButton;
  footer()->addWidget(close_key_);

  // The focused line edit gets key presses before the dialog does, so Escape typed there is caught
  // by `eventFilter`.
  input_->installEventFilter(this);
  connect(input_, &QLineEdit::returnPressed, this, [this] { locate(); });
  // Editing drops a found server, since Add would otherwise send one that no longer belongs to the
  // typed address. A running lookup is left in place: only `Found` is turned back to `Idle`.
  connect(input_, &QLineEdit::textChanged, this, [this] {
    failure_.reset();
    technical_open_ = false;
    if (std::holds_alternative<lookup::Found>(lookup_)) lookup_ = lookup::Idle{};
    refresh();
  });
  setFocusProxy(input_);
  rebuild_rows();
  refresh();
}

ServersDialog::~ServersDialog() = default;

// After a false answer the dialog must not be used again, so the focus is set only once the
// overlay has accepted it.
bool ServersDialog::open(ServersDialog* dialog, QWidget* window) {
  if (kit::OverlayRoot::open_on(window, dialog, kit::OverlayRoot::Placement::Over) == nullptr) return false;
  dialog->input_->setFocus(Qt::OtherFocusReason);
  return true;
}

// The lookup becomes `Finding` before the intent is sent, because `located` accepts an answer only
// in that state; even an answer given from inside `send_` is then taken. An address of blanks
// alone trims to nothing and sends nothing.
void ServersDialog::locate() {
  std::string address = trimmed(input_);
  if (address.empty() || std::holds_alternative<lookup::Finding>(lookup_)) return;
  lookup_ = lookup::Finding{};
  failure_.reset();
  technical_open_ = false;
  refresh();
  if (send_) send_(ServerIntent(intent::Locate{.address = std::move(address)}));
}

// `listed` and `change_failed` both end a running lookup, so an answer that comes after either of
// them is refused here. On failure the typed address stays in the input, ready for another try.
bool ServersDialog::located(const std::expected<AuthServer, live::AccountFailure>& result) {
  if (!std::holds_alternative<lookup::Finding>(lookup_)) return false;
  if (result) {
    lookup_ = lookup::Found{.server = *result};
  } else {
    lookup_ = lookup::Idle{};
    failure_ = result.error();
    technical_open_ = false;
  }
  refresh();
  return true;
}

// The rows are replaced before the input is cleared, as the change handler refreshes and compares
// against them. Clearing an input that is already empty emits no signal, and the handler never
// ends a `Finding` state, so the lookup and failure are reset explicitly as well.
void ServersDialog::listed(std::vector<ServerRow> rows) {
  rows_ = std::move(rows);
  input_->clear();  // its change handler resets a found server and the failure
  lookup_ = lookup::Idle{};
  failure_.reset();
  rebuild_rows();
  refresh();
}

// A found server survives the failure, so its Add key stays available for another attempt; only a
// running lookup is ended. The technical text starts folded for each new failure.
void ServersDialog::change_failed(const live::AccountFailure& failure) {
  failure_ = failure;
  technical_open_ = false;
  if (std::holds_alternative<lookup::Finding>(lookup_)) lookup_ = lookup::Idle{};
  refresh();
}

// The comparison is exact: an address that differs from a row's only by a trailing slash counts as
// not listed.
bool ServersDialog::found_is_listed() const {
  const auto* found = std::get_if<lookup::Found>(&lookup_);
  return found != nullptr &&
         std::ranges::any_of(rows_, [&](const ServerRow& row) { return row.url == found->server.address; });
}

// Repeats the conditions under which `refresh` shows the Add key, because the method is public and
// can be called without it. The row itself appears only once `listed` brings it.
void ServersDialog::add() {
  const auto* found = std::get_if<lookup::Found>(&lookup_);
  if (found == nullptr || found_is_listed()) return;
  if (send_) send_(ServerIntent(intent::Add{.server = found->server}));
}

// Nothing is removed here: the intent goes out when the alert is confirmed. An index past the end,
// such as 3 with three rows, and a built-in row are ignored.
void ServersDialog::ask_remove(std::size_t row) {
  if (row >= rows_.size() || rows_[row].builtin) return;
  const ServerRow& shown = rows_[row];
  const std::string body = shown.accounts > 0
                               ? i18n::current_loader().format("account-server-remove-body-accounts",
                                                               {{"count", live::count_arg(shown.accounts)}})
                               : std::string(i18n::text("account-server-remove-body"));
  // The confirmation runs later, when the dialog may be gone or its rows replaced. The guarded
  // pointer covers the first case; the copied url covers the second, where an index could name a
  // different server.
  QPointer<ServersDialog> self(this);
  kit::open_alert(window(), kit::AlertSpec{.id = "server-remove-dialog",
                                           .title = i18n::current_loader().format("account-server-remove-title",
                                                                                  {{"name", shown.name}}),
                                           .body = body,
                                           .confirm = std::string(i18n::text("common-remove")),
                                           .confirmed =
                                               [self, url = shown.url] {
                                                 if (self && self->send_)
                                                   self->send_(ServerIntent(intent::Remove{.url = url}));
                                               },
                                           .over_dialog = true});
}

// Refuses while a lookup runs, matching the hidden corner key.
void ServersDialog::close() {
  if (std::holds_alternative<lookup::Finding>(lookup_)) return;
  kit::close_dialog_of(this);
}

// Escape is accepted even when `close` refuses, so it doesn't travel on to a parent widget.
void ServersDialog::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Escape) {
    close();
    event->accept();
    return;
  }
  kit::DialogPanel::keyPressEvent(event);
}

// Returning true consumes the key before the input sees it, again whether or not `close` did
// anything. Everything else goes to the base class.
bool ServersDialog::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape &&
      watched == input_) {
    close();
    return true;
  }
  return kit::DialogPanel::eventFilter(watched, event);
}

void ServersDialog::rebuild_rows() {
  const kit::Body colours = kit::body();
  // `takeAt` hands over the layout item, which has to be deleted here, and deleting it doesn't
  // delete its widget. The widget goes through `deleteLater`, so a handler still running inside a
  // row isn't destroyed under itself.
  while (QLayoutItem* item = row_list_->takeAt(0)) {
    if (QWidget* widget = item->widget()) {
      widget->hide();  // drawn until deleted otherwise
      widget->deleteLater();
    }
    delete item;
  }
  QPointer<ServersDialog> self(this);
  for (std::size_t index = 0; index < rows_.size(); ++index) {
    const ServerRow& row = rows_[index];
    auto* line = new QWidget;
    line->setObjectName(qs("server-row-" + std::to_string(index)));
    auto* layout = new QHBoxLayout(line);
    layout->setContentsMargins(0, 6, 0, 6);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    QLabel* label = text_line("server-row-name", 0.875f, colours.ink, 500);
    label->setText(qs(row.name));
    QLabel* detail = text_line("server-row-detail", 0.75f, colours.muted);
    detail->setText(qs(row_detail(row)));
    texts->addWidget(label);
    texts->addWidget(detail);
    layout->addLayout(texts, 1);
    if (!row.builtin) {
      layout->addWidget(
          new key::KeyButton(kit::ghost("server-remove-" + std::to_string(index), i18n::text("common-remove"),
                                        [self, index] {
                                          if (self) self->ask_remove(index);
                                        })),
          0, Qt::AlignVCenter);
    }
    row_list_->addWidget(line);
  }
}

// Safe to repeat at any time after construction, as each call works only from the current state
// and never alters it.
void ServersDialog::refresh() {
  const bool finding = std::holds_alternative<lookup::Finding>(lookup_);
  QPointer<ServersDialog> self(this);
  input_->setEnabled(!finding);
  // The same test as in `locate`, so the key is enabled exactly when a press would send something.
  // Otherwise the handler stays empty.
  const bool can_find = !finding && !trimmed(input_).empty();
  std::function<void()> find_press;
  if (can_find) {
    find_press = [self] {
      if (self) self->locate();
    };
  }
  find_->apply(key::KeySpec("server-find")
                   .label(i18n::text("account-server-find"))
                   .kind(key::KeyFace::White)
                   .disabled(!can_find)
                   .busy(finding)
                   .on_click(std::move(find_press)));

  const auto* found = std::get_if<lookup::Found>(&lookup_);
  found_->setVisible(found != nullptr);
  if (found != nullptr) {
    // A server without a name shows its address on both lines.
    found_name_->setText(qs(found->server.name.value_or(found->server.address)));
    found_address_->setText(qs(found->server.address));
    found_warning_->setVisible(found->server.is_insecure());
    const bool listed = found_is_listed();
    found_listed_->setVisible(listed);
    add_->setVisible(!listed);
    // Applied only while a server is found; at other times the whole box around the key is hidden.
    add_->apply(key::KeySpec("server-add").label(i18n::text("common-add")).kind(key::KeyFace::Orange).on_click([self] {
      if (self) self->add();
    }));
  }

  failure_row_->setVisible(failure_.has_value());
  if (failure_) {
    failure_text_->setText(qs(failure_->message));
    technical_text_->setText(qs(failure_->technical));
  }
  // Needs both a failure and the open flag, so a flag left set can't show the text of an earlier
  // failure.
  technical_text_->setVisible(failure_.has_value() && technical_open_);
  technical_->apply(kit::ghost("server-technical", i18n::text("common-technical-details"), [self] {
    if (!self) return;
    self->technical_open_ = !self->technical_open_;
    self->refresh();
  }));

  close_->setVisible(!finding);
  close_key_->apply(
      key::KeySpec("servers-close").label(i18n::text("common-close")).kind(key::KeyFace::White).on_click([self] {
        if (self) kit::close_dialog_of(self.data());
      }));
  // Showing or hiding parts changes the height the dialog needs, so it is resized first and the
  // overlay then places it by the new size. This is skipped unless the window's overlay currently
  // shows this very dialog.
  if (auto* root = kit::OverlayRoot::of(window()); root != nullptr && root->dialog() == this) {
    adjustSize();
    root->refit();
  }
}

}  // namespace tervane_ui::auth_servers
