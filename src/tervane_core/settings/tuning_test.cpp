#include "tervane_core/settings/tuning.hpp"

#include <gtest/gtest.h>

#include "tervane_json/json.hpp"

namespace tervane_core::settings {
namespace {

using Kind = TuningError::Kind;
using Words = std::vector<std::string>;

std::optional<Kind> kind_of(const std::optional<TuningError>& error) {
  if (!error) return std::nullopt;
  return error->kind();
}

TEST(LaunchTuning, ValidateReportsTheFirstFailingCheck) {
  const auto with = [](auto change) {
    LaunchTuning tuning;
    change(tuning);
    return kind_of(tuning.validate());
  };
  EXPECT_EQ(with([](auto&) {}), std::nullopt);
  EXPECT_EQ(with([](auto& t) { t.window_width = 16384, t.window_height = 16384; }), std::nullopt);
  EXPECT_EQ(with([](auto& t) { t.window_width = 16385, t.window_height = 10; }), Kind::WindowSize);
  EXPECT_EQ(with([](auto& t) { t.window_width = 10, t.window_height = 0; }), Kind::WindowSize);
  EXPECT_EQ(with([](auto& t) { t.window_width = 800; }), Kind::WindowSize);
  EXPECT_EQ(with([](auto& t) { t.jvm_arguments = {"-Da=\tb"}; }), std::nullopt);
  for (std::string bad : {"-Da=\nb", "-D\x7F", "-D\xC2\x85"}) {
    EXPECT_EQ(with([&](auto& t) { t.jvm_arguments = {bad}; }), Kind::ControlCharacters) << bad;
  }
  EXPECT_EQ(with([](auto& t) { t.game_arguments = {"--x\r"}; }), Kind::ControlCharacters);
  EXPECT_EQ(with([](auto& t) { t.pre_launch = "echo\x01"; }), Kind::ControlCharacters);
  EXPECT_EQ(with([](auto& t) { t.post_exit = "a\tb"; }), std::nullopt);
  EXPECT_EQ(with([](auto& t) { t.wrapper = "gamemoderun"; }), std::nullopt);
  for (std::string bad : {"'", "\\", "", "   "}) {
    EXPECT_EQ(with([&](auto& t) { t.wrapper = bad; }), Kind::WrapperCommand) << bad;
  }
  // The window comes first, even when later checks would fail too.
  EXPECT_EQ(with([](auto& t) { t.window_width = 1, t.jvm_arguments = {"\n"}; }), Kind::WindowSize);
}

TEST(LaunchTuning, EnvironmentNamesAndValues) {
  for (std::string bad : {"", "A=B", "A B", "A\tB",
                          "A\xC2\xA0"
                          "B",
                          "A\x01"}) {
    LaunchTuning tuning;
    tuning.environment = {{bad, "v"}};
    const auto error = tuning.validate();
    ASSERT_TRUE(error) << bad;
    EXPECT_EQ(error->kind(), Kind::EnvironmentName);
    EXPECT_EQ(error->name(), bad);
  }
  LaunchTuning tuning;
  tuning.environment = {{"A=B", "v"}};
  EXPECT_EQ(tuning.validate()->message(), "environment variable name \"A=B\" is not valid");

  tuning.environment = {{"ÄÖÜ", "tab\tok"}};
  EXPECT_FALSE(tuning.validate());
  // Each entry is tested whole, name then value, before the next.
  tuning.environment = {{"GOOD", "bad\n"}, {"BAD NAME", "v"}};
  EXPECT_EQ(kind_of(tuning.validate()), Kind::ControlCharacters);
}

TEST(LaunchTuning, Sentences) {
  EXPECT_EQ(TuningError(Kind::WindowSize).message(), "window size needs both width and height, each 1 to 16384");
  EXPECT_EQ(TuningError(Kind::ControlCharacters).message(), "arguments and commands cannot contain control characters");
  EXPECT_EQ(TuningError(Kind::WrapperCommand).message(), "the wrapper command is not a valid command line");
  EXPECT_EQ(TuningError(Kind::QuickPlayTarget).message(), "the quick-play target is not usable");
}

TEST(LaunchTuning, NormalizedTrimsCommandsAndCleansArguments) {
  LaunchTuning tuning;
  tuning.pre_launch = "   ";
  tuning.wrapper = "  prime-run ";
  tuning.jvm_arguments = {"  -Xmx2G  ", "", "   ", "-Dx=1"};
  tuning.environment = {{" A ", " v "}};
  const auto clean = tuning.normalized();
  EXPECT_EQ(clean.pre_launch, std::nullopt);
  EXPECT_EQ(clean.wrapper, "prime-run");
  EXPECT_EQ(clean.jvm_arguments, (Words{"-Xmx2G", "-Dx=1"}));
  EXPECT_EQ(clean.environment, tuning.environment);

  InstanceLaunch overrides;
  overrides.pre_launch = "   ";
  overrides.game_arguments = Words{" "};
  overrides.quick_play = QuickPlayServer{" host:1 "};
  const auto game = overrides.normalized();
  EXPECT_EQ(game.pre_launch, "");
  EXPECT_EQ(game.game_arguments, Words{});
  EXPECT_EQ(game.quick_play, QuickPlay(QuickPlayServer{"host:1"}));

  // The empty override clears the launcher's command for this game.
  LaunchTuning defaults;
  defaults.pre_launch = "backup.sh";
  EXPECT_EQ(game.apply(defaults).pre_launch, std::nullopt);
}

TEST(InstanceLaunch, ApplyLaysOverridesOverTheDefaults) {
  LaunchTuning defaults;
  defaults.window_width = 1280;
  defaults.window_height = 720;
  defaults.fullscreen = false;
  defaults.game_arguments = {"--demo"};
  defaults.environment = {{"A", "1"}, {"B", "2"}};
  defaults.wrapper = "gamemoderun";
  defaults.post_exit = "notify";

  InstanceLaunch none;
  EXPECT_EQ(none.apply(defaults), defaults);

  InstanceLaunch game;
  game.window_width = 1920;
  game.fullscreen = true;
  game.game_arguments = Words{};
  game.environment = std::vector<EnvVar>{{"B", "3"}};
  game.wrapper = "prime-run";
  const auto merged = game.apply(defaults);
  EXPECT_EQ(merged.window_width, 1920u);
  EXPECT_EQ(merged.window_height, std::nullopt);
  EXPECT_EQ(merged.fullscreen, true);
  EXPECT_EQ(merged.game_arguments, Words{});
  EXPECT_EQ(merged.environment, (std::vector<EnvVar>{{"B", "3"}}));
  EXPECT_EQ(merged.wrapper, "prime-run");
  EXPECT_EQ(merged.post_exit, "notify");
  // The width alone is no usable window; validate refuses it before it is stored.
  EXPECT_EQ(kind_of(game.validate()), Kind::WindowSize);

  defaults.jvm_arguments = {"-Xss1M", "-Dy=2"};
  EXPECT_EQ(LaunchTuning::for_instance(defaults, {"-Xss4M"}, none).jvm_arguments, Words{"-Xss4M"});
  EXPECT_EQ(LaunchTuning::for_instance(defaults, {}, none).jvm_arguments, defaults.jvm_arguments);
}

TEST(InstanceLaunch, ValidateChecksOnlyTheSetOverrides) {
  EXPECT_FALSE(InstanceLaunch{}.validate());
  InstanceLaunch game;
  game.wrapper = "   ";
  EXPECT_FALSE(game.validate());
  game.wrapper = "'unclosed";
  EXPECT_EQ(kind_of(game.validate()), Kind::WrapperCommand);
  game.wrapper.reset();
  game.quick_play = QuickPlayWorld{"a/b"};
  EXPECT_EQ(kind_of(game.validate()), Kind::QuickPlayTarget);
  game.quick_play = QuickPlayWorld{"My World"};
  EXPECT_FALSE(game.validate());
}

TEST(SplitWords, CommandLines) {
  const std::pair<std::string_view, std::optional<Words>> cases[] = {
      {"gamemoderun", Words{"gamemoderun"}},
      {"  a   b  ", Words{"a", "b"}},
      {"a''", Words{"a"}},
      {"''", Words{""}},
      {"a \"b c\" d", Words{"a", "b c", "d"}},
      {"a'b c'd", Words{"ab cd"}},
      {"a\\ b", Words{"a b"}},
      {"'a\\b'", Words{"a\\b"}},
      {"\"a\\\"b\"", Words{"a\"b"}},
      {"\"abc", std::nullopt},
      {"abc\\", std::nullopt},
      {"\"abc\\", std::nullopt},
      {"", Words{}},
      {"   ", Words{}},
      {"env\xE3\x80\x80x", Words{"env", "x"}},
  };
  for (const auto& [text, expected] : cases) EXPECT_EQ(split_words(text), expected) << text;
}

TEST(QuickPlay, Problems) {
  using P = QuickPlayProblem;
  const std::pair<QuickPlay, std::optional<P>> cases[] = {
      {QuickPlayWorld{""}, P::WorldEmpty},
      {QuickPlayWorld{"My World"}, std::nullopt},
      {QuickPlayWorld{"a/b"}, P::WorldInvalid},
      {QuickPlayWorld{"a\\b"}, P::WorldInvalid},
      {QuickPlayWorld{"."}, P::WorldInvalid},
      {QuickPlayWorld{".."}, P::WorldInvalid},
      {QuickPlayWorld{"..."}, std::nullopt},
      {QuickPlayWorld{"tab\t"}, std::nullopt},
      {QuickPlayWorld{"line\n"}, P::WorldInvalid},
      {QuickPlayWorld{"del\x7F"}, P::WorldInvalid},
      {QuickPlayWorld{std::string(255, 'w')}, std::nullopt},
      {QuickPlayWorld{std::string(256, 'w')}, P::WorldInvalid},
      {QuickPlayServer{"host"}, std::nullopt},
      {QuickPlayServer{"host:25565"}, std::nullopt},
      {QuickPlayServer{"host:"}, P::PortInvalid},
      {QuickPlayServer{":25565"}, P::HostInvalid},
      {QuickPlayServer{"host:0"}, P::PortInvalid},
      {QuickPlayServer{"host:65536"}, P::PortInvalid},
      {QuickPlayServer{"host:-1"}, P::PortInvalid},
      {QuickPlayServer{"host:2x"}, P::PortInvalid},
      {QuickPlayServer{"host:+"}, P::PortInvalid},
      {QuickPlayServer{"host:+80"}, std::nullopt},
      {QuickPlayServer{"host:00080"}, std::nullopt},
      {QuickPlayServer{"::1"}, std::nullopt},
      {QuickPlayServer{"[::1]:25565"}, std::nullopt},
      {QuickPlayServer{"my host"}, P::HostInvalid},
      {QuickPlayServer{"a/b"}, P::HostInvalid},
      {QuickPlayServer{"  host:1  "}, std::nullopt},
      {QuickPlayServer{std::string(256, 'h')}, P::HostInvalid},
  };
  for (const auto& [target, expected] : cases) EXPECT_EQ(quick_play_problem(target), expected);
  EXPECT_EQ(message(P::PortInvalid), "the port is not a number from 1 to 65535");
  EXPECT_EQ(message(P::WorldEmpty), "the world name is empty");
}

TEST(QuickPlay, WorldUnsupportedBeforeOneTwenty) {
  const std::pair<std::string_view, bool> cases[] = {
      {"1.19.4", true},  {"1.8.9", true},   {"1.0", true},   {"1.19-pre1", true},  {"1.2.5", true},
      {"1.20", false},   {"1.20.1", false}, {"1.21", false}, {"1.RV-Pre1", false}, {"1.99999999999", false},
      {"24w14a", false}, {"1", false},      {"2.0", false},
  };
  for (const auto& [version, unsupported] : cases) {
    EXPECT_EQ(quick_play_world_unsupported(version), unsupported) << version;
  }
}

TEST(TuningJson, InstanceLaunchWritesEveryKeyOnOneLine) {
  const auto empty = tervane_json::write_compact(InstanceLaunch{});
  ASSERT_TRUE(empty);
  EXPECT_EQ(*empty, R"({"window_width":null,"window_height":null,"fullscreen":null,"game_arguments":null,)"
                    R"("environment":null,"pre_launch":null,"wrapper":null,"post_exit":null,)"
                    R"("after_launch":null,"quick_play":null})");
  for (std::string_view text : {std::string_view(*empty), std::string_view("{}")}) {
    EXPECT_EQ(tervane_json::read<InstanceLaunch>(text), InstanceLaunch{});
  }

  const auto game = tervane_json::read<InstanceLaunch>(
      R"({"quick_play": {"server": "host:25565"}, "after_launch": "hide",
          "game_arguments": [], "jvm_arguments": ["-Xmx1G"]})");
  ASSERT_TRUE(game) << game.error().message();
  EXPECT_EQ(game->quick_play, QuickPlay(QuickPlayServer{"host:25565"}));
  EXPECT_EQ(game->after_launch, AfterLaunch::Hide);
  EXPECT_EQ(game->game_arguments, Words{});
  EXPECT_EQ(*tervane_json::write_compact(*game),
            R"({"window_width":null,"window_height":null,"fullscreen":null,"game_arguments":[],)"
            R"("environment":null,"pre_launch":null,"wrapper":null,"post_exit":null,)"
            R"("after_launch":"hide","quick_play":{"server":"host:25565"}})");
}

TEST(TuningJson, UnreadableTexts) {
  for (std::string_view bad : {
           R"({"quick_play": "server"})",
           R"({"quick_play": {"realm": "x"}})",
           R"({"quick_play": {"world": "a", "server": "b"}})",
           R"({"environment": [{"name": "A"}]})",
           R"({"after_launch": "Hide"})",
           R"({"wrapper": 3})",
           R"({"wrapper": "a", "wrapper": "b"})",
           R"({} x)",
       }) {
    EXPECT_FALSE(tervane_json::read<InstanceLaunch>(bad)) << bad;
  }
  EXPECT_FALSE(tervane_json::read<LaunchTuning>(R"({"jvm_arguments": null})"));
  EXPECT_EQ(tervane_json::read<LaunchTuning>("{}"), LaunchTuning{});
}

TEST(TuningJson, PositionalFormIsReadButNeverWritten) {
  const auto tuning =
      tervane_json::read<LaunchTuning>(R"([800, 600, true, ["-Xmx2G"], [], [["A", "1"]], null, "gamemoderun"])");
  ASSERT_TRUE(tuning) << tuning.error().message();
  EXPECT_EQ(tuning->window_width, 800u);
  EXPECT_EQ(tuning->environment, (std::vector<EnvVar>{{"A", "1"}}));
  EXPECT_EQ(tuning->wrapper, "gamemoderun");
  EXPECT_EQ(tuning->post_exit, std::nullopt);
  EXPECT_TRUE(tervane_json::write_compact(*tuning)->starts_with("{\"window_width\":800,"));
}

}  // namespace
}  // namespace tervane_core::settings
