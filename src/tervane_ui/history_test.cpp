/*
 * Drives History with strings and numbers and compares the stacks, oldest entry first, with
 * written-out lists. The last test is about route labels and changes the current language, so it
 * has to put the starting one back.
 */
#include "tervane_ui/history.hpp"

#include <gtest/gtest.h>

#include <string>

#include "tervane_ui/i18n/texts.hpp"
#include "tervane_ui/route.hpp"

namespace tervane_ui::history {
namespace {

using Places = std::vector<std::string>;

TEST(History, BackAndForwardStepBetweenTheStacks) {
  History<std::string> history(50);
  // A step from an empty stack gives nothing and must not store the shown place either, as the two
  // stack checks below confirm.
  EXPECT_EQ(history.back("A"), std::nullopt);
  EXPECT_EQ(history.forward("A"), std::nullopt);
  EXPECT_TRUE(history.back_stack().empty());
  EXPECT_TRUE(history.forward_stack().empty());

  for (const char* place : {"A", "B", "C"}) history.visit(place);
  EXPECT_EQ(history.back("D"), "C");
  EXPECT_EQ(history.back("C"), "B");
  // Each step back pushes the place being left, first D and then C, so C is the next one forward.
  EXPECT_EQ(history.forward_stack(), (Places{"D", "C"}));
  EXPECT_EQ(history.forward("B"), "C");
  EXPECT_EQ(history.back_stack(), (Places{"A", "B"}));
  EXPECT_EQ(history.forward_stack(), (Places{"D"}));

  history.visit("C");  // a new visit after going back empties the forward stack
  EXPECT_EQ(history.back_stack(), (Places{"A", "B", "C"}));
  EXPECT_TRUE(history.forward_stack().empty());
}

TEST(History, FiftyOneVisitsKeepTheLastFifty) {
  History<int> history(50);
  for (int place = 1; place <= 51; ++place) history.visit(place);
  ASSERT_EQ(history.back_stack().size(), 50u);
  EXPECT_EQ(history.back_stack().front(), 2);
  EXPECT_EQ(history.back_stack().back(), 51);
  // Walking all the way back never reaches the first place, and the stacks stay within the limit.
  int shown = 52;
  // A step moves one entry across, so the sum stays 50; after 50 steps the back stack is empty and
  // the loop ends at place 2.
  while (auto previous = history.back(shown)) {
    shown = *previous;
    EXPECT_LE(history.back_stack().size() + history.forward_stack().size(), 50u);
  }
  EXPECT_EQ(shown, 2);
}

TEST(History, ForgetAndCollapse) {
  History<std::string> history(50);
  for (const char* place : {"home", "game:a", "library", "game:b", "game:a"}) history.visit(place);
  history.forget([](const std::string& p) { return p == "game:a"; });
  EXPECT_EQ(history.back_stack(), (Places{"home", "library", "game:b"}));
  history.forget([](const std::string&) { return false; });
  EXPECT_EQ(history.back_stack(), (Places{"home", "library", "game:b"}));

  auto same = [](const std::string& a, const std::string& b) { return a == b; };
  struct Case {
    Places back;
    std::string shown;
    Places kept;
  };
  // Case one shrinks to Home, Library, Home and then loses the last Home, the shown place. Case
  // two keeps its Home because a Library follows it, and case three is emptied.
  const Case cases[] = {
      {{"Home", "Home", "Library", "Library", "Home"}, "Home", {"Home", "Library"}},
      {{"Home", "Library"}, "Home", {"Home", "Library"}},
      {{"Home", "Home"}, "Home", {}},
  };
  for (const auto& c : cases) {
    History<std::string> h(50);
    // Visits fill the back stack alone, so the forward one stays empty throughout.
    for (const auto& p : c.back) h.visit(p);
    h.collapse(c.shown, same);
    EXPECT_EQ(h.back_stack(), c.kept) << ::testing::PrintToString(c.back);
  }
}

// Ends in Simplified Chinese, the language the process starts in.
TEST(Route, LabelFollowsTheLanguage) {
  i18n::apply_language(i18n::Language::English, {});
  EXPECT_EQ(route::label(route::Route::Home), "Home");
  EXPECT_EQ(route::label(route::Route::Settings), "Settings");
  i18n::apply_language(i18n::Language::SimplifiedChinese, {});
  EXPECT_EQ(route::label(route::Route::Home), "首页");
}

}  // namespace
}  // namespace tervane_ui::history
