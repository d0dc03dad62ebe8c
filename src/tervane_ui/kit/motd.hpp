// A server's message of the day as its list items show it: the first two lines of the core's
// styled runs, trimmed, each drawn as one line of styled text (no wrapping, an ellipsis where
// it does not fit) in the game's pixel face when that face is registered.
//
//   if (QWidget* motd = motd_text(status.motd, kit::body())) item.detail(motd);
//
// Obfuscated runs show stand-in letters that depend only on their text, so they stay the same
// frame after frame. UI thread only, but for the pure functions.
#pragma once

#include <QWidget>
#include <string>
#include <string_view>
#include <vector>

#include "tervane_core/worlds/multiplayer/motd.hpp"
#include "tervane_ui/kit/frame.hpp"

namespace tervane_ui::kit::motd {

using tervane_core::worlds::multiplayer::Motd;
using tervane_core::worlds::multiplayer::MotdSpan;
using MotdSpans = std::vector<MotdSpan>;

// Each character at position i (counting from 0 within the span) with scalar value c becomes
// "a..zA..Z0..9"[(31 i + c) mod 62]; white space stays.
std::string obfuscated(std::string_view span);

// The line without white space at its ends: leading blank spans go, the first visible span
// loses its leading white space, trailing spans are cut the same way from the back; the spans
// between keep their text exactly.
MotdSpans trimmed(MotdSpans line);

// The first two lines, trimmed, without those left empty (a third line never moves up).
std::vector<MotdSpans> motd_lines(const Motd& motd);

// The pixel face's size for a rem (logical pixels) at a scale factor (device pixels per logical
// pixel): unit = round(rem × 1.5 / 16 × scale), at least 1; font = unit × 9 / scale; line = font × 4/3.
struct PixelSize {
  float font = 0;
  float line = 0;
};
PixelSize pixel_size(float rem, float scale);

// One line's text with its styled ranges (UTF-16 positions, as Qt's layouts count).
struct StyledRange {
  int start = 0;
  int length = 0;
  Color color;
  bool bold = false;
  bool italic = false;
  bool underlined = false;
  bool strikethrough = false;
};
struct StyledLine {
  QString text;
  std::vector<StyledRange> ranges;
};
// A span's colour is made legible on the page (contrast at least 4.5); a span without one
// takes the muted text colour.
StyledLine styled(const MotdSpans& line, const KitColors& colors);

// One line of the message, drawn anew each paint from its spans.
class MotdLine final : public QWidget {
 public:
  MotdLine(MotdSpans spans, const KitColors& colors, QWidget* parent = nullptr);
  const StyledLine& line() const { return line_; }
  // Whether the pixel face draws it (else the UI's monospace face at 0.75 rem).
  bool pixel() const { return pixel_; }
  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QFont font() const;

  StyledLine line_;
  KitColors colors_;
  bool pixel_ = false;
};

// A column of one `MotdLine` per shown line; null when no line is left to show.
QWidget* motd_text(const Motd& motd, const KitColors& colors);

}  // namespace tervane_ui::kit::motd
