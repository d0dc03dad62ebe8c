#include "tervane_ui/hero/carousel.hpp"

#include <QTest>

#include <gtest/gtest.h>

#include "tervane_ui/i18n/texts.hpp"
#include "tervane_ui/runtime/timers.hpp"
#include "tervane_ui/test_app.hpp"

namespace tervane_ui::hero::hero_carousel {
namespace {

using director::HeroMode;
using scenes::scene::Kind;
using scenes::scene::Scene;

TEST(HeroCarousel, ModeWordsBecomeHeroModes) {
  const struct {
    Mode word;
    HeroMode mode;
  } cases[] = {
      {{}, HeroMode::slides()},
      {{.kind = 1, .scene = 4}, HeroMode::loop(Scene{Kind::Hearth})},
      {{.kind = 2, .scene = 4, .value = 0.25f}, HeroMode::reveal(Scene{Kind::Hearth}, 0.25f)},
      {{.kind = 3, .scene = 4, .flag = 1, .value = 3}, HeroMode::still(Scene{Kind::Hearth}, 3, true)},
      {{.kind = 3, .scene = 0, .value = 0.8f}, HeroMode::still(Scene{Kind::Dawn}, 0.8f, false)},
  };
  for (const auto& c : cases) EXPECT_EQ(hero_mode_of(c.word), c.mode) << int{c.word.kind};
}

TEST(HeroCarousel, PaintsFramesOnItsClockAndSwitchesSlidesByDot) {
  testing::test_app();
  i18n::apply_language(tervane_core::settings::Language::English);
  runtime::ManualTimers timers;
  HeroCarousel hero;
  hero.use_timers(timers);
  hero.use_clock([&timers] { return std::chrono::duration<double>(timers.now()).count(); });
  hero.resize(1280, 448);
  hero.grab();
  EXPECT_EQ(hero.hud(), "Time 05:04");
  EXPECT_EQ(hero.last_shot().current.scene.kind, Kind::Dawn);
  // The third dot from the left sits just left of the last one at the right end of the column.
  QTest::mouseClick(&hero, Qt::LeftButton, {}, QPoint(1134, 350));
  EXPECT_EQ(hero.director().slides().index, 2u);
  timers.advance(std::chrono::milliseconds(50));
  hero.grab();
  EXPECT_EQ(hero.last_shot().current.scene.kind, Kind::Redstone);
  EXPECT_TRUE(hero.last_shot().outgoing.has_value());
  EXPECT_EQ(hero.hud(), "Signal 0");
  // Outside Slides the dots are gone and a click changes nothing.
  hero.set_mode({.kind = 3, .scene = 0, .value = 0.8f});
  QTest::mouseClick(&hero, Qt::LeftButton, {}, QPoint(1110, 350));
  EXPECT_EQ(hero.director().slides().index, 2u);
  hero.grab();
  EXPECT_EQ(hero.hud(), "");
}

}  // namespace
}  // namespace tervane_ui::hero::hero_carousel
