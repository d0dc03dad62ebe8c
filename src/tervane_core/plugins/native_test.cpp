#include "tervane_core/plugins/native.hpp"

#include <unistd.h>

#include <cstring>

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>

#include "tervane_json/json.hpp"
#include "tervane_json/value.hpp"
#include "tervane_testkit/fake_discord.hpp"
#include "tervane_testkit/temp_dir.hpp"

namespace tervane_core::plugins {
namespace {

namespace fs = std::filesystem;
using tervane_plugin_api::launch::DiscordActivity;
using tervane_testkit::FakeDiscord;

discord::Environment only(std::map<std::string, std::string> variables) {
  return [variables](const char* name) -> std::optional<std::string> {
    auto found = variables.find(name);
    return found == variables.end() ? std::nullopt : std::optional<std::string>(found->second);
  };
}

tervane_json::Value json(const std::string& text) { return *tervane_json::parse(text); }

TEST(DiscordPresence, ValidatesTheApplicationIdAndTexts) {
  struct Case {
    std::string id;
    std::optional<std::string> details;
    std::optional<std::string> refusal;
  };
  const Case cases[] = {
      {"1", std::nullopt, std::nullopt},
      {"18446744073709551615", std::string(128, 'x'), std::nullopt},
      {"0", std::nullopt, "invalid Discord application id"},
      {"", std::nullopt, "invalid Discord application id"},
      {"+5", std::nullopt, "invalid Discord application id"},
      {"18446744073709551616", std::nullopt, "invalid Discord application id"},
      {"1", std::string(129, 'x'), "invalid Discord activity text"},
      {"1", std::string("a\0b", 3), "invalid Discord activity text"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(discord::validate(DiscordActivity{c.id, c.details, std::nullopt}), c.refusal) << c.id;
    EXPECT_EQ(discord::validate(DiscordActivity{c.id, std::nullopt, c.details}), c.refusal) << c.id;
  }
  Native native(only({}));
  const DiscordActivity bad{"0", std::nullopt, std::nullopt};
  EXPECT_EQ(native.update("p", &bad).error().message(), "invalid Discord application id");
  // Clearing a plug-in that never showed anything starts nothing.
  EXPECT_TRUE(native.update("p", nullptr));
  EXPECT_FALSE(native.activity("p"));
}

TEST(DiscordPresence, CommandsAndSearchOrder) {
  const DiscordActivity activity{"42", "Pack", std::nullopt};
  const auto shown = discord::command(&activity);
  const auto cleared = discord::command(nullptr);
  const auto pid = std::to_string(::getpid());
  const auto nonce = std::stoull(std::string(*shown.find("nonce")->as_string()));
  EXPECT_EQ(shown.dump(), R"({"cmd":"SET_ACTIVITY","args":{"pid":)" + pid +
                              R"(,"activity":{"type":0,"details":"Pack"}},"nonce":")" + std::to_string(nonce) + "\"}");
  EXPECT_EQ(cleared.dump(), R"({"cmd":"SET_ACTIVITY","args":{"pid":)" + pid + R"(,"activity":null},"nonce":")" +
                                std::to_string(nonce + 1) + "\"}");

