/*
 * Lays out the Discover page and redraws it from the page's state. A change signal, an edit of the
 * version search or a resize that matters calls schedule, which folds requests into one queued
 * refresh. refresh syncs the controls, builds a context and redraws header, tabs, options, results
 * and sidebar in that order. Scrolling only calls make_visible_cards, which reuses or makes cards
 * for rows near the view. User actions travel back to the page through the hooks and the context's
 * callbacks, which hold it weakly.
 */
#include "tervane_ui/features/discover/discover_view.hpp"

#include <QApplication>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>
#include <algorithm>
#include <functional>
#include <utility>

#include "tervane_ui/controls/segments.hpp"
#include "tervane_ui/features/discover/view/card.hpp"
#include "tervane_ui/features/discover/view/results.hpp"
#include "tervane_ui/features/discover/view/sidebar.hpp"
#include "tervane_ui/i18n/texts.hpp"
#include "tervane_ui/key/key.hpp"
#include "tervane_ui/kit/controls.hpp"
#include "tervane_ui/kit/frame.hpp"
#include "tervane_ui/kit/handlers.hpp"
#include "tervane_ui/kit/menu.hpp"
#include "tervane_ui/kit/rows.hpp"
#include "tervane_ui/kit/style.hpp"
#include "tervane_ui/qt_text.hpp"

namespace tervane_ui::features::discover {
namespace {

constexpr int page_limit = 1120;
constexpr int page_margins = 80;
constexpr int column_gap = 16;
// The results column must keep at least this width beside the sidebar; below it the filters move
// into the popover.
constexpr int narrow_results = 624;

// Returns the layout it was given so that it can wrap a new expression; callers cast back to the
// type they have just created.
QBoxLayout* strip(QBoxLayout* layout, int spacing) {
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(spacing);
  return layout;
}

// The cards of one page at fixed heights, one under the other; it reports every change of its
// size so the cards coming into view are made.
class CardColumn final : public QWidget {
 public:
  static constexpr int gap = 8;

  explicit CardColumn(std::function<void()> resized) : resized_(std::move(resized)) {}
  // Cards are placed by arithmetic, not by a layout, so every card must have exactly card_height
  // for the positions and visible_range to agree.
  static int top_of(std::size_t index) { return static_cast<int>(index) * (view::ResultCard::card_height + gap); }
  // The last card has no gap below it: three cards take 3 * card_height + 2 * 8. Zero is a case of
  // its own because the formula would give -8.
  void set_count(std::size_t count) { setFixedHeight(count == 0 ? 0 : top_of(count) - gap); }

 protected:
  void resizeEvent(QResizeEvent* event) override {
    QWidget::resizeEvent(event);
    // No layout stretches the cards, so the column passes its width on to them; the heights stay.
    for (auto* child : findChildren<view::ResultCard*>(Qt::FindDirectChildrenOnly)) child->resize(width(), child->height());
    if (resized_) resized_();
  }

