/*
 * Shows the library page: a header, a row of tabs with the search, order and loader choices, and a
 * scrolling body with a grid of game cards above one slot for other content. The tab, order and
 * filter live in the Library and the search text in its field; user actions reach the Library as
 * calls or intents, and refresh redraws from its inputs. A refresh runs through the header, the
 * cards, the window of cards near the visible part and last the extra slot. Cards are kept per
 * game id, and stored keys and lists let unchanged parts stay in place.
 */
#include "tervane_ui/features/library/view.hpp"

#include <QApplication>
#include <QComboBox>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QScopedValueRollback>
#include <QScrollBar>
#include <QUrl>
#include <QVBoxLayout>
#include <algorithm>
#include <filesystem>
#include <set>

#include "tervane_ui/controls/segments.hpp"
#include "tervane_ui/features/library/card.hpp"
#include "tervane_ui/features/library/collections_body.hpp"
#include "tervane_ui/features/library/library_actions.hpp"
#include "tervane_ui/features/library/order.hpp"
#include "tervane_ui/features/library/presets_view.hpp"
#include "tervane_ui/i18n/texts.hpp"
#include "tervane_ui/key/key.hpp"
#include "tervane_ui/kit/controls.hpp"
#include "tervane_ui/kit/flow_layout.hpp"
#include "tervane_ui/kit/frame.hpp"
#include "tervane_ui/kit/menu.hpp"
#include "tervane_ui/kit/rows.hpp"
#include "tervane_ui/kit/style.hpp"
#include "tervane_ui/qt_text.hpp"

