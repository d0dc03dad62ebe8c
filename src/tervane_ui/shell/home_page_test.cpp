/*
 * Drives a LauncherShell by hand and checks what its home page does in answer. Most tests build a
 * shell on manual timers, hand it a presentation through set_home or a signal through
 * apply_launch_signal, and then look at the widgets or counters behind home_page(). Time moves
 * only when a test advances the timers or writes the clock, so animations and ticks can be checked
 * at exact moments. The hero mode and slot tests work on plain values and need no window. The last
 * test renders each state and can save the pictures.
 */
#include "tervane_ui/shell/home_page.hpp"

#include <QDir>
#include <QScrollArea>
#include <QTest>

#include <QPointer>

#include <gtest/gtest.h>

#include "tervane_ui/i18n/texts.hpp"
#include "tervane_ui/key/key.hpp"
#include "tervane_ui/kit/style.hpp"
#include "tervane_ui/runtime/timers.hpp"
#include "tervane_ui/shell/launcher_shell.hpp"
#include "tervane_ui/test_app.hpp"
#include "tervane_ui/theme/look.hpp"

namespace tervane_ui::shell::home_page {
// The file's own namespace keeps its using-directive from the files compiled with it.
namespace home_page_test {
namespace {

using namespace std::chrono_literals;
using namespace home::presentation;
using tervane_core::launching::LaunchProblem;

// Equal arguments give equal subjects, so a test can hand the shell the same state twice and
// expect no change.
Subject subject(const std::string& game, std::uint8_t scene = 1) {
  return {.name = "Skyblock " + game, .meta = "1.21 \u00B7 Fabric \u00B7 Never played", .game = game, .scene = scene};
}

// The look values of one test: the tone, a translucent page or a wallpaper; restored after.
struct Look {
  // The kit gets the address of this member, so a test may edit it after construction and the
  // shell sees the new values. Declare a Look before the Home that uses it: locals are destroyed
  // in reverse order, so the shell goes while the context still exists.
  theme::look::Context context;
  explicit Look(theme::spec::Tone tone) {
    context.component.mode = tone == theme::spec::Tone::Dark ? theme::tokens::Mode::Dark : theme::tokens::Mode::Light;
    kit::use_context(&context);
  }
  ~Look() { kit::use_context(nullptr); }
};

// A shell on hand-driven timers and clock.
struct Home {
  // Members are built in the order they are declared, and Qt cannot construct a widget without a
  // QApplication. The timers and the clock value also come before the shell so that they outlive
  // it.
  QApplication& app = testing::test_app();  // before the shell
  runtime::ManualTimers timers;
  Instant now{};
  LauncherShell shell;
  Home(int width, int height) {
    // The clock reads the member at each call, so writing home.now moves the shell's time.
    // Advancing the timers does not touch it; the two are moved separately.
    shell.use_timers(timers, [this] { return now; });
    shell.resize(width, height);
    shell.show();
    QCoreApplication::processEvents();
  }
};

// Pairs each kind of state with the packed mode the carousel gets. Progress counts to 10'000, so
// 2'500 becomes the value 0.25. In a failed state the subject's scene travels as the variant, 1 or
// 3 here, while the mode's own scene stays 4.
TEST(HeroMode, FollowsThePresentation) {
  const struct {
    HomePresentation home;
    hero::hero_carousel::Mode mode;
  } cases[] = {
      {{NoGame{}}, {}},
      {{Continue{subject("a", 1)}}, {.kind = 1, .scene = 2}},
      {{Launching{{.progress = 2'500}, subject("a", 3)}}, {.kind = 2, .scene = 1, .value = 0.25f}},
      {{Playing{subject("a", 2), {}}}, {.kind = 3, .scene = 3, .flag = 1, .value = 3.0f}},
      // The hearth carries the game's own prop.
      {{Failed{BadExit{1}, {}, subject("a", 1)}}, {.kind = 3, .scene = 4, .variant = 1, .value = 0.8f}},
      {{Failed{BadExit{1}, {}, subject("b", 3)}}, {.kind = 3, .scene = 4, .variant = 3, .value = 0.8f}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(hero_mode(c.home), c.mode) << c.home.index();
    // Packing into a word and unpacking must give back an equal mode, fractions such as 0.8
    // included.
    EXPECT_EQ(hero::hero_carousel::Mode::of(c.mode.word()), c.mode);
  }
  // Kind fills the lowest byte, scene the next and flag the third: 3, 4 and 1 give 0x010403. The
  // mask drops the higher bits, which are not under test here.
  EXPECT_EQ((hero::hero_carousel::Mode{.kind = 3, .scene = 4, .flag = 1}.word() & 0xFFFFFF), 0x010403u);
  // The carousel draws the variant the word carries.
  const auto drawn = hero::hero_carousel::hero_mode_of({.kind = 3, .scene = 4, .variant = 2, .value = 0.8f});
  EXPECT_EQ(drawn.scene.kind, hero::scenes::scene::Kind::Hearth);
  EXPECT_EQ(drawn.scene.variant, 2);
}

// Follows several games through one HomeSlots. Turning away from a launching game parks it in the
// background, and asking for that game again brings the parked state back.
TEST(HomeSlots, KeepsRunningGamesAndDropsTheRest) {
  HomeSlots kept;
  kept.set_home({Launching{{}, subject("a")}});
  kept.set_home({Continue{subject("b")}});
  EXPECT_EQ(kept.background().count("a"), 1u);
  // Back to a: its live launch returns, not the fresh card.
  kept.set_home({Continue{subject("a")}});
  // The Continue passed in for a gives way to its parked launch, and b, which was only ready, is
  // dropped, so the background ends up empty.
  EXPECT_TRUE(std::holds_alternative<Launching>(kept.home().state));
  EXPECT_TRUE(kept.background().empty());
  // Ready and recovery states are dropped when the home turns away; a's launch is kept.
  kept.set_home({Failed{BadExit{1}, {}, subject("c")}});
  kept.set_home({Continue{subject("d")}});
  EXPECT_EQ(kept.background().size(), 1u);
  EXPECT_EQ(kept.background().count("a"), 1u);
  // A background game's signals move it along; its end hands it back.
  kept.set_home({Launching{{}, subject("e")}});
  kept.set_home({Continue{subject("f")}});
  // No value means the game goes on in the background, here moved from Launching to Playing.
  EXPECT_EQ(kept.apply_signal("e", LaunchSignal::Started{}, {}), std::nullopt);
  EXPECT_TRUE(std::holds_alternative<Playing>(kept.background().at("e").state));
  // An end takes the game out of the background and returns its final state to the caller. Exit
  // code 9 makes that Failed.
  auto ended = kept.apply_signal("e", LaunchSignal::Exited{9}, {});
  ASSERT_TRUE(ended);
  EXPECT_TRUE(std::holds_alternative<Failed>(ended->state));
  EXPECT_EQ(kept.background().count("e"), 0u);
}

TEST(HomePage, BandHeightFollowsTheWindow) {
  // The band is no fixed share of the window: 330 of 500 is 66 percent, 560 of 1000 is 56. The
  // loop below checks that the laid-out widget agrees with the function.
  EXPECT_EQ(band_height(500), 330);
  EXPECT_EQ(band_height(1000), 560);
  for (auto [height, band] : {std::pair{500, 330}, std::pair{1000, 560}}) {
    Home home(1280, height);
    home.shell.set_home({Continue{subject("a")}});
    QCoreApplication::processEvents();
    EXPECT_EQ(home.shell.home_page().band().height(), band) << height;
    EXPECT_TRUE(home.shell.home_page().band().isVisible());
    EXPECT_NE(home.shell.findChild<QScrollArea*>("home-scroll"), nullptr);
  }
}

TEST(HomePage, WallpaperRemovesTheBandAndPadsTheOverlay) {
  Look look(theme::spec::Tone::Light);
  // Set before the shell is built, so its first layout already knows the wallpaper.
  look.context.wallpaper = theme::look::Wallpaper{.picture = std::filesystem::path("dune.png")};
  Home home(1280, 800);
  home.shell.set_home({Continue{subject("a")}});
  QCoreApplication::processEvents();
  auto& page = home.shell.home_page();
  EXPECT_FALSE(page.band().isVisible());
  // Measured against the scrolled content rather than the window, so the scroll position cannot
  // change the result.
  EXPECT_EQ(page.overlay().mapTo(page.scroll().widget(), QPoint(0, 0)).y(), 74);
}

// Only a fully opaque page colour shows the veil: alpha 1.0 does, 0.6 does not.
TEST(HomePage, TranslucentPageBackgroundDrawsNoVeil) {
  for (float alpha : {1.0f, 0.6f}) {
    Look look(theme::spec::Tone::Dark);
    theme::look::Look chosen;
    chosen.resolved.body = theme::spec::Body::of(theme::spec::Tone::Dark);
    chosen.resolved.body.page.a = alpha;
    look.context.look = chosen;
    Home home(1280, 800);
    home.shell.set_home({Continue{subject("a")}});
    auto* veil = home.shell.findChild<QWidget*>("veil");
    // The veil widget exists in both cases and is merely hidden, so a null here means that its
    // object name no longer matches.
    ASSERT_NE(veil, nullptr);
    EXPECT_EQ(veil->isVisible(), alpha >= 1.0f);
  }
}

// Counts how often the overlay plays its entrance. The key tells the states apart, 0 for Continue
// and 1 for Launching, and a redraw under the same key must leave the animation alone.
TEST(HomePage, EntranceReplaysOnAStateChangeOnly) {
  Home home(1280, 800);
  auto& overlay = home.shell.home_page().overlay();
  home.shell.set_home({Continue{subject("a")}});
  EXPECT_EQ(overlay.entrances(), 1u);
  EXPECT_EQ(overlay.entrance_key(), 0);
  home.timers.advance(700ms);
  EXPECT_EQ(overlay.entrance(), 1.0f);
  home.shell.set_home({Continue{subject("a")}});  // a redraw of the same state
  home.shell.live_changed();
  EXPECT_EQ(overlay.entrances(), 1u);
  home.shell.set_home(HomePresentation::begin_launch(home.shell.home()));
  EXPECT_EQ(overlay.entrances(), 2u);
  EXPECT_EQ(overlay.entrance_key(), 1);
  // The timers have not moved since the launch began, so the new entrance cannot have finished
  // yet.
  EXPECT_LT(overlay.entrance(), 1.0f);
  home.shell.apply_launch_signal("a", LaunchSignal::Item{1, 2});  // progress redraws in place
  EXPECT_EQ(overlay.entrances(), 2u);
}

TEST(HomePage, AReplacedViewIsHiddenAtOnceThoughDeletedLater) {
  Home home(1280, 800);
  auto& overlay = home.shell.home_page().overlay();
  home.shell.set_home({Continue{subject("a")}});
  // A QPointer turns null once its widget is deleted, which lets the test tell a view that is
  // hidden from one that is gone.
  QPointer<QWidget> before(overlay.view());
  ASSERT_TRUE(before);
  home.shell.set_home(HomePresentation::begin_launch(home.shell.home()));
  ASSERT_TRUE(before);  // its deletion waits for the event loop
  // Until the event loop deletes it, the old view shares its parent with the new one and would be
  // painted too if it were still shown. isHidden() looks at the widget's own flag, so a hidden
  // parent cannot make this pass.
  EXPECT_TRUE(before->isHidden());
  EXPECT_FALSE(overlay.view()->isHidden());
}

TEST(HomePage, ABodyWithoutAGameIsBuiltAgainOnlyWhenWhatItShowsChanged) {
  Look look(theme::spec::Tone::Light);
  // Sets the starting language outright, so the later switch is a real change whichever test ran
  // before.
  i18n::apply_language(i18n::Language::English);
  Home home(1280, 800);
  auto& page = home.shell.home_page();
  home.shell.set_home({NoGame{}});
  QPointer<QWidget> body(page.body());
  ASSERT_TRUE(body);
  // Redraws of the same state, as the lists and settings answer.
  home.shell.live_changed();
  home.shell.set_home({NoGame{}});
  EXPECT_EQ(page.body(), body.data());
  // Expects a new body, with the old one deleted or hidden, then remembers the new one for the
  // next step. If the old body is already deleted, the pointer is null and the first check demands
  // that the page has a body at all.
  const auto rebuilt = [&](const char* what) {
    EXPECT_NE(page.body(), body.data()) << what;
    EXPECT_TRUE(body.isNull() || body->isHidden()) << what;
    body = page.body();
  };
  i18n::apply_language(i18n::Language::SimplifiedChinese);
  home.shell.live_changed();
  rebuilt("another language");
  look.context.component.mode = theme::tokens::Mode::Dark;
  home.shell.live_changed();
  rebuilt("another tone");
  home.shell.set_home({Loading{}});
  rebuilt("another state");
  // A game state comes between two Loading states; the second Loading must build its own body
  // instead of finding the earlier one.
  home.shell.set_home({Continue{subject("a")}});
  home.shell.set_home({Loading{}});
  rebuilt("the same state after a game");
}

// Qt leaves a child hidden when it is added to a parent already on screen, until it is shown
// explicitly. isVisible() straight after set_home proves that the page does this itself.
TEST(HomePage, ANewBodyShowsInTheNextFrame) {
  Home home(1280, 800);
  auto& page = home.shell.home_page();
  for (const HomePresentation& state : {HomePresentation{NoGame{}}, HomePresentation{Loading{}}}) {
    home.shell.set_home(state);
    // No turn of the event loop between the new body and the frame that paints it.
    ASSERT_NE(page.body(), nullptr) << state.index();
    EXPECT_TRUE(page.body()->isVisible()) << state.index();
  }
}

TEST(HomePage, PlayingRedrawsEveryTwentySecondsUntilItEnds) {
  Home home(1280, 800);
  home.shell.set_home(HomePresentation::begin_launch({Continue{subject("a")}}));
  home.shell.apply_launch_signal("a", LaunchSignal::Started{});
  ASSERT_TRUE(std::holds_alternative<Playing>(home.shell.home().state));
  // One tick each 20 seconds makes 3 in 60. After the exit the count must stay at 3, which shows
  // that the repeating timer has stopped.
  home.timers.advance(60s);
  EXPECT_EQ(home.shell.playing_ticks(), 3u);
  home.shell.apply_launch_signal("a", LaunchSignal::Exited{0});
  EXPECT_TRUE(std::holds_alternative<Continue>(home.shell.home().state));
  home.timers.advance(60s);
  EXPECT_EQ(home.shell.playing_ticks(), 3u);
}

TEST(HomePage, ContinueHoverLightsTheHeroOnlyInGameMode) {
  Home home(1280, 800);
  auto& hero = home.shell.home_page().carousel();
  home.shell.set_home(HomePresentation::begin_launch({Continue{subject("a")}}));
  hero.set_hover(true);
  EXPECT_EQ(hero.hover_target(), 0.0f);
  // This has to be another game: asking for a again would bring back its running launch, as
  // HomeSlots does, and the hero would not return to game mode.
  home.shell.set_home({Continue{subject("b")}});
  hero.set_hover(true);
  EXPECT_EQ(hero.hover_target(), 1.0f);
  // The glow eases on the hero's frames, which run on its clock.
  hero.use_clock([&home] { return std::chrono::duration<double>(home.timers.now()).count(); });
  // Thirty frames of 50 ms make 1.5 seconds, enough for the glow to reach its target exactly. Each
  // grab() paints one frame.
  for (int frame = 0; frame < 30; ++frame) {
    home.timers.advance(50ms);
    hero.grab();
  }
  EXPECT_EQ(hero.hover_level(), 1.0f);
}

// Pictures of every state in both tones, written where TERVANE_HOME_SHOTS points.
TEST(HomePage, PicturesOfEveryState) {
  // Empty when the variable is unset. The states are then still rendered and their size checked,
  // but nothing is written.
  const QString folder = qEnvironmentVariable("TERVANE_HOME_SHOTS");
  const Instant start{};
  LaunchSession assets;
  assets.apply(LaunchSignal::Phase{tervane_core::launching::LaunchPhase::Assets});
  assets.apply(LaunchSignal::Item{3, 20});
  const auto at = [](std::uint32_t progress, bool counted) {
    LaunchSession session;
    session.progress = progress;
    if (counted) session.item = {3, 20};
    return session;
  };
  const struct {
    const char* name;
    HomePresentation home;
    // How long the game has run when its picture is taken; 59s and 61s lie on either side of a
    // full minute.
    std::chrono::seconds played;
  } states[] = {
      {"loading", {Loading{}}, {}},
      {"nogame", {NoGame{}}, {}},
      {"continue", {Continue{subject("a")}}, {}},
      {"launching-0", {Launching{at(0, false), subject("a")}}, {}},
      {"launching-417", {Launching{at(417, true), subject("a")}}, {}},
      {"launching-5000", {Launching{at(5'000, true), subject("a")}}, {}},
      {"launching-10000", {Launching{at(10'000, true), subject("a")}}, {}},
      {"playing-59s", {Playing{subject("a"), start}}, 59s},
      {"playing-61s", {Playing{subject("a"), start}}, 61s},
      {"playing-2h", {Playing{subject("a"), start}}, 2h},
      {"failed-137", {Failed{BadExit{137}, {}, subject("a")}}, {}},
      {"failed-crash", {Failed{BadExit{std::nullopt}, {}, subject("a")}}, {}},
      {"failed-early", {Failed{LaunchFailure::ExitedEarly{{"[main/ERROR] boom", "Exception"}, 1}, {}, subject("a")}}, {}},
      {"failed-sign-in",
       {Failed{LaunchFailure::Reported{.problem = LaunchProblem::sign_in_required("Steve"), .detail = "401"},
               {},
               subject("a")}},
       {}},
  };
  for (auto tone : {theme::spec::Tone::Light, theme::spec::Tone::Dark}) {
    Look look(tone);
    for (const auto& state : states) {
      Home home(1280, 800);
      // Set before the state is shown, so a game that began at start has already run for the
      // wanted time when it is first drawn.
      home.now = start + state.played;
      home.shell.set_home(state.home);
      // Runs past the entrance, which is complete after 700 ms, so the picture shows the page at
      // rest. The clock stays put, so 59s does not become 60s.
      home.timers.advance(1s);
      QCoreApplication::processEvents();
      const QImage picture = home.shell.grab().toImage();
      EXPECT_EQ(picture.size(), QSize(1280, 800));
      if (!folder.isEmpty()) {
        QDir().mkpath(folder);
        const QString tone_name = tone == theme::spec::Tone::Dark ? QStringLiteral("dark") : QStringLiteral("light");
        // Gives names such as dark-home-playing-2h.png.
        picture.save(folder + "/" + tone_name + "-home-" + QString::fromLatin1(state.name) + ".png");
      }
    }
  }
}

}  // namespace
}  // namespace home_page_test
}  // namespace tervane_ui::shell::home_page
