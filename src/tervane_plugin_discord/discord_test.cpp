/*
 * Drives the Discord plug-in through its observe method, first against a host that only records
 * and at the end inside the real PluginHost with a fake Discord client. The recording tests change
 * the launch id, settings revision or settings between calls and compare the newest entry of the
 * record. The plug-in remembers running launches from one call to the next, so the order of calls
 * inside a test is part of what it checks. The last test follows a start and an end event from the
 * host's stream to the frames the client receives.
 */
#include "tervane_plugin_discord/discord.hpp"

#include <fcntl.h>
#include <spawn.h>

#include <gtest/gtest.h>
#include <sys/wait.h>

#include "tervane_core/plugins/plugin_host.hpp"
#include "tervane_json/json.hpp"
#include "tervane_testkit/fake_discord.hpp"
#include "tervane_testkit/temp_dir.hpp"
#include "tervane_testkit/tiny_game_path.hpp"
#include "tervane_text/utf8.hpp"

// POSIX leaves this for the program to declare; it is passed on at the spawn so that the game
// inherits this process's environment.
extern char** environ;

namespace tervane_plugin_discord::discord {
namespace {

using tervane_plugin_api::launch::DiscordActivity;
using tervane_plugin_api::launch::LaunchTarget;
using Shown = std::optional<DiscordActivity>;

// A host context that records what the plug-in asks to show.
class FakeHost final : public HostContext {
 public:
  std::string locale_tag = "en";
  // Tells launches apart: a start under a new id adds a game, and an end closes the game with the
  // current id. Tests with one game can leave it at 1.
  std::optional<std::uint64_t> launch = 1;
  // Starts at 0, the same as the plug-in's own seen_revision_, so a first call does not count as a
  // change of settings.
  std::uint64_t revision = 0;
  // std::less<> lets setting() look up a string_view without building a string. By default the
  // game line is on, the target line is off and the blank id selects the built-in one.
  std::map<std::string, SettingValue, std::less<>> settings{
      {"show_game", Toggle{true}}, {"show_target", Toggle{false}}, {"application_id", Text{""}}};
  // One entry per discord_activity call, with nullopt for a cleared status. back() is what Discord
  // would show now, and the size tells whether a call was made at all.
  std::vector<Shown> shown;

  std::string locale() const override { return locale_tag; }
  bool cancelled() const override { return false; }
  std::optional<std::uint64_t> launch_id() const override { return launch; }
  std::uint64_t settings_revision() const override { return revision; }
  PluginResult<> discord_activity(const DiscordActivity* activity) override {
    // A null pointer means clear. The activity is copied so that the record stays valid after the
    // call returns.
    shown.push_back(activity ? Shown(*activity) : std::nullopt);
    return {};
  }
  std::optional<SettingValue> setting(std::string_view key) const override {
    auto found = settings.find(key);
    return found == settings.end() ? std::nullopt : std::optional<SettingValue>(found->second);
  }
  // File and network calls from here on answer permission_denied, so an observe that came to
  // depend on one would meet an error here.
  PluginResult<Bytes> read_file(std::string_view) override { return denied<Bytes>(); }
  PluginResult<std::vector<std::string>> list_files(std::string_view) override {
    return denied<std::vector<std::string>>();
  }
  PluginResult<std::optional<FileStat>> file_stat(std::string_view) override {
    return denied<std::optional<FileStat>>();
  }
  PluginResult<Bytes> read_range(std::string_view, std::uint64_t, std::uint64_t) override { return denied<Bytes>(); }
  PluginResult<DirPage> list_dir(std::string_view, std::optional<std::string>, std::uint32_t) override {
    return denied<DirPage>();
  }
  PluginResult<FileRead> read_file_info(std::string_view) override { return denied<FileRead>(); }
  PluginResult<> write_file(std::string_view, const Bytes&, const std::optional<FileInfo>&) override {
    return std::unexpected(PluginError::permission_denied());
  }
  PluginResult<tervane_plugin_api::network::FetchResponse> fetch(std::string_view) override {
    return denied<tervane_plugin_api::network::FetchResponse>();
  }
  PluginResult<tervane_plugin_api::network::FetchResponse> request(
      const tervane_plugin_api::network::FetchRequest&) override {
    return denied<tervane_plugin_api::network::FetchResponse>();
  }

