// The replace dialog as a studio form: its commit, the commit key's label and the footer with
// the scheme menu, the save key with its naming popover and the current scheme's name.
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

#include "tervane_text/characters.hpp"
#include "tervane_ui/i18n/texts.hpp"
#include "tervane_ui/key/key.hpp"
#include "tervane_ui/kit/popover.hpp"
#include "tervane_ui/kit/style.hpp"
#include "tervane_ui/qt_text.hpp"
#include "tervane_ui/schematic_studio/dialogs/replace/render.hpp"
#include "tervane_ui/schematic_studio/dialogs/replace/replace_dialog.hpp"
#include "tervane_ui/schematic_studio/tree.hpp"

namespace tervane_ui::schematic_studio::dialogs::replace {

// Takes what follows the last slash: "a/b/tower" gives "tower", a path without a slash is taken
// whole, and one that ends in a slash gives an empty name. The cut of ten characters relies on
// is_schematic accepting only names with an ending of that length.
std::string file_text(std::string_view path) {
  const auto slash = path.rfind('/');
  std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
  if (is_schematic(name)) name.remove_suffix(10);
  return std::string(name);
}

// get_if gives null unless the preview holds a finished count, so the dialog is not ready while
// one is pending, nor when the count is zero.
bool ReplaceDialog::ready() const {
  const auto* counted = std::get_if<Counted>(&preview_);
  return counted && counted->total > 0;
}

std::string ReplaceDialog::commit_label() const {
  if (const auto* counted = std::get_if<Counted>(&preview_); counted && counted->total > 0) {
    return i18n::current_loader().format("studio-replace-commit-count",
                                         {{"count", static_cast<std::int64_t>(counted->total)}});
  }
  return i18n::said("studio-replace-commit");
}

void ReplaceDialog::commit(QWidget* /*window*/) {
  auto mapping = plan();
  auto rows = scheme_rows();
  // Leaves before anything is recorded or sent, so a commit with incomplete rows has no effect.
  if (!mapping || !rows) return;
  auto catalog = catalog_.ready();

  // The targets are recorded before the request goes out, so they are remembered whatever its
  // outcome. The record is built from copies; schemes_ and recent_ are not changed here.
  std::vector<std::string> used;
  for (const auto& row : *rows) used.push_back(row.target);
  ReplaceSchemes record{schemes_, recent_};
  record.used(used);
  if (setup_.save_schemes) setup_.save_schemes(std::move(record));
  if (!setup_.submit) return;

  // The describing callback gets the write's count and runs later, so all it needs is copied out
  // now. It captures no dialog and depends on neither its lifetime nor later edits.
  std::optional<std::string> scheme = current_scheme_;
  std::optional<std::pair<std::string, std::string>> single;
  if (rows->size() == 1) single = std::pair{state_text(rows->front().source, rows->front().properties), rows->front().target};
  const auto row_count = static_cast<std::int64_t>(rows->size());
  const std::string file = file_text(setup_.opened.file);
  setup_.submit(submission_, std::nullopt, writes::replace_step(std::move(*mapping), std::move(catalog)),
                [scheme, single, row_count, file](std::uint64_t n) {
                  const auto& loader = i18n::current_loader();
                  const auto count = static_cast<std::int64_t>(n);
                  std::string summary;
                  // A scheme's name wins even when the scheme has one row. Without a scheme, one
                  // row is described by its source and target, and several by their number: 2 rows
                  // and n = 12 give the "rows" text with rows 2 and count 12.
                  if (scheme) {
                    summary = loader.format("studio-replace-summary-scheme", {{"name", *scheme}, {"count", count}});
                  } else if (single) {
                    summary = loader.format("studio-replace-summary",
                                            {{"source", single->first}, {"target", single->second}, {"count", count}});
                  } else {
                    summary = loader.format("studio-replace-summary-rows", {{"rows", row_count}, {"count", count}});
                  }
                  return Described{"replace", std::move(summary),
                                   loader.format("studio-replaced", {{"count", count}, {"file", file}})};
                });
}

QWidget* ReplaceDialog::make_view(QWidget* /*window*/) { return new ReplaceView(this); }

namespace {

// The footer's start: scheme menu, save key with its naming popover, current scheme. Made once
// per dialog and brought up to date whenever the frame asks for it.
class SchemeFooter final : public QWidget {
 public:
  // Makes the controls and the lasting connections only. Labels, the menu and click handlers come
  // from sync, which must run before the footer is of use.
  explicit SchemeFooter(ReplaceDialog* dialog) : dialog_(dialog) {
    setObjectName(QStringLiteral("studio-replace-footer"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(static_cast<int>(kit::rem(0.5f)));
    pick_ = new key::KeyButton(key::KeySpec("studio-replace-scheme-pick"));
    save_ = new key::KeyButton(key::KeySpec("studio-replace-scheme-save"));
    current_ = new QLabel;
    current_->setObjectName(QStringLiteral("studio-replace-scheme-current"));
    current_->setTextFormat(Qt::PlainText);
    current_->setFont(kit::ui_font(kit::rem(0.875f)));
    current_->setMinimumWidth(40);
    // With the Ignored policy the label's text does not count towards its wanted width, so a long
    // scheme name cannot widen the footer. The label takes the space that is left, and elide fits
    // the text to it.
    current_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    row->addWidget(pick_, 0, Qt::AlignVCenter);
    row->addWidget(save_, 0, Qt::AlignVCenter);
    row->addWidget(current_, 1, Qt::AlignVCenter);

    popover_ = new kit::Popover("studio-replace-scheme-popover", this);
    auto* panel = new QWidget;
    panel->setFixedWidth(260);
    auto* column = new QVBoxLayout(panel);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(static_cast<int>(kit::rem(0.5f)));
    name_ = new QLineEdit;
    name_->setObjectName(QStringLiteral("studio-replace-scheme-name"));
    name_->setFont(kit::ui_font(kit::rem(0.875f)));
    column->addWidget(form::field(i18n::text("studio-replace-scheme-name"), name_, kit::body()));
    auto* end = new QHBoxLayout;
    end->addStretch(1);
    keep_ = new key::KeyButton(key::KeySpec("studio-replace-scheme-keep"));
    end->addWidget(keep_);
    column->addLayout(end);
    popover_->set_content(panel);
    // Lets eventFilter see the popover's Hide event, by which the dialog learns that the user
    // closed it.
    popover_->installEventFilter(this);

    QPointer<ReplaceDialog> self(dialog);
    connect(name_, &QLineEdit::textChanged, this, [this, self](const QString& text) {
      if (!self) return;
      self->set_name_text(text.toStdString());
      update_keep();
    });
    connect(name_, &QLineEdit::returnPressed, this, [self] {
      if (self) self->save_scheme();
    });
  }

  key::KeyButton* pick() const { return pick_; }
  key::KeyButton* save() const { return save_; }
  QLabel* current() const { return current_; }
  kit::Popover* popover() const { return popover_; }
  QLineEdit* name() const { return name_; }
  key::KeyButton* keep() const { return keep_; }

  // Brings the controls in line with the dialog: visibility, labels, the name, then the popover.
  // The name is set before the popover opens, so it never opens on an old one.
  void sync() {
    if (!dialog_) return;
    QPointer<ReplaceDialog> self(dialog_);
    const bool busy = dialog_->busy();
    const bool has_schemes = !dialog_->schemes().empty();
    pick_->setVisible(has_schemes);
    if (has_schemes) {
      pick_->apply(kit::with_menu(key::KeySpec("studio-replace-scheme-pick")
                                      .label(i18n::text("studio-replace-scheme-pick"))
                                      .disabled(busy),
                                  dialog_->scheme_entries(), Qt::TopLeftCorner));
    }
    const bool rows_ready = dialog_->scheme_rows().has_value();
    const bool trigger = rows_ready && !busy;
    auto save = key::KeySpec("studio-replace-scheme-save").label(i18n::text("studio-replace-scheme-save"));
    if (trigger) {
      // The click only flips the dialog's flag. The popover itself is opened or hidden at the end
      // of sync, from that flag.
      save_->apply(std::move(save).on_click([self] {
        if (self) self->set_naming_open(!self->naming_open());
      }));
    } else {
      save_->apply(std::move(save).disabled(true).tooltip(i18n::text("studio-replace-scheme-unready")));
    }
    const auto& scheme = dialog_->current_scheme();
    current_->setVisible(scheme.has_value());
    if (scheme) {
      full_current_ = qs(i18n::current_loader().format("studio-replace-scheme-current", {{"name", *scheme}}));
      current_->setStyleSheet(kit::colour_rule(kit::body().muted));
      // The tooltip is made rich text, which Qt wraps when it is long; the name is escaped so that
      // characters such as "<" show as typed.
      current_->setToolTip(QStringLiteral("<span>%1</span>").arg(full_current_.toHtmlEscaped()));
      elide();
    }
    // Set only when different: setText moves the cursor to the end, which would disturb someone
    // typing in the middle of the name.
    if (name_->text().toStdString() != dialog_->name_text()) name_->setText(qs(dialog_->name_text()));
    update_keep();

    // A dialog that turns busy, or whose rows are no longer ready, hides the popover although
    // naming_open may still be set.
    const bool shown = trigger && dialog_->naming_open();
    if (shown && !popover_->isVisible()) {
      popover_->open_below(save_);
      name_->setFocus();
    } else if (!shown && popover_->isVisible()) {
      // hide delivers its event before it returns, so eventFilter runs while hiding_ is true and
      // leaves naming_open alone. The popover can then come back once the save key is enabled
      // again.
      hiding_ = true;
      popover_->hide();
      hiding_ = false;
    }
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    // The user closed the popover (a click outside, Escape).
    if (watched == popover_ && event->type() == QEvent::Hide && !hiding_ && dialog_) {
      QPointer<ReplaceDialog> self(dialog_);
      // Queued, so that the dialog changes only after the hide event has been dealt with, and a
      // refresh that follows does not run inside it. With the footer as context, the call is
      // dropped if the footer goes first.
      QMetaObject::invokeMethod(
          this, [self] { if (self) self->set_naming_open(false); }, Qt::QueuedConnection);
    }
    return QWidget::eventFilter(watched, event);
  }
  void resizeEvent(QResizeEvent* event) override {
    QWidget::resizeEvent(event);
    elide();
  }

 private:
  // Called from sync and on each change of the name, so the key follows typing at once. A name of
  // spaces only counts as empty, and incomplete rows disable the key too.
  void update_keep() {
    QPointer<ReplaceDialog> self(dialog_);
    const bool can = dialog_ && !tervane_text::trim(dialog_->name_text()).empty() && dialog_->scheme_rows();
    keep_->apply(key::KeySpec("studio-replace-scheme-keep")
                     .label(i18n::text("studio-replace-scheme-keep"))
                     .kind(key::KeyFace::Orange)
                     .disabled(!can)
                     .on_click([self] {
                       if (self) self->save_scheme();
                     }));
  }
  void elide() {
    if (full_current_.isEmpty()) return;
    // Always cut from the full text, never from what the label shows, so letters return when the
    // footer widens. The floor of 40 equals the label's minimum width and covers the time before
    // the first layout.
    current_->setText(current_->fontMetrics().elidedText(full_current_, Qt::ElideRight, std::max(current_->width(), 40)));
  }

  QPointer<ReplaceDialog> dialog_;
  key::KeyButton* pick_ = nullptr;
  key::KeyButton* save_ = nullptr;
  QLabel* current_ = nullptr;
  kit::Popover* popover_ = nullptr;
  QLineEdit* name_ = nullptr;
  key::KeyButton* keep_ = nullptr;
  QString full_current_;
  // True only while sync itself hides the popover.
  bool hiding_ = false;
};

}  // namespace

// The widget is made on the first call and kept, so a half-typed name and an open popover survive
// a refresh. The cast is unchecked: footer_ must hold nothing but a SchemeFooter.
QWidget* ReplaceDialog::footer_start(QWidget* /*window*/) {
  if (!footer_) footer_ = new SchemeFooter(this);
  static_cast<SchemeFooter*>(footer_.data())->sync();
  return footer_;
}

std::weak_ptr<ReplacePort> show(QWidget* window, runtime::Worker worker, ReplaceSetup setup) {
  auto dialog = std::make_unique<ReplaceDialog>(std::move(setup), std::move(worker));
  // Taken before the dialog is moved into form::show, after which the local pointer is empty. The
  // port is weak and does not keep its target alive.
  std::weak_ptr<ReplacePort> port = dialog->port();
  if (form::show(std::move(dialog), i18n::text("studio-replace-title"), window) == nullptr) return {};
  return port;
}

}  // namespace tervane_ui::schematic_studio::dialogs::replace
