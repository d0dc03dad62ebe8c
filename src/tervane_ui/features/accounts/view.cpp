/*
 * Turns the accounts state into worded view structs, and those into a widget tree that is built
 * anew on each redraw. `page_view` does the data work and touches no widget; `refresh` calls it,
 * picks the arrangement from the window width, builds header, list and detail, then swaps the new
 * tree for the old. A row click goes to the controller's `select`; the detail's actions travel as
 * a `Does` through `run`, the header's straight to the sender. Callbacks given to keys, rows and
 * dialogs hold a `QPointer` to the page plus copies of their data, because the view structs are
 * gone by the time of a click.
 */
#include "tervane_ui/features/accounts/view.hpp"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>
#include <algorithm>
#include <memory>
#include <utility>

#include "tervane_ui/i18n/texts.hpp"
#include "tervane_ui/key/key.hpp"
#include "tervane_ui/kit/controls.hpp"
#include "tervane_ui/kit/dialog.hpp"
#include "tervane_ui/kit/frame.hpp"
#include "tervane_ui/kit/menu.hpp"
#include "tervane_ui/kit/rows.hpp"
#include "tervane_ui/kit/style.hpp"
#include "tervane_ui/platform/platform.hpp"
#include "tervane_ui/qt_text.hpp"
#include "tervane_ui/skin_dialog/skin_dialog.hpp"
#include "tervane_ui/skin_view/skin_view.hpp"
#include "tervane_ui/wardrobe/render.hpp"
#include "tervane_ui/wardrobe/wardrobe_view.hpp"

namespace tervane_ui::features::accounts {

using live::AccountRow;

namespace {

// The loader is fetched on each call and nothing is kept, so a redraw uses whichever loader is
// current then.
std::string words(std::string_view id, i18n::fluent::Args args = {}) {
  return i18n::current_loader().format(id, args);
}

// Fixed widths in pixels. The detail takes what the list leaves, and `look_width` applies only to
// the look built in this file, not to a wardrobe.
constexpr int list_width = 260;
constexpr int look_width = 320;

// A row of the account list: the whole row is the click target, drawn highlighted when the
// detail shows it and tinted under the pointer.
class ListItem final : public QWidget {
 public:
  // `face` may be null and is not kept: the image is copied into the avatar's optional, so the
  // caller's pointer need only hold during construction.
  ListItem(const ItemView& view, const QImage* face, std::function<void()> on_click)
      : shown_(view.shown), on_click_(std::move(on_click)) {
    setObjectName(qs(view.id));
    setCursor(Qt::PointingHandCursor);
    setAttribute(Qt::WA_Hover);
    const kit::Body colours = kit::body();
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(10, 8, 10, 8);
    row->setSpacing(10);
    row->addWidget(new kit::Avatar(view.name, face != nullptr ? std::optional<QImage>(*face) : std::nullopt, 28));
    auto* texts = new QVBoxLayout;
    texts->setSpacing(0);
    texts->addWidget(new kit::ElidedLine(view.name, kit::ui_font(kit::rem(0.875f), 500), colours.ink));
    texts->addWidget(
        new kit::ElidedLine(view.second, kit::ui_font(kit::rem(0.75f)), view.second_alert ? colours.danger_text : colours.muted));
    // The stretch gives the spare width to the two text lines, which keeps the chip at the right
    // edge.
    row->addLayout(texts, 1);
    if (view.current) row->addWidget(new kit::Chip(words("account-chip-current"), colours.ok), 0, Qt::AlignVCenter);
  }

 protected:
  // Being shown wins over being hovered. A shown row gets the opaque panel colour and an outline,
  // a row that is only hovered gets the hairline colour at half opacity, and any other row paints
  // nothing, so the ground behind it stays visible.
  void paintEvent(QPaintEvent*) override {
    if (!shown_ && !hovered_) return;
    const kit::Body colours = kit::body();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(kit::qcolor(shown_ ? colours.panel : colours.hairline, shown_ ? 1.0f : 0.5f));
    p.drawPath(kit::rounded(QRectF(rect()), 6));
    if (shown_) {
      p.setPen(QPen(kit::qcolor(colours.hairline), 1));
      p.setBrush(Qt::NoBrush);
      // A 1 px pen is centred on its path. In a row 260 px wide the path runs from 0.5 to 259.5,
      // so the line fills the outermost pixels; on the bare rectangle half of it would be clipped.
      p.drawPath(kit::rounded(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 6));
    }
  }
  // Acts on release and only while the pointer is still inside, so pressing a row and dragging off
  // it cancels the click. The callback may redraw the page this row sits in; the row outlives that
  // because `refresh` deletes the old page later.
  void mouseReleaseEvent(QMouseEvent* event) override {
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && on_click_) on_click_();
  }
  void enterEvent(QEnterEvent*) override {
    hovered_ = true;
    update();
  }
  void leaveEvent(QEvent*) override {
    hovered_ = false;
    update();
  }

