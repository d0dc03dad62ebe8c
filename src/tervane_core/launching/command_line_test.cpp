#include "tervane_core/launching/command_line.hpp"

#include <string_view>

#include <gtest/gtest.h>

namespace tervane_core::launching {
namespace {

using Words = std::vector<std::string>;

const Words hardening = {
    "-Dlog4j2.formatMsgNoLookups=true",
    "-Djava.rmi.server.useCodebaseOnly=true",
    "-Dcom.sun.jndi.rmi.object.trustURLCodebase=false",
    "-Dcom.sun.jndi.cosnaming.object.trustURLCodebase=false",
};

tervane_minecraft::LaunchPlan plan(Words game = {"--username", "Steve"}) {
  tervane_minecraft::LaunchPlan p;
  p.jvm_arguments = {"-cp", "game.jar"};
  p.main_class = "net.minecraft.client.main.Main";
  p.game_arguments = std::move(game);
  return p;
}

Words join(std::initializer_list<Words> parts) {
  Words all;
  for (const auto& part : parts) all.insert(all.end(), part.begin(), part.end());
  return all;
}

const Words tail = {"-cp", "game.jar", "net.minecraft.client.main.Main", "--username", "Steve"};

TEST(CommandLine, OrderAndTheFlagsTheLauncherAdds) {
  settings::LaunchTuning window;
  window.window_width = 854;
  window.window_height = 480;
  settings::LaunchTuning fullscreen;
  fullscreen.fullscreen = true;
  fullscreen.game_arguments = {"--fullscreen"};
  settings::LaunchTuning wrapped;
  wrapped.wrapper = "prime-run 'game mode'";
  settings::LaunchTuning broken_wrapper;
  broken_wrapper.wrapper = "prime-run 'open";
  settings::LaunchTuning user_jvm;
  user_jvm.jvm_arguments = {"-Xmx2G", "-Dlog4j2.formatMsgNoLookups=false"};

  struct Case {
    std::string_view name;
    GameOptions options;
    tervane_minecraft::LaunchPlan plan;
    Words expected;
  };
  const Case cases[] = {
      {"memory, then the four flags", GameOptions("/j/java").with_memory(1024, 4096), plan(),
       join({{"/j/java", "-Xmx4096m", "-Xms1024m"}, hardening, tail})},
      {"a minimum above the maximum is left out", GameOptions("/j/java").with_memory(8192, 4096), plan(),
       join({{"/j/java", "-Xmx4096m"}, hardening, tail})},
      {"a minimum of 0 is none", GameOptions("/j/java").with_memory(0, 2048), plan(),
       join({{"/j/java", "-Xmx2048m"}, hardening, tail})},
      {"the user's own -Xmx and log4j flag win", GameOptions("/j/java").with_memory(1024, 4096).with_tuning(user_jvm),
       plan(),
       join({{"/j/java", "-Xms1024m"}, {hardening.begin() + 1, hardening.end()}, user_jvm.jvm_arguments, tail})},
      {"wrapper words come first", GameOptions("/j/java").with_tuning(wrapped), plan(),
       join({{"prime-run", "game mode", "/j/java"}, hardening, tail})},
      {"a wrapper that does not split adds nothing", GameOptions("/j/java").with_tuning(broken_wrapper), plan(),
       join({{"/j/java"}, hardening, tail})},
      {"a window size beside a plan's own --width", GameOptions("/j/java").with_tuning(window),
       plan({"--width", "100"}),
       join({{"/j/java"},
             hardening,
             {"-cp", "game.jar", "net.minecraft.client.main.Main", "--width", "100"},
             {"--height", "480"}})},
      {"fullscreen already asked for by the user", GameOptions("/j/java").with_tuning(fullscreen), plan(),
       join({{"/j/java"}, hardening, tail, {"--fullscreen"}})},
      {"agent, then a server without a port, then user game arguments",
       GameOptions("/j/java")
           .with_agent_arguments({"-javaagent:agent.jar=http://127.0.0.1:1"})
           .with_tuning(fullscreen)
           .with_legacy_server("play.example.org", std::nullopt),
       plan(),
       join({{"/j/java"},
             hardening,
             {"-javaagent:agent.jar=http://127.0.0.1:1"},
             tail,
             {"--server", "play.example.org", "--fullscreen"}})},
      {"a server with a port", GameOptions("/j/java").with_legacy_server("h", 25570), plan(),
       join({{"/j/java"}, hardening, tail, {"--server", "h", "--port", "25570"}})},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(command_line(c.plan, c.options), c.expected);
  }
}

TEST(CommandLine, TuningBringsTheEnvironmentInOrder) {
  settings::LaunchTuning tuning;
  tuning.environment = {{"B", "1"}, {"A", "2"}};
  auto options = GameOptions("/j/java").with_tuning(tuning);
  EXPECT_EQ(options.environment, (EnvironmentPairs{{"B", "1"}, {"A", "2"}}));
}

TEST(ShownCommandLine, NeverHoldsTheAccessToken) {
  const Words command = {"/j/java",       "-cp",
                         "a b.jar",       "Main",
                         "--accessToken", "eyJ.secret.token",
                         "--session",     "token:eyJ.secret.token:uuid"};
  const std::string secrets[] = {"eyJ.secret.token"};
  auto shown = shown_command_line(command, secrets);
  EXPECT_EQ(shown.find("secret"), std::string::npos) << shown;
  EXPECT_EQ(shown, "/j/java -cp 'a b.jar' Main --accessToken '********' --session 'token:********:uuid'");
  // Even without being told the token, the value after --accessToken is masked.
  EXPECT_EQ(shown_command_line(Words{"java", "--accessToken", "abc"}), "java --accessToken '********'");
}

}  // namespace
}  // namespace tervane_core::launching
