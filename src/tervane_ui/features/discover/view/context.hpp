// What the Discover page hands its views for one drawing: the state, the remembered view
// values, the three senders back to the page, the window's size and the version search text.
// Views read it and send; they never change the page themselves.
//
//   DiscoverCtx ctx{.state = &page.state(), .memory = &page.view_memory(), ...};
//   ctx.send(DiscoverChange{DiscoverChange::Page{0}});
//
// UI thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "tervane_ui/features/discover/model/query.hpp"
#include "tervane_ui/features/discover/state.hpp"

class QLineEdit;
class QWidget;

namespace tervane_ui::features::discover::view {

struct DiscoverCtx {
  const DiscoverState* state = nullptr;
  const ViewMemory* memory = nullptr;
  std::function<void(model::DiscoverChange)> on_change{};
  std::function<void(DiscoverIntent)> on_intent{};
  // Stores a number under a key of the view memory and redraws.
  std::function<void(std::uint8_t, std::uint32_t)> remember{};
  std::string version_search{};
  int viewport_width = 0;
  int viewport_height = 0;
  QLineEdit* version_input = nullptr;  // the controls' version search; none in plain models
  QWidget* window = nullptr;           // hosts the technical-details dialog

  void send(model::DiscoverChange change) const {
    if (on_change) on_change(std::move(change));
  }
  void ask(DiscoverIntent intent) const {
    if (on_intent) on_intent(std::move(intent));
  }
  void keep(std::uint8_t key, std::uint32_t value) const {
    if (remember) remember(key, value);
  }
  // The value remembered under the key; none when absent.
  std::optional<std::uint32_t> recalled(std::uint8_t key) const;
};

// The display name of the source with that id among the state's sources; the id itself when
// the list has none.
std::string source_name(const DiscoverState& state, std::string_view id);

}  // namespace tervane_ui::features::discover::view