 private:
  std::function<void()> resized_;
};

}  // namespace

// Everything the sidebar reads; the query without what only the results and controls show.
struct DiscoverView::SidebarInputs {
  // The fields are copies, not pointers into the state, so a later comparison can see what has
  // changed since the last drawing.
  model::DiscoverQuery query;
  model::FilterModel filters;
  std::vector<tervane_core::content::installed::ContentSourceInfo> sources;
  tervane_core::settings::DiscoverPreferences preferences;
  std::vector<live::LibraryCard> cards;
  std::optional<std::string> browse_game;
  ViewMemory memory;
  std::string version_search;
  int viewport_height = 0;
  bool narrow = false;
  std::uint32_t generation = 0;
  // Compares every field. A new value that the sidebar reads needs a field here, or its changes
  // will not redraw the sidebar.
  bool operator==(const SidebarInputs&) const = default;
};

struct DiscoverView::CardLook {
  kit::Body body;
  QFont ui;
  QFont mono;
  bool operator==(const CardLook&) const = default;
};

namespace {

// A key or line inside the card holds the focus.
bool holds_focus(const QWidget& card) {
  const QWidget* focused = QApplication::focusWidget();
  return focused != nullptr && card.isAncestorOf(focused);
}

}  // namespace

bool narrow_layout(int viewport_width) {
  // The width is capped at page_limit first, since the page grows no wider. Solved for the window,
  // the layout is narrow below 624 + 80 + 16 = 720 pixels plus the sidebar's width, as long as
  // that stays within the cap.
  return std::min(viewport_width, page_limit) - page_margins - view::sidebar_width - column_gap < narrow_results;
}

DiscoverView::DiscoverView(Discover& page, QWidget* parent) : QWidget(parent), page_(page) {
  setObjectName(QStringLiteral("live-discover"));
  QPointer<Discover> weak(&page_);
  controls_ = std::make_unique<DiscoverControls>(
      this, DiscoverControls::Hooks{.typed =
                                        [this, weak](std::string text) {
                                          if (weak) weak->type_text(std::move(text), window());
                                        },
                                    .entered =
                                        [this, weak] {
                                          if (weak) weak->press_enter(window());
                                        },
                                    .changed =
                                        [this, weak](const model::DiscoverChange& change) {
                                          if (weak) weak->change_query(change, window());
                                        },
                                    .version_typed = [this] { schedule(); }});
  page_.ensure_controls();
  popover_ = new view::FiltersPopover;
  // The popup flag makes it a window of its own, yet the view still owns and deletes it.
  popover_->setParent(this, Qt::Popup);

  const auto colors = kit::body();
  auto* frame = new QWidget;
  auto* column = static_cast<QVBoxLayout*>(strip(new QVBoxLayout(frame), 18));
  // The slots are empty layouts that hold a place in the page. The refresh methods delete and add
  // widgets inside them without disturbing what stands around them.
  header_slot_ = static_cast<QVBoxLayout*>(strip(new QVBoxLayout, 0));
  column->addLayout(header_slot_);

  auto* tabs_row = new QWidget;
  tabs_ = new controls::PortTabs;
  auto* tools = kit::toolbar(tabs_, tabs_row);
  auto* search_row = strip(new QHBoxLayout(tabs_row), 0);
  // Adding the input to a layout takes it out of the controls' parking; the two selects below move
  // the same way.
  search_row->addWidget(controls_->search_input());
  column->addWidget(tools);

  auto* body = new QWidget;
  auto* body_row = strip(new QHBoxLayout(body), column_gap);
  auto* results_column = new QWidget;
  auto* results_layout = static_cast<QVBoxLayout*>(strip(new QVBoxLayout(results_column), 12));
  auto* options = new QWidget;
  auto* options_row = strip(new QHBoxLayout(options), 12);
  key_slot_ = static_cast<QHBoxLayout*>(strip(new QHBoxLayout, 0));
  options_row->addLayout(key_slot_);
  options_row->addWidget(kit::labeled_select(i18n::text("library-sort"), controls_->sort_select(), 150));
  options_row->addWidget(kit::labeled_select(i18n::text("discover-page-size"), controls_->page_size_select(), 90));
  options_row->addStretch(1);
  pager_slot_ = static_cast<QHBoxLayout*>(strip(new QHBoxLayout, 0));
  options_row->addLayout(pager_slot_);
  results_layout->addWidget(options);
  results_slot_ = static_cast<QVBoxLayout*>(strip(new QVBoxLayout, 0));
  results_layout->addLayout(results_slot_);
  results_layout->addStretch(1);
  body_row->addWidget(results_column, 1);
  sidebar_slot_ = static_cast<QVBoxLayout*>(strip(new QVBoxLayout, 0));
  body_row->addLayout(sidebar_slot_);
  column->addWidget(body);
  column->addStretch(1);

  auto* outer = strip(new QVBoxLayout(this), 0);
  scroll_ = kit::page("live-discover-page", frame);
  outer->addWidget(scroll_);
  // Scrolling changes no state, so it only fills in cards and needs no refresh.
  connect(scroll_->verticalScrollBar(), &QScrollBar::valueChanged, this, [this] { make_visible_cards(); });
  (void)colors;

  connect(&page_, &Discover::changed, this, [this] { schedule(); });
  // The first drawing happens at once, not through the queue, so the view has its contents when
  // the constructor returns.
  refresh();
}

DiscoverView::~DiscoverView() {
  // The controls' inputs sit in this view's panels; they go before the panels do.
  controls_.reset();
}

// Three changes within one event lead to a single refresh, as pending_ stays set until refresh
// clears it.
void DiscoverView::schedule() {
  if (pending_) return;
  pending_ = true;
  QMetaObject::invokeMethod(
      this,
      [self = QPointer<DiscoverView>(this)] {
        // If a direct refresh has run in the meantime, pending_ is already false and the queued
        // call does nothing.
        if (self && self->pending_) self->refresh();
      },
      Qt::QueuedConnection);
}

void DiscoverView::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  // Other resizes need no redraw, since the card column follows its own width. An open popover
  // does, because its context carries the viewport's size.
  if (narrow_layout(window()->width()) != narrow_ || popover_->isVisible()) schedule();
}

