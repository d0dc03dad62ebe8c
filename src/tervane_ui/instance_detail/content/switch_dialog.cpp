/*
 * Lists versions beside the details of the chosen one and passes the user's choice back to the
 * page. The versions, the selection, the note and the submit state live in the page's
 * VersionSwitch; the dialog holds widgets and copied row data. The function draw() refills the
 * widgets from that state at the end of the constructor, on the page's changed signal, on search
 * edits and when the fader flips. Row clicks and the commit key call InstanceDetailView rather
 * than altering the widgets. A serial ties the dialog to the one switch it was opened for.
 */
#include "tervane_ui/instance_detail/content/switch_dialog.hpp"

#include <QAbstractListModel>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPainter>
#include <QPointer>
#include <QScrollArea>
#include <QStyledItemDelegate>
#include <QVBoxLayout>
#include <utility>
#include <vector>

#include "tervane_text/characters.hpp"
#include "tervane_ui/controls/fader.hpp"
#include "tervane_ui/i18n/texts.hpp"
#include "tervane_ui/key/key.hpp"
#include "tervane_ui/kit/controls.hpp"
#include "tervane_ui/kit/frame.hpp"
#include "tervane_ui/kit/modal_panel.hpp"
#include "tervane_ui/kit/rich_text.hpp"
#include "tervane_ui/kit/rows.hpp"
#include "tervane_ui/kit/style.hpp"

namespace tervane_ui::instance_detail::content {

namespace {

constexpr int dialog_width = 760;
constexpr int row_height = 36;

// Passes the length along, since a string_view need not end in a null byte.
QString q(std::string_view text) { return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())); }
using i18n::said;

// One row per listed version; the dialog's state stays with the page.
struct RowLook {
  // Not painted: it is what a click hands to the page.
  std::string id;
  std::string channel;
  std::string number;
  std::string tag;
  // False paints the number in the muted colour; the row stays clickable.
  bool fits = true;
  // The highlight comes from this flag, not from the list view's own selection, which a model
  // reset clears.
  bool selected = false;
};

class VersionModel final : public QAbstractListModel {
 public:
  // Replaces all rows inside a reset, so the view drops its old indexes before it asks for new
  // ones.
  void set(std::vector<RowLook> rows) {
    beginResetModel();
    rows_ = std::move(rows);
    endResetModel();
  }
  // Null for a row out of range, including the -1 of an invalid index. The pointer holds only
  // until the next set().
  const RowLook* at(int row) const {
    return row >= 0 && row < static_cast<int>(rows_.size()) ? &rows_[static_cast<std::size_t>(row)] : nullptr;
  }
  // A flat list: a valid parent is itself a row and has no children.
  int rowCount(const QModelIndex& parent = QModelIndex()) const override {
    return parent.isValid() ? 0 : static_cast<int>(rows_.size());
  }
  // Gives the plain number as the row's text. The delegate does not use it and reads the whole
  // RowLook through at().
  QVariant data(const QModelIndex& index, int role) const override {
    const RowLook* look = at(index.row());
    if (look == nullptr || role != Qt::DisplayRole) return {};
    return q(look->number);
  }

 private:
  std::vector<RowLook> rows_;
};

