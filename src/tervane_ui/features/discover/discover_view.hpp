// The Discover page on screen: the header with its actions, the kind tabs beside the search
// input, the options row (the filters key when narrow, sort, results per page, pager), the
// results as cards or an empty state, and the filter sidebar beside them when the window is
// at least 960 px wide.
//
//   auto* page = new DiscoverView(discover);   // follows `Discover::changed`
//
// The view draws again once per turn of the event loop after the page changed (a click may
// remove the very key that was clicked, so never inside its handler). Cards are kept by
// position: a card whose row did not change keeps its widget and icon and only its action
// column follows the page's marks; a new answer, or another page, is shown in the cards already
// made (near the visible part in place, the others hidden until a position needs one), so only
// an answer longer than any before makes cards. UI thread only.
#pragma once

#include <QPointer>
#include <QWidget>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "tervane_ui/features/discover/controls.hpp"
#include "tervane_ui/features/discover/page.hpp"
#include "tervane_ui/features/discover/view/context.hpp"

class QHBoxLayout;
class QScrollArea;
class QVBoxLayout;

namespace tervane_ui::controls {
class PortTabs;
}

namespace tervane_ui::features::discover {

namespace view {
class FiltersPopover;
class ResultCard;
}  // namespace view

// Below this window width the sidebar moves into the filters key's popover.
inline constexpr int narrow_below = 960;
// Whether a window this wide draws the narrow layout: 1120 at most, less the margins, the
// sidebar and the gap, leaves under 624 px for the results.
bool narrow_layout(int viewport_width);

class DiscoverView final : public QWidget {
 public:
  explicit DiscoverView(Discover& page, QWidget* parent = nullptr);
  ~DiscoverView() override;

  // Draws everything again from the page's state now.
  void refresh();
  DiscoverControls& controls() { return *controls_; }
  bool narrow() const { return narrow_; }
  view::FiltersPopover* popover() const { return popover_; }
  // The cards of the shown page by position; none where a card is not made yet (far from the
  // visible part of the page).
  const std::vector<view::ResultCard*>& cards() const { return cards_; }
  // The hidden cards kept for the positions that come into view.
  const std::vector<view::ResultCard*>& spare_cards() const { return spare_; }
  // How many cards were made since the view was (tests and the benchmark).
  std::uint64_t cards_made() const { return cards_made_; }

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  void schedule();
  view::DiscoverCtx context();
  void refresh_header(const view::DiscoverCtx& ctx);
  void refresh_options(const view::DiscoverCtx& ctx);
  void refresh_results(const view::DiscoverCtx& ctx);
  void refresh_sidebar(const view::DiscoverCtx& ctx);
  // Shows a card at each position near the visible part of the page that has none: a spare one,
  // else one made for it.
  void make_visible_cards();
  // The positions near the visible part of the page, one card more at each end.
  std::pair<std::size_t, std::size_t> visible_range() const;
  // Hides a card and keeps it for a position that needs one later.
  void release(view::ResultCard* card);
  // Drops every card, shown and spare.
  void drop_cards();
  // Puts the cards' keys in the Tab order by position, after the pager.
  void order_keys();

  Discover& page_;
  std::unique_ptr<DiscoverControls> controls_;
  bool pending_ = false;
  bool narrow_ = false;
  QVBoxLayout* header_slot_ = nullptr;
  QWidget* header_ = nullptr;
  controls::PortTabs* tabs_ = nullptr;
  QHBoxLayout* key_slot_ = nullptr;
  QWidget* filters_key_ = nullptr;
  QHBoxLayout* pager_slot_ = nullptr;
  QWidget* pager_ = nullptr;
  QVBoxLayout* results_slot_ = nullptr;
  QWidget* entrance_ = nullptr;
  std::optional<std::uint32_t> entrance_page_;
  QVBoxLayout* cards_box_ = nullptr;
  QWidget* column_ = nullptr;  // the cards at fixed heights
  QScrollArea* scroll_ = nullptr;
  std::optional<view::DiscoverCtx> ctx_;  // what the cards made later are drawn with
  std::vector<view::ResultCard*> cards_;
  std::vector<view::ResultCard*> spare_;
  std::uint32_t cards_generation_ = 0;
  // The colours and fonts the cards were made with: the cards are filled anew only while they
  // last.
  struct CardLook;
  std::unique_ptr<CardLook> cards_look_;
  QWidget* empty_ = nullptr;
  std::optional<std::string> empty_key_;
  QVBoxLayout* sidebar_slot_ = nullptr;
  QWidget* sidebar_ = nullptr;
  // What the header and the sidebar were last drawn from: they are drawn again only when it
  // changed (paging through results touches neither).
  struct SidebarInputs;
  std::unique_ptr<SidebarInputs> sidebar_drawn_;
  std::string header_drawn_;
  view::FiltersPopover* popover_ = nullptr;
  std::uint64_t cards_made_ = 0;
};

}  // namespace tervane_ui::features::discover