// state and memory point at the page's own data, so a stored context shows later changes too. The
// version text and the sizes are values taken now, which is why refresh builds a new context each
// time.
view::DiscoverCtx DiscoverView::context() {
  QPointer<Discover> weak(&page_);
  QPointer<QWidget> host(window());
  return {.state = &page_.state(),
          .memory = &page_.view_memory(),
          .on_change =
              [weak, host](const model::DiscoverChange& change) {
                if (weak) weak->change_query(change, host.data());
              },
          .on_intent =
              [weak, host](const DiscoverIntent& intent) {
                if (weak) weak->handle(intent, host.data());
              },
          .remember =
              [weak](std::uint8_t key, std::uint32_t value) {
                if (weak) weak->remember_view(key, value);
              },
          .version_search = controls_->version_search()->text().toStdString(),
          .viewport_width = window()->width(),
          .viewport_height = window()->height(),
          .version_input = controls_->version_search(),
          .window = window()};
}

void DiscoverView::refresh() {
  // Cleared first, so a change that arrives during the drawing can queue another one.
  pending_ = false;
  page_.ensure_controls();
  const auto& state = page_.state();
  controls_->sync(state, page_.input_text());
  narrow_ = narrow_layout(window()->width());
  const auto ctx = context();
  // Stored before the results are drawn, because make_visible_cards reads ctx_ and may also run
  // later from a scroll or a resize.
  ctx_ = ctx;
  refresh_header(ctx);
  const auto kinds = state.discover_kinds();
  std::vector<std::string> labels;
  labels.reserve(kinds.size());
  for (auto kind : kinds) labels.push_back(view::kind_label(kind));
  tabs_->apply({.id = "live-discover-tabs",
                .labels = std::move(labels),
                .selected = view::selected_kind_tab(state),
                .handler =
                    [send = ctx.on_change, kinds](std::size_t i) {
                      // The handler keeps the very list the labels were made from, so a tab's
                      // position always names the kind it shows, even if the state's kinds have
                      // changed since.
                      if (send && i < kinds.size()) send({model::DiscoverChange::Kind{kinds[i]}});
                    },
                .wrap = false});
  // The options come before the results and the sidebar: order_keys reads the new pager, and the
  // popover is given the new filters key.
  refresh_options(ctx);
  refresh_results(ctx);
  refresh_sidebar(ctx);
}