class VersionDelegate final : public QStyledItemDelegate {
 public:
  using QStyledItemDelegate::QStyledItemDelegate;
  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    // The cast needs the list to use VersionModel directly; a proxy model in between would break
    // it.
    const auto* model = static_cast<const VersionModel*>(index.model());
    const RowLook* look = model->at(index.row());
    if (look == nullptr) return;
    const kit::Body colors = kit::body();
    painter->save();
    // One pixel off the top and bottom turns a 36 pixel row into a 34 pixel highlight, leaving 2
    // pixels between neighbours.
    const QRect box = option.rect.adjusted(2, 1, -2, -1);
    if (look->selected) {
      painter->setPen(Qt::NoPen);
      painter->setBrush(kit::qcolor(colors.hairline));
      painter->drawRoundedRect(box, 6, 6);
    }
    const QRect inner = box.adjusted(10, 0, -10, 0);
    painter->setFont(kit::ui_font(kit::rem(0.75f), 500));
    painter->setPen(kit::qcolor(colors.muted));
    const int channel_width = 64;
    // Pulls the right edge in until 64 pixels remain: an inner width of 276 is cut by 212.
    painter->drawText(inner.adjusted(0, 0, -(inner.width() - channel_width), 0), Qt::AlignVCenter | Qt::AlignLeft,
                      q(look->channel));
    // Measured while the small font is still set, as the tag is drawn in it. The extra 8 pixels
    // keep the number off the tag, and a row without a tag gives that room to the number.
    const QFontMetrics tag_metrics(painter->font());
    const int tag_width = look->tag.empty() ? 0 : tag_metrics.horizontalAdvance(q(look->tag)) + 8;
    painter->drawText(inner, Qt::AlignVCenter | Qt::AlignRight, q(look->tag));
    painter->setFont(kit::ui_font(kit::rem(0.875f), 500));
    painter->setPen(kit::qcolor(look->fits ? colors.ink : colors.muted));
    // The number gets what the channel and tag leave: with an inner width of 276 and a 50 pixel
    // tag, 276 - 64 - 58 = 154 pixels. Longer numbers are elided with the font they are drawn in.
    const QRect number = inner.adjusted(channel_width, 0, -tag_width, 0);
    painter->drawText(number, Qt::AlignVCenter | Qt::AlignLeft,
                      QFontMetrics(painter->font()).elidedText(q(look->number), Qt::ElideRight, number.width()));
    painter->restore();
  }
  // Only the height counts: in its list mode the view stretches rows to the viewport's width.
  QSize sizeHint(const QStyleOptionViewItem& /*option*/, const QModelIndex& /*index*/) const override {
    return {0, row_height};
  }
};

class SwitchDialog final : public kit::ModalPanel {
 public:
  // The view must hold a version switch here, because the initialisers read its title and serial
  // at once. open_switch_dialog checks that first.
  SwitchDialog(InstanceDetailView& view, QWidget* window)
      : kit::ModalPanel("version-switch-dialog",
                        i18n::current_loader().format("instance-content-switch-title",
                                                      {{"title", view.version_switch()->target().title}}),
                        dialog_width, Leave::Dismissible),
        view_(&view),
        window_(window),
        serial_(view.version_switch()->serial()) {
    const kit::Body colors = kit::body();
    auto* panes = new QWidget;
    auto* across = new QHBoxLayout(panes);
    across->setContentsMargins(0, 0, 0, 0);
    across->setSpacing(static_cast<int>(kit::rem(1.0f)));

    auto* left = new QWidget;
    auto* down = new QVBoxLayout(left);
    down->setContentsMargins(0, 0, 0, 0);
    search_ = kit::search_field(colors);
    search_->setObjectName("switch-search");
    search_->setPlaceholderText(q(i18n::text("instance-content-search-versions")));
    QObject::connect(search_, &QLineEdit::textChanged, this, [this] { draw(); });
    down->addWidget(search_);
    list_ = new QListView;
    list_->setObjectName("switch-versions");
    list_->setModel(&model_);
    // The view does not own its delegate, so the list is made its parent to free it.
    list_->setItemDelegate(new VersionDelegate(list_));
    list_->setUniformItemSizes(true);
    list_->setFrameShape(QFrame::NoFrame);
    // Room for eight rows, 288 pixels; longer lists scroll.
    list_->setFixedHeight(row_height * 8);
    QObject::connect(list_, &QListView::clicked, this, [this](const QModelIndex& index) {
      const RowLook* look = model_.at(index.row());
      if (look != nullptr && view_) view_->select_switch_version(look->id, window_);
    });
    down->addWidget(list_);
    // Takes the list's place while versions load or after the read failed.
    empty_ = new QLabel;
    empty_->setTextFormat(Qt::PlainText);
    empty_->setWordWrap(true);
    down->addWidget(empty_);
    technical_ = new key::KeyButton(key::KeySpec("switch-technical"));
    technical_->hide();
    down->addWidget(technical_, 0, Qt::AlignLeft);
    incompatible_ = new controls::Fader;
    down->addWidget(incompatible_);
    across->addWidget(left, 1);

    auto* right = new QWidget;
    auto* detail = new QVBoxLayout(right);
    detail->setContentsMargins(0, 0, 0, 0);
    // Version numbers, loaders and failures come from the source: shown as written, never as markup.
    heading_ = new QLabel;
    heading_->setTextFormat(Qt::PlainText);
    heading_->setFont(kit::ui_font(kit::rem(1.0f), 600));
    meta_ = new QLabel;
    meta_->setTextFormat(Qt::PlainText);
    meta_->setWordWrap(true);
    // The text takes the height it needs; the pane around it scrolls.
    changelog_ = new kit::RichTextView;
    changelog_->setObjectName("switch-changelog-text");
    auto* changelog_pane = new QScrollArea;
    changelog_pane->setFrameShape(QFrame::NoFrame);
    // Lets the text follow the pane's width, so lines wrap and only the height scrolls.
    changelog_pane->setWidgetResizable(true);
    changelog_pane->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    changelog_pane->setWidget(changelog_);
    changelog_pane->setFixedHeight(row_height * 7);
    detail->addWidget(heading_);
    detail->addWidget(meta_);
    detail->addWidget(changelog_pane);
    across->addWidget(right, 1);
    column()->addWidget(panes);
    note_ = new QLabel;
    note_->setObjectName("switch-note");
    note_->setTextFormat(Qt::PlainText);
    note_->setWordWrap(true);
    column()->addWidget(note_);

    auto* footer_note = kit::value_text(said("instance-content-switch-note"), colors);
    footer_note->setWordWrap(true);
    // The stretch gives the note the spare width and pushes the keys to the far end.
    footer()->insertWidget(0, footer_note, 1);
    cancel_ = new key::KeyButton;
    commit_ = new key::KeyButton;
    footer()->addWidget(cancel_);
    footer()->addWidget(commit_);
    QObject::connect(&view, &InstanceDetailView::changed, this, [this] { draw(); });
    // The destroyed signal comes from the QObject destructor, when this class's members are
    // already gone, so the handler carries its own copies instead of this. The serial check spares
    // a newer switch: if this dialog had serial 4 and the page now holds 5, nothing is closed.
    QObject::connect(this, &QObject::destroyed, &view, [weak = QPointer(&view), serial = serial_] {
      // However the dialog closed without a switch, the page lets it go.
      if (weak && weak->version_switch() && weak->version_switch()->serial() == serial) weak->close_switch();
    });
    // Must come last, as draw() uses the widgets created above without null checks.
    draw();
  }

