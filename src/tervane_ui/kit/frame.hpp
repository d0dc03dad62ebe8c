// Page frames: the scrolling page, the page with a fixed header over a scrolling body, the
// scroll body, the pane body, the page header, the toolbar, the search field and the entrance
// animation. Pages rebuild these from their state; the scrolling frames keep their offset by
// element id across rebuilds, and an entrance plays once per id (a new number plays it again).
//
//   auto* page = fixed_page("library", header(title, subtitle, actions.render(), colors),
//                           scroll_body("library-body", list));
//   auto* shown = entrance(body, "library-view", generation);
//
// UI thread only.
#pragma once

#include <QScrollArea>
#include <QWidget>
#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "tervane_ui/kit/style.hpp"
#include "tervane_ui/runtime/timers.hpp"

class QBoxLayout;
class QGraphicsOpacityEffect;
class QHBoxLayout;
class QLabel;
class QLineEdit;

namespace tervane_ui::kit {

// The colours a page hands its blocks, picked from the current `Body`.
using KitColors = Body;

inline constexpr int page_max_width = 1120;

// A label of one text in a font and colour (the blocks' texts).
QLabel* text_label(std::string_view text, const QFont& font, Color color);
// The same wrapped, in the UI font at `size` rem.
QLabel* wrapped_label(std::string_view text, Color color, float size, int weight = 400);

// A text for a tooltip that reads as written: a tooltip draws a text that looks like markup as
// markup, so a name from outside ("<b>Pack</b>", "<img src=...>") is escaped first.
QString plain_tooltip(const QString& text);

// The row layout of `owner`, without margins, `gap` between its items.
QHBoxLayout* row_layout(QWidget* owner, int gap);

// One line of text cut with an ellipsis at its end when its room is short, the whole text in its
// tooltip then; it asks for its whole width and makes do with `least_width`. Given a click, it is
// a link: a pointing hand, drawn at 80 % while hovered.
class ElidedLine final : public QWidget {
 public:
  ElidedLine(std::string_view text, const QFont& font, Color color, int least_width = 24);
  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;
  // Shows another text (and names itself after it) in the same font and colour.
  void set_text(std::string_view text);
  void on_click(std::function<void()> click);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void enterEvent(QEnterEvent* event) override;
  void leaveEvent(QEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  QString text_;
  QFont font_;
  Color color_;
  int least_width_;
  std::function<void()> click_;
  bool hovered_ = false;
};

// A vertical scroll area that stores its offset under its id and takes it back when a page
// with the same id is built again.
class ScrollFrame : public QScrollArea {
 public:
  ScrollFrame(std::string id, QWidget* content, QWidget* parent = nullptr);
  const std::string& id() const { return id_; }

 private:
  std::string id_;
  int restore_ = 0;
};

// The offset stored for an id (0 when none).
int remembered_offset(std::string_view id);
// The next frame built with this id starts at its top.
void forget_offset(std::string_view id);
void forget_offsets();

// The whole page scrolls: a column at most 1120 px wide, centred, padded 46/40/96/40 px.
ScrollFrame* page(std::string id, QWidget* body);
// The header stays while the body (a `scroll_body`) scrolls.
QWidget* fixed_page(std::string_view id, QWidget* header, QWidget* body);
ScrollFrame* scroll_body(std::string id, QWidget* body);
QWidget* pane_body(QWidget* body);
// Title (2.25 rem, light) and subtitle over each other, the actions at the right; no actions
// when null.
QWidget* header(std::string_view title, std::string_view subtitle, QWidget* actions, const KitColors& colors);
// Left content from the left edge; the right element only when given.
QWidget* toolbar(QWidget* left, QWidget* right);
// A small single-line input 240 px wide with the search icon in front and a clear control.
QLineEdit* search_field(const KitColors& colors);

// The entrance's eased progress: 1 − (1 − p)^5.
float ease_out_quint(float progress);

// Fades its body in while it slides up 8 px, over 160 ms, when its id is new: a name seen
// before with the same number stands complete at once. Reduced motion shows the end at once.
class Entrance : public QWidget {
 public:
  static constexpr std::chrono::milliseconds duration{160};
  static constexpr std::chrono::milliseconds frame{16};

  Entrance(QWidget* body, std::string_view name, std::uint64_t number, runtime::Timers* timers = nullptr,
           QWidget* parent = nullptr);
  // Eased progress, 0 to 1.
  float progress() const;
  bool playing() const { return elapsed_ < duration; }
  int top_offset() const;

 private:
  void step();

  std::chrono::milliseconds elapsed_{0};
  QGraphicsOpacityEffect* fade_ = nullptr;
  runtime::Timers* timers_;
};

// Forgets which entrance ids have played (tests).
void forget_entrances();

Entrance* entrance(QWidget* body, std::string_view name, std::uint64_t number);

// Hides a widget that has been replaced at once, so it is not drawn under (or over) the one that
// took its place, and deletes it once the event loop runs: a click's handler may still be running
// in it.
void retire(QWidget* widget);

// Puts `replacement` where `current` stands in `layout`, or first when `current` is null, and
// retires `current`.
void swap_in(QBoxLayout& layout, QWidget* current, QWidget* replacement);

}  // namespace tervane_ui::kit