void DiscoverView::refresh_header(const view::DiscoverCtx& ctx) {
  const auto& state = *ctx.state;
  const auto* abilities = state.filters.abilities_of(state.query.kind);
  // Everything in the header that can vary, joined into one text. While it stays the same the
  // header is kept, and its keys with it.
  std::string drawn = std::to_string(i18n::generation()) + '\n' + shown_source_name(state) + '\n' +
                      (abilities != nullptr ? abilities->browse_url.value_or("") : "");
  if (header_ != nullptr && drawn == header_drawn_) return;
  header_drawn_ = std::move(drawn);
  kit::PageActions actions;
  // The browse key exists only for a kind whose abilities carry an address; the search-again key
  // is there in any case.
  if (abilities != nullptr && abilities->browse_url) {
    actions.first = kit::action(
        "live-discover-browse",
        i18n::current_loader().format("discover-browse-source", {{"source", shown_source_name(state)}}),
        assets::UiIcon::ExternalLink, false, [url = *abilities->browse_url] { kit::open_address(url); });
  }
  actions.second = kit::action("live-discover-search-again", i18n::text("discover-search-again"),
                               assets::UiIcon::RefreshCw, false, [send = ctx.on_intent] {
                                 if (send) send({DiscoverIntent::SearchAgain{}});
                               });
  actions.more_id = "live-discover-actions";
  auto* row = actions.render();
  if (row != nullptr) row->setObjectName(QStringLiteral("live-discover-actions"));
  delete header_;
  header_ = kit::header(i18n::text("route-discover"), i18n::text("discover-subtitle"), row, kit::body());
  header_slot_->addWidget(header_);
}

void DiscoverView::refresh_options(const view::DiscoverCtx& ctx) {
  delete filters_key_;
  // A wide layout makes no new key, so the pointer must not go on naming the deleted one.
  filters_key_ = nullptr;
  if (narrow_) {
    filters_key_ = view::filters_key(ctx);
    key_slot_->addWidget(filters_key_);
  }
  delete pager_;
  const auto& state = *ctx.state;
  pager_ = view::pager_widget(
      view::pager_view(state.query.page, view::page_count(state.status, state.query.page_size)), ctx);
  pager_slot_->addWidget(pager_);
}