 private:
  bool shown_;
  bool hovered_ = false;
  std::function<void()> on_click_;
};

// Where the player model will stand: the display ground of the hardware look, for now with
// the account's large avatar on it.
class Portrait final : public QWidget {
 public:
  Portrait() {
    setObjectName(QStringLiteral("account-portrait"));
    // Only the height is fixed; the width comes from the column the portrait is placed in.
    setFixedHeight(220);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(kit::qcolor(kit::body().display));
    p.drawPath(kit::rounded(QRectF(rect()), 6));
  }
};

// Returns a widget without a parent, so the caller must place it in a layout or scroll body that
// takes ownership. Its layout is a `QVBoxLayout`, which callers rely on when they `static_cast`
// the result of `layout()`.
QWidget* column_of(std::string_view id, int spacing) {
  auto* box = new QWidget;
  box->setObjectName(qs(id));
  auto* layout = new QVBoxLayout(box);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(spacing);
  return box;
}

}  // namespace

// Signing in takes precedence over the UUID: a Microsoft row with `fixed_uuid` set still gets the
// signed-in text. The views point at string literals, so they stay valid after the row is gone.
std::string_view remove_body(const AccountRow& row) {
  if (row.microsoft || row.third_party) return "account-remove-body-signed-in";
  return row.fixed_uuid ? "account-remove-body-offline-custom" : "account-remove-body-offline";
}

// The limit is inclusive: 968 gives `Columns`, 967 gives `Stacked`.
DetailLayout detail_layout(int window_width) {
  return window_width >= columns_from_px ? DetailLayout::Columns : DetailLayout::Stacked;
}

// Two notions of "selected" meet here. `row.selected` marks the account in use, while `selected`
// is the pick for the detail, which `detail_row` resolves into the row to show. Row 0 can thus be
// `current` while row 2 is `shown`.
PageView page_view(const AccountsInputs& inputs, std::optional<std::size_t> selected) {
  PageView view;
  const auto& rows = inputs.accounts;
  auto current = std::ranges::find_if(rows, [](const AccountRow& row) { return row.selected; });
  // Once loaded, the empty wording also serves a list that has rows but none in use. Before
  // loading, with no row in use, the subtitle stays unset.
  if (current != rows.end()) {
    view.subtitle = words("account-subtitle-current", {{"name", current->name}, {"kind", current->kind_label}});
  } else if (inputs.loaded) {
    view.subtitle = words("account-subtitle-empty");
  }
  const auto shown = detail_row(rows, selected);
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const AccountRow& row = rows[i];
    // The id is built from the position, which is also what `refresh` passes to `select`, so items
    // must keep the order of `inputs.accounts`. Comparing the optional `shown` with `i` is false
    // for an empty optional, so without a shown row no item is highlighted.
    view.items.push_back(ItemView{
        .id = "account-item-" + std::to_string(i),
        .key = row.key,
        .name = row.name,
        .second = row.needs_sign_in ? words("account-needs-sign-in") : row.kind_label,
        .second_alert = row.needs_sign_in,
        .current = row.selected,
        .shown = shown == i,
    });
  }
  // `refresh` dereferences `detail` whenever there are items, so `detail_row` has to yield a row
  // for any non-empty list.
  if (!shown) return view;
  const AccountRow& row = rows[*shown];
  DetailView detail;
  detail.row = *shown;
  detail.key = row.key;
  detail.name = row.name;
  detail.kind = row.kind_label;
  // A custom UUID is added after a middle dot, giving a line such as "Offline · Custom UUID";
  // `kind` keeps the bare label for the facts.
  detail.kind_line = row.fixed_uuid ? row.kind_label + " \u00B7 " + words("account-detail-custom-uuid") : row.kind_label;
  detail.uuid = row.uuid;
  detail.needs_sign_in = row.needs_sign_in;
  detail.current = row.selected;
  detail.third_party = row.third_party;
  detail.site = row.skin_site;
  // Left empty for the account already in use, which is what makes `detail` leave the key out.
  if (!row.selected) detail.make_current = live::LiveIntent(live::intent::ChooseAccount{.account = row.key});
  detail.menu.push_back(MenuLine{
      .label = words("account-menu-copy-uuid"),
      .does = live::LiveIntent(live::intent::CopyText{.text = row.uuid, .toast = words("account-copied-uuid")}),
  });
  // Only accounts with a sign-in get the refresh entry, so an offline account has two menu lines
  // and the others three.
  if (row.microsoft || row.third_party) {
    detail.menu.push_back(MenuLine{
        .label = words("account-menu-refresh"),
        .does = live::LiveIntent(live::intent::RefreshAccount{.account = row.key}),
    });
  }
  // This entry carries a `RemoveAsk` instead of an intent, so choosing it leads `run` to the
  // dialog. Key, name and body id are copied now, and the dialog needs no second look at the row.
  detail.menu.push_back(MenuLine{
      .label = words("account-menu-remove"),
      .does = RemoveAsk{.key = row.key, .name = row.name, .body_id = std::string(remove_body(row))},
      .dangerous = true,
  });
  view.detail = std::move(detail);
  return view;
}

