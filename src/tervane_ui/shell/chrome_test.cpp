/*
 * Checks that a window's light or dark tone follows the review switch, then the saved choice, then
 * the system, and that the theme reaches widgets that already exist. The system is a fake whose
 * tone the tests set by hand, and notify() on the watch plays the desktop's signal. Results are
 * read back through the kit, which is pointed at a local context and must be released from it
 * before that context goes away.
 */
#include "tervane_ui/shell/chrome.hpp"

#include <QApplication>
#include <QWidget>

#include <gtest/gtest.h>

#include "tervane_ui/kit/style.hpp"
#include "tervane_ui/platform/portal.hpp"
#include "tervane_ui/test_app.hpp"
#include "tervane_ui/theme/qt_theme.hpp"

namespace tervane_ui::shell::chrome {
namespace {

using platform::Appearance;
using platform::Tone;

// Changing `tone` tells nobody; a window notices only at its next sync, which the tests trigger
// through the watch.
class FakeSystem final : public platform::SystemSettings {
 public:
  Tone tone = Tone::Light;
  Tone appearance() const override { return tone; }
  bool reduced_motion() const override { return false; }
};

TEST(Chrome, SyncAppearanceFollowsChoiceReviewSwitchAndTheSystem) {
  testing::test_app();
  // One row of the precedence table. For example, a saved Light with a review tone of Dark expects
  // Dark both before and after the system flips, because the review switch outranks the choice.
  struct Case {
    std::optional<Appearance> choice;
    std::optional<Tone> review;
    Tone before_flip;  // the system is light
    Tone after_flip;   // the system turned dark
  };
  const Case cases[] = {
      {std::nullopt, std::nullopt, Tone::Light, Tone::Dark},
      {Appearance::System, std::nullopt, Tone::Light, Tone::Dark},
      {Appearance::Light, std::nullopt, Tone::Light, Tone::Light},
      {Appearance::Dark, std::nullopt, Tone::Dark, Tone::Dark},
      {Appearance::System, Tone::Dark, Tone::Dark, Tone::Dark},
      {Appearance::Light, Tone::Dark, Tone::Dark, Tone::Dark},
      {Appearance::Dark, Tone::Light, Tone::Light, Tone::Light},
      {std::nullopt, Tone::Light, Tone::Light, Tone::Light},
  };
  for (const auto& c : cases) {
    theme::look::Context context;
    kit::use_context(&context);
    FakeSystem system;
    platform::Glue glue(context, &system);
    // The switch outlives a single case, so each one sets it, including back to none, and the test
    // clears it at the end for those that run later.
    platform::set_review_appearance(c.review);
    // Declared after `glue` so that it is destroyed first: the watch's connection to this window
    // holds a reference to the glue.
    QWidget window;
    auto* watch = new platform::AppearanceWatch(&window);
    follow_system_appearance(window, glue, watch);
    // Applied after following has begun, so the choice has to reach the window through the sync
    // hook installed on the glue. A row without a choice leaves the glue's initial state alone.
    if (c.choice) glue.apply_appearance(*c.choice);
    EXPECT_EQ(kit::body().tone, c.before_flip);
    system.tone = Tone::Dark;
    watch->notify();  // the desktop flips with the window open
    EXPECT_EQ(kit::body().tone, c.after_flip);
    // The context dies at the end of this pass, so the kit must not keep its address.
    kit::use_context(nullptr);
  }
  platform::set_review_appearance(std::nullopt);
}

TEST(Chrome, AWindowMadeBeforeTheEventLoopTakesTheThemesTypefaceAndColours) {
  testing::test_app();
  theme::look::Context context;
  kit::use_context(&context);
  FakeSystem system;
  system.tone = Tone::Dark;
  platform::Glue glue(context, &system);
  // What the application starts with, before any theme.
  QApplication::setFont(QFont(QStringLiteral("Sans Serif"), 9));
  QApplication::setPalette(QPalette(Qt::white));
  QWidget window;
  // The checks read the child, not the window, to prove that the font and palette pass down to
  // what the window holds.
  auto* child = new QWidget(&window);
  follow_system_appearance(window, glue, new platform::AppearanceWatch(&window));
  const QFont font = theme::font_of(context.component);
  EXPECT_EQ(child->font().families().value(0), font.families().value(0));
  EXPECT_EQ(child->font().pixelSize(), font.pixelSize());
  EXPECT_EQ(child->palette().color(QPalette::Window), theme::to_qcolor(context.component.colors.page_surface));
  kit::use_context(nullptr);
}

TEST(Chrome, ReviewSwitchIsExactAndTheTitleIsTheApplications) {
  EXPECT_EQ(platform::review_appearance_of("dark"), Tone::Dark);
  EXPECT_EQ(platform::review_appearance_of("light"), Tone::Light);
  // The match is case-sensitive: "Dark" gives no tone at all, not a default one.
  EXPECT_EQ(platform::review_appearance_of("Dark"), std::nullopt);
  EXPECT_EQ(platform::review_appearance_of(std::nullopt), std::nullopt);
  EXPECT_EQ(platform::tone_of_color_scheme(1), Tone::Dark);
  EXPECT_EQ(platform::tone_of_color_scheme(2), Tone::Light);
  EXPECT_EQ(platform::tone_of_color_scheme(0), std::nullopt);
  EXPECT_EQ(window_titlebar().title, "Tervanex");
}

}  // namespace
}  // namespace tervane_ui::shell::chrome