void DiscoverView::refresh_results(const view::DiscoverCtx& ctx) {
  const auto& state = *ctx.state;
  if (entrance_ == nullptr || entrance_page_ != state.query.page) {
    // Another page plays the entrance again; the cards move into the new one.
    auto* box = new QWidget;
    cards_box_ = static_cast<QVBoxLayout*>(strip(new QVBoxLayout(box), 0));
    if (column_ == nullptr) {
      // The column can be resized by layouts outside refresh, so it calls back by itself; the weak
      // pointer covers a view already gone.
      column_ = new CardColumn([self = QPointer<DiscoverView>(this)] {
        if (self) self->make_visible_cards();
      });
    } else if (holds_focus(*column_)) {
      // The cards are about to show another page's rows, so a key focused on the old page gives up
      // the focus.
      QApplication::focusWidget()->clearFocus();
    }
    // The column moves into the new box before the old entrance is deleted; the other way round,
    // the column and its cards would be destroyed with it.
    cards_box_->addWidget(column_);
    delete entrance_;
    // The empty message stood in the old box and went with it. Its key is reset too, or the
    // comparison further down would take the message for drawn.
    empty_ = nullptr;
    empty_key_.reset();
    entrance_ = kit::entrance(box, "live-discover-body", state.query.page);
    entrance_page_ = state.query.page;
    results_slot_->addWidget(entrance_);
  }
  // A card filled anew looks as one made now only while the language and look it was made in
  // last.
  CardLook look{.body = kit::body(), .ui = kit::ui_font(kit::rem(1.0f)), .mono = kit::mono_font(kit::rem(1.0f))};
  // Also true at the first drawing, when cards_look_ is null and there is nothing to drop yet.
  if (cards_generation_ != i18n::generation() || !cards_look_ || *cards_look_ != look) drop_cards();
  cards_generation_ = i18n::generation();
  cards_look_ = std::make_unique<CardLook>(std::move(look));
  const auto empty = view::empty_view(state);
  if (empty) {
    for (auto* card : cards_) {
      // The cards are parked rather than deleted, so the next results can use them again.
      if (card != nullptr) release(card);
    }
    cards_.clear();
    static_cast<CardColumn*>(column_)->set_count(0);
    const std::string key = empty->title + '\n' + empty->help + '\n' + empty->technical.value_or("");
    // The same message is already on screen, so it stays as it is.
    if (empty_key_ == key) return;
    delete empty_;
    empty_ = kit::empty(empty->title, empty->help, kit::body());
    if (empty->technical) {
      empty_->layout()->addWidget(
          new key::KeyButton(kit::technical("live-search-technical", *empty->technical, ctx.window)));
      // Takes the third item as the technical key, which holds only while kit::empty puts exactly
      // two items into its layout.
      static_cast<QVBoxLayout*>(empty_->layout())->setAlignment(empty_->layout()->itemAt(2)->widget(), Qt::AlignHCenter);
    }
    empty_key_ = key;
    cards_box_->addWidget(empty_);
    return;
  }
  delete empty_;
  empty_ = nullptr;
  empty_key_.reset();
  // Cards past the new end are released one by one, since shrinking the vector alone would lose
  // them. Going from 20 rows to 5 takes 15 entries off the back.
  while (cards_.size() > state.rows.size()) {
    if (cards_.back() != nullptr) release(cards_.back());
    cards_.pop_back();
  }
  // From here on cards_[i] belongs to rows[i], and null means that no card has been made for that
  // row.
  cards_.resize(state.rows.size(), nullptr);
  // A card near the view shows its position's new row where it stands; one far from it waits
  // hidden for a position coming into view.
  const auto [first, last] = visible_range();
  for (std::size_t i = 0; i < state.rows.size(); ++i) {
    auto*& card = cards_[i];
    if (card == nullptr) continue;
    if (card->row() == state.rows[i]) {
      // The row is unchanged, but its action also depends on the rest of the state, so only the
      // action is renewed. This holds for cards outside the view as well.
      card->set_action(view::card_action(i, state.rows[i], state));
    } else if (i >= first && i < last) {
      // Focus does not pass to another project's key: it goes as it did with the card.
      if (holds_focus(*card)) QApplication::focusWidget()->clearFocus();
      card->show_row(i, state.rows[i], ctx);
    } else {
      release(card);
      card = nullptr;
    }
  }
  // The new height can trigger the column's resize callback at once, so cards_ must already have
  // its final size here. The call below covers the case where the height stays the same.
  static_cast<CardColumn*>(column_)->set_count(state.rows.size());
  make_visible_cards();
  // The pager has been rebuilt, so the tab order is renewed even when no card was added.
  order_keys();
}

std::pair<std::size_t, std::size_t> DiscoverView::visible_range() const {
  if (column_ == nullptr) return {0, 0};
  // The part of the column under the scroll area's viewport, one card more at each end.
  const QPoint top = column_->mapFrom(scroll_->viewport(), QPoint(0, 0));
  // Negative while the column starts below the top of the viewport; the range then begins with the
  // first card.
  const int first_y = std::max(0, top.y());
  // The larger of the two heights counts, so the range is not cut short while the viewport is
  // still smaller than the window, as it can be before its first layout.
  const int last_y = top.y() + std::max(scroll_->viewport()->height(), window()->height());
  const int step = view::ResultCard::card_height + CardColumn::gap;
  // With the view starting at 5 steps and reaching to 8, this gives 4 and 10, so cards 4 to 9 are
  // made. The end is exclusive and not limited to the number of rows; make_visible_cards does
  // that.
  return {static_cast<std::size_t>(std::max(0, first_y / step - 1)),
          static_cast<std::size_t>(std::max(0, last_y / step + 2))};
}

