/*
 * Checks what the settings forms accept as typed text and the exact sentence they give when they
 * refuse it. Each test hands raw texts to a reader; an accepted answer is unwrapped into the one
 * intent kind the test expects, a refused one is compared by its English sentence. The
 * launch-default readers also get a starting LaunchTuning, which shows what a form leaves
 * untouched and what it clears.
 */
#include "tervane_ui/settings_dialog/settings_forms.hpp"

#include <gtest/gtest.h>

#include "tervane_ui/i18n/texts.hpp"
#include "tervane_ui/test_app.hpp"

namespace tervane_ui::settings_dialog::settings_forms {
// The file's own namespace keeps its using-directive from the files compiled with it.
namespace settings_forms_test {
namespace {

using namespace live::intent;  // NOLINT(google-build-using-namespace)

class SettingsForms : public ::testing::Test {
 protected:
  void SetUp() override {
    testing::test_app();
    // The expected sentences are literal English while the readers look theirs up in the current
    // language, so the language is fixed before each test.
    i18n::apply_language(tervane_core::settings::Language::English);
  }
};

// Unwraps an accepted answer. A refused one fails the test but still yields a default Kind, so the
// checks that follow can run; an intent of another kind makes std::get throw.
template <class Kind>
Kind as(const Answer& answer) {
  // gtest evaluates the streamed part only on failure, so error() is not asked of an answer that
  // holds a value.
  EXPECT_TRUE(answer) << answer.error();
  return answer ? std::get<Kind>(*answer) : Kind{};
}

TEST_F(SettingsForms, MemoryTakesEmptyOrWholeNumbersInRangeWithTheMinimumNotAboveTheMaximum) {
  const auto both = as<SetMemory>(memory(" 1024 ", "4096"));
  EXPECT_EQ(both.minimum_mb, 1024u);
  EXPECT_EQ(both.maximum_mb, 4096u);
  const auto none = as<SetMemory>(memory("", ""));
  EXPECT_FALSE(none.minimum_mb || none.maximum_mb);
  // 0 and 1048577 sit just outside the range on either side; the others are not plain whole
  // numbers.
  for (const char* bad : {"0", "1048577", "12.5", "-3", "4 GB", "+"}) {
    EXPECT_EQ(memory(bad, "").error(), "Enter a whole number from 1 to 1048576") << bad;
  }
  // Each number is in range by itself, so only the comparison of the two can refuse them.
  EXPECT_EQ(memory("4096", "1024").error(), "The minimum can't be above the maximum");
}

TEST_F(SettingsForms, TheChoiceIndexTakesOneLeadingPlusAndReadsEverythingElseAsNotSet) {
  // The fallback 2 differs from the valid indexes 0 and 1 used here, so a refused text can't pass
  // for a parsed one. The last entry is too large for std::size_t.
  const std::pair<const char*, std::size_t> cases[] = {
      {"0", 0},   {"1", 1},  {"+1", 1}, {"", 2},   {"+", 2},
      {"++1", 2}, {"-1", 2}, {"x", 2},  {"1x", 2}, {"99999999999999999999999", 2},
  };
  for (const auto& [typed, index] : cases) EXPECT_EQ(choice_index(typed, 2), index) << typed;
}

TEST_F(SettingsForms, WindowNeedsBothSizesOrNeitherAndKeepsTheOtherDefaults) {
  LaunchTuning defaults;
  defaults.jvm_arguments = {"-Xss2m"};
  const auto sized = as<SetLaunchDefaults>(window(defaults, "1280", "720", 1)).tuning;
  EXPECT_EQ(sized.window_width, 1280u);
  EXPECT_EQ(sized.fullscreen, true);
  EXPECT_EQ(sized.jvm_arguments, defaults.jvm_arguments);
  // Starts from `sized`, which shows that empty texts and a choice of 2 erase values set earlier
  // instead of keeping them.
  const auto unset = as<SetLaunchDefaults>(window(sized, "", "", 2)).tuning;
  EXPECT_FALSE(unset.window_width || unset.window_height || unset.fullscreen);
  EXPECT_EQ(window(defaults, "1280", "", 0).error(), "window size needs both width and height, each 1 to 16384");
  // 99999 already fails as a single number, before the rule that width and height go together
  // matters.
  EXPECT_EQ(window(defaults, "99999", "1", 0).error(), "Enter a whole number from 1 to 16384");
}

TEST_F(SettingsForms, LinesEnvironmentAndMirrorsReadOneEntryPerLine) {
  EXPECT_EQ(lines("  /opt/a  \n\n\t/opt/b\r\n"), (std::vector<std::string>{"/opt/a", "/opt/b"}));
  EXPECT_EQ(as<SetLaunchDefaults>(jvm_arguments({}, " -Xmx2G \n\n-Dx=1")).tuning.jvm_arguments,
            (std::vector<std::string>{"-Xmx2G", "-Dx=1"}));
  // The line is split at its first "=": "B = x=y" gives the name "B", trimmed, and the value "
  // x=y", which keeps its leading space and the second "=".
  const auto variables = as<SetLaunchDefaults>(environment({}, "A=1\n\nB = x=y")).tuning.environment;
  ASSERT_EQ(variables.size(), 2u);
  EXPECT_EQ(variables[1].name, "B");
  EXPECT_EQ(variables[1].value, " x=y");
  // Empty lines are skipped as entries but still counted, so the bad line is number 3, as the
  // player sees it in the field.
  EXPECT_EQ(environment({}, "A=1\n\nnothing").error(), "Line 3 must be written as NAME=value");
  EXPECT_EQ(environment({}, "=1").error(), "Line 1 must be written as NAME=value");
  const auto rules = as<SetMirrorRules>(mirrors("https://a/ => https://b/\n")).rules;
  ASSERT_EQ(rules.size(), 1u);
  EXPECT_EQ(rules[0].mirror_prefix, "https://b/");
  EXPECT_EQ(mirrors("https://a/ =>").error(), "Line 1 is not written as official prefix => mirror prefix");
  const auto commands_set = as<SetLaunchDefaults>(commands({}, " ./a.sh ", "", "")).tuning;
  EXPECT_EQ(commands_set.pre_launch, "./a.sh");
  EXPECT_FALSE(commands_set.wrapper);
  EXPECT_FALSE(commands({}, "", "\"open", "").has_value());  // the wrapper's own check
}

TEST_F(SettingsForms, ConcurrencyIsAutomaticWhenEmptyAndOneToThirtyTwoOtherwise) {
  // A text of only white space counts as empty, so no count is set.
  EXPECT_FALSE(as<SetDownloadConcurrency>(concurrency(" ")).count);
  EXPECT_EQ(as<SetDownloadConcurrency>(concurrency("32")).count, 32u);
  for (const char* bad : {"0", "33", "abc"}) {
    EXPECT_EQ(concurrency(bad).error(), "Enter a whole number from 1 to 32") << bad;
  }
}

}  // namespace
}  // namespace settings_forms_test
}  // namespace tervane_ui::settings_dialog::settings_forms
