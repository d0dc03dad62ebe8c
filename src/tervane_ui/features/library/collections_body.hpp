// The collections tab's body: one group per collection in the core's order with its name, the
// count of its shown games, its menu (rename, delete after a confirmation) and its cards; the
// empty state with its "New collection" key when there is no collection.
//
//   body = collections_body(inputs, query, send, first_position);
//
// Built again from the inputs whenever they, the search or the language change. UI thread only.
#pragma once

#include <cstddef>
#include <string_view>

#include "tervane_ui/features/library/card.hpp"
#include "tervane_ui/features/library/library_actions.hpp"

class QWidget;

namespace tervane_ui::features::library {

// Card positions count on from `first_position` across every group, so no two cards of the
// page share an id even when a game is in several collections.
QWidget* collections_body(const LibraryInputs& inputs, std::string_view query, const SendLive& send,
                          std::size_t first_position);

}  // namespace tervane_ui::features::library
