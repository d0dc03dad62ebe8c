/*
 * Builds the widget tree of the collections tab from the inputs it is handed and changes no data
 * itself. `collections_body` returns either the empty state with one key, or a column holding a
 * `group` for each collection, and `group` lays out the heading, the menu and the cards. A running
 * card position goes through the groups by reference, so the numbering carries on from one to the
 * next. What the user picks leaves as an intent through `send`, and a deletion is sent only after
 * its confirmation.
 */
#include "tervane_ui/features/library/collections_body.hpp"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QVBoxLayout>
#include <QWidget>
#include <string>

#include "tervane_ui/features/library/collections.hpp"
#include "tervane_ui/features/library/order.hpp"
#include "tervane_ui/i18n/texts.hpp"
#include "tervane_ui/key/key.hpp"
#include "tervane_ui/kit/controls.hpp"
#include "tervane_ui/kit/flow_layout.hpp"
#include "tervane_ui/kit/frame.hpp"
#include "tervane_ui/kit/menu.hpp"
#include "tervane_ui/kit/rows.hpp"
#include "tervane_ui/kit/style.hpp"

namespace tervane_ui::features::library {
namespace {

std::string game_count(std::size_t count) {
  return i18n::current_loader().format("library-game-count", {{"count", static_cast<std::int64_t>(count)}});
}

// `position` is read and advanced once per card shown: a group of three cards that starts at 5
// uses 5, 6 and 7 and leaves 8 for the next group. A group that shows no card leaves it unchanged.
// The returned box has no parent until the caller's layout takes it.
QWidget* group(const live::CollectionRow& row, std::size_t index, const LibraryInputs& inputs, std::string_view query,
               const SendLive& send, std::size_t& position) {
  const kit::Body colors = kit::body();
  auto* box = new QWidget;
  box->setObjectName(QString::fromStdString("live-collection-" + std::to_string(index)));
  auto* column = new QVBoxLayout(box);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(static_cast<int>(kit::rem(0.75f)));

  const auto shown = collection_cards(inputs.cards, row, query);
  auto* head = new QHBoxLayout;
  head->setSpacing(static_cast<int>(kit::rem(0.75f)));
  head->addWidget(kit::text_label(row.name, kit::ui_font(kit::rem(1.0f), 600), colors.ink));
  head->addWidget(kit::text_label(game_count(shown.size()), kit::ui_font(kit::rem(0.8125f)), colors.muted));
  head->addStretch(1);
  // The menu entries run long after this function has returned, when the body may have been
  // rebuilt. The guarded pointer is null once the box is destroyed, and the delete entry then does
  // nothing.
  QPointer<QWidget> where(box);
  std::vector<kit::MenuEntry> entries{
      {i18n::text("library-collection-rename"),
       [send, name = row.name] {
         if (send) send(live::LiveIntent(live::intent::RenameCollection{.collection = name}));
       }},
      {i18n::text("library-collection-delete"),
       [send, name = row.name, where] {
         if (!where) return;
         // The window has to be looked up at the click: while the group is being built the box has
         // no parent, and `window()` would return the box itself.
         confirm_collection_delete(where->window(), name, [send, name] {
           if (send) send(live::LiveIntent(live::intent::DeleteCollection{.collection = name}));
         });
       }},
  };
  head->addWidget(new key::KeyButton(kit::more_key("live-collection-more", index, std::move(entries))));
  column->addLayout(head);

  if (shown.empty()) {
    // Members whose game is gone count as no members.
    const bool has_members = !member_cards(inputs.cards, row).empty();
    // Two cases end here. With two existing members that the search hides, the text says that
    // nothing matches; with no existing member it says that the collection is empty, whatever the
    // search holds.
    column->addWidget(kit::text_label(i18n::text(has_members ? "library-no-match" : "library-collection-empty"),
                                      kit::ui_font(kit::rem(0.875f)), colors.muted));
    return box;
  }
  auto* cards = new QWidget;
  auto* flow = new kit::FlowLayout(cards, static_cast<int>(kit::rem(1.0f)), static_cast<int>(kit::rem(1.0f)));
  for (const live::LibraryCard* card : shown) {
    auto* plate = new GameCard(send);
    plate->show_card(*card, position++);
    flow->addWidget(plate);
  }
  column->addWidget(cards);
  return box;
}

}  // namespace

QWidget* collections_body(const LibraryInputs& inputs, std::string_view query, const SendLive& send,
                          std::size_t first_position) {
  const kit::Body colors = kit::body();
  auto* body = new QWidget;
  body->setObjectName(QStringLiteral("live-collections"));
  auto* column = new QVBoxLayout(body);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(static_cast<int>(kit::rem(2.0f)));
  if (inputs.collections.empty()) {
    column->addWidget(
        kit::empty(i18n::text("library-collections-none"), i18n::text("library-collections-none-help"), colors));
    auto* key = new key::KeyButton(kit::action("live-collection-empty-new", i18n::text("library-collection-new"),
                                               assets::UiIcon::Plus, true, [send] {
                                                 if (send) send(live::LiveIntent(live::intent::NewCollection{}));
                                               }));
    column->addWidget(key, 0, Qt::AlignHCenter);
    return body;
  }
  std::size_t position = first_position;
  for (std::size_t i = 0; i < inputs.collections.size(); ++i) {
    column->addWidget(group(inputs.collections[i], i, inputs, query, send, position));
  }
  return body;
}

}  // namespace tervane_ui::features::library
