// The settings tab's save rules: what each editor's texts become in the game's settings, and
// the sentence the editor shows instead.
#include "tervane_ui/instance_detail/settings/saves.hpp"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tervane_ui/i18n/texts.hpp"
#include "tervane_ui/test_app.hpp"

namespace tervane_ui::instance_detail::settings::saves {
namespace {

using tervane_core::settings::AfterLaunch;
using tervane_core::settings::EnvVar;
using tervane_core::settings::QuickPlayServer;
using tervane_core::settings::QuickPlayWorld;

// The refused sentences are compared with English literals, so English is applied before each
// test; a language left over from elsewhere would change the text without any rule having changed.
class SettingsSaves : public ::testing::Test {
 protected:
  void SetUp() override {
    testing::test_app();
    i18n::apply_language(tervane_core::settings::Language::English);
  }
};

// The settings a save sends, or a failure of the test.
Settings sent(const Saved& saved) {
  // The message is streamed only when the expectation fails, so error() is not read from a save
  // that succeeded, where it would be undefined.
  EXPECT_TRUE(saved) << saved.error();
  if (!saved) return {};
  // Any other intent than SaveSettings makes std::get throw, which fails the test as well.
  return std::get<intent::SaveSettings>(*saved).settings;
}

// A save that unexpectedly passes gives an empty string, so the caller's comparison with a
// sentence fails too, and error() is read only where there is one.
std::string refused(const Saved& saved) {
  EXPECT_FALSE(saved);
  return saved ? std::string() : saved.error();
}

TEST_F(SettingsSaves, WindowSizesAreWholeNumbersFilledInTogether) {
  const Settings base;
  const Settings both = sent(window(base, "1280", "720", 0));
  EXPECT_EQ(both.launch.window_width, 1280u);
  EXPECT_EQ(both.launch.window_height, 720u);
  // On an optional, EXPECT_FALSE means nothing is stored. Position 0 leaves fullscreen unset,
  // whereas position 2 further down stores false and therefore needs EXPECT_EQ.
  EXPECT_FALSE(both.launch.fullscreen);
  const Settings plus = sent(window(base, "+800", " 600 ", 1));
  EXPECT_EQ(plus.launch.window_width, 800u);
  EXPECT_EQ(plus.launch.fullscreen, true);
  const Settings off = sent(window(base, "", "", 2));
  EXPECT_FALSE(off.launch.window_width || off.launch.window_height);
  EXPECT_EQ(off.launch.fullscreen, false);

  const std::string size = "Width and height must both be filled in, from 1 to 16384";
  struct Case {
    const char* width;
    const char* height;
    std::string message;
  };
  // Two kinds of refusal. Text that is no 32-bit whole number names its own field: 4294967296 is
  // one more than the largest such number, and a lone plus has no digits. Text that does parse is
  // then judged as a pair: 00 becomes 0, below the minimum of 1, 16385 is one above the maximum,
  // and a single empty side is incomplete.
  for (const Case& c : std::vector<Case>{{"1280", "", size},
                                         {"", "720", size},
                                         {"00", "600", size},
                                         {"16385", "600", size},
                                         {"12a0", "600", "Window width needs a whole number"},
                                         {"800", "-600", "Window height needs a whole number"},
                                         {"+", "600", "Window width needs a whole number"},
                                         {"4294967296", "600", "Window width needs a whole number"}}) {
    EXPECT_EQ(refused(window(base, c.width, c.height, 0)), c.message) << c.width << " × " << c.height;
  }
}

// The base holds Hide, so an empty result proves that positions 0 and 5 actively reset the choice
// and don't merely leave it alone.
TEST_F(SettingsSaves, AfterLaunchAndChoiceTexts) {
  Settings base;
  base.launch.after_launch = AfterLaunch::Hide;
  EXPECT_EQ(sent(after_launch(base, 1)).launch.after_launch, AfterLaunch::Keep);
  EXPECT_FALSE(sent(after_launch(base, 0)).launch.after_launch);
  EXPECT_FALSE(sent(after_launch(base, 5)).launch.after_launch);
  // One leading plus is taken; anything unreadable counts as 0.
  EXPECT_EQ(choice("+2"), 2u);
  // Only the first plus is dropped, so the second one in "++2" makes it unreadable; the last text
  // has too many digits for a size_t and also ends as 0.
  for (const char* text : {"-2", "2a", "", "+", "++2", "99999999999999999999999"}) EXPECT_EQ(choice(text), 0u) << text;
}

// Starting from a stored world shows that type 0 removes the target and pays no attention to the
// text passed with it.
TEST_F(SettingsSaves, QuickPlayTargetsAreTrimmedAndChecked) {
  Settings base;
  base.launch.quick_play = QuickPlayWorld{"Old"};
  EXPECT_EQ(sent(quick_play(base, 1, "  My World  ")).launch.quick_play, tervane_core::settings::QuickPlay(QuickPlayWorld{"My World"}));
  EXPECT_EQ(sent(quick_play(base, 2, "host:25565")).launch.quick_play,
            tervane_core::settings::QuickPlay(QuickPlayServer{"host:25565"}));
  EXPECT_EQ(sent(quick_play(base, 2, "::1")).launch.quick_play, tervane_core::settings::QuickPlay(QuickPlayServer{"::1"}));
  EXPECT_FALSE(sent(quick_play(base, 0, "ignored")).launch.quick_play);

  struct Case {
    std::size_t type;
    std::string target;
    const char* message;
  };
  const char* invalid_world = "That world name isn't a valid save folder";
  // Spaces alone trim to nothing and get the sentence for a missing target. A colon with nothing
  // after it counts as a bad port, not as an address without one, and 65536 is just past the
  // range.
  for (const Case& c : std::vector<Case>{{1, "   ", "Enter a world name or server address"},
                                         {1, "a/b", invalid_world},
                                         {1, "..", invalid_world},
                                         {1, std::string(300, 'w'), invalid_world},
                                         {2, "host:0", "The port must be a number from 1 to 65535"},
                                         {2, "host:65536", "The port must be a number from 1 to 65535"},
                                         {2, "host:", "The port must be a number from 1 to 65535"},
                                         {2, "my host", "The server address isn't a valid host name"}}) {
    EXPECT_EQ(refused(quick_play(base, c.type, c.target)), c.message) << c.target;
  }
}

TEST_F(SettingsSaves, EnvironmentLinesSplitAtTheFirstEqualsSign) {
  const Settings base;
  // Name and value are trimmed separately, the second line keeps everything after its first equals
  // sign as the value a=b, and the final newline adds no variable.
  const Settings saved = sent(environment(base, 1, " JAVA_OPTS = -Xss4M \nX=a=b\n"));
  EXPECT_EQ(saved.launch.environment, std::optional(std::vector<EnvVar>{{"JAVA_OPTS", "-Xss4M"}, {"X", "a=b"}}));
  // Source 1 with no lines stores an empty list, which differs from no list at all: source 0
  // stores none and doesn't even parse its text, so BROKEN passes.
  EXPECT_EQ(sent(environment(base, 1, "")).launch.environment, std::vector<EnvVar>{});
  EXPECT_FALSE(sent(environment(base, 0, "BROKEN")).launch.environment);

  // Blank lines are not counted.
  EXPECT_EQ(refused(environment(base, 1, "A=1\n\nBETA")), "Line 2 must be written as NAME=value");
  // This line does contain an equals sign, so it gets past the NAME=value form and is refused for
  // its empty name instead.
  EXPECT_EQ(refused(environment(base, 1, "=1")),
            "The environment variable name \"\" can't be empty or contain equals signs, spaces or control characters");
  EXPECT_EQ(refused(environment(base, 1, "MY VAR=1")),
            "The environment variable name \"MY VAR\" can't be empty or contain equals signs, spaces or control characters");
}

TEST_F(SettingsSaves, ArgumentsCommandsAndJavaPath) {
  const Settings base;
  EXPECT_EQ(sent(jvm_arguments(base, "-Xss2M\n\n  -XX:+UseZGC ")).jvm_arguments,
            (std::vector<std::string>{"-Xss2M", "-XX:+UseZGC"}));
  // The JVM arguments are a plain list whose emptiness itself means the launcher default. The game
  // arguments are optional, so an own empty list and no list stay two different answers.
  EXPECT_TRUE(sent(jvm_arguments(base, "")).jvm_arguments.empty());
  EXPECT_EQ(sent(game_arguments(base, 1, "")).launch.game_arguments, std::vector<std::string>{});
  EXPECT_FALSE(sent(game_arguments(base, 0, "--demo")).launch.game_arguments);

  // One text of each kind, all trimmed first: blank leaves the command unset, a dash stores an
  // empty string that runs nothing, and the rest is kept as the command.
  const Settings commanded = sent(commands(base, "   ", " - ", "./run.sh "));
  EXPECT_FALSE(commanded.launch.pre_launch);
  EXPECT_EQ(commanded.launch.wrapper, "");
  EXPECT_EQ(commanded.launch.post_exit, "./run.sh");
  EXPECT_EQ(refused(commands(base, "", "\"unclosed", "")), "The wrapper command has an unclosed quote or no program name");
  EXPECT_EQ(refused(commands(base, "run\x01", "", "")), "Arguments and commands can't contain control characters");

  // A path is stored beforehand, so the blank text is seen to remove it.
  Settings pathed;
  pathed.java_path = "/old/java";
  EXPECT_FALSE(sent(java(pathed, "  ")).java_path);
  EXPECT_EQ(sent(java(pathed, "/opt/jdk/bin/java ")).java_path, std::filesystem::path("/opt/jdk/bin/java"));
}

TEST_F(SettingsSaves, AStoredBadValueBlocksEverySaveUntilItIsChanged) {
  Settings stored;
  stored.launch.environment = std::vector<EnvVar>{{"BAD NAME", "1"}};
  stored.launch.pre_launch = "  ./before.sh ";
  const std::string message =
      "The environment variable name \"BAD NAME\" can't be empty or contain equals signs, spaces or control characters";
  // Environment saves are left out of the list, as they replace the very value at fault. Clearing
  // the window row is refused too, because a reset goes through the same check as a save.
  for (const Saved& save : {window(stored, "800", "600", 0), after_launch(stored, 1), quick_play(stored, 0, ""),
                            java(stored, "/opt/java"), jvm_arguments(stored, "-Xss2M"), game_arguments(stored, 1, "--demo"),
                            commands(stored, "", "", ""), cleared(stored, Row::Window)}) {
    EXPECT_EQ(refused(save), message);
  }
  // Changing or clearing the variables themselves clears the way; the rest is kept, normalised.
  const Settings fixed = sent(cleared(stored, Row::Environment));
  EXPECT_FALSE(fixed.launch.environment);
  // The save rewrote a command nobody edited: the stored "  ./before.sh " comes back trimmed.
  EXPECT_EQ(fixed.launch.pre_launch, "./before.sh");
  EXPECT_TRUE(environment(stored, 1, "GOOD=1"));
}

TEST_F(SettingsSaves, ClearedResetsOnlyItsRow) {
  Settings stored;
  stored.java_path = "/opt/java";
  stored.jvm_arguments = {"-Xss2M"};
  stored.launch.window_width = 800;
  stored.launch.window_height = 600;
  stored.launch.fullscreen = true;
  stored.launch.after_launch = AfterLaunch::Hide;
  stored.launch.wrapper = "";
  // The whole settings are compared, so a reset that touched a field of another row would show.
  // The stored values are already in normal form, so trimming changes none of them.
  const Settings window_cleared = sent(cleared(stored, Row::Window));
  Settings expected = stored;
  expected.launch.window_width.reset();
  expected.launch.window_height.reset();
  expected.launch.fullscreen.reset();
  EXPECT_EQ(window_cleared, expected);
  // The stored wrapper is an empty string, meaning no command is run; clearing has to turn it into
  // an unset value, which follows the default again.
  EXPECT_FALSE(sent(cleared(stored, Row::Commands)).launch.wrapper);
  EXPECT_FALSE(sent(cleared(stored, Row::JavaPath)).java_path);
  EXPECT_TRUE(sent(cleared(stored, Row::JvmArguments)).jvm_arguments.empty());
}

}  // namespace
}  // namespace tervane_ui::instance_detail::settings::saves
