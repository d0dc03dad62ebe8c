// Seven-segment readouts: digits lit on a dark recessed display window with the unlit segments
// faintly behind them, in the "DSEG7 Classic" face ("8" lights every segment, "!" is a blank
// cell of full width). The formatting is plain functions; the widgets only draw.
//
//   auto [digits, unit] = speed_digits(bytes_per_second);   // "!12.5", "MB/s"
//   reading_digits(7, 3);                                   // "007"
//   auto* meter = new RowMeter("file-3", 12, false);  meter->set_fraction(0.5f);
#pragma once

#include <QWidget>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "tervane_ui/theme/spec.hpp"

namespace tervane_ui::kit {

// One labelled value of a readout.
struct Reading {
  std::string label;
  std::uint64_t value = 0;
  std::uint64_t cells = 0;               // a formatting width, at most 65,535
  std::optional<std::string_view> unit;  // only `RecordDisplay` shows it
};

struct TransferDisplaySpec {
  std::optional<double> speed;  // bytes per second
  std::vector<Reading> readings;
  std::string speed_caption;
  std::string count_caption;
  std::uint64_t done = 0;
  std::uint64_t total = 0;
};

// Five characters and "KB/s" or "MB/s": one decimal, held at 999.9, padded with blank cells.
// A negative or not-a-number rate reads 0.0 KB/s.
std::pair<std::string, std::string_view> speed_digits(double bytes_per_second);

// The value zero-padded to exactly `cells` digits; n eights when it does not fit.
std::string reading_digits(std::uint64_t value, std::uint64_t cells);

// The unlit segments behind a digit string: every cell an "8", decimal points kept.
std::string unlit_digits(std::string_view digits);

// The number of lit segments of a row meter: the fraction clamped to 0..1 (not-a-number as 0)
// times n, rounded down.
std::size_t lit_segments(float fraction, std::size_t segments);

// A digit string drawn in the display face at `size` px over its ghost.
class SegmentDigits : public QWidget {
 public:
  SegmentDigits(std::string digits, float size, QWidget* parent = nullptr);
  void set_digits(std::string digits);
  const std::string& digits() const { return digits_; }
  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  std::string digits_;
  float size_;
};

// n cells 4 px wide with 2 px between them, the first `lit` in `display_ink`.
class CellBar : public QWidget {
 public:
  CellBar(std::uint64_t cells, std::uint64_t lit, float height, QWidget* parent = nullptr);
  void set(std::uint64_t cells, std::uint64_t lit);
  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  std::uint64_t cells_;
  std::uint64_t lit_;
  float height_;
};

// The display window: `display` fill, 6 px corners, an inset shadow, 12 × 14 px padding.
class DisplayWindow : public QWidget {
 public:
  explicit DisplayWindow(QWidget* parent = nullptr);

 protected:
  void paintEvent(QPaintEvent* event) override;
};

// The activity page's transfer readout: speed, the done/total cells, then the readings at the
// right; wraps onto further lines when narrow.
class TransferDisplay : public DisplayWindow {
 public:
  TransferDisplay(std::string_view id, TransferDisplaySpec spec, QWidget* parent = nullptr);
};

// The labelled play-record readout: readings with their units.
class RecordDisplay : public DisplayWindow {
 public:
  RecordDisplay(std::string_view id, const std::vector<Reading>& readings, QWidget* parent = nullptr);
};

// The thin segmented progress meter of a file or task row: full width, 3 px high.
class RowMeter : public QWidget {
 public:
  RowMeter(std::string_view id, std::size_t segments, bool muted, QWidget* parent = nullptr);
  void set_fraction(float fraction);
  std::size_t lit() const { return lit_; }
  QSize sizeHint() const override { return {segments_ * 4, 3}; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  int segments_;
  bool muted_;
  std::size_t lit_ = 0;
};

}  // namespace tervane_ui::kit