void DiscoverView::make_visible_cards() {
  if (!ctx_ || column_ == nullptr) return;
  const auto& rows = ctx_->state->rows;
  if (cards_.size() != rows.size()) return;  // a drawing is on its way
  auto [first, last] = visible_range();
  last = std::min(last, rows.size());
  bool shown = false;
  for (std::size_t i = first; i < last; ++i) {
    // A card already in place is kept, so repeated calls while scrolling cost little.
    if (cards_[i] != nullptr) continue;
    view::ResultCard* card = nullptr;
    if (!spare_.empty()) {
      card = spare_.back();
      spare_.pop_back();
      card->show_row(i, rows[i], *ctx_);
      card->raise();  // its widgets stand where a card made now would
    } else {
      card = new view::ResultCard(i, rows[i], *ctx_, column_);
      // Counts cards newly constructed, not reused ones.
      ++cards_made_;
    }
    // A reused card may come from another position and an older width, so the whole geometry is
    // set, not just the top.
    card->setGeometry(0, CardColumn::top_of(i), column_->width(), view::ResultCard::card_height);
    card->show();
    cards_[i] = card;
    shown = true;
  }
  if (shown) order_keys();
}

// Only adds the card to spare_. The caller must take it out of cards_, as a card held in both
// lists would be shown for two rows and deleted twice by drop_cards.
void DiscoverView::release(view::ResultCard* card) {
  if (holds_focus(*card)) QApplication::focusWidget()->clearFocus();
  card->park();
  spare_.push_back(card);
}

void DiscoverView::drop_cards() {
  for (auto* card : cards_) delete card;
  for (auto* card : spare_) delete card;
  // The vector keeps its length and only its entries become null, so positions still match the
  // rows and make_visible_cards can fill them again.
  std::fill(cards_.begin(), cards_.end(), nullptr);
  spare_.clear();
}

// Cards are made and reused in the order they come into view, which need not be their order on the
// page. This chains the page-size select, the pager's keys and then the cards' keys from top to
// bottom.
void DiscoverView::order_keys() {
  QWidget* before = controls_->page_size_select();
  if (pager_ != nullptr) {
    for (auto* key : pager_->findChildren<key::KeyButton*>(Qt::FindDirectChildrenOnly)) before = key;
  }
  for (auto* card : cards_) {
    QWidget* key = card != nullptr ? card->action_widget() : nullptr;
    // Keys that do not take focus by Tab are left out of the chain, and the next one links to the
    // last that does.
    if (key == nullptr || (key->focusPolicy() & Qt::TabFocus) == 0) continue;
    QWidget::setTabOrder(before, key);
    before = key;
  }
}

void DiscoverView::refresh_sidebar(const view::DiscoverCtx& ctx) {
  const auto& state = *ctx.state;
  auto inputs = std::make_unique<SidebarInputs>(SidebarInputs{.query = state.query,
                                                              .filters = state.filters,
                                                              .sources = state.sources,
                                                              .preferences = state.preferences,
                                                              .cards = state.cards,
                                                              .browse_game = state.browse_game,
                                                              .memory = *ctx.memory,
                                                              .version_search = ctx.version_search,
                                                              .viewport_height = ctx.viewport_height,
                                                              .narrow = narrow_,
                                                              .generation = i18n::generation()});
  // Page, page size, sort and search text do not show in the sidebar. Blanking them lets a turned
  // page or a typed letter pass without rebuilding it.
  inputs->query.page = 0;
  inputs->query.page_size = 0;
  inputs->query.sort = 0;
  inputs->query.text.clear();
  if (sidebar_drawn_ && *sidebar_drawn_ == *inputs) return;
  sidebar_drawn_ = std::move(inputs);
  // Typing a version leads here through version_typed and rebuilds the panel around the input
  // being typed in. Parking the input hides it and takes its focus, so the focus is noted first.
  const bool typing = controls_->version_search()->hasFocus();
  // Has to come before the delete, or the version input would be destroyed along with the sidebar.
  controls_->park_version_search();
  delete sidebar_;
  sidebar_ = nullptr;
  if (narrow_) {
    popover_->follow(ctx, filters_key_);
  } else {
    popover_->conceal();
    sidebar_ = view::filters(ctx);
    sidebar_slot_->addWidget(sidebar_);
  }
  // Gives the focus back only if the input shows again; in a closed popover it would have no
  // place.
  if (typing && controls_->version_search()->isVisible()) controls_->version_search()->setFocus();
}

}  // namespace tervane_ui::features::discover
