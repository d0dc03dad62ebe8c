// The library page: the header with the game count and the page actions, the tab strip with
// the search field, the order and loader selects, and the body (the cards, an empty state, or
// the collections). Files dropped from outside become `LiveIntent` 28.
//
//   auto* page = library.page();     // made once; `refresh()` follows every change
//
// The cards of the all-games and favourites tabs are kept by game id in the kit's flow layout
// and only re-ordered, shown or hidden; the layout holds the shown ones in uniform cells, and
// only those near the visible part are on screen. UI thread only.
#pragma once

#include <QPointer>
#include <QWidget>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "tervane_ui/features/library/card.hpp"
#include "tervane_ui/features/library/controls.hpp"

class QLabel;
class QScrollArea;
class QVBoxLayout;

namespace tervane_ui::controls {
class PortTabs;
}
namespace tervane_ui::kit {
class FlowLayout;
}

namespace tervane_ui::features::library {

class Library;

class LibraryView final : public QWidget {
 public:
  explicit LibraryView(Library& library);

  // Draws the page again from the controller's state.
  void refresh();
  LibraryControls& controls() { return *controls_; }
  // The game ids of the cards shown now, in page order.
  std::vector<std::string> shown_ids() const;

 protected:
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dropEvent(QDropEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void refresh_header();
  void refresh_cards(bool cards_tab);
  void show_empty(bool any_shown);
  void follow_window();
  SendLive sender() const;

  Library& library_;
  std::unique_ptr<LibraryControls> controls_;
  QVBoxLayout* header_slot_ = nullptr;
  QWidget* header_ = nullptr;
  std::string header_key_;
  controls::PortTabs* tabs_ = nullptr;
  std::uint32_t tabs_shown_ = 99;
  std::uint32_t tabs_texts_ = 0;
  QWidget* selects_ = nullptr;
  QLabel* order_caption_ = nullptr;
  QLabel* loader_caption_ = nullptr;
  QWidget* loader_part_ = nullptr;
  QWidget* grid_ = nullptr;
  kit::FlowLayout* flow_ = nullptr;
  std::map<std::string, GameCard*, std::less<>> cards_;
  std::vector<GameCard*> placed_;    // the shown cards, in page order, as the layout holds them
  std::vector<GameCard*> windowed_;  // those of them on screen now
  bool following_ = false;           // showing and hiding cards lays the page out: no re-entry
  std::uint64_t input_changes_seen_ = ~std::uint64_t{0};
  QScrollArea* body_ = nullptr;
  QVBoxLayout* extra_slot_ = nullptr;  // the empty state or the collections body
  QWidget* extra_ = nullptr;
  std::string extra_key_;
};

}  // namespace tervane_ui::features::library
