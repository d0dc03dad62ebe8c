// The block inspection card over the studio's 3D viewport: while the viewer holds an inspected
// block, its icon, name, id and position, its properties, its block entity's contents (a
// container's slots with item icons and counts, a custom name, text lines) and the actions to
// copy its state, close the card, choose its kind in Materials, replace it and read its data.
// Where the card goes and how the slots are laid out are plain functions (tests read them); the
// widget only shows them.
//
//   auto where = inspect_card::placement(facts.inspected->rect, facts.width, facts.height, 76);
//   for (const auto& row : inspect_card::slot_rows(9, 27)) ...   // three rows of nine
//
// UI thread only.
#pragma once

#include <QFrame>
#include <QRect>
#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tervane_block_assets/block_names.hpp"
#include "tervane_ui/schematic_studio/viewer.hpp"

class QScrollArea;

namespace tervane_ui::schematic_studio {

class StudioView;

namespace inspect_card {

inline constexpr int kWidth = 216;
inline constexpr std::uint32_t kItemIconAsk = 32;  // drawn at 32 px, shown at 16

// Exactly one of `top` and `bottom` is set; offsets from the viewport's edges in pixels.
struct Placement {
  std::optional<float> top;
  std::optional<float> bottom;
  float left = 0;
  float max_height = 0;
  friend bool operator==(const Placement&, const Placement&) = default;
};

// `rect`: the block on screen as fractions of the viewport (left, top, right, bottom); `width`
// and `height`: the viewport in pixels (0 × 0 before it measured itself); `reserve`: the room
// kept at its bottom (76 px, 112 px with a slice axis).
Placement placement(const std::optional<std::array<float, 4>>& rect, float width, float height, float reserve);

// The card's box in a viewport `height` high for content `wanted` high.
QRect box(const Placement& where, int wanted, float height);

// Stacks by slot: none or a negative slot is slot 0; of two stacks in one slot the later wins.
std::map<std::uint32_t, CardStack> by_slot(const std::vector<CardStack>& stacks);
// The slot indexes row by row: `columns` of 0 counts as 1, the last row may be short.
std::vector<std::vector<std::uint32_t>> slot_rows(std::uint32_t columns, std::uint32_t count);
// "Oak Planks ×12", or with its stacks from 64 on: "Oak Planks ×64 · 1 stack".
std::string slot_tip(const tervane_block_assets::BlockNames& names, const CardStack& stack);
// The count drawn over a slot: none below 2.
std::optional<std::string> count_label(std::uint32_t count);
// Why the card's replace key is off, as a message id: no file, the game runs, a write is in
// flight, the file is not read yet.
std::optional<std::string_view> replace_reason(const StudioView& view);

}  // namespace inspect_card

// The card; `refresh` rebuilds it from the viewer's inspected block when what it shows changed.
class InspectCard : public QFrame {
  Q_OBJECT

 public:
  InspectCard(StudioView& view, QWidget* parent = nullptr);
  // The replace dialog for a block state; the launcher is another part's.
  void set_replace(std::function<void(StudioView&, const std::string&)> replace) { replace_ = std::move(replace); }
  void show_block(const InspectedBlock& block);
  // The content's own height at the card's width.
  int wanted_height() const;
  // The card's drop shadow: a sibling just under it, a little larger; null without a parent.
  QWidget* shadow() const { return shadow_; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  bool event(QEvent* event) override;

 private:
  QWidget* build(const InspectedBlock& block);

  StudioView& view_;
  std::function<void(StudioView&, const std::string&)> replace_;
  void follow_shadow();

  QScrollArea* scroll_ = nullptr;
  QWidget* content_ = nullptr;
  QWidget* shadow_ = nullptr;
  std::optional<InspectedBlock> shown_;
  std::string shown_key_;  // what else the content depends on: reasons, icons, language
};

}  // namespace tervane_ui::schematic_studio