// The page widget.

AccountsPage::AccountsPage(Accounts& accounts, LiveSender live, QWidget* parent)
    : QWidget(parent), accounts_(&accounts), live_(std::move(live)) {
  setObjectName(QStringLiteral("live-accounts-page"));
  slot_ = new QVBoxLayout(this);
  slot_->setContentsMargins(0, 0, 0, 0);
  // With `this` as the context object Qt drops the connection when the page is destroyed, so this
  // lambda can capture a bare `this`.
  QObject::connect(&accounts, &Accounts::changed, this, [this] { refresh(); });
  // Without a parent `window()` is the page itself, so the arrangement chosen by this first draw
  // is provisional; `resizeEvent` corrects it once the real window's width is known.
  refresh();
}

// Carries out an action of the detail. An intent goes out at once; a `RemoveAsk` only opens the
// dialog, and `RemoveAccount` is sent from its confirmation.
void AccountsPage::run(const Does& does) {
  if (const auto* ask = std::get_if<RemoveAsk>(&does)) {
    // The dialog stays open after this call returns, so its callback checks that the page still
    // exists and owns a copy of the key instead of a reference into `does`.
    QPointer<AccountsPage> self(this);
    kit::open_alert(window(), kit::AlertSpec{
                                  .id = "account-remove-dialog",
                                  .title = words("account-remove-title", {{"name", ask->name}}),
                                  .body = words(ask->body_id),
                                  .confirm = words("common-remove"),
                                  .face = key::KeyFace::Danger,
                                  .confirmed =
                                      [self, key = ask->key] {
                                        if (self && self->live_) {
                                          self->live_(live::LiveIntent(live::intent::RemoveAccount{.account = key}));
                                        }
                                      },
                              });
    return;
  }
  if (live_) live_(std::get<live::LiveIntent>(does));
}