 private:
  void draw() {
    // Null when the page is gone or has let its switch go; a different serial means the page has
    // moved on to another one.
    VersionSwitch* state = view_ ? view_->version_switch() : nullptr;
    if (state == nullptr || state->serial() != serial_) {
      close();  // switched, or another dialog took its place
      return;
    }
    const kit::Body colors = kit::body();
    const auto& versions = state->versions();
    const Version* chosen = state->selected_version();
    std::vector<RowLook> looks;
    const auto latest = state->latest();
    for (const VersionRow& row : state->rows(search_->text().toStdString())) {
      const Version& v = *row.version;
      // Installed wins over latest, so a version that is both gets only the first tag.
      std::string tag = v.id == state->target().installed ? said("instance-content-current")
                        : latest && v.id == *latest      ? said("instance-content-latest")
                                                         : std::string();
      // Joins onto an earlier tag with a dot; without one the incompatible tag stands alone.
      if (!row.fits) tag += (tag.empty() ? "" : " · ") + said("instance-content-incompatible");
      looks.push_back({.id = v.id,
                       .channel = said(channel_label(v.channel)),
                       .number = v.number,
                       .tag = std::move(tag),
                       .fits = row.fits,
                       .selected = chosen != nullptr && chosen->id == v.id});
    }
    model_.set(std::move(looks));
    // The variant holds nothing while loading, a string after a failure and a vector once read.
    // This goes by the read, not by the row count, so a search without matches leaves an empty
    // list showing.
    const bool listed = std::holds_alternative<std::vector<Version>>(versions);
    list_->setVisible(listed);
    empty_->setVisible(!listed);
    if (std::holds_alternative<std::monostate>(versions)) empty_->setText(q(i18n::text("version-picker-loading")));
    const auto* failure = std::get_if<std::string>(&versions);
    if (failure) {
      // The failure's own words stay behind the key; there is no retry inside the dialog.
      empty_->setText(q(said("new-game-read-game-versions") + "\n" + said("instance-read-versions-help")));
      technical_->apply(kit::technical("switch-technical", *failure, window_));
    }
    technical_->setVisible(failure != nullptr);
    // For the commit key's handler, which then needs nothing from the dialog itself.
    QPointer<InstanceDetailView> weak(view_);
    incompatible_->apply(controls::FaderSpec("switch-incompatible", state->show_incompatible,
                                             i18n::text("instance-content-show-incompatible"),
                                             [this] {
                                               // Checked at click time, since the page or its
                                               // switch may have gone since the last draw.
                                               if (!view_ || !view_->version_switch()) return;
                                               view_->version_switch()->show_incompatible =
                                                   !view_->version_switch()->show_incompatible;
                                               // The flag is written straight into the state, so
                                               // the redraw is asked for here.
                                               draw();
                                             })
                             .show_label());
    // The chosen version was fetched without the search text, so filtering its row away does not
    // clear these details.
    if (chosen != nullptr) {
      // An empty date is left out together with its separator.
      const std::string date(date_of(chosen->published));
      heading_->setText(q(chosen->number + "  ·  " + said(channel_label(chosen->channel)) + (date.empty() ? "" : "  ·  " + date)));
      meta_->setText(q(i18n::current_loader().format(
          state->fits(*chosen) ? "instance-content-version-meta" : "instance-content-version-meta-incompatible",
          {{"loaders", loaders_text(*chosen)}, {"versions", game_versions_text(*chosen)}})));
      const Changelog log = changelog_of(*chosen);
      // A changelog of nothing but whitespace counts as none.
      if (tervane_text::trim(log.text).empty()) {
        changelog_->show_plain(i18n::text("instance-content-no-changelog"));
      } else {
        changelog_->show_text(log.text, log.html ? kit::TextFormat::Html : kit::TextFormat::Markdown, changelog_cap);
      }
    } else {
      // Without this the details of the previous choice would stay up.
      heading_->clear();
      meta_->clear();
      changelog_->show_plain("");
    }
    meta_->setStyleSheet(QString("color: %1").arg(kit::qcolor(colors.muted).name()));
    note_->setVisible(state->note().has_value());
    note_->setText(q(state->note().value_or("")));
    // Null means there is nothing to switch to: the key then shows its general label and is
    // disabled. It is also disabled while submitting, so a second click cannot submit again.
    const Version* target = state->commit_target();
    const bool submitting = state->submitting();
    commit_->apply(key::KeySpec("switch-commit")
                       .label(target != nullptr
                                  ? i18n::current_loader().format("instance-content-switch-to", {{"version", target->number}})
                                  : said("project-switch-version"))
                       .kind(key::KeyFace::Orange)
                       .disabled(target == nullptr || submitting)
                       .busy(submitting)
                       .on_click([weak, window = window_] {
                         if (weak) weak->submit_switch(window);
                       }));
    // Only closes; the destroyed handler set up in the constructor releases the page's switch, as
    // for other ways of closing.
    cancel_->apply(key::KeySpec("switch-cancel").label(i18n::text("common-cancel")).disabled(submitting).on_click([this] {
      close();
    }));
  }

  // Becomes null when the page is destroyed, so handlers test it before use.
  QPointer<InstanceDetailView> view_;
  QPointer<QWidget> window_;
  // Taken once at construction and compared on each draw.
  std::uint64_t serial_;
  VersionModel model_;
  QLineEdit* search_ = nullptr;
  QListView* list_ = nullptr;
  QLabel* empty_ = nullptr;
  key::KeyButton* technical_ = nullptr;
  controls::Fader* incompatible_ = nullptr;
  QLabel* heading_ = nullptr;
  QLabel* meta_ = nullptr;
  kit::RichTextView* changelog_ = nullptr;
  QLabel* note_ = nullptr;
  key::KeyButton* cancel_ = nullptr;
  key::KeyButton* commit_ = nullptr;
};

}  // namespace

// Refuses before building the dialog, whose constructor dereferences the switch. Otherwise the
// result is that of open_in.
bool open_switch_dialog(InstanceDetailView& view, QWidget* window) {
  if (view.version_switch() == nullptr || window == nullptr) return false;
  auto* dialog = new SwitchDialog(view, window);
  return dialog->open_in(window);
}

}  // namespace tervane_ui::instance_detail::content
