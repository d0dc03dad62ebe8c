// The home page's hero: the picture that fills the band above the home overlay. The shell tells
// it what to show with one mode word; the pointer over the continue area raises its glow.
//
//   carousel->set_mode(hero_mode(home));      // repaints only when the word changed
//   carousel->set_hover(true);                // the glow eases towards 1 in game mode
//
// Until the animated scenes land it paints the presented game's generated cover, darkened
// towards the band's lower edge so the white overlay text stays readable. UI thread only.
#pragma once

#include <QWidget>
#include <cstdint>
#include <optional>

#include "tervane_ui/theme/spec.hpp"

namespace tervane_ui::runtime {
class Timers;
}

namespace tervane_ui::hero::hero_carousel {

// The accent colours of the dawn, caves, redstone, portal and hearth scenes.
theme::spec::Color accent(std::uint8_t index);

// The mode word: byte 0 kind, byte 1 scene, byte 2 flag, the upper 32 bits a float value.
struct Mode {
  std::uint8_t kind = 0;  // 0 slides, 1 game, 2 reveal (launching), 3 loop (playing, recovery)
  std::uint8_t scene = 0;
  std::uint8_t flag = 0;
  float value = 0;

  std::uint64_t word() const;
  static Mode of(std::uint64_t word);
  bool operator==(const Mode&) const = default;
};

class HeroCarousel final : public QWidget {
 public:
  explicit HeroCarousel(QWidget* parent = nullptr);

  // The timers the glow eases on (the program's by default).
  void use_timers(runtime::Timers& timers) { timers_ = &timers; }
  // The seed of the cover painted for the presented game; none paints the plain band.
  void set_cover(std::optional<std::uint32_t> seed, std::uint8_t palette);

  void set_mode(Mode mode);
  const Mode& mode() const { return mode_; }
  // The pointer entered or left the continue area: the target is 1 only in game mode.
  void set_hover(bool hovered);
  float hover_target() const { return target_; }
  float hover_level() const { return level_; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  void ease();

  runtime::Timers* timers_;
  Mode mode_;
  std::optional<std::uint32_t> seed_;
  std::uint8_t palette_ = 0;
  float target_ = 0;
  float level_ = 0;
  bool easing_ = false;
};

}  // namespace tervane_ui::hero::hero_carousel
