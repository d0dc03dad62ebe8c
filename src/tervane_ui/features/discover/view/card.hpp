// One result card of the Discover page: the plain description of what it shows (`card_view`:
// number, texts, tags, stats, the action column and the menu's wording) and the widget that
// draws it. A card keeps its icon while its row stays; only the action column follows the
// page's installing and installed marks (`set_action`). Making a card's widgets costs far more
// than filling them, so the page shows the rows of a new answer in the cards it has
// (`show_row`), which then look as a card made for that row would.
//
//   auto* card = new ResultCard(index, row, ctx);         // click: DiscoverIntent::Open
//   card->set_action(card_action(index, row, state));     // after the marks changed
//   card->show_row(index, next_row, ctx);                 // another answer
//
// UI thread only.
#pragma once

#include <QWidget>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "tervane_ui/features/discover/presentation.hpp"
#include "tervane_ui/features/discover/state.hpp"
#include "tervane_ui/features/discover/view/context.hpp"

class QHBoxLayout;
class QLabel;
class QMenu;
class QVBoxLayout;

namespace tervane_ui::kit {
class ElidedLine;
class Tag;
}  // namespace tervane_ui::kit

namespace tervane_ui::features::discover::view {

struct CardTagView {
  std::string text;
  std::uint8_t kind = 0;  // 0: site-only and loaders; 1: environment, categories and the "+n" count
  bool operator==(const CardTagView&) const = default;
};

struct CardStat {
  std::string label;  // "DL", "FAV", "UPD" or "PUB"
  std::string value;
  bool operator==(const CardStat&) const = default;
};

struct CardAction {
  enum class Kind : std::uint8_t { Installing, Installed, Update, Install };
  Kind kind = Kind::Install;
  std::string id;     // empty for the chip
  std::string label;
  std::optional<std::string> update_file;     // for an update
  std::optional<std::string> update_version;  // for an update
  bool operator==(const CardAction&) const = default;
};

struct CardView {
  std::string number;  // two digits at least, from 01 on every page
  std::string title;
  std::string author;  // upper case
  std::string summary;
  std::vector<CardTagView> tags;
  std::vector<CardStat> stats;
  CardAction action;
  std::string open_in;  // "Open on …"
  bool operator==(const CardView&) const = default;
};

// Installing wins over installed; an installed entry with an update offers the update.
CardAction card_action(std::size_t index, const SearchRow& row, const DiscoverState& state);
CardView card_view(std::size_t index, const SearchRow& row, const DiscoverState& state);

class ResultCard final : public QWidget {
 public:
  static constexpr int card_height = 92;

  ResultCard(std::size_t index, SearchRow row, const DiscoverCtx& ctx, QWidget* parent = nullptr);

  const SearchRow& row() const { return row_; }
  std::size_t index() const { return index_; }
  const CardAction& action() const { return action_; }
  // The key or chip of the action column.
  QWidget* action_widget() const { return action_widget_; }
  // Redraws the action column when it differs.
  void set_action(const CardAction& action);
  // Shows another row, or the same one at another position, in this card's widgets.
  void show_row(std::size_t index, SearchRow row, const DiscoverCtx& ctx);
  // Hides the card and its names ("live-result", n and its key's) until it shows a row again.
  void park();
  // The context menu's two entries: open the page on its source, copy its link.
  void fill_menu(QMenu& menu) const;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;
  void enterEvent(QEnterEvent* event) override;
  void leaveEvent(QEvent* event) override;
  void hideEvent(QHideEvent* event) override;

 private:
  struct StatLine {
    QWidget* line = nullptr;
    QLabel* label = nullptr;
    QLabel* value = nullptr;
  };

  void show_lists(const CardView& view);
  // Makes the action column anew, or only hands the key the new row's click when `reuse` and
  // the kind stayed.
  void build_action(bool reuse = false);

  std::size_t index_;
  SearchRow row_;
  std::string open_in_;
  CardAction action_;
  std::function<void(DiscoverIntent)> on_intent_;
  QLabel* number_ = nullptr;
  QWidget* icon_ = nullptr;
  kit::ElidedLine* title_ = nullptr;
  kit::ElidedLine* author_ = nullptr;
  kit::ElidedLine* summary_ = nullptr;
  QHBoxLayout* tags_box_ = nullptr;
  std::vector<kit::Tag*> tags_;
  QVBoxLayout* stats_box_ = nullptr;
  std::vector<StatLine> stats_;
  QHBoxLayout* action_slot_ = nullptr;
  QWidget* action_widget_ = nullptr;
  CardAction::Kind action_kind_ = CardAction::Kind::Install;  // of `action_widget_`
  bool hovered_ = false;
};

}  // namespace tervane_ui::features::discover::view
