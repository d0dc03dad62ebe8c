#include "tervane_ui/hero/carousel.hpp"

#include <QMouseEvent>
#include <QTest>

#include <gtest/gtest.h>

#include "tervane_ui/i18n/texts.hpp"
#include "tervane_ui/kit/style.hpp"
#include "tervane_ui/theme/look.hpp"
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
  hero.grab();  // the HUD chip comes with the second frame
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

// A carousel on hand-driven timers whose clock is the timers' own.
struct Hero {
  QApplication& app = testing::test_app();  // before the widget
  runtime::ManualTimers timers;
  HeroCarousel hero;
  Hero() {
    i18n::apply_language(tervane_core::settings::Language::English);
    hero.use_timers(timers);
    hero.use_clock([this] { return std::chrono::duration<double>(timers.now()).count(); });
    hero.resize(1280, 448);
  }
  void after(int ms) {
    timers.advance(std::chrono::milliseconds(ms));
    hero.grab();
  }
};

TEST(HeroCarousel, CopyBlockEntersAgainWithEverySlide) {
  Hero h;
  h.hero.grab();
  EXPECT_FLOAT_EQ(h.hero.copy_entrance(), 0);
  h.after(350);  // half way, eased out: 1 − 0.5⁵
  EXPECT_NEAR(h.hero.copy_entrance(), 0.96875f, 1e-4);
  h.after(400);
  EXPECT_FLOAT_EQ(h.hero.copy_entrance(), 1);
  QTest::mouseClick(&h.hero, Qt::LeftButton, {}, QPoint(1134, 350));
  h.after(50);
  EXPECT_LT(h.hero.copy_entrance(), 0.5f);
}

TEST(HeroCarousel, TheFirstFrameDrawnAheadIsTheFrameAPaintWouldDraw) {
  // At the odd size cell edges fall between pixels, where the two must round alike.
  for (const QSize size : {QSize(1280, 448), QSize(1003, 377)}) {
    for (const bool translucent : {false, true}) {
      theme::look::Context look;
      if (translucent) look.component.colors.background = look.component.colors.background.with_alpha(0.5f);
      kit::use_context(&look);
      Hero ahead;
      ahead.hero.resize(size);
      ahead.hero.setAttribute(Qt::WA_DontShowOnScreen);
      ahead.hero.show();  // laid out: the first frame is drawn from here on
      EXPECT_TRUE(ahead.hero.drawing_first_frame());
      // Laid out at another size first, this one draws its first frame, of the same moment, in the paint.
      Hero painted;
      painted.hero.resize(size / 2);
      painted.hero.setAttribute(Qt::WA_DontShowOnScreen);
      painted.hero.show();
      painted.hero.resize(size);
      EXPECT_EQ(ahead.hero.grab().toImage(), painted.hero.grab().toImage()) << size.width() << " " << translucent;
      EXPECT_FALSE(ahead.hero.drawing_first_frame());
      kit::use_context(nullptr);
    }
  }
  // Resized before its first paint, the hero draws the frame for its new size.
  Hero resized;
  resized.hero.setAttribute(Qt::WA_DontShowOnScreen);
  resized.hero.show();
  resized.hero.resize(900, 300);
  EXPECT_EQ(resized.hero.grab().toImage().size(), QSize(900, 300));
}

// The HUD chip's face is not loaded for the window's first frame: the chip comes with the next,
// asked for at once, also where nothing moves and no tick paints.
TEST(HeroCarousel, HudChipComesWithTheFrameAfterTheFirst) {
  Hero h;
  h.hero.setAttribute(Qt::WA_DontShowOnScreen);
  h.hero.show();
  const QImage first = h.hero.grab().toImage();
  EXPECT_EQ(h.hero.hud(), "");
  QCoreApplication::processEvents();
  EXPECT_EQ(h.hero.hud(), "Time 05:04");
  EXPECT_NE(h.hero.grab().toImage(), first);
}

// The launch reveal counts the blocks of the grid it is drawn over, also at once after a resize.
TEST(HeroCarousel, LoadingCountIsOfTheGridItIsDrawnOver) {
  const auto count_for = [](const HeroCarousel& hero, QSize size) {
    const GridLayout layout = grid_layout(size.width(), size.height());
    return hud_line(hero.last_shot(), layout.columns, layout.scene_rows);
  };
  Hero h;
  h.hero.set_mode({.kind = 2, .scene = 4, .value = 0.25f});
  h.hero.setAttribute(Qt::WA_DontShowOnScreen);
  h.hero.resize(1003, 377);
  h.hero.show();
  h.hero.grab();
  QCoreApplication::processEvents();  // the frame the chip comes with
  EXPECT_EQ(h.hero.hud(), count_for(h.hero, QSize(1003, 377)));
  h.hero.resize(640, 300);
  h.hero.grab();
  EXPECT_EQ(h.hero.hud(), count_for(h.hero, QSize(640, 300)));
  EXPECT_NE(h.hero.hud(), count_for(h.hero, QSize(1003, 377)));
}

TEST(HeroCarousel, HoveredDotIsTheOneUnderThePointer) {
  Hero h;
  h.hero.grab();
  const auto move_to = [&](QPointF at) {
    QMouseEvent move(QEvent::MouseMove, at, h.hero.mapToGlobal(at), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&h.hero, &move);
  };
  move_to(QPointF(1134, 350));
  EXPECT_EQ(h.hero.hovered_dot(), std::optional<std::size_t>(2));
  EXPECT_EQ(h.hero.cursor().shape(), Qt::PointingHandCursor);
  move_to(QPointF(300, 100));
  EXPECT_EQ(h.hero.hovered_dot(), std::nullopt);
}

TEST(HeroCarousel, WallpaperStopsTheClocksAndTheScenesResumeWhereTheyWere) {
  Hero h;
  theme::look::Context look;
  kit::use_context(&look);
  h.hero.grab();
  h.after(1000);
  const float before = h.hero.director().slides().clock;
  look.wallpaper = theme::look::Wallpaper{.picture = std::filesystem::path("/nowhere/dune.png")};
  h.after(3000);
  EXPECT_TRUE(h.hero.showed_wallpaper());
  EXPECT_EQ(h.hero.hud(), "");
  EXPECT_FLOAT_EQ(h.hero.director().slides().clock, before);
  EXPECT_FALSE(h.hero.director().animating(std::chrono::duration<double>(h.timers.now()).count(), false));
  QTest::mouseClick(&h.hero, Qt::LeftButton, {}, QPoint(1134, 350));  // no dots to click
  EXPECT_EQ(h.hero.director().slides().index, 0u);
  // A missing picture falls back to the scenes, and the first frame moves at most 0.1 s.
  look.wallpaper->picture_missing = true;
  h.after(50);
  EXPECT_FALSE(h.hero.showed_wallpaper());
  EXPECT_NEAR(h.hero.director().slides().clock, before + 0.1f, 1e-4);
  kit::use_context(nullptr);
}

}  // namespace
}  // namespace tervane_ui::hero::hero_carousel
