#include "tervane_core/appearance/skin/server.hpp"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <linux/sockios.h>
#include <netinet/in.h>
#include <nlohmann/json.hpp>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/socket.h>

#include "tervane_io/base64.hpp"
#include "tervane_testkit/temp_dir.hpp"

namespace tervane_core::appearance::skin {
namespace {

using Json = nlohmann::ordered_json;

struct Answer {
  std::string head;
  std::string body;
  // False when the server closed without answering.
  bool answered = false;
  int status() const { return answered ? std::stoi(head.substr(9, 3)) : 0; }
  bool has(std::string_view line) const { return head.find(std::string(line) + "\r\n") != std::string::npos; }
};

int connect_to(std::uint16_t port) {
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  // A server that never answers fails the test rather than hanging it.
  const timeval limit{5, 0};
  ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  address.sin_port = htons(port);
  EXPECT_EQ(::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  return fd;
}

Answer finish(int fd) {
  std::string all;
  char buffer[4096];
  for (;;) {
    const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
    if (n <= 0) break;
    all.append(buffer, static_cast<std::size_t>(n));
  }
  ::close(fd);
  const auto end = all.find("\r\n\r\n");
  if (end == std::string::npos) return {};
  return {all.substr(0, end + 2), all.substr(end + 4), true};
}

Answer talk(std::uint16_t port, const std::string& request) {
  const int fd = connect_to(port);
  EXPECT_EQ(::send(fd, request.data(), request.size(), MSG_NOSIGNAL), static_cast<ssize_t>(request.size()));
  return finish(fd);
}

Answer get(std::uint16_t port, const std::string& target) {
  return talk(port, "GET " + target + " HTTP/1.1\r\nHost: localhost\r\n\r\n");
}

Answer post(std::uint16_t port, const std::string& target, const std::string& body) {
  return talk(port,
              "POST " + target + " HTTP/1.1\r\nContent-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body);
}

std::string decode_base64(const std::string& text) {
  const auto bytes = tervane_io::decode_base64(text);
  return bytes ? std::string(bytes->begin(), bytes->end()) : std::string();
}

// The process's descriptors used up but one, so the server's accept fails until `release`.
struct Starved {
  Starved() {
    if (::getrlimit(RLIMIT_NOFILE, &saved) != 0) return;
    rlimit low = saved;
    low.rlim_cur = std::min<rlim_t>(saved.rlim_cur, 256);
    lowered = ::setrlimit(RLIMIT_NOFILE, &low) == 0;
    if (!lowered) return;
    for (int fd = ::open("/dev/null", O_RDONLY | O_CLOEXEC); fd >= 0; fd = ::open("/dev/null", O_RDONLY | O_CLOEXEC)) {
      fillers.push_back(fd);
    }
    if (fillers.empty()) return;
    // One descriptor for the client; none left for the server to accept it with.
    ::close(fillers.back());
    fillers.pop_back();
    ok = true;
  }
  ~Starved() { release(); }
  Starved(const Starved&) = delete;
  Starved& operator=(const Starved&) = delete;

  void release() {
    for (int fd : fillers) ::close(fd);
    fillers.clear();
    if (lowered) ::setrlimit(RLIMIT_NOFILE, &saved);
    lowered = false;
  }

  rlimit saved{};
  bool lowered = false;
  std::vector<int> fillers;
  bool ok = false;
};

const accounts::ProfileId player_id = *accounts::ProfileId::parse("914e9094dd43376aa052b63bf94389aa");
const std::string skin_hash(64, 'a');
const std::string cape_hash(64, 'c');

class LocalSkinServerTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    static tervane_testkit::TempDir dir;
    signer_ = *Signer::load_or_create(dir.path() / "skin-server.pem", 1024);
  }

  std::shared_ptr<LocalSkinServer> start(LoadedSkin loaded, ServerOptions options = {}) {
    auto server = LocalSkinServer::start("Player_1", player_id, std::move(loaded), signer_, options);
    EXPECT_TRUE(server);
    return *server;
  }

  static LoadedSkin both(SkinModel model) { return {Texture{skin_hash, {1, 2, 3}}, Texture{cape_hash, {4, 5}}, model}; }

  // The decoded "textures" property of a profile answer.
  static Json textures_of(const Answer& answer) {
    const Json profile = Json::parse(answer.body);
    return Json::parse(decode_base64(profile["properties"][0]["value"]))["textures"];
  }

  static inline std::shared_ptr<const Signer> signer_;
};

TEST_F(LocalSkinServerTest, publishes_its_metadata_and_status) {
  auto server = start(both(SkinModel::Wide));
  EXPECT_EQ(server->api_root(), "http://localhost:" + std::to_string(server->port()));
  const Answer root = get(server->port(), "/");
  EXPECT_EQ(root.status(), 200);
  EXPECT_TRUE(root.has("Content-Type: application/json; charset=utf-8"));
  EXPECT_TRUE(root.has("Connection: close"));
  EXPECT_EQ(root.body, Json({{"signaturePublickey", signer_->public_pem()},
                             {"skinDomains", {"127.0.0.1", "localhost"}},
                             {"meta",
                              {{"serverName", "Tervanex"},
                               {"implementationName", "Tervanex"},
                               {"implementationVersion", "1.0"},
                               {"feature.non_email_login", true}}}})
                           .dump());
  EXPECT_EQ(get(server->port(), "/status").body, R"({"user.count":1,"token.count":0,"pendingAuthentication.count":0})");
  EXPECT_EQ(get(server->port(), "/status/").status(), 404);
  EXPECT_EQ(talk(server->port(), "HEAD / HTTP/1.1\r\n\r\n").status(), 404);
}

TEST_F(LocalSkinServerTest, answers_for_its_one_player_only) {
  auto server = start(both(SkinModel::Wide));
  const auto port = server->port();
  const struct {
    std::string target;
    int status;
  } cases[] = {
      {"/sessionserver/session/minecraft/hasJoined?username=Player_1&serverId=x", 200},
      {"/sessionserver/session/minecraft/hasJoined?username=player_1", 204},
      {"/sessionserver/session/minecraft/hasJoined?serverId=x", 400},
      {"/sessionserver/session/minecraft/hasJoined?username=Other&username=Player_1", 200},
      {"/sessionserver/session/minecraft/profile/914e9094dd43376aa052b63bf94389aa?unsigned=true", 200},
      {"/sessionserver/session/minecraft/profile/914e9094-dd43-376a-a052-b63bf94389aa", 204},
      {"/sessionserver/session/minecraft/profile/00000000000000000000000000000001", 204},
  };
  for (const auto& c : cases) EXPECT_EQ(get(port, c.target).status(), c.status) << c.target;

  const Answer profile = get(port, "/sessionserver/session/minecraft/profile/914e9094dd43376aa052b63bf94389aa");
  const Json document = Json::parse(profile.body);
  EXPECT_EQ(document["id"], "914e9094dd43376aa052b63bf94389aa");
  EXPECT_EQ(document["name"], "Player_1");
  const Json& property = document["properties"][0];
  EXPECT_EQ(property["name"], "textures");
  const std::string value = property["value"];
  const Json decoded = Json::parse(decode_base64(value));
  EXPECT_EQ(decoded["profileId"], "914e9094dd43376aa052b63bf94389aa");
  EXPECT_EQ(decoded["profileName"], "Player_1");
  EXPECT_GT(decoded["timestamp"].get<std::int64_t>(), 1'600'000'000'000);
  EXPECT_EQ(std::string(property["signature"]).size(), 172u);  // 1024-bit key
}

TEST_F(LocalSkinServerTest, textures_name_the_model_only_when_slim) {
  auto wide = start(both(SkinModel::Wide));
  const std::string base = "http://localhost:" + std::to_string(wide->port());
  EXPECT_EQ(textures_of(get(wide->port(), "/sessionserver/session/minecraft/hasJoined?username=Player_1")),
            Json({{"SKIN", {{"url", base + "/textures/" + skin_hash}}},
                  {"CAPE", {{"url", base + "/textures/" + cape_hash}}}}));
  auto slim = start(both(SkinModel::Slim));
  EXPECT_EQ(textures_of(
                get(slim->port(), "/sessionserver/session/minecraft/hasJoined?username=Player_1"))["SKIN"]["metadata"],
            Json({{"model", "slim"}}));
  auto cape_only = start({std::nullopt, Texture{cape_hash, {4}}, SkinModel::Slim});
  const Json only = textures_of(get(cape_only->port(), "/sessionserver/session/minecraft/hasJoined?username=Player_1"));
  EXPECT_EQ(only.size(), 1u);
  EXPECT_TRUE(only.contains("CAPE"));
}

TEST_F(LocalSkinServerTest, serves_the_two_textures_with_cache_headers) {
  auto server = start(both(SkinModel::Wide));
  const Answer skin = get(server->port(), "/textures/" + skin_hash);
  EXPECT_EQ(skin.status(), 200);
  EXPECT_EQ(skin.body, std::string("\1\2\3"));
  EXPECT_TRUE(skin.has("Content-Type: image/png"));
  EXPECT_TRUE(skin.has("Etag: \"" + skin_hash + "\""));
  EXPECT_TRUE(skin.has("Cache-Control: max-age=2592000, public"));
  EXPECT_EQ(get(server->port(), "/textures/" + cape_hash).body, std::string("\4\5"));
  EXPECT_EQ(get(server->port(), "/textures/" + std::string(64, 'b')).status(), 404);
}

TEST_F(LocalSkinServerTest, looks_up_profiles_by_name_and_joins_without_reading) {
  auto server = start(both(SkinModel::Wide));
  const auto port = server->port();
  EXPECT_EQ(post(port, "/api/profiles/minecraft", R"(["Someone","Player_1"])").body,
            R"([{"id":"914e9094dd43376aa052b63bf94389aa","name":"Player_1"}])");
  EXPECT_EQ(post(port, "/api/profiles/minecraft", R"(["Someone"])").body, "[]");
  EXPECT_EQ(post(port, "/api/profiles/minecraft", R"({"name":"Player_1"})").status(), 400);
  EXPECT_EQ(post(port, "/api/profiles/minecraft", R"([1])").status(), 400);
  EXPECT_EQ(post(port, "/sessionserver/session/minecraft/join", "{}").status(), 204);
  // "content-length" in any letter case.
  EXPECT_EQ(talk(port, "POST /api/profiles/minecraft HTTP/1.1\r\ncOnTeNt-LeNgTh: 12\r\n\r\n[\"Player_1\"]").status(),
            200);
}

TEST_F(LocalSkinServerTest, refuses_oversized_heads_and_bodies) {
  auto server = start(both(SkinModel::Wide));
  EXPECT_EQ(talk(server->port(), "GET / HTTP/1.1\r\nX: " + std::string(20'000, 'x')).status(), 400);
  EXPECT_EQ(talk(server->port(), "POST /api/profiles/minecraft HTTP/1.1\r\nContent-Length: 70000\r\n\r\n").status(),
            400);
}

TEST_F(LocalSkinServerTest, drops_slow_clients_without_an_answer_at_the_time_limit) {
  auto server = start(both(SkinModel::Wide), {.connection_limit = std::chrono::milliseconds(200)});
  for (const std::string partial :
       {"GET / HTT", "POST /api/profiles/minecraft HTTP/1.1\r\nContent-Length: 9\r\n\r\n[\""}) {
    const int fd = connect_to(server->port());
    ASSERT_GT(::send(fd, partial.data(), partial.size(), MSG_NOSIGNAL), 0);
    EXPECT_FALSE(finish(fd).answered);
  }
}

TEST_F(LocalSkinServerTest, stops_accepting_when_the_handle_goes) {
  auto server = start(both(SkinModel::Wide));
  const auto port = server->port();
  server.reset();
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  address.sin_port = htons(port);
  EXPECT_NE(::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  ::close(fd);
}

TEST_F(LocalSkinServerTest, connections_beyond_the_cap_are_answered_busy_until_one_ends) {
  auto server = start(both(SkinModel::Wide), {.connection_limit = std::chrono::seconds(30), .max_connections = 2});
  const int first = connect_to(server->port());
  const int second = connect_to(server->port());
  const Answer third = get(server->port(), "/status");
  EXPECT_EQ(third.status(), 503);
  EXPECT_TRUE(third.has("Retry-After: 1"));

  ::close(first);
  ::close(second);
  // The two idle connections end as their clients close; then the server has room again.
  int status = 0;
  for (int tries = 0; tries < 100 && status != 200; ++tries) {
    status = get(server->port(), "/status").status();
    if (status != 200) std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  EXPECT_EQ(status, 200);
}

TEST_F(LocalSkinServerTest, a_client_over_the_cap_is_read_only_a_head_worth_before_the_close) {
  auto server = start(both(SkinModel::Wide), {.connection_limit = std::chrono::seconds(30), .max_connections = 1});
  const int held = connect_to(server->port());
  ASSERT_EQ(get(server->port(), "/status").status(), 503);  // `held` fills the server
  // The server cannot accept while it has no descriptors, so all the client sends is waiting
  // for it when it does: the refusal cannot outrun the client.
  Starved starved;
  ASSERT_TRUE(starved.ok);
  const int flood = connect_to(server->port());
  const std::string bytes(48 * 1024, 'x');
  ASSERT_EQ(::send(flood, bytes.data(), bytes.size(), MSG_NOSIGNAL | MSG_DONTWAIT), static_cast<ssize_t>(bytes.size()));
  int unsent = 1;
  for (int tries = 0; tries < 500 && unsent != 0; ++tries) {
    ASSERT_EQ(::ioctl(flood, SIOCOUTQNSD, &unsent), 0);
    if (unsent != 0) std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  ASSERT_EQ(unsent, 0);
  starved.release();
  // Closed with input left unread, the connection is reset; a drain to the end would close it
  // cleanly and leave it open on this side.
  pollfd entry{flood, 0, 0};
  int ready = 0;
  for (int tries = 0; tries < 50 && (entry.revents & (POLLHUP | POLLERR)) == 0; ++tries) {
    ready = ::poll(&entry, 1, 100);
  }
  EXPECT_EQ(ready, 1);
  EXPECT_NE(entry.revents & (POLLHUP | POLLERR), 0) << "revents " << entry.revents;
  ::close(flood);
  ::close(held);
}

TEST_F(LocalSkinServerTest, dropping_the_handle_ends_open_connections_and_their_threads) {
  auto server = start(both(SkinModel::Wide), {.connection_limit = std::chrono::seconds(30)});
  const int fd = connect_to(server->port());
  const std::string partial = "GET / HTT";
  ASSERT_GT(::send(fd, partial.data(), partial.size(), MSG_NOSIGNAL), 0);
  std::this_thread::sleep_for(std::chrono::milliseconds(100));  // accepted and being read

  const auto start = std::chrono::steady_clock::now();
  server.reset();
  const Answer answer = finish(fd);
  EXPECT_FALSE(answer.answered);
  // Not the 30 s connection limit (nor the client's own 5 s): the connection went with the server.
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(3));
}

TEST_F(LocalSkinServerTest, keeps_accepting_after_running_out_of_descriptors) {
  auto server = start(both(SkinModel::Wide));
  Starved starved;
  ASSERT_TRUE(starved.ok);
  const int client = connect_to(server->port());
  std::this_thread::sleep_for(std::chrono::milliseconds(200));  // the server's accept fails meanwhile
  starved.release();

  const std::string request = "GET /status HTTP/1.1\r\n\r\n";
  ASSERT_EQ(::send(client, request.data(), request.size(), MSG_NOSIGNAL), static_cast<ssize_t>(request.size()));
  EXPECT_EQ(finish(client).status(), 200);
  EXPECT_EQ(get(server->port(), "/status").status(), 200);
}

}  // namespace
}  // namespace tervane_core::appearance::skin
