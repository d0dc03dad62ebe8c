// List tiles and the small instruments in them: the `Item` tile (cover, title with a status
// light, tags and a note, an aside, readings at the right, keys at the end), the status line,
// reading and count texts, the square cover tile, a server's signal bars and the cell strip.
//
//   auto* tile = Item("Survival").tag("1.21.4", TagKind::Plain).note("2 h ago")
//                    .status("Playing", Tone::Live).render(colors);
//
// UI thread only.
#pragma once

#include <QImage>
#include <QWidget>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "tervane_ui/kit/controls.hpp"
#include "tervane_ui/kit/frame.hpp"

namespace tervane_ui::kit {

// The colour tone of a status (not the window's light or dark appearance).
enum class Tone : std::uint8_t { Live, Ok, Fault, Idle };

// One tile, built anew for every drawing. Widgets handed to it belong to it until it is drawn.
// The setters chain on a temporary and also serve a named tile built step by step.
class Item {
 public:
  explicit Item(std::string title) : title_(std::move(title)) {}

  Item&& tag(std::string text, TagKind kind) {
    tags_.emplace_back(std::move(text), kind);
    return std::move(*this);
  }
  Item&& note(std::string text) {
    note_ = std::move(text);
    return std::move(*this);
  }
  Item&& reading(QWidget* element) {
    readings_.emplace_back(element);
    return std::move(*this);
  }
  Item&& status(std::string text, Tone tone) {
    status_ = std::pair{std::move(text), tone};
    return std::move(*this);
  }
  Item&& lead(QWidget* element) {
    lead_.reset(element);
    return std::move(*this);
  }
  Item&& aside(QWidget* element) {
    aside_.reset(element);
    return std::move(*this);
  }
  Item&& detail(QWidget* element) {
    detail_.reset(element);
    return std::move(*this);
  }
  Item&& actions(QWidget* element) {
    actions_.reset(element);
    return std::move(*this);
  }

  QWidget* render(const KitColors& colors) &&;

 private:
  std::string title_;
  std::optional<std::pair<std::string, Tone>> status_;
  std::vector<std::pair<std::string, TagKind>> tags_;
  std::optional<std::string> note_;
  std::vector<std::unique_ptr<QWidget>> readings_;
  std::unique_ptr<QWidget> lead_;
  std::unique_ptr<QWidget> aside_;
  std::unique_ptr<QWidget> detail_;
  std::unique_ptr<QWidget> actions_;
};

// The light and the text of a status, 6 px apart, in the tone's colours.
QWidget* status(std::string_view text, Tone tone, const KitColors& colors);
// The status text's colour for a tone.
Color status_text_color(Tone tone, const KitColors& colors);

QWidget* reading(std::string_view text, const KitColors& colors);

// "12" and "/20", or "12" and nothing without a total.
std::pair<std::string, std::string> count_parts(std::uint64_t count, std::optional<std::uint64_t> total);
QWidget* count_of(std::uint64_t count, std::optional<std::uint64_t> total, const KitColors& colors);

// 48 × 48 px: the picture, or the generated cover of the seed and variant on `display`.
class CoverTile : public QWidget {
 public:
  CoverTile(std::optional<QImage> picture, std::uint32_t seed, std::uint8_t variant, const KitColors& colors,
            QWidget* parent = nullptr);
  QSize sizeHint() const override { return {48, 48}; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  std::optional<QImage> picture_;
  std::uint32_t seed_;
  std::uint8_t variant_;
  KitColors colors_;
};

CoverTile* cover_tile(std::optional<QImage> picture, std::uint32_t seed, std::uint8_t variant, const KitColors& colors);

// The lit bars of a server's ping: 5 up to 149 ms, 4 to 299, 3 to 599, 2 to 999, then 1.
int signal_bars(std::uint64_t ping_ms);

// Five bars 4 to 12 px high, the lit ones in `ok`; the ping in the tooltip.
class Signal : public QWidget {
 public:
  Signal(std::uint64_t id, std::uint64_t ping_ms, const KitColors& colors, QWidget* parent = nullptr);
  int lit() const { return lit_; }
  QSize sizeHint() const override { return {5 * 3 + 4, 12}; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  int lit_;
  KitColors colors_;
};

Signal* signal(std::uint64_t id, std::uint64_t ping_ms, const KitColors& colors);

// n cells 4 px wide, 2 px apart, the first `lit` in the lit colour.
class Cells : public QWidget {
 public:
  Cells(std::uint64_t cells, std::uint64_t lit, Color lit_color, Color unlit_color, float height,
        QWidget* parent = nullptr);
  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  std::uint64_t cells_;
  std::uint64_t lit_;
  Color lit_color_;
  Color unlit_color_;
  float height_;
};

Cells* cells(std::uint64_t count, std::uint64_t lit, Color lit_color, Color unlit_color, float height);

}  // namespace tervane_ui::kit