namespace tervane_ui::features::library {
namespace {

namespace intent = live::intent;

// Puts next in the slot and updates the caller's pointer through the reference; a null next leaves
// the slot empty. The old widget is hidden at once so it takes no room, but deleted later, because
// the click being handled may come from a button inside it.
void replace(QVBoxLayout* slot, QWidget*& shown, QWidget* next) {
  if (shown != nullptr) {
    shown->hide();
    shown->deleteLater();
  }
  shown = next;
  if (next != nullptr) {
    slot->addWidget(next);
    next->show();
  }
}

// Made without text: refresh sets it, so that it can follow a change of language.
QLabel* caption(const kit::Body& colors) {
  auto* label = new QLabel;
  label->setFont(kit::ui_font(kit::rem(0.875f)));
  label->setStyleSheet(kit::colour_rule(colors.muted));
  return label;
}

}  // namespace

// Builds the lasting frame only. Captions, tab labels, header and cards all come from refresh,
// which must run before the page has content.
LibraryView::LibraryView(Library& library) : library_(library) {
  setObjectName(QStringLiteral("live-library-drop"));
  setAcceptDrops(true);
  const kit::Body colors = kit::body();
  // A search refreshes the view directly, since the text is read from the field itself. Order and
  // loader choices are handed to the library, which holds them.
  controls_ = std::make_unique<LibraryControls>(
      this, LibraryControls::Hooks{
                .searched = [this] { refresh(); },
                .ordered = [this](std::uint32_t order) { library_.choose_order(order); },
                .filtered = [this](std::uint32_t filter) { library_.choose_loader_filter(filter); },
            });

  auto* page = new QWidget;
  page->setObjectName(QStringLiteral("live-library"));
  auto* column = new QVBoxLayout(page);
  column->setContentsMargins(40, 46, 40, 0);
  column->setSpacing(static_cast<int>(kit::rem(1.0f)));
  header_slot_ = new QVBoxLayout;
  header_slot_->setContentsMargins(0, 0, 0, 0);
  column->addLayout(header_slot_);

  tabs_ = new controls::PortTabs;
  column->addWidget(kit::toolbar(tabs_, controls_->search()));

  selects_ = new QWidget;
  selects_->setObjectName(QStringLiteral("live-library-selects"));
  auto* selects = new QHBoxLayout(selects_);
  selects->setContentsMargins(0, 0, 0, 0);
  selects->setSpacing(static_cast<int>(kit::rem(1.5f)));
  order_caption_ = caption(colors);
  auto* order_part = new QWidget;
  auto* order_row = new QHBoxLayout(order_part);
  order_row->setContentsMargins(0, 0, 0, 0);
  order_row->addWidget(order_caption_);
  controls_->order_select()->setFixedWidth(180);
  order_row->addWidget(controls_->order_select());
  selects->addWidget(order_part);
  // The caption and its select share one widget so that refresh can hide them together.
  loader_part_ = new QWidget;
  auto* loader_row = new QHBoxLayout(loader_part_);
  loader_row->setContentsMargins(0, 0, 0, 0);
  loader_caption_ = caption(colors);
  loader_row->addWidget(loader_caption_);
  controls_->loader_select()->setFixedWidth(180);
  loader_row->addWidget(controls_->loader_select());
  selects->addWidget(loader_part_);
  selects->addStretch(1);
  column->addWidget(selects_);

  auto* inner = new QWidget;
  auto* inner_column = new QVBoxLayout(inner);
  inner_column->setContentsMargins(0, 0, 0, 0);
  grid_ = new QWidget;
  grid_->setObjectName(QStringLiteral("live-library-cards"));
  flow_ = new kit::FlowLayout(grid_, static_cast<int>(kit::rem(1.0f)), static_cast<int>(kit::rem(1.0f)));
  inner_column->addWidget(grid_);
  extra_slot_ = new QVBoxLayout;
  extra_slot_->setContentsMargins(0, 0, 0, 0);
  inner_column->addLayout(extra_slot_);
  body_ = kit::scroll_body("live-library-body", inner);
  column->addWidget(body_, 1);
  // With equal cells, a card that has not been filled yet still takes a full-sized place, so
  // scrolling does not shift the others.
  flow_->set_uniform_cells(true);
  // The set of shown cards depends on the grid's size, the viewport's size and the scroll
  // position, so all three are watched.
  grid_->installEventFilter(this);
  body_->viewport()->installEventFilter(this);
  connect(body_->verticalScrollBar(), &QScrollBar::valueChanged, this, [this] { follow_window(); });

  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  outer->addWidget(page);
}

// The returned function may sit in a widget that outlives the library, so it holds a guarded
// pointer and drops the intent once the library is gone.
SendLive LibraryView::sender() const {
  QPointer<Library> library(&library_);
  return [library](live::LiveIntent intent) {
    if (library) library->send(std::move(intent));
  };
}

// Safe to call often, for example on each keystroke: the tabs and header are redone only when what
// they show has changed, while the cards and the extra slot are brought up to date every time.
void LibraryView::refresh() {
  const LibraryInputs& inputs = library_.inputs();
  const std::uint32_t tab = std::min(library_.tab(), tab_presets);
  const std::vector<Loader> present = present_loaders(inputs.cards);
  controls_->sync(tab == tab_presets, present, library_.order(), library_.loader_filter());

  if (tabs_shown_ != tab || tabs_texts_ != i18n::generation()) {
    tabs_shown_ = tab;
    tabs_texts_ = i18n::generation();
    QPointer<Library> library(&library_);
    // The order of the labels is fixed by the tab numbers, since the index of the chosen label is
    // passed to choose_tab as it is.
    tabs_->apply(controls::SegmentsSpec{
        .id = "live-library-tabs",
        .labels = {std::string(i18n::text("library-tab-all")), std::string(i18n::text("library-tab-favorites")),
                   std::string(i18n::text("library-tab-collections")), std::string(i18n::text("library-tab-presets"))},
        .selected = tab,
        .handler =
            [library](std::size_t chosen) {
              if (library) library->choose_tab(static_cast<std::uint32_t>(chosen));
            },
    });
    order_caption_->setText(qs(i18n::text("library-sort")));
    loader_caption_->setText(qs(i18n::text("library-loader")));
  }
  refresh_header();

  // With fewer than two games there is nothing to order, and with fewer than two loaders present
  // there is nothing to filter.
  selects_->setVisible(tab != tab_collections && tab != tab_presets && inputs.cards.size() >= 2);
  loader_part_->setVisible(present.size() >= 2);

  // The cards step runs on the other tabs too: there it empties the grid and goes on to fill the
  // extra slot.
  const bool cards_tab = tab == tab_all || tab == tab_favorites;
  refresh_cards(cards_tab);
}

void LibraryView::refresh_header() {
  const LibraryInputs& inputs = library_.inputs();
  const bool collections_tab = library_.tab() == tab_collections;
  const bool presets_tab = library_.tab() == tab_presets;
  // The key joins everything the header depends on: 3 games and 2 presets on the favorites tab at
  // text generation 5 give "3g2-5". Anything new shown in the header must join the key too, or the
  // old header stays.
  std::string key = std::to_string(inputs.cards.size()) + (collections_tab ? "c" : presets_tab ? "p" : "g") +
                    std::to_string(inputs.presets.size()) + "-" + std::to_string(i18n::generation());
  if (key == header_key_) return;
  header_key_ = std::move(key);
  const SendLive send = sender();
  kit::PageActions actions;
  if (collections_tab) {
    actions.first = kit::action("live-new-collection", i18n::text("library-collection-new"), assets::UiIcon::Plus, true,
                                sending(send, live::LiveIntent(intent::NewCollection{})));
  } else if (presets_tab) {
    actions.first = kit::action("preset-new", i18n::text("preset-new"), assets::UiIcon::Plus, false,
                                sending(send, live::LiveIntent(intent::Preset{})));
  } else {
    actions.first = kit::action("live-import", i18n::text("library-import-pack"), assets::UiIcon::Download, false,
                                sending(send, live::LiveIntent(intent::ImportPack{})));
  }
  actions.second = kit::action("live-new", i18n::text("library-new-game"), assets::UiIcon::Plus, true,
                               sending(send, live::LiveIntent(intent::OpenNewGame{})));
  actions.entries = {
      {i18n::text("library-import-game"), sending(send, live::LiveIntent(intent::ImportGame{}))},
      {i18n::text("library-restore"), sending(send, live::LiveIntent(intent::RestoreBackup{}))},
      {i18n::text("library-open-folder"), sending(send, live::LiveIntent(intent::OpenGamesFolder{}))},
  };
  actions.more_id = "live-library-more";
  // The collections tab counts games like the card tabs.
  const std::string count =
      presets_tab ? i18n::current_loader().format("preset-count",
                                                  {{"count", static_cast<std::int64_t>(inputs.presets.size())}})
                  : i18n::current_loader().format("library-game-count",
                                                  {{"count", static_cast<std::int64_t>(inputs.cards.size())}});
  replace(header_slot_, header_, kit::header(i18n::text("route-library"), count, actions.render(), kit::body()));
}

// Brings the cards into line with the inputs in a fixed order: drop those of removed games, filter
// and sort, make or update, place, lay out, then choose the window. On a tab without cards the
// grid empties, but the cards stay in cards_ and are used again on return.
void LibraryView::refresh_cards(bool cards_tab) {
  const LibraryInputs& inputs = library_.inputs();
  const std::string query = controls_->search()->text().toStdString();

  // One card per game id: new games get theirs, games gone lose theirs. Only a change of the
  // inputs can take a game away; a keystroke cannot.
  if (input_changes_seen_ != library_.input_changes()) {
    input_changes_seen_ = library_.input_changes();
    // The views point into the ids held by the inputs, so the set must not outlive this pass.
    std::set<std::string_view> ids;
    for (const auto& card : inputs.cards) ids.insert(card.id);
    for (auto it = cards_.begin(); it != cards_.end();) {
      if (ids.contains(it->first)) {
        ++it;
        continue;
      }
      // Both lists hold plain pointers. The card has to leave them before it is deleted, or
      // follow_window would later touch a dead widget.
      std::erase(placed_, it->second);
      std::erase(windowed_, it->second);
      flow_->removeWidget(it->second);
      it->second->deleteLater();
      it = cards_.erase(it);
    }
  }
  std::vector<const live::LibraryCard*> shown;
  // Until the inputs are loaded the list stays empty, and show_empty then picks the loading
  // message.
  if (cards_tab && inputs.loaded) {
    shown = shown_cards(inputs.cards, library_.name_keys(),
                        CardFilter{.tab = library_.tab(),
                                   .query = query,
                                   .order = library_.order(),
                                   .loader_filter = library_.loader_filter()});
  }
  std::vector<GameCard*> wanted;
  wanted.reserve(shown.size());
  for (std::size_t position = 0; position < shown.size(); ++position) {
    const live::LibraryCard& card = *shown[position];
    auto found = cards_.find(card.id);
    if (found == cards_.end()) {
      auto* made = new GameCard(sender(), grid_);
      // A card away from the visible part is hidden but keeps its cell.
      QSizePolicy policy = made->sizePolicy();
      policy.setRetainSizeWhenHidden(true);
      made->setSizePolicy(policy);
      // Starts hidden because follow_window alone decides which cards are shown.
      made->hide();
      found = cards_.emplace(card.id, made).first;
    }
    // Runs for kept cards as well, so changed data reaches them. The position passed here is what
    // shown_ids sorts by.
    found->second->show_card(card, position);
    wanted.push_back(found->second);
  }
  // Only the shown cards are in the layout, in page order; the places change only when their
  // order does.
  if (placed_ != wanted) {
    const std::vector<QWidget*> widgets(wanted.begin(), wanted.end());
    flow_->set_widgets(widgets);
    // The list is moved out of wanted, so the code below reads placed_ instead.
    placed_ = std::move(wanted);
  }
  // Every cell takes the first card's size: that card is built whether it is in view or not.
  if (!placed_.empty()) placed_.front()->fill();
  // A hidden grid leaves its room to the extra slot, and follow_window takes it as a sign to show
  // no cards.
  grid_->setVisible(!placed_.empty());
  // The page is laid out for the new set of cards before any is shown: each card shown would
  // otherwise lay it out again, one card at a time.
  if (QWidget* inner = body_->widget(); inner != nullptr && inner->layout() != nullptr) {
    // The layout pass can resize the grid, which would call follow_window through the event
    // filter. The flag holds that back and is restored at the end of this block, before the direct
    // call below.
    const QScopedValueRollback settling(following_, true);
    inner->layout()->activate();
  }
  follow_window();
  show_empty(!placed_.empty());
}

// Works out the next set of shown cards, hides those that left it, then fills and shows the rest.
// It relies on placed_ having the same order as the flow layout.
void LibraryView::follow_window() {
  // The cards that meet the visible part, or lie within half a view above or below it, are shown;
  // the others stay hidden in their cells. Hover and focus stay with the card that holds them.
  if (following_) return;
  // Showing or hiding a card can lead to a resize that comes back here through the event filter;
  // the flag turns such a nested call into nothing.
  const QScopedValueRollback following(following_, true);
  std::vector<GameCard*> next;
  // Visibility is asked relative to this view, so the window is also worked out while the view
  // itself is not on screen yet.
  if (!placed_.empty() && grid_->isVisibleTo(this)) {
    QWidget* viewport = body_->viewport();
    // The visible part is mapped into the grid's coordinates. With a view 600 high scrolled 1000
    // into the grid, the margin is 300 and the window runs from about 700 to 1900.
    const QRect seen(grid_->mapFrom(viewport, QPoint(0, 0)), viewport->size());
    const int margin = seen.height() / 2;
    const QRect window = seen.adjusted(0, -margin, 0, margin);
    const auto [first, last] = flow_->cells_within(grid_->rect(), window);
    // The cells come back as a half-open range of indexes, so the card at last is not taken.
    next.assign(placed_.begin() + first, placed_.begin() + last);
    QWidget* focus = QApplication::focusWidget();
    for (GameCard* card : placed_) {
      // Without a focused widget the pointer is null and isAncestorOf answers false, which leaves
      // only the hover test.
      const bool held = card->isAncestorOf(focus) || card->hovered();
      if (held && std::ranges::find(next, card) == next.end()) next.push_back(card);
    }
  }
  // This also hides cards that a search or tab change took out of placed_, so windowed_ must list
  // every grid card shown so far.
  for (GameCard* card : windowed_) {
    if (std::ranges::find(next, card) == next.end()) card->hide();
  }
  for (GameCard* card : next) {
    // Filled before it is shown, so a card never appears without its content.
    card->fill();
    card->show();
    card->rest();
  }
  windowed_ = std::move(next);
}

// Returning false lets the event go on to the widget; the filter only observes.
bool LibraryView::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::Resize && (watched == grid_ || watched == body_->viewport())) follow_window();
  return false;
}

