// The home page's hero: animated pixel-art scenes in the band above the home overlay. The shell
// tells it what to show with one mode word; the pointer over the continue area raises its glow.
//
//   carousel->set_mode(hero_mode(home));      // repaints only when the word changed
//   carousel->set_hover(true);                // the glow eases towards 1 in game mode
//
// Each paint advances the director's clocks, draws the scenes into a pixel grid and paints the
// grid as rectangles; a 50 ms tick asks for the next frame while something moves and the hero
// is being painted. The first frame's cells are worked out on a thread of their own from the
// moment the hero is first laid out, while the window is still being shown, and the first paint
// fills them in. UI thread only.
#pragma once

#include <QWidget>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "tervane_ui/hero/director.hpp"
#include "tervane_ui/hero/dissolve.hpp"
#include "tervane_ui/hero/raster.hpp"
#include "tervane_ui/theme/spec.hpp"

class QPainter;

namespace tervane_ui::runtime {
class Timers;
}

namespace tervane_ui::hero::hero_carousel {

// The accent colours of the dawn, caves, redstone, portal and hearth scenes.
theme::spec::Color accent(std::uint8_t index);

// The mode word: byte 0 kind, byte 1 scene, byte 2 flag, byte 3 the hearth's variant, the upper
// 32 bits a float value.
struct Mode {
  std::uint8_t kind = 0;  // 0 slides, 1 game (loop), 2 reveal (launching), 3 still (playing, recovery)
  std::uint8_t scene = 0;
  std::uint8_t flag = 0;     // still: dimmed
  std::uint8_t variant = 0;  // the hearth's prop, 0 to 3 (scene 4 only)
  float value = 0;        // reveal: progress; still: scene time

  std::uint64_t word() const;
  static Mode of(std::uint64_t word);
  bool operator==(const Mode&) const = default;
};

director::HeroMode hero_mode_of(const Mode& mode);

// The cell grid for a hero of w × h logical pixels.
struct GridLayout {
  int columns = 32;
  int rows = 12;
  int scene_rows = 8;
  std::size_t band = 0;  // rows fading into the page
  double cell_width = 1;
  double cell_height = 1;
};
GridLayout grid_layout(double w, double h);

struct Picture {
  raster::PixelGrid grid{0, 0};
  GridLayout layout{};
  dissolve::PageDissolve dissolve{};
};

// The finished grid of a shot: scenes, dissolves, reveal, dimming, scrim and the page fade.
Picture picture(const director::Shot& shot, double w, double h, const raster::Rgb& page, bool translucent);
// The rectangles to paint: on a see-through page the cells that faded fully into the page colour
// are left out, so the window's background shows through.
std::vector<raster::Rect> painted_rects(const Picture& picture);

// The HUD chip's text for a shot, given the size of the scene grid it is drawn over.
std::string hud_line(const director::Shot& shot, int columns, int scene_rows);

class HeroCarousel final : public QWidget {
 public:
  explicit HeroCarousel(QWidget* parent = nullptr);
  ~HeroCarousel() override;

  // The timers of the animation tick (the program's by default) and the clock the scenes run
  // on, in seconds (a steady clock by default).
  void use_timers(runtime::Timers& timers) { timers_ = &timers; }
  void use_clock(std::function<double()> seconds) { seconds_ = std::move(seconds); }

  void set_mode(Mode mode);
  const Mode& mode() const { return mode_; }
  // The pointer entered or left the continue area: the target is 1 only in game mode.
  void set_hover(bool hovered);
  float hover_target() const { return director_.glow_target(); }
  float hover_level() const { return director_.glow(); }
  // Slide dot i was clicked.
  void choose_slide(std::size_t i);

  const director::Director& director() const { return director_; }
  const director::Shot& last_shot() const { return shot_; }
  // The HUD chip's line as last painted; empty where none showed, as in the hero's first frame.
  const std::string& hud() const { return hud_; }
  // The copy block's entrance as last painted, 0..1 (eased), and the slide dot under the pointer.
  float copy_entrance() const { return copy_entrance_; }
  std::optional<std::size_t> hovered_dot() const { return hovered_dot_; }
  // Whether the last paint showed the user's wallpaper picture instead of the scenes.
  bool showed_wallpaper() const { return showed_wallpaper_; }
  // Whether a first frame is being drawn ahead, for the first paint to show.
  bool drawing_first_frame() const { return first_frame_ != nullptr; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void enterEvent(QEnterEvent* event) override;
  void leaveEvent(QEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;

 private:
  struct FirstFrame;
  // The page colour the scenes fade into, and whether it lets the window show through.
  struct Backdrop {
    raster::Rgb page;
    bool translucent = false;
  };
  Backdrop backdrop() const;
  // The first frame, when one is being drawn ahead for this size and backdrop; else nothing.
  std::unique_ptr<FirstFrame> take_first_frame(const Backdrop& backdrop);

  void tick();
  // The HUD chip, the copy block and the slide dots over the cells.
  void paint_overlay(QPainter& painter, const QRectF& box);
  // The scene's eyebrow, title and caption at the lower left, as far as they have entered.
  void paint_copy(QPainter& painter, const QRectF& inner);
  void paint_dots(QPainter& painter, const QRectF& box, bool reduced);
  void paint_wallpaper(const std::filesystem::path& picture);
  std::vector<QRectF> dot_boxes(const QRectF& box) const;

  runtime::Timers* timers_;
  std::function<double()> seconds_;
  Mode mode_;
  director::Director director_;
  director::Shot shot_;
  std::string hud_;
  int columns_ = 170;
  int scene_rows_ = 72;
  bool ticking_ = false;
  std::optional<std::size_t> copy_slide_;  // the slide whose copy block is entering
  double copy_start_ = 0;
  float copy_entrance_ = 0;
  std::optional<std::size_t> hovered_dot_;
  bool showed_wallpaper_ = false;
  bool painted_ = false;
  std::unique_ptr<FirstFrame> first_frame_;
};

}  // namespace tervane_ui::hero::hero_carousel
