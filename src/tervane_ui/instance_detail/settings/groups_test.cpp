// The settings tab's rows, the Java choice and the memory editor's rules, without widgets.
#include "tervane_ui/instance_detail/settings/groups.hpp"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tervane_ui/i18n/texts.hpp"
#include "tervane_ui/instance_detail/settings/editors.hpp"
#include "tervane_ui/instance_detail/settings/java.hpp"
#include "tervane_ui/test_app.hpp"

namespace tervane_ui::instance_detail::settings::groups {
namespace {

using tervane_core::instances::InstanceRecord;
using tervane_core::settings::LauncherSettings;

// Fixture for the settings tab's rows: each test edits the record, the launcher settings or the
// machine memory held here, then reads a row's text through value_of, which builds the rows afresh
// on each call. GoogleTest makes a new fixture for each test, so those edits don't carry over. The
// language is shared state instead, so SetUp applies English before any text is compared. The
// Java, memory and world tests call their own functions directly and use the fixture mostly for
// that language.
class SettingsGroups : public ::testing::Test {
 protected:
  void SetUp() override {
    testing::test_app();
    i18n::apply_language(tervane_core::settings::Language::English);
    record_.id = "pack";
    record_.name = "Pack";
    record_.game_version = "1.21.4";
  }

  // Gives "<absent>" for an id that no row has instead of failing, so a test can also assert that
  // a row is missing.
  std::string value_of(std::size_t group, std::string_view id) const {
    for (const Row& row : rows(group, Inputs{.record = record_, .launcher = launcher_, .machine_mb = machine_, .java = java_})) {
      if (row.id == id) return row.value;
    }
    return "<absent>";
  }