// Fills the slot under the grid with one of three things: the collections, the presets, or a
// message on why no card is shown. When cards are shown the title stays empty and the slot is
// cleared.
void LibraryView::show_empty(bool any_shown) {
  const LibraryInputs& inputs = library_.inputs();
  const std::uint32_t tab = library_.tab();
  const kit::Body colors = kit::body();
  const std::string gen = "-" + std::to_string(i18n::generation());
  // Without any games, or before loading, the collections tab falls through to the same messages
  // as the card tabs.
  if (tab == tab_collections && inputs.loaded && !inputs.cards.empty()) {
    // Rebuilt on every change: the groups follow the search and the inputs.
    extra_key_.clear();
    replace(extra_slot_, extra_, collections_body(inputs, controls_->search()->text().toStdString(), sender(), 0));
    return;
  }
  std::string title;
  std::string help;
  if (tab == tab_presets) {
    // Rebuilt on every change, like the collections: it follows the inputs, the choice and
    // the search.
    extra_key_.clear();
    QPointer<Library> library(&library_);
    // The search text is a temporary seen through a string_view. It lives until this statement
    // ends, which is enough because presets keeps nothing between drawings.
    replace(extra_slot_, extra_,
            presets_view::presets({.inputs = inputs,
                                   .query = controls_->search()->text().toStdString(),
                                   .choice = library_.preset_choice(),
                                   .send = sender(),
                                   .choose = [library](std::int64_t preset) {
                                     if (library) library->choose_preset(preset);
                                   }}));
    return;
  }
  if (any_shown) {
    // The cards say it all.
  } else if (!inputs.loaded) {
    title = "library-loading";
  } else if (inputs.cards.empty()) {
    title = "library-empty";
    help = "library-empty-help";
  } else if (tab != tab_favorites || !controls_->search()->text().isEmpty()) {
    // Favorites with text in the search also land here, since the search may be hiding favorites
    // that exist.
    title = "library-no-match";
    help = "library-no-match-help";
  } else {
    title = "library-favorites-empty";
    help = "library-favorites-empty-help";
  }
  // A message is rebuilt only when its key changes, such as "library-empty/library-empty-help-5"
  // at text generation 5. The collections and presets branches clear the key; otherwise coming
  // back to the same message would match the old key and leave their widget in the slot.
  std::string key = title + "/" + help + gen;
  if (key == extra_key_ && (extra_ != nullptr) == !title.empty()) return;
  extra_key_ = std::move(key);
  QWidget* next = nullptr;
  if (!title.empty()) {
    next = kit::empty(i18n::text(title), help.empty() ? std::string_view() : i18n::text(help), colors);
    // The title key doubles as the object name, so each message can be found by the text it shows.
    next->setObjectName(qs(title));
  }
  replace(extra_slot_, extra_, next);
}