// Builds the detail of one account: the head, the part from `look`, and the facts. These are then
// put together in one of three ways: around a wardrobe, in two columns, or stacked. The returned
// widget has no parent until the caller places it.
QWidget* AccountsPage::detail(const DetailView& view) {
  const kit::Body colours = kit::body();
  QPointer<AccountsPage> self(this);
  // Wraps an action into a callback that owns it. `view` is a local of `refresh`, so a reference
  // to it would dangle at the first click.
  auto doing = [self](Does does) {
    return [self, does = std::move(does)] {
      if (self) self->run(does);
    };
  };

  // The head: avatar, name with its chips over the kind, then the keys.
  auto* head = new QWidget;
  head->setObjectName(QStringLiteral("account-detail-head"));
  auto* head_row = new QHBoxLayout(head);
  head_row->setContentsMargins(0, 0, 0, 0);
  head_row->setSpacing(static_cast<int>(kit::rem(1.0f)));
  const QImage* face = accounts_ ? face_of(accounts_->faces(), view.key) : nullptr;
  head_row->addWidget(new kit::Avatar(view.name, face != nullptr ? std::optional<QImage>(*face) : std::nullopt, 56));
  auto* texts = new QVBoxLayout;
  texts->setSpacing(2);
  auto* name_row = new QHBoxLayout;
  name_row->setSpacing(8);
  auto* name = new kit::ElidedLine(view.name, kit::ui_font(kit::rem(1.5f), 500), colours.ink);
  name->setObjectName(QStringLiteral("account-detail-name"));
  name_row->addWidget(name);
  if (view.needs_sign_in) name_row->addWidget(new kit::Chip(words("account-needs-sign-in"), colours.danger));
  if (view.current) name_row->addWidget(new kit::Chip(words("account-chip-current"), colours.ok));
  // The trailing stretch keeps the chips beside the name instead of spread over the row.
  name_row->addStretch(1);
  texts->addLayout(name_row);
  texts->addWidget(new kit::ElidedLine(view.kind_line, kit::ui_font(kit::rem(0.875f)), colours.muted));
  head_row->addLayout(texts, 1);
  if (view.make_current) {
    head_row->addWidget(new key::KeyButton(
                            kit::action("account-make-current", words("account-make-current"), std::nullopt, false,
                                        doing(*view.make_current))),
                        0, Qt::AlignVCenter);
  }
  std::vector<kit::MenuEntry> entries;
  for (const MenuLine& entry : view.menu) {
    entries.emplace_back(std::make_shared<std::function<void()>>(doing(entry.does)), entry.label, std::nullopt, false,
                         entry.dangerous);
  }
  head_row->addWidget(new key::KeyButton(kit::more_key("account-detail-more", std::move(entries))), 0,
                      Qt::AlignVCenter);

  // Built before the arrangement is chosen, since the type of the result decides it.
  QWidget* look = this->look(view);

  // The facts: name, UUID with its copy key, kind.
  auto* copy = new key::KeyButton(
      key::KeySpec("account-copy-uuid")
          .icon(assets::UiIcon::Copy)
          .kind(key::KeyFace::Bare)
          .size(key::KeySize::Mini)
          .tooltip(words("account-menu-copy-uuid"))
          .on_click(doing(live::LiveIntent(live::intent::CopyText{.text = view.uuid, .toast = words("account-copied-uuid")}))));
  // The kind row shows the bare `kind`; the note about a custom UUID appears only in the head's
  // `kind_line`.
  auto* facts = kit::section(
      words("account-detail-profile"), colours,
      kit::panel_list({kit::line_row("account-fact-name", words("account-name-label"), std::nullopt, view.name, nullptr,
                                     colours),
                       kit::line_row("account-fact-uuid", "UUID", std::nullopt, view.uuid, copy, colours),
                       kit::line_row("account-fact-kind", words("account-detail-kind"), std::nullopt, view.kind, nullptr,
                                     colours)},
                      colours));
  facts->setObjectName(QStringLiteral("account-facts"));

  const int gap = static_cast<int>(kit::rem(1.5f));
  // `look` returns a `WardrobeView` only when the viewer has a wardrobe. The cast tells that case
  // apart, because such a view takes the facts into itself instead of standing beside them.
  if (auto* wardrobe = dynamic_cast<wardrobe::WardrobeView*>(look)) {
    // The wardrobe lays out its own preview and library columns; the facts close its library
    // column. Side by side, each column scrolls on its own and the detail does not.
    wardrobe->append_to_library(facts);
    QWidget* pane = column_of("account-detail-column", gap);
    auto* column = static_cast<QVBoxLayout*>(pane->layout());
    column->addWidget(head);
    // The stretch hands the wardrobe the height left under the head; in the column arrangement
    // there is no outer scroll body, so its columns have to scroll within that height.
    column->addWidget(wardrobe, 1);
    if (layout_ == DetailLayout::Columns) {
      // Takes the id that the other arrangements pass to their scroll body, so the detail's outer
      // widget goes by "account-detail" in either case.
      pane->setObjectName(QStringLiteral("account-detail"));
      return pane;
    }
    column->setContentsMargins(0, 0, 0, 96);
    return kit::scroll_body("account-detail", pane);
  }
  if (layout_ == DetailLayout::Columns) {
    // The look grows with an open editor or skin form: the pane scrolls then.
    QWidget* pane = column_of("account-detail-columns", gap);
    auto* column = static_cast<QVBoxLayout*>(pane->layout());
    column->setContentsMargins(0, 0, 0, 96);
    column->addWidget(head);
    auto* both = new QHBoxLayout;
    both->setSpacing(gap);
    // Top alignment lets look and facts keep their own heights; otherwise the shorter would be
    // stretched to match the taller. The facts take the spare width.
    both->addWidget(look, 0, Qt::AlignTop);
    both->addWidget(facts, 1, Qt::AlignTop);
    column->addLayout(both);
    column->addStretch(1);
    return kit::scroll_body("account-detail", pane);
  }
  QWidget* inner = column_of("account-detail-column", gap);
  auto* column = static_cast<QVBoxLayout*>(inner->layout());
  column->addWidget(head);
  column->addWidget(look);
  column->addWidget(facts);
  return kit::scroll_body("account-detail", inner);
}