  InstanceRecord record_;
  LauncherSettings launcher_;
  // Empty stands for an unknown amount of memory, which leaves the machine memory row out.
  std::optional<std::uint64_t> machine_;
  // Stays null in these tests, so the Java row has only its "Detecting Java…" text to show.
  const java::InstanceJava* java_ = nullptr;
};

TEST_F(SettingsGroups, WindowRowSaysWhetherTheGameSetsItsOwn) {
  EXPECT_EQ(value_of(0, "isettings-window"), "Follow default · Not set");
  launcher_.launch.window_width = 1920;
  launcher_.launch.window_height = 1080;
  launcher_.launch.fullscreen = true;
  EXPECT_EQ(value_of(0, "isettings-window"), "Follow default · 1920 × 1080 · Fullscreen");
  launcher_.launch.window_width = 1280;
  launcher_.launch.window_height = 720;
  // An own value of false differs from an unset one: it overrides the launcher's true, so
  // "Fullscreen" disappears and the row is marked custom, while 1280 × 720 still comes from the
  // launcher.
  record_.settings.launch.fullscreen = false;
  EXPECT_EQ(value_of(0, "isettings-window"), "1280 × 720 (custom)");
  // A width alone counts as the game's own, while the size shown is still the launcher's.
  record_.settings.launch.fullscreen.reset();
  record_.settings.launch.window_width = 1000;
  EXPECT_EQ(value_of(0, "isettings-window"), "1280 × 720 · Fullscreen (custom)");
}

// Covers the three states of an own value: unset follows the launcher, set shows its own text, and
// set but empty switches the launcher's value off for this game.
TEST_F(SettingsGroups, RowsFollowTheDefaultUntilTheGameSetsItsOwn) {
  launcher_.launch.game_arguments = {"--demo", "--fast"};
  launcher_.launch.pre_launch = "./before.sh";
  EXPECT_EQ(value_of(0, "isettings-after"), "Follow default · Keep");
  EXPECT_EQ(value_of(0, "isettings-quick"), "None (go to main menu)");
  EXPECT_EQ(value_of(3, "isettings-jvm"), "Follow default · None");
  EXPECT_EQ(value_of(5, "isettings-game-args"), "Follow default · 2 items: --demo, …");
  EXPECT_EQ(value_of(5, "isettings-env"), "Follow default · None");
  EXPECT_EQ(value_of(5, "isettings-commands"),
            "Before launch: Follow default · ./before.sh · Wrapper: Follow default · None · After exit: Follow default · None");

  auto& own = record_.settings.launch;
  own.after_launch = tervane_core::settings::AfterLaunch::Hide;
  own.quick_play = tervane_core::settings::QuickPlayServer{"mc.example.net"};
  // A list that is set but empty is the game's own choice, so the row reads "None" rather than
  // falling back to the launcher's two arguments.
  own.game_arguments = std::vector<std::string>{};
  own.environment = std::vector<tervane_core::settings::EnvVar>{{"A", "1"}};
  // An empty command overrides ./before.sh and reads "Don't use". The wrapper stays unset and so
  // keeps its "Follow default" text.
  own.pre_launch = "";
  own.post_exit = "./after.sh";
  EXPECT_EQ(value_of(0, "isettings-after"), "Hide launcher");  // no "custom" mark
  EXPECT_EQ(value_of(0, "isettings-quick"), "Server · mc.example.net");
  EXPECT_EQ(value_of(5, "isettings-game-args"), "None");
  EXPECT_EQ(value_of(5, "isettings-env"), "A=1");
  EXPECT_EQ(value_of(5, "isettings-commands"),
            "Before launch: Don't use · Wrapper: Follow default · None · After exit: ./after.sh");
}

TEST_F(SettingsGroups, PerformanceRowsShowMachineAndMemory) {
  EXPECT_EQ(value_of(4, "isettings-machine-memory"), "<absent>");
  EXPECT_EQ(value_of(4, "memory-min"), "Decided by Java");
  // 16384 / 1024 gives the 16.0 GB shown, and the recommendation is 8192 MB.
  machine_ = 16384;
  launcher_.default_max_memory_mb = 4096;
  record_.settings.min_memory_mb = 512;
  EXPECT_EQ(value_of(4, "isettings-machine-memory"), "16.0 GB · recommended max 8192 MB");
  EXPECT_EQ(value_of(4, "memory-min"), "512 MB");
  EXPECT_EQ(value_of(4, "memory-max"), "Follow default · 4096 MB");
  // 3000 / 1024 is about 2.93, shown as 2.9. The recommendation is 2048 MB and not 1500, so it
  // isn't simply half the memory.
  machine_ = 3000;
  EXPECT_EQ(value_of(4, "isettings-machine-memory"), "2.9 GB · recommended max 2048 MB");
  // A stored group above the last shows the last.
  EXPECT_EQ(value_of(9, "isettings-commands"), value_of(5, "isettings-commands"));
}

// The settings a Java choice sends; none fails the test.
tervane_core::instances::InstanceSettings sent_by(const std::optional<InstanceIntent>& request) {
  // The failure has to be recorded here: the empty settings returned below have no java_path, so a
  // check that the path was cleared would otherwise pass with nothing sent. ADD_FAILURE is used
  // because a fatal assertion can't stand in a function that returns a value.
  if (!request) {
    ADD_FAILURE() << "nothing sent";
    return {};
  }
  return std::get<intent::SaveSettings>(*request).settings;
}

// Two runtimes alike in version and differing only in their bundle folder, then a Java 17 that
// shares its label with neither. The paths needn't exist, since the Java choice compares them as
// text.
java::InstanceJava two_equal_runtimes() {
  java::InstanceJava found;
  for (const char* bundle : {"a.jdk", "b.jdk"}) {
    tervane_core::java::JavaRuntime runtime;
    // The macOS bundle layout makes the naming step climb past "Home" and "Contents" to reach
    // "a.jdk" or "b.jdk".
    runtime.home = std::filesystem::path("/jvm") / bundle / "Contents" / "Home";
    runtime.java = runtime.home / "bin" / "java";
    runtime.version = "21.0.3";
    runtime.major = 21;
    found.usable_runtimes.push_back(runtime);
  }
  tervane_core::java::JavaRuntime other;
  other.home = "/usr/lib/jvm/java-17";
  other.java = other.home / "bin" / "java";
  other.version = "17.0.9";
  other.major = 17;
  found.usable_runtimes.push_back(other);
  return found;
}

TEST_F(SettingsGroups, EqualRuntimeLabelsAreToldApartAndChosenByPosition) {
  const java::InstanceJava found = two_equal_runtimes();
  const auto choices = java::java_picks(&found);
  // Automatic, the three runtimes and Custom path make five.
  ASSERT_EQ(choices.size(), 5u);
  EXPECT_EQ(choices[0].label, "Automatic (recommended)");
  EXPECT_TRUE(choices[1].label.ends_with(" · a.jdk")) << choices[1].label;
  EXPECT_TRUE(choices[2].label.ends_with(" · b.jdk")) << choices[2].label;
  // Cutting the last 8 bytes removes the differing bundle names; what is left must match, which
  // shows that the names alone tell the two apart.
  EXPECT_EQ(choices[1].label.substr(0, choices[1].label.size() - 8), choices[2].label.substr(0, choices[2].label.size() - 8));
  EXPECT_EQ(choices[3].label.find(" · java-17"), std::string::npos);  // its label is its own
  EXPECT_EQ(choices[4].label, "Custom path…");
  EXPECT_EQ(java::java_picks(nullptr).size(), 2u);

  // The second runtime's executable picks it; choosing it stores its home, once.
  tervane_core::instances::InstanceSettings settings;
  settings.java_path = found.usable_runtimes[1].java;
  const java::JavaPick pick = java::picked(&found, settings.java_path);
  EXPECT_EQ(java::position_of(choices, pick), 2u);
  // The stored path was the executable, so choosing the same runtime still counts as a change and
  // replaces it with the home folder. Sending the choice again then gives nothing.
  settings = sent_by(java::pick_intent(settings, choices[2].pick));
  EXPECT_EQ(settings.java_path, found.usable_runtimes[1].home);
  EXPECT_FALSE(java::pick_intent(settings, choices[2].pick));
  EXPECT_FALSE(sent_by(java::pick_intent(settings, choices[0].pick)).java_path);
  EXPECT_FALSE(java::pick_intent(settings, choices[4].pick));  // Custom opens the dialog instead

  // A path that belongs to no runtime found falls to Custom, the last of the five entries.
  settings.java_path = "/somewhere/else/java";
  EXPECT_EQ(java::position_of(choices, java::picked(&found, settings.java_path)), 4u);
  // Only the local settings have a path so far; the record has none, so its path row is missing
  // until the next line sets one.
  EXPECT_EQ(value_of(3, "isettings-java-path"), "<absent>");
  record_.settings.java_path = "/somewhere/else/java";
  EXPECT_EQ(value_of(3, "isettings-java-path"), "/somewhere/else/java");
  EXPECT_EQ(value_of(3, "isettings-java"), "Detecting Java…");
}

TEST_F(SettingsGroups, MemoryDraftReadsWholeMegabytesInRange) {
  const tervane_core::instances::InstanceSettings base;
  LauncherSettings launcher;
  const std::string invalid = "Enter a whole number of MB, or leave it empty to inherit the default";
  const std::string range = "Memory must be within 1–1048576 MB, and the minimum can't exceed the effective maximum";
  struct Case {
    const char* minimum;
    const char* maximum;
    // Empty when the draft must be accepted, else the exact message expected.
    std::optional<std::string> failure;
  };
  // 4294967296 is one more than 32 bits can hold, so it fails as not being a number, while 0 and
  // 1048577 are read as numbers and fail the range. 1048576 is the largest amount taken.
  for (const Case& c : std::vector<Case>{{"+512", "", std::nullopt},
                                         {"", "1048576", std::nullopt},
                                         {"", "", std::nullopt},
                                         {"-1", "", invalid},
                                         {"1.5", "", invalid},
                                         {"512MB", "", invalid},
                                         {"+", "", invalid},
                                         {"4294967296", "", invalid},
                                         {"", "x", invalid},
                                         {"0", "", range},
                                         {"", "1048577", range},
                                         {"2048", "1024", range}}) {
    const auto draft = editors::memory_draft(base, launcher, c.minimum, c.maximum);
    if (c.failure) {
      // An accepted draft gives an empty string here, so a wrong acceptance shows up as a mismatch
      // and error() isn't called on a draft that holds a value.
      EXPECT_EQ(draft ? std::string() : draft.error(), *c.failure) << c.minimum << " / " << c.maximum;
    } else {
      EXPECT_TRUE(draft) << c.minimum << " / " << c.maximum;
    }
  }
  const auto plus = editors::memory_draft(base, launcher, "+512", "");
  EXPECT_EQ(plus ? plus->min_memory_mb : std::nullopt, 512u);
  // A minimum above the launcher's default maximum fails; without that default it is taken.
  EXPECT_TRUE(editors::memory_draft(base, launcher, "4096", ""));
  launcher.default_max_memory_mb = 2048;
  EXPECT_EQ(editors::memory_draft(base, launcher, "4096", "").error(), range);
}

// The choice is kept by folder and not by index: beta moves from position 1 to 0 and is still
// found. A folder no longer listed, a null list or no choice gives none.
TEST_F(SettingsGroups, SnapshotKeepsTheChosenWorldByFolder) {
  std::vector<tervane_core::worlds::WorldInfo> worlds(2);
  worlds[0].folder = "alpha";
  worlds[1].folder = "beta";
  EXPECT_EQ(editors::snapshot_world("beta", &worlds), "beta");
  // The list changed while the editor was open: beta moved up, then went.
  worlds.erase(worlds.begin());
  EXPECT_EQ(editors::snapshot_world("beta", &worlds), "beta");
  worlds.clear();
  EXPECT_FALSE(editors::snapshot_world("beta", &worlds));
  EXPECT_FALSE(editors::snapshot_world("beta", nullptr));
  EXPECT_FALSE(editors::snapshot_world(std::nullopt, &worlds));
}

}  // namespace
}  // namespace tervane_ui::instance_detail::settings::groups