// Lists the ids of the cards on the page, in page order, including grid cards that are only
// scrolled out of sight.
std::vector<std::string> LibraryView::shown_ids() const {
  auto hidden = [this](const QWidget* widget) {
    // Walks up to this view but leaves it out, so the answer does not depend on the view itself
    // being on screen.
    for (const QWidget* w = widget; w != nullptr && w != this; w = w->parentWidget()) {
      if (w->isHidden()) return true;
    }
    return false;
  };
  std::vector<const GameCard*> cards;
  // The grid's cards away from the visible part are hidden in their cells, yet on the page.
  if (!hidden(grid_)) cards.assign(placed_.begin(), placed_.end());
  for (const GameCard* card : findChildren<GameCard*>()) {
    // Finds cards outside the grid, such as those in the extra slot. A replaced body that awaits
    // deletion is still a child, but replace has hidden it, so its cards are skipped.
    if (card->parentWidget() != grid_ && !hidden(card)) cards.push_back(card);
  }
  // A stable sort keeps cards with equal positions in the order they were gathered.
  std::ranges::stable_sort(cards, {}, &GameCard::position);
  std::vector<std::string> ids;
  for (const GameCard* card : cards) ids.push_back(card->card().id);
  return ids;
}

// Accepts on the presence of any address, since dropEvent sorts out which of them are local files.
void LibraryView::dragEnterEvent(QDragEnterEvent* event) {
  if (event->mimeData()->hasUrls()) event->acceptProposedAction();
}

void LibraryView::dropEvent(QDropEvent* event) {
  std::vector<std::filesystem::path> paths;
  for (const QUrl& url : event->mimeData()->urls()) {
    if (url.isLocalFile()) paths.emplace_back(url.toLocalFile().toStdString());
  }
  // A drop of web addresses alone is left unaccepted. A mix of one file and one web address goes
  // on with the single path.
  if (paths.empty()) return;
  event->acceptProposedAction();
  library_.send(live::LiveIntent(intent::ImportFiles{.paths = std::move(paths)}));
}

}  // namespace tervane_ui::features::library