// Picks the richest look available: the wardrobe if the viewer has one, else the skin view, else a
// portrait with the avatar. `view` matters only to the last two, which also carry the third-party
// note.
QWidget* AccountsPage::look(const DetailView& view) {
  const kit::Body colours = kit::body();
  QPointer<AccountsPage> self(this);
  const AccountViewer* viewer = accounts_ ? accounts_->viewer() : nullptr;
  if (viewer != nullptr && viewer->wardrobe) {
    QWidget* preview = viewer->skin_viewer ? new skin_view::SkinView(*viewer->skin_viewer) : nullptr;
    // The form is only lent to this drawing. `refresh` takes it out again before the old tree is
    // deleted, and it must keep doing so for the form to survive a redraw.
    return new wardrobe::WardrobeView(*viewer->wardrobe, preview, viewer->skin_dialog.data(),
                                      accounts_->file_panels());
  }
  auto* look = new QWidget;
  look->setObjectName(QStringLiteral("account-look"));
  look->setFixedWidth(look_width);
  auto* column = new QVBoxLayout(look);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(static_cast<int>(kit::rem(0.75f)));
  if (viewer != nullptr && viewer->skin_viewer) {
    column->addWidget(new skin_view::SkinView(*viewer->skin_viewer));
  } else {
    auto* portrait = new Portrait;
    auto* portrait_layout = new QVBoxLayout(portrait);
    portrait_layout->addWidget(new kit::Avatar(view.name, std::nullopt, 112), 0, Qt::AlignCenter);
    column->addWidget(portrait);
  }
  if (view.third_party) {
    auto* note = kit::text_label(words("account-look-third-party"), kit::ui_font(kit::rem(0.8125f)), colours.muted);
    note->setWordWrap(true);
    column->addWidget(note);
    if (view.site) {
      // Offered only when the account has a site. The callback copies the site and goes through
      // `run`, like the detail's other keys.
      column->addWidget(new key::KeyButton(kit::action(
                            "account-skin-site", words("wardrobe-open-site"), assets::UiIcon::ExternalLink, false,
                            [self, site = *view.site] {
                              if (self) self->run(live::LiveIntent(live::intent::OpenSkinSite{.account = site}));
                            })),
                        0, Qt::AlignLeft);
    }
  }
  return look;
}

// An empty list has no account to show a look for, so showing the page again does not redraw it
// then.
void AccountsPage::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  // Back on the page after the shell dropped the viewer: build it and read the look again.
  if (accounts_ && !accounts_->viewer() && !accounts_->inputs().accounts.empty()) refresh();
}