  const auto folders =
      discord::socket_folders(only({{"TMPDIR", "/t"}, {"XDG_RUNTIME_DIR", "/run/user/1"}, {"TEMP", ""}}));
  const std::vector<fs::path> expected{"/run/user/1",
                                       "/run/user/1/app/com.discordapp.Discord",
                                       "/run/user/1/snap.discord",
                                       "/t",
                                       "/t/app/com.discordapp.Discord",
                                       "/t/snap.discord",
                                       "",
                                       "app/com.discordapp.Discord",
                                       "snap.discord",
                                       "/tmp",
                                       "/tmp/app/com.discordapp.Discord",
                                       "/tmp/snap.discord"};
  EXPECT_EQ(folders, expected);
}

TEST(DiscordPresence, PublishesOnAFreshConnectionAndClearsBeforeClosing) {
  tervane_testkit::TempDir runtime, temp;
  // TMPDIR comes after the runtime folder, but the runtime folder has no client.
  FakeDiscord later(temp.path() / "discord-ipc-0");
  FakeDiscord client(runtime.path() / "discord-ipc-3",
                     FakeDiscord::Options{.ping_before_ready = R"({"p":1})", .refuse_activity = false});
  auto native = std::make_unique<Native>(only({{"XDG_RUNTIME_DIR", runtime.path()}, {"TMPDIR", temp.path()}}));

  const DiscordActivity first{"123", "Pack · Minecraft 1.20.1 · Fabric", "Server: example.org"};
  ASSERT_TRUE(native->update("tervane.discord", &first));
  auto frames = client.wait_for(3);
  ASSERT_EQ(frames.size(), 3u);
  EXPECT_EQ(frames[0].opcode, 0u);
  EXPECT_EQ(json(frames[0].payload), json(R"({"v":1,"client_id":"123"})"));
  EXPECT_EQ(frames[1].opcode, 4u);  // the ping answered during the handshake
  EXPECT_EQ(frames[1].payload, R"({"p":1})");
  EXPECT_EQ(frames[2].opcode, 1u);
  const auto request = json(frames[2].payload);
  EXPECT_EQ(request.find("args")->find("activity")->dump(),
            R"({"type":0,"details":"Pack · Minecraft 1.20.1 · Fabric","state":"Server: example.org"})");

  // Clearing sends an empty activity on the open connection, then closes it.
  ASSERT_TRUE(native->update("tervane.discord", nullptr));
  frames = client.wait_for(4);
  ASSERT_EQ(frames.size(), 4u);
  EXPECT_EQ(frames[3].connection, 1);
  EXPECT_TRUE(json(frames[3].payload).find("args")->find("activity")->is_null());
  EXPECT_TRUE(client.closed(1));

  // A new value goes out on a new connection with a new handshake.
  const DiscordActivity second{"123", std::nullopt, std::nullopt};
  ASSERT_TRUE(native->update("tervane.discord", &second));
  frames = client.wait_for(7);
  ASSERT_EQ(frames.size(), 7u);
  EXPECT_EQ(frames[4].connection, 2);
  EXPECT_EQ(frames[4].opcode, 0u);
  // Going away takes the presence down too.
  native.reset();
  frames = client.wait_for(8);
  ASSERT_EQ(frames.size(), 8u);
  EXPECT_TRUE(json(frames[7].payload).find("args")->find("activity")->is_null());
  EXPECT_TRUE(later.frames().empty());
}

// A shared temporary folder must not hand the presence to another account.
TEST(DiscordPresence, UsesOnlySocketsOfTheCurrentUser) {
  tervane_testkit::TempDir elsewhere, temp;
  FakeDiscord real(elsewhere.path() / "discord-ipc-0");
  FakeDiscord good(temp.path() / "discord-ipc-9");
  // A link to a socket is not a socket of this folder.
  fs::create_symlink(real.path(), temp.path() / "discord-ipc-0");
  bool foreign_checked = false;
  std::optional<FakeDiscord> foreign;
  if (::geteuid() == 0) {
    // A socket file owned by someone else.
    foreign.emplace(temp.path() / "discord-ipc-1");
    ASSERT_EQ(::chown(foreign->path().c_str(), 65534, 65534), 0);
    foreign_checked = true;
  }
  Native native(only({{"TMPDIR", temp.path()}}));
  const DiscordActivity activity{"7", std::nullopt, std::nullopt};
  ASSERT_TRUE(native.update("p", &activity));
  EXPECT_EQ(good.wait_for(2).size(), 2u);
  EXPECT_TRUE(real.frames().empty());
  if (foreign_checked) {
    EXPECT_TRUE(foreign->frames().empty());
  }
}

// The socket file belongs to us but the peer listening on it runs as another user.
TEST(DiscordPresence, RefusesAPeerOfAnotherUser) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to run a listener as another user";
  tervane_testkit::TempDir temp, other;
  ::chmod(temp.path().c_str(), 0777);
  const fs::path path = temp.path() / "discord-ipc-0";
  int ready[2];
  ASSERT_EQ(::pipe(ready), 0);
  const pid_t child = ::fork();
  if (child == 0) {
    if (::setgid(65534) != 0 || ::setuid(65534) != 0) ::_exit(1);
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
    if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || ::listen(fd, 4) != 0) ::_exit(2);
    (void)!::write(ready[1], "r", 1);
    for (;;) {
      const int peer = ::accept(fd, nullptr, nullptr);
      if (peer < 0) ::_exit(0);
      char byte;
      // Whatever arrives is reported to the parent as "got".
      if (::read(peer, &byte, 1) == 1) (void)!::write(ready[1], "g", 1);
      ::close(peer);
    }
  }
  char byte = 0;
  ASSERT_EQ(::read(ready[0], &byte, 1), 1);
  ASSERT_EQ(byte, 'r');
  ASSERT_EQ(::chown(path.c_str(), 0, 0), 0);  // the file now looks like ours
  FakeDiscord good(other.path() / "discord-ipc-0");
  {
    Native native(only({{"XDG_RUNTIME_DIR", temp.path()}, {"TMPDIR", other.path()}}));
    const DiscordActivity activity{"7", std::nullopt, std::nullopt};
    ASSERT_TRUE(native.update("p", &activity));
    EXPECT_EQ(good.wait_for(2).size(), 2u);
  }
  ::kill(child, SIGKILL);
  ::waitpid(child, nullptr, 0);
  ::close(ready[1]);
  ASSERT_EQ(::read(ready[0], &byte, 1), 0);  // the foreign listener never received a byte
  ::close(ready[0]);
}

