#include "tervane_ui/shell/chrome.hpp"

#include <QWidget>

#include <gtest/gtest.h>

#include "tervane_ui/kit/style.hpp"
#include "tervane_ui/platform/portal.hpp"
#include "tervane_ui/test_app.hpp"

namespace tervane_ui::shell::chrome {
namespace {

using platform::Appearance;
using platform::Tone;

class FakeSystem final : public platform::SystemSettings {
 public:
  Tone tone = Tone::Light;
  Tone appearance() const override { return tone; }
  bool reduced_motion() const override { return false; }
};

TEST(Chrome, SyncAppearanceFollowsChoiceReviewSwitchAndTheSystem) {
  testing::test_app();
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
    platform::set_review_appearance(c.review);
    QWidget window;
    auto* watch = new platform::AppearanceWatch(&window);
    follow_system_appearance(window, glue, watch);
    if (c.choice) glue.apply_appearance(*c.choice);
    EXPECT_EQ(kit::body().tone, c.before_flip);
    system.tone = Tone::Dark;
    watch->notify();  // the desktop flips with the window open
    EXPECT_EQ(kit::body().tone, c.after_flip);
    kit::use_context(nullptr);
  }
  platform::set_review_appearance(std::nullopt);
}

TEST(Chrome, ReviewSwitchIsExactAndTheTitleIsTheApplications) {
  EXPECT_EQ(platform::review_appearance_of("dark"), Tone::Dark);
  EXPECT_EQ(platform::review_appearance_of("light"), Tone::Light);
  EXPECT_EQ(platform::review_appearance_of("Dark"), std::nullopt);
  EXPECT_EQ(platform::review_appearance_of(std::nullopt), std::nullopt);
  EXPECT_EQ(platform::tone_of_color_scheme(1), Tone::Dark);
  EXPECT_EQ(platform::tone_of_color_scheme(2), Tone::Light);
  EXPECT_EQ(platform::tone_of_color_scheme(0), std::nullopt);
  EXPECT_EQ(window_titlebar().title, "Tervanex");
}

}  // namespace
}  // namespace tervane_ui::shell::chrome
