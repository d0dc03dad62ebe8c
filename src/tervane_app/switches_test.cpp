/*
 * Checks the size parser alone, then the whole way from an environment to the chosen start size.
 * Both tests walk tables in which accepted texts sit beside near misses. The second also checks
 * the light or dark look and still animations, where a value with the wrong case or another word
 * counts as unset.
 */
#include "tervane_app/switches.hpp"

#include <gtest/gtest.h>

namespace tervane_app {
namespace {

using tervane_ui::theme::spec::Tone;

TEST(ReviewSize, AcceptsWidthXHeightAndRefusesTheRest) {
  struct Case {
    std::string_view text;
    std::optional<WindowSize> size;
  };
  // 720x480 is the exact lower bound and passes, while 479 high is one too few. "1e3x5e2" shows
  // that exponents are read: 1000 by 500.
  const Case cases[] = {
      {"1280x800", WindowSize{1280, 800}},
      {" 1280 X 800 ", WindowSize{1280, 800}},
      {"1e3x5e2", WindowSize{1000, 500}},
      {"720x480", WindowSize{720, 480}},
      {"+1280.5x800", WindowSize{1280.5f, 800}},
      {"700x600", std::nullopt},
      {"1280x479", std::nullopt},
      {"infx800", std::nullopt},
      {"1280xnan", std::nullopt},
      {"1280×800", std::nullopt},  // a multiplication sign is not the letter
      {"1280,800", std::nullopt},
      {"1280x", std::nullopt},
      {"x800", std::nullopt},
      {"1280x800px", std::nullopt},
      {"", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(review_size(c.text), c.size) << '"' << c.text << '"';
}

TEST(Switches, AreReadExactlyAndChooseTheStartSize) {
  using Env = tervane_core::platform::Environment;
  struct Case {
    Env environment;
    WindowSize start;
    std::optional<WindowSize> hint;
  };
  // A refused size leaves no hint, so the start is 1080 x 720, unless the minimum switch is also
  // set: 700x600 with "1" starts at 720 x 480. "true" and "01" do not count as "1".
  const Case cases[] = {
      {{}, {1080, 720}, std::nullopt},
      {{{"TERVANE_REVIEW_SIZE", "1280x800"}}, {1280, 800}, WindowSize{1280, 800}},
      {{{"TERVANE_REVIEW_SIZE", "1280×800"}}, {1080, 720}, std::nullopt},
      {{{"TERVANE_REVIEW_SIZE", "700x600"}, {"TERVANE_REVIEW_MIN", "1"}}, {720, 480}, WindowSize{720, 480}},
      {{{"TERVANE_REVIEW_MIN", "true"}}, {1080, 720}, std::nullopt},
      {{{"TERVANE_REVIEW_MIN", "01"}}, {1080, 720}, std::nullopt},
      {{{"TERVANE_REVIEW_SIZE", "1280x\xff"}}, {1080, 720}, std::nullopt},
  };
  for (const auto& c : cases) {
    Switches switches = read_switches(c.environment);
    EXPECT_EQ(start_size(switches), c.start);
    // The hint is checked apart from the start size because only it tells "nothing asked for" from
    // a size that equals the default.
    EXPECT_EQ(review_size_hint(switches), c.hint);
  }
  EXPECT_EQ(read_switches({{"TERVANE_REVIEW_APPEARANCE", "dark"}}).appearance, Tone::Dark);
  EXPECT_EQ(read_switches({{"TERVANE_REVIEW_APPEARANCE", "light"}}).appearance, Tone::Light);
  EXPECT_EQ(read_switches({{"TERVANE_REVIEW_APPEARANCE", "Dark"}}).appearance, std::nullopt);
  EXPECT_TRUE(read_switches({{"TERVANE_REVIEW_STILL", "1"}}).still);
  EXPECT_FALSE(read_switches({{"TERVANE_REVIEW_STILL", "yes"}}).still);
}

}  // namespace
}  // namespace tervane_app
