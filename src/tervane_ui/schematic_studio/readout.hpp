// The read-out bar over the studio's viewport: the block under the pointer (or, while the mouse
// is captured, under the crosshair) with its name, property words and position, else a hint on
// how to steer the view. Nothing while the viewer loads, has failed, or shows an inspected block.
// The bar sits 76 px above the viewport's bottom, 112 px while a slice axis is chosen (its
// controls take the room below).
//
// UI thread only.
#pragma once

#include <QImage>
#include <QWidget>
#include <optional>
#include <string>

class QLabel;

namespace tervane_ui::schematic_studio {

class StudioView;
class PlainLine;

namespace readout {

inline constexpr int kBottom = 76;
inline constexpr int kBottomSlicing = 112;

struct Block {
  std::string id;
  std::string name;        // in the UI language
  std::string properties;  // readable property words, joined; empty when none reads
  std::string position;    // "x, y, z"
  QImage icon;             // the kind's block icon once drawn
  friend bool operator==(const Block&, const Block&) = default;
};

struct ReadOut {
  std::optional<Block> block;
  std::string hint;  // without a block
  bool slicing = false;
  friend bool operator==(const ReadOut&, const ReadOut&) = default;
};

std::optional<ReadOut> read_out(const StudioView& view);

// The bar's box in a viewport of `room`: 0.75 rem from the left, its bottom edge 76 or 112 px
// above the viewport's, at most 92 % of its width.
QRect bar_box(QSize room, QSize wanted, bool slicing);

}  // namespace readout

class ReadOutBar : public QWidget {
 public:
  explicit ReadOutBar(QWidget* parent = nullptr);
  void set(const readout::ReadOut& read_out);
  const readout::ReadOut& shown() const { return shown_; }
  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  readout::ReadOut shown_;
  QLabel* icon_ = nullptr;
  PlainLine* name_ = nullptr;
  PlainLine* properties_ = nullptr;
  PlainLine* position_ = nullptr;
  PlainLine* hint_ = nullptr;
};

}  // namespace tervane_ui::schematic_studio
