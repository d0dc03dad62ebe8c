// One result card of the Discover page: the plain description of what it shows (`card_view`:
// number, texts, tags, stats, the action column and the menu's wording) and the widget that
// draws it. The widget is made once per row and keeps its icon; only the action column follows
// the page's installing and installed marks (`set_action`).
//
//   auto* card = new ResultCard(index, row, ctx);         // click: DiscoverIntent::Open
//   card->set_action(card_action(index, row, state));     // after the marks changed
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
class QMenu;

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
  // Redraws the action column when it differs.
  void set_action(const CardAction& action);
  // The context menu's two entries: open the page on its source, copy its link.
  void fill_menu(QMenu& menu) const;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;
  void enterEvent(QEnterEvent* event) override;
  void leaveEvent(QEvent* event) override;

 private:
  void build_action();

  std::size_t index_;
  SearchRow row_;
  std::string open_in_;
  CardAction action_;
  std::function<void(DiscoverIntent)> on_intent_;
  QHBoxLayout* action_slot_ = nullptr;
  QWidget* action_widget_ = nullptr;
  bool hovered_ = false;
};

}  // namespace tervane_ui::features::discover::view