// A hung client whose accept queue is full must not hold the worker in connect(): the next
// socket is tried, and the service can still go away.
TEST(DiscordPresence, AClientThatNeverAcceptsIsPassedOver) {
  tervane_testkit::TempDir temp;
  const fs::path hung = temp.path() / "discord-ipc-0";
  const int listener = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  ASSERT_GE(listener, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::strncpy(address.sun_path, hung.c_str(), sizeof address.sun_path - 1);
  ASSERT_EQ(::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  ASSERT_EQ(::listen(listener, 0), 0);
  // One waiting connection fills a queue of length 0; nobody ever accepts it.
  const int filler = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  ASSERT_EQ(::connect(filler, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  FakeDiscord good(temp.path() / "discord-ipc-1");

  Native native(only({{"TMPDIR", temp.path()}}));
  const DiscordActivity activity{"7", std::nullopt, std::nullopt};
  ASSERT_TRUE(native.update("p", &activity));
  EXPECT_EQ(good.wait_for(2).size(), 2u);
  // Lets a worker stuck in connect() go, so that a failure here does not hang the test.
  ::close(filler);
  ::close(listener);
}

TEST(DiscordPresence, ARefusedActivityLeavesThePresenceUnsetUntilTheNextChange) {
  tervane_testkit::TempDir temp;
  FakeDiscord client(temp.path() / "discord-ipc-0",
                     FakeDiscord::Options{.ping_before_ready = {}, .refuse_activity = true});
  Native native(only({{"TMP", temp.path()}}));
  const DiscordActivity activity{"7", "x", std::nullopt};
  ASSERT_TRUE(native.update("p", &activity));
  ASSERT_EQ(client.wait_for(2).size(), 2u);
  EXPECT_TRUE(client.closed(1));  // dropped, no retry
  ASSERT_TRUE(native.update("p", &activity));
  EXPECT_EQ(client.wait_for(4).size(), 4u);
}

}  // namespace
}  // namespace tervane_core::plugins
