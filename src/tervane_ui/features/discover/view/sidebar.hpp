// The filter sidebar of the Discover page: the source segments, the hide-installed switch, one
// folding section per filter kind, the notice of filters that did not load and the clear key;
// beside the results (`filters`) or, when the window is narrow, in the popover of a "Filters"
// key (`filters_key`). Every action becomes a `DiscoverChange` or a remembered view value.
//
//   layout->addWidget(filters(ctx));        // wide: 240 px beside the results
//   layout->addWidget(filters_key(ctx));    // narrow: the key and its popover
//
// The plain functions below say what is drawn; the widget functions only lay it out. UI thread
// only.
#pragma once

#include <QFrame>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tervane_ui/features/discover/model/filters.hpp"
#include "tervane_ui/features/discover/state.hpp"
#include "tervane_ui/features/discover/view/context.hpp"
#include "tervane_ui/kit/controls.hpp"

class QWidget;
class QHideEvent;

namespace tervane_ui::features::discover::view {

inline constexpr int sidebar_width = 240;
inline constexpr std::uint8_t loader_more_key = 130;
inline constexpr std::uint8_t popover_key = 131;

// The fold key of a section in the view memory.
std::uint8_t group_of(const model::Section& section);
// Whether the section is open: the remembered choice (1 open, 2 closed), else its default.
bool section_open(const model::Section& section, const DiscoverCtx& ctx);
// The version rows: the model's names for the all-versions flag that contain the search text
// (letter case ignored), with every picked version missing from them in front, the last such
// pick first.
std::vector<std::string> version_rows(const DiscoverState& state, std::string_view search);
// The loader names listed: all of them, or for mods and shaders while collapsed the three
// primary ones and every picked one, in the options' order.
std::vector<std::string> shown_loaders(const DiscoverState& state, bool expanded);
// Whether the hide-installed switch is offered, and its shown state when it is.
std::optional<bool> hide_installed_switch(const DiscoverState& state);
// Picked versions, loader and category picks, exclusions, and one each for the open-source
// choice, the client and the server flag.
std::uint32_t filter_count(const model::DiscoverQuery& query);
// Whether "Clear filters" is offered: any filter set besides the all-versions and hide flags.
bool any_filter_set(const model::DiscoverQuery& query);
kit::FilterMark pick_mark(const std::vector<model::Pick>& picks, std::string_view value);
kit::FilterMark open_source_mark(const std::optional<bool>& open_source);
// The popover's panel height in a window of that height.
int popover_height(int window_height);

// The filters popover: one window for the page's run, its panel made anew at every drawing
// while the view memory holds it open; closing it (a click outside, Escape) remembers it closed.
class FiltersPopover final : public QFrame {
 public:
  FiltersPopover();
  // Shows the panel under the anchor when the memory holds the popover open, else hides it.
  void follow(const DiscoverCtx& ctx, QWidget* anchor);
  // Hides it without remembering it closed (the wide layout shows no key).
  void conceal();
  QWidget* panel() const { return panel_; }

 protected:
  void hideEvent(QHideEvent* event) override;

 private:
  std::function<void(std::uint8_t, std::uint32_t)> remember_;
  QWidget* panel_ = nullptr;
  bool following_ = false;
};

// The panel, laid out for 240 px.
QWidget* filters(const DiscoverCtx& ctx);
// "Filters" with the count of set filters; a click remembers the popover open.
QWidget* filters_key(const DiscoverCtx& ctx);

}  // namespace tervane_ui::features::discover::view