// Draws in a fixed order: make sure of the viewer, rescue the skin form, describe the state, build
// the new tree, then swap it in. There is no comparison with the old tree, so view state held only
// by its widgets is lost.
void AccountsPage::refresh() {
  // Cleared before the early return so a later resize can queue again. If a change signal gets
  // here first, the queued call still runs and merely draws once more.
  refresh_queued_ = false;
  if (!accounts_) return;
  // Must precede the drawing, because `look` only reads `viewer()` and does not create it.
  accounts_->ensure_viewer();
  // The offline skin form lives with the viewer and moves into each new drawing of the page.
  if (const AccountViewer* viewer = accounts_->viewer(); viewer != nullptr && viewer->skin_dialog && shown_ != nullptr &&
                                                         shown_->isAncestorOf(viewer->skin_dialog)) {
    // Deleting the old tree deletes its children, so the form has to leave it first. Without a
    // parent it counts as a top-level widget, hence the hiding. A form that sits elsewhere is not
    // touched.
    viewer->skin_dialog->hide();
    viewer->skin_dialog->setParent(nullptr);
  }
  const Accounts& accounts = *accounts_;
  const PageView view = page_view(accounts.inputs(), accounts.selected());
  const kit::Body colours = kit::body();
  QPointer<AccountsPage> self(this);
  // Like `doing` in `detail`, but for plain intents that need no dialog. The intent is copied at
  // each click, so the same key works repeatedly.
  auto sending = [self](live::LiveIntent intent) {
    return [self, intent = std::move(intent)] {
      if (self && self->live_) self->live_(live::LiveIntent(intent));
    };
  };
  // Must be set before `detail` is called, which reads it, and it is what `resizeEvent` compares
  // with. The width is the window's, not the page's.
  layout_ = detail_layout(window()->width());

  kit::PageActions actions{
      .first = kit::action("account-new", words("account-add-offline"), assets::UiIcon::Plus, false,
                           sending(live::LiveIntent(live::intent::AddOfflineAccount{}))),
      .second = kit::action("account-microsoft", words("account-sign-in-microsoft"), std::nullopt, true,
                            sending(live::LiveIntent(live::intent::SignInMicrosoft{}))),
      .entries = {kit::MenuEntry(words("account-menu-third-party"),
                                 sending(live::LiveIntent(live::intent::SignInThirdParty{}))),
                  kit::MenuEntry(words("account-menu-servers"), sending(live::LiveIntent(live::intent::ManageServers{})))},
      .more_id = "account-more",
  };
  QWidget* header = kit::header(words("route-accounts"), view.subtitle.value_or(std::string()), actions.render(), colours);

  QWidget* body = nullptr;
  // Covers both a list still loading and one that is really empty; only the subtitle tells them
  // apart.
  if (view.items.empty()) {
    body = kit::scroll_body("accounts-empty",
                            kit::empty(words("account-empty-title"), words("account-empty-help"), colours));
  } else {
    auto* list = column_of("account-list-rows", static_cast<int>(kit::rem(0.25f)));
    auto* rows = static_cast<QVBoxLayout*>(list->layout());
    for (std::size_t i = 0; i < view.items.size(); ++i) {
      // The index holds for the rows as drawn now. A change of the list arrives through
      // `Accounts::changed` and rebuilds the items with new indices.
      rows->addWidget(new ListItem(view.items[i], face_of(accounts.faces(), view.items[i].key), [self, i] {
        if (self && self->accounts_) self->accounts_->select(i);
      }));
    }
    auto* scroller = kit::scroll_body("account-list", list);
    scroller->setFixedWidth(list_width);
    auto* both = new QWidget;
    auto* row = new QHBoxLayout(both);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(static_cast<int>(kit::rem(1.5f)));
    row->addWidget(scroller);
    row->addWidget(detail(*view.detail), 1);
    body = kit::pane_body(both);
  }

  QWidget* page = kit::fixed_page("live-accounts", header, body);
  if (shown_ != nullptr) {
    // A click inside the old page may have asked for this redraw: it goes after that event,
    // and leaves the page at once so nothing finds it meanwhile.
    slot_->removeWidget(shown_);
    shown_->hide();
    shown_->setParent(nullptr);
    shown_->deleteLater();
  }
  shown_ = page;
  slot_->addWidget(page);
}

void AccountsPage::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  // The detail's arrangement follows the window's width; it is built again after the resize.
  if (detail_layout(window()->width()) == layout_ || refresh_queued_) return;
  // Dragging the window edge sends many resize events, and the flag lets only the first queue a
  // redraw. `refresh` measures the width again: going from 980 to 960 and back to 980 before it
  // runs still ends in `Columns`.
  refresh_queued_ = true;
  QPointer<AccountsPage> self(this);
  QMetaObject::invokeMethod(
      this,
      [self] {
        if (self) self->refresh();
      },
      Qt::QueuedConnection);
}

}  // namespace tervane_ui::features::accounts