 private:
  template <class T>
  static PluginResult<T> denied() {
    // The error type is the same whatever T is, so one std::unexpected converts to each of the
    // result types above.
    return std::unexpected(PluginError::permission_denied());
  }
};

// Version and loader are fixed, so a game named "Pack" gives the line "Pack · Minecraft 1.20.1 ·
// Fabric".
LaunchEvent start(std::string name, std::optional<LaunchTarget> target = std::nullopt) {
  return LaunchEvent{LaunchEvent::Start{std::move(name), "1.20.1", "Fabric", std::move(target)}};
}
// Names no game: which launch ends is decided by the host's launch id at the time of the call.
const LaunchEvent ended{LaunchEvent::End{10, 0}};

// Builds an expected status that is present even when both lines are nullopt.
// activity(std::nullopt) is therefore different from a bare std::nullopt, which stands for a
// cleared status.
Shown activity(std::optional<std::string> details, std::optional<std::string> state = std::nullopt,
               std::string id = std::string(builtin_application_id())) {
  return DiscordActivity{std::move(id), std::move(details), std::move(state)};
}

TEST(DiscordPlugin, ShowsTheLatestRunningGameWithTheChosenLines) {
  const Discord plugin("1.0");
  FakeHost host;
  ASSERT_TRUE(plugin.observe(host, start("Pack")));
  EXPECT_EQ(host.shown.back(), activity("Pack · Minecraft 1.20.1 · Fabric"));

  // A new id on the same plug-in makes the next start a second running game beside the first.
  host.launch = 2;
  host.settings["show_target"] = Toggle{true};
  ASSERT_TRUE(plugin.observe(host, start("Other", LaunchTarget{LaunchTarget::Server{"example.org"}})));
  EXPECT_EQ(host.shown.back(), activity("Other · Minecraft 1.20.1 · Fabric", "Server: example.org"));
  // Ending the second shows the first again; ending both clears.
  ASSERT_TRUE(plugin.observe(host, ended));
  // Pack was started without a target, so it has no state line although show_target is still on.
  EXPECT_EQ(host.shown.back(), activity("Pack · Minecraft 1.20.1 · Fabric"));
  host.launch = 1;
  ASSERT_TRUE(plugin.observe(host, ended));
  EXPECT_EQ(host.shown.back(), std::nullopt);

  // Without an id the plug-in cannot tell which launch the event belongs to, so observe returns an
  // error.
  host.launch = std::nullopt;
  EXPECT_EQ(plugin.observe(host, ended).error().message(), "missing launch id");
}

TEST(DiscordPlugin, SettingsAndLanguage) {
  struct Case {
    std::string locale;
    bool show_game;
    std::string application_id;
    LaunchTarget target;
    Shown expected;
  };
  const std::string builtin(builtin_application_id());
  // English needs a tag that begins with "en"; "e" and "fr" get the Chinese words just as "zh-CN"
  // does. An id of blanks counts as unset and falls back to the built-in one, while " 99 " is
  // trimmed to "99".
  const Case cases[] = {
      {"en-US", false, "", LaunchTarget{LaunchTarget::World{"Home"}}, activity(std::nullopt, "World: Home")},
      {"zh-CN", false, "   ", LaunchTarget{LaunchTarget::Server{"a.b"}}, activity(std::nullopt, "服务器：a.b")},
      {"e", false, " 99 ", LaunchTarget{LaunchTarget::Server{"a.b"}}, activity(std::nullopt, "服务器：a.b", "99")},
      {"fr", false, "", LaunchTarget{LaunchTarget::World{"W"}}, activity(std::nullopt, "世界：W")},
  };
  // Each row gets its own plug-in and host, so no launch or setting from an earlier row can affect
  // it.
  for (const auto& c : cases) {
    const Discord plugin("1.0");
    FakeHost host;
    host.locale_tag = c.locale;
    host.settings["show_game"] = Toggle{c.show_game};
    host.settings["show_target"] = Toggle{true};
    host.settings["application_id"] = Text{c.application_id};
    ASSERT_TRUE(plugin.observe(host, start("Pack", c.target)));
    EXPECT_EQ(host.shown.back(), c.expected) << c.locale;
  }
  // Neither line: the application id alone; a setting of the wrong kind reads as off.
  const Discord plugin("1.0");
  FakeHost host;
  // Text where a Toggle is expected. show_target keeps its default of off, so the world is not
  // shown either.
  host.settings["show_game"] = Text{"yes"};
  ASSERT_TRUE(plugin.observe(host, start("Pack", LaunchTarget{LaunchTarget::World{"W"}})));
  EXPECT_EQ(host.shown.back(), activity(std::nullopt));
}

TEST(DiscordPlugin, ANewSettingsRevisionForgetsRunningGames) {
  const Discord plugin("1.0");
  FakeHost host;
  ASSERT_TRUE(plugin.observe(host, start("Pack")));
  // The change from 0 to 1 arrives together with the start of launch 2 and drops launch 1 before
  // launch 2 is stored.
  host.revision = 1;
  host.launch = 2;
  ASSERT_TRUE(plugin.observe(host, start("Second")));
  host.launch = 2;
  ASSERT_TRUE(plugin.observe(host, ended));
  EXPECT_EQ(host.shown.back(), std::nullopt);  // the first game is not shown again
  // A late call from before the new settings changes nothing.
  host.revision = 0;
  // Revision 0 is now older than the 1 already seen, so this start is accepted without error but
  // neither stored nor shown.
  host.launch = 1;
  // The size is compared because the last entry is already a clear, and a second clear would look
  // the same through back().
  const auto before = host.shown.size();
  ASSERT_TRUE(plugin.observe(host, start("Stale")));
  EXPECT_EQ(host.shown.size(), before);
}

TEST(DiscordPlugin, BoundedDropsNulAndCutsAtACharacter) {
  // The length is given because building the string from the literal alone would stop at the NUL.
  EXPECT_EQ(bounded(std::string("a\0b", 3)), "ab");
  std::string name;
  // Each "é" takes two bytes, so 64 of them fill the 128 bytes exactly.
  for (int i = 0; i < 100; ++i) name += "é";  // 200 bytes
  const auto cut = bounded(name);
  EXPECT_EQ(cut.size(), 128u);
  EXPECT_TRUE(tervane_text::is_valid_utf8(cut));
  // The leading byte shifts the characters: 1 + 63 × 2 = 127, and one more would end at 129, so
  // the cut falls back to 127.
  EXPECT_EQ(bounded("x" + name).size(), 127u);  // never inside a character
  // Exactly at the limit nothing is cut.
  EXPECT_EQ(bounded(std::string(128, 'z')).size(), 128u);
}

TEST(DiscordPlugin, ManifestAsksForLaunchEventsAndThePresence) {
  const auto manifest = Discord("1.0").manifest();
  EXPECT_EQ(manifest.id, "tervane.discord");
  EXPECT_FALSE(manifest.enabled_by_default);
  // Permissions and settings are looked up by position below, so the sizes are asserted first and
  // a reordering in the manifest fails this test.
  ASSERT_EQ(manifest.permissions.size(), 2u);
  EXPECT_TRUE(std::holds_alternative<Permission::LaunchEvents>(manifest.permissions[0].value));
  EXPECT_TRUE(std::holds_alternative<Permission::Native>(manifest.permissions[1].value));
  ASSERT_EQ(manifest.settings.size(), 3u);
  EXPECT_EQ(manifest.settings[1].kind.default_value(), SettingValue(Toggle{true}));
  EXPECT_EQ(builtin_application_id().size(), 19u);
}

// A launch of the tiny game, as the launch coordinator drives it: the stream opened, a start
// event at the spawn, an end event at the exit. A fake Discord client sees the status come and go.
TEST(DiscordPlugin, AFakeDiscordClientSeesALaunchOfTheTinyGame) {
  using namespace tervane_core::plugins;
  tervane_testkit::TempDir runtime;
  // The socket has the name Discord uses and lies in the folder that the variable lookup below
  // returns, so the plug-in's connection ends up here and not at a Discord running on the machine.
  tervane_testkit::FakeDiscord client(runtime.path() / "discord-ipc-0");
  auto pool = std::make_shared<tervane_runtime::WorkerPool>(
      tervane_runtime::WorkerPoolOptions{.workers = 1, .max_blocking_threads = 8});
  // The plug-in is off by default, so the state has to switch it on. show_game is not given, and
  // the game line in the second frame comes from its default.
  std::map<std::string, PluginState> states{{"tervane.discord", PluginState{true, {{"show_target", Toggle{true}}}}}};
  auto host = PluginHost::make_core({std::make_shared<Discord>("1.0")}, states, pool);
  const std::string folder = runtime.path().string();
  // Answers one variable and reports the others as unset, which keeps the machine's own
  // environment out of the test.
  host->with_native(std::make_shared<Native>([folder](const char* name) -> std::optional<std::string> {
    if (std::string_view(name) == "XDG_RUNTIME_DIR") return folder;
    return std::nullopt;
  }));
  host->set_locale("en");

  auto events = host->launch_events();
  std::string java = "java", jar_flag = "-jar", jar = tervane_testkit::kTinyGameJar;
  // posix_spawnp wants writable char pointers and a closing null. The strings are named locals so
  // that their buffers outlive the call.
  char* argv[] = {java.data(), jar_flag.data(), jar.data(), nullptr};
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // Output and errors of the game go to /dev/null and stay out of the test log.
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  pid_t game = 0;
  // The spawn functions return the error number itself, with 0 for success, instead of setting
  // errno.
  ASSERT_EQ(posix_spawnp(&game, "java", &actions, nullptr, argv, environ), 0);
  posix_spawn_file_actions_destroy(&actions);
  events.send(start("Tiny", LaunchTarget{LaunchTarget::World{"Home"}}));

  // The first frame is the handshake, opcode 0 with the application id, and the second carries the
  // activity.
  auto frames = client.wait_for(2);
  ASSERT_EQ(frames.size(), 2u);
  EXPECT_EQ(frames[0].opcode, 0u);
  EXPECT_EQ(tervane_json::parse(frames[0].payload)->find("client_id")->as_string(), builtin_application_id());
  EXPECT_EQ(tervane_json::parse(frames[1].payload)->find("args")->find("activity")->dump(),
            R"({"type":0,"details":"Tiny · Minecraft 1.20.1 · Fabric","state":"World: Home"})");

  int status = 0;
  // Waiting here places the end event after the real exit, and also reaps the child.
  ASSERT_EQ(waitpid(game, &status, 0), game);
  events.send(LaunchEvent{LaunchEvent::End{1, 0}});
  events.close();
  // The count includes the two earlier frames, so the clearing one is frames[2].
  frames = client.wait_for(3);
  ASSERT_EQ(frames.size(), 3u);
  EXPECT_TRUE(tervane_json::parse(frames[2].payload)->find("args")->find("activity")->is_null());
  EXPECT_TRUE(client.closed(1));
}

}  // namespace
}  // namespace tervane_plugin_discord::discord
