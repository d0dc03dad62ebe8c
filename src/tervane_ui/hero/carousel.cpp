#include "tervane_ui/hero/carousel.hpp"

#include <QLinearGradient>
#include <QPainter>
#include <QPointer>
#include <array>
#include <bit>
#include <cmath>

#include "tervane_ui/cover/cover.hpp"
#include "tervane_ui/kit/style.hpp"
#include "tervane_ui/platform/platform.hpp"
#include "tervane_ui/runtime/timers.hpp"

namespace tervane_ui::hero::hero_carousel {
namespace {

using namespace std::chrono_literals;
constexpr auto frame = 16ms;
constexpr float glow_step = 0.08f;  // per frame: about 200 ms from dark to lit

}  // namespace

theme::spec::Color accent(std::uint8_t index) {
  static const std::array<theme::spec::Color, 5> colours = {
      theme::spec::Color::rgb(0xFF, 0xC3, 0x5C), theme::spec::Color::rgb(0xFF, 0xB0, 0x3A),
      theme::spec::Color::rgb(0xFF, 0x3E, 0x1E), theme::spec::Color::rgb(0x9A, 0x55, 0xF5),
      theme::spec::Color::rgb(0xFF, 0x9A, 0x3A)};
  return colours[std::min<std::size_t>(index, colours.size() - 1)];
}

std::uint64_t Mode::word() const {
  return std::uint64_t{kind} | (std::uint64_t{scene} << 8) | (std::uint64_t{flag} << 16) |
         (std::uint64_t{std::bit_cast<std::uint32_t>(value)} << 32);
}

Mode Mode::of(std::uint64_t word) {
  return Mode{.kind = static_cast<std::uint8_t>(word & 0xFF),
              .scene = static_cast<std::uint8_t>((word >> 8) & 0xFF),
              .flag = static_cast<std::uint8_t>((word >> 16) & 0xFF),
              .value = std::bit_cast<float>(static_cast<std::uint32_t>(word >> 32))};
}

HeroCarousel::HeroCarousel(QWidget* parent) : QWidget(parent), timers_(&runtime::default_timers()) {
  setObjectName(QStringLiteral("hero-carousel"));
  setAttribute(Qt::WA_OpaquePaintEvent);
}

void HeroCarousel::set_cover(std::optional<std::uint32_t> seed, std::uint8_t palette) {
  if (seed_ == seed && palette_ == palette) return;
  seed_ = seed;
  palette_ = palette;
  update();
}

void HeroCarousel::set_mode(Mode mode) {
  if (mode == mode_) return;
  mode_ = mode;
  if (mode_.kind != 1) set_hover(false);
  update();
}

void HeroCarousel::set_hover(bool hovered) {
  const float target = hovered && mode_.kind == 1 ? 1.0f : 0.0f;
  if (target == target_) return;
  target_ = target;
  if (platform::motion_reduced()) {
    level_ = target_;
    update();
    return;
  }
  ease();
}

void HeroCarousel::ease() {
  if (easing_) return;
  easing_ = true;
  QPointer<HeroCarousel> weak(this);
  timers_->after(frame, [weak] {
    if (!weak) return;
    weak->easing_ = false;
    const float gap = weak->target_ - weak->level_;
    weak->level_ = std::abs(gap) <= glow_step ? weak->target_ : weak->level_ + std::copysign(glow_step, gap);
    weak->update();
    if (weak->level_ != weak->target_) weak->ease();
  });
}

void HeroCarousel::paintEvent(QPaintEvent*) {
  QPainter p(this);
  const QRectF box = rect();
  const QColor night(12, 10, 18);
  p.fillRect(box, night);
  // Without a game the band shows one fixed landscape rather than an empty slab.
  constexpr std::uint32_t still_seed = 0x7E2A3A1Bu;
  const auto accent_index = static_cast<std::uint8_t>(mode_.scene % 4);
  cover::paint(p, box,
               {.seed = seed_.value_or(still_seed), .palette = palette_, .accent = accent_index, .background = {12, 10, 18}},
               devicePixelRatioF());
  // The lower part darkens so the overlay's white text reads on any scene.
  QLinearGradient shade(box.topLeft(), box.bottomLeft());
  shade.setColorAt(0.0, QColor(0, 0, 0, 40));
  shade.setColorAt(0.55, QColor(0, 0, 0, 90));
  shade.setColorAt(1.0, QColor(0, 0, 0, 200));
  p.fillRect(box, shade);
  // Recovery dims the scene further; the glow warms it while the continue key is hovered.
  if (mode_.kind == 3 && mode_.scene == 4) p.fillRect(box, QColor(0, 0, 0, 60));
  if (level_ > 0) p.fillRect(box, kit::qcolor(accent(mode_.scene % 4), 0.12f * level_));
}

}  // namespace tervane_ui::hero::hero_carousel
