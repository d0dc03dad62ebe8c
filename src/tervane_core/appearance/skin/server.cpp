#include "tervane_core/appearance/skin/server.hpp"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <charconv>
#include <functional>
#include <map>
#include <optional>
#include <string_view>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <nlohmann/json.hpp>
#include <sys/socket.h>

#include "tervane_io/base64.hpp"
#include "tervane_text/characters.hpp"
#include "tervane_text/numbers.hpp"
#include "tervane_text/utf8.hpp"
#include "tervane_transfer/url.hpp"

namespace tervane_core::appearance::skin {

struct LocalSkinServer::State {
  std::string name;
  LoadedSkin loaded;
  accounts::ProfileId id;
  std::string base;
  std::shared_ptr<const Signer> signer;
  ServerOptions options;
};

namespace {

using Json = nlohmann::ordered_json;
using Clock = std::chrono::steady_clock;

constexpr std::size_t piece_size = 2048;
constexpr std::size_t head_limit = 16'384;
constexpr std::uint64_t body_limit = 65'536;

struct Response {
  std::uint16_t status = 200;
  std::string content_type;
  std::vector<std::pair<std::string, std::string>> headers;
  std::string body;

  static Response json(const Json& document) {
    return {200, "application/json; charset=utf-8", {}, document.dump(-1, ' ', false, Json::error_handler_t::replace)};
  }
  static Response empty(std::uint16_t status) { return {status, "text/plain", {}, {}}; }
};

// The query's pairs; a repeated key keeps its last value.
std::map<std::string, std::string> query_pairs(std::string_view query) {
  std::map<std::string, std::string> pairs;
  while (!query.empty()) {
    const auto end = query.find('&');
    const std::string_view pair = query.substr(0, end);
    query = end == std::string_view::npos ? std::string_view() : query.substr(end + 1);
    if (pair.empty()) continue;
    const auto equals = pair.find('=');
    pairs[tervane_transfer::form_decode(pair.substr(0, equals))] =
        equals == std::string_view::npos ? std::string() : tervane_transfer::form_decode(pair.substr(equals + 1));
  }
  return pairs;
}

std::string texture_address(const LocalSkinServer::State& state, const Texture& texture) {
  return state.base + "/textures/" + texture.hash;
}

Response complete_profile(const LocalSkinServer::State& state) {
  Json textures = Json::object();
  if (state.loaded.skin) {
    Json skin = {{"url", texture_address(state, *state.loaded.skin)}};
    if (state.loaded.model == SkinModel::Slim) skin["metadata"] = {{"model", "slim"}};
    textures["SKIN"] = std::move(skin);
  }
  if (state.loaded.cape) textures["CAPE"] = {{"url", texture_address(state, *state.loaded.cape)}};
  const auto now = std::chrono::system_clock::now().time_since_epoch();
  const auto millis = std::max<std::int64_t>(0, std::chrono::duration_cast<std::chrono::milliseconds>(now).count());
  Json property = Json::object();
  property["timestamp"] = millis;
  property["profileId"] = state.id.compact();
  property["profileName"] = state.name;
  property["textures"] = std::move(textures);
  const std::string value = tervane_io::encode_base64(property.dump(-1, ' ', false, Json::error_handler_t::replace));
  auto signature = state.signer->sign(value);
  // The signer's own key cannot refuse; should it, the agent is told there is no such player.
  if (!signature) return Response::empty(204);
  Json document = Json::object();
  document["id"] = state.id.compact();
  document["name"] = state.name;
  Json entry = Json::object();
  entry["name"] = "textures";
  entry["signature"] = *signature;
  entry["value"] = value;
  document["properties"] = Json::array({std::move(entry)});
  return Response::json(document);
}

Response metadata(const LocalSkinServer::State& state) {
  Json meta = Json::object();
  meta["serverName"] = "Tervanex";
  meta["implementationName"] = "Tervanex";
  meta["implementationVersion"] = "1.0";
  meta["feature.non_email_login"] = true;
  Json document = Json::object();
  document["signaturePublickey"] = state.signer->public_pem();
  document["skinDomains"] = Json::array({"127.0.0.1", "localhost"});
  document["meta"] = std::move(meta);
  return Response::json(document);
}

Response texture_answer(const Texture& texture) {
  return {200,
          "image/png",
          {{"Etag", "\"" + texture.hash + "\""}, {"Cache-Control", "max-age=2592000, public"}},
          std::string(texture.png.begin(), texture.png.end())};
}

Response route(const LocalSkinServer::State& state, std::string_view method, std::string_view target,
               std::string_view body) {
  const auto mark = target.find('?');
  const std::string_view path = target.substr(0, mark);
  const std::string_view query = mark == std::string_view::npos ? std::string_view() : target.substr(mark + 1);
  constexpr std::string_view profile_prefix = "/sessionserver/session/minecraft/profile/";
  constexpr std::string_view texture_prefix = "/textures/";
  if (method == "GET") {
    if (path == "/") return metadata(state);
    if (path == "/status") {
      Json status = Json::object();
      status["user.count"] = 1;
      status["token.count"] = 0;
      status["pendingAuthentication.count"] = 0;
      return Response::json(status);
    }
    if (path == "/sessionserver/session/minecraft/hasJoined") {
      const auto pairs = query_pairs(query);
      const auto username = pairs.find("username");
      if (username == pairs.end()) return Response::empty(400);
      return username->second == state.name ? complete_profile(state) : Response::empty(204);
    }
    if (path.starts_with(profile_prefix)) {
      const std::string_view id = path.substr(profile_prefix.size());
      const auto parsed = accounts::ProfileId::parse(id);
      if (id.size() == 32 && parsed && *parsed == state.id) return complete_profile(state);
      return Response::empty(204);
    }
    if (path.starts_with(texture_prefix)) {
      const std::string_view hash = path.substr(texture_prefix.size());
      if (state.loaded.skin && hash == state.loaded.skin->hash) return texture_answer(*state.loaded.skin);
      if (state.loaded.cape && hash == state.loaded.cape->hash) return texture_answer(*state.loaded.cape);
      return Response::empty(404);
    }
  } else if (method == "POST") {
    if (path == "/sessionserver/session/minecraft/join") return Response::empty(204);
    if (path == "/api/profiles/minecraft") {
      const Json names = Json::parse(body, nullptr, false);
      if (!names.is_array()) return Response::empty(400);
      bool found = false;
      for (const Json& name : names) {
        if (!name.is_string()) return Response::empty(400);
        if (name.get_ref<const std::string&>() == state.name) found = true;
      }
      Json answer = Json::array();
      if (found) {
        Json profile = Json::object();
        profile["id"] = state.id.compact();
        profile["name"] = state.name;
        answer.push_back(std::move(profile));
      }
      return Response::json(answer);
    }
  }
  return Response::empty(404);
}

std::string_view reason(std::uint16_t status) {
  switch (status) {
    case 200: return "OK";
    case 204: return "No Content";
    case 400: return "Bad Request";
    case 404: return "Not Found";
    default: return "Error";
  }
}

// A socket with a deadline for every wait on it; every wait also ends once `stop` is readable
// (the server is going away).
class Connection {
 public:
  Connection(int fd, int stop, Clock::time_point deadline) : fd_(fd), stop_(stop), deadline_(deadline) {}
  ~Connection() { ::close(fd_); }
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;

  // Bytes read (0 at the end of the stream), or none on a failure or when time is up.
  std::optional<std::size_t> read(char* out, std::size_t size) {
    if (!wait(POLLIN)) return std::nullopt;
    for (;;) {
      const ssize_t n = ::recv(fd_, out, size, 0);
      if (n >= 0) return static_cast<std::size_t>(n);
      if (errno != EINTR) return std::nullopt;
    }
  }

  bool write_all(std::string_view bytes) {
    while (!bytes.empty()) {
      if (!wait(POLLOUT)) return false;
      const ssize_t n = ::send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) return false;
      bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
  }

  void end_sending() { ::shutdown(fd_, SHUT_WR); }

 private:
  bool wait(short events) {
    for (;;) {
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline_ - Clock::now()).count();
      if (left <= 0) return false;
      pollfd entries[2] = {{fd_, events, 0}, {stop_, POLLIN, 0}};
      const int ready = ::poll(entries, stop_ >= 0 ? 2 : 1, static_cast<int>(std::min<long long>(left, 60'000)));
      if (ready > 0) return entries[1].revents == 0;
      if (ready < 0 && errno != EINTR) return false;
    }
  }

  int fd_;
  int stop_;
  Clock::time_point deadline_;
};

void respond(Connection& connection, const Response& response) {
  std::string head = "HTTP/1.1 " + std::to_string(response.status) + " " + std::string(reason(response.status)) +
                     "\r\nContent-Type: " + response.content_type +
                     "\r\nContent-Length: " + std::to_string(response.body.size()) + "\r\nConnection: close\r\n";
  for (const auto& [name, value] : response.headers) head += name + ": " + value + "\r\n";
  head += "\r\n";
  if (!connection.write_all(head) || !connection.write_all(response.body)) return;
  connection.end_sending();
  // Closing with unread input resets the connection, which can cost the client the answer; so
  // what the client still sends is read and dropped until it closes (within the time limit).
  char rest[piece_size];
  for (std::size_t drained = 0; drained < 1'048'576;) {
    const auto n = connection.read(rest, sizeof rest);
    if (!n || *n == 0) break;
    drained += *n;
  }
}

std::uint64_t content_length(std::string_view head) {
  std::size_t start = head.find("\r\n");
  while (start != std::string_view::npos) {
    start += 2;
    const std::size_t end = head.find("\r\n", start);
    const std::string_view line = head.substr(start, end == std::string_view::npos ? end : end - start);
    start = end;
    const auto colon = line.find(':');
    if (colon == std::string_view::npos) continue;
    if (!tervane_text::equals_ignoring_ascii_case(tervane_text::trim(line.substr(0, colon)), "content-length")) {
      continue;
    }
    return tervane_text::unsigned_decimal(tervane_text::trim(line.substr(colon + 1))).value_or(0);
  }
  return 0;
}

void serve(int fd, int stop, const LocalSkinServer::State& state) {
  Connection connection(fd, stop, Clock::now() + state.options.connection_limit);
  std::string buffer;
  char piece[piece_size];
  std::size_t head_end = std::string::npos;
  while (head_end == std::string::npos) {
    const auto n = connection.read(piece, sizeof piece);
    if (!n || *n == 0) return;
    buffer.append(piece, *n);
    head_end = buffer.find("\r\n\r\n");
    if (head_end == std::string::npos && buffer.size() > head_limit) return respond(connection, Response::empty(400));
  }
  const std::string head = tervane_text::lossy_utf8(std::string_view(buffer).substr(0, head_end));
  const std::string_view first_line = std::string_view(head).substr(0, head.find("\r\n"));
  const auto space = first_line.find(' ');
  const std::string_view method = first_line.substr(0, space);
  std::string_view target;
  if (space != std::string_view::npos) {
    const std::string_view rest = first_line.substr(space + 1);
    target = rest.substr(0, rest.find(' '));
  }
  const std::uint64_t length = content_length(head);
  if (length > body_limit) return respond(connection, Response::empty(400));
  std::string body = buffer.substr(head_end + 4);
  while (body.size() < length) {
    const auto n = connection.read(piece, sizeof piece);
    if (!n) return;
    if (*n == 0) break;
    body.append(piece, *n);
  }
  if (body.size() > length) body.resize(length);
  respond(connection, route(state, method, target, body));
}

// Over the cap a connection gets a short refusal, written without waiting, and is closed.
void refuse_busy(int fd) {
  constexpr std::string_view busy =
      "HTTP/1.1 503 Service Unavailable\r\nContent-Length: 0\r\nRetry-After: 1\r\nConnection: close\r\n\r\n";
  (void)!::send(fd, busy.data(), busy.size(), MSG_DONTWAIT | MSG_NOSIGNAL);
  ::shutdown(fd, SHUT_WR);
  // What the client already sent is read, so the close does not reset the refusal away; only
  // a head's worth, so a client that keeps sending cannot hold the accept loop.
  char rest[piece_size];
  for (std::size_t drained = 0; drained < head_limit;) {
    const ssize_t n = ::recv(fd, rest, sizeof rest, MSG_DONTWAIT);
    if (n <= 0) break;
    drained += static_cast<std::size_t>(n);
  }
  ::close(fd);
}

// An accept failure the loop cannot recover from: the listener itself is gone or wrong.
bool broken_listener(int error) { return error == EBADF || error == EINVAL || error == ENOTSOCK || error == EFAULT; }

// Out of descriptors or memory: accepting again at once would spin, so the loop rests briefly.
bool exhausted(int error) { return error == EMFILE || error == ENFILE || error == ENOBUFS || error == ENOMEM; }

// The connection threads of one server: each is joined once it has finished, and all of them
// before the accept loop ends, so none outlives the server.
class Workers {
 public:
  ~Workers() {
    for (auto& worker : workers_) worker.thread.join();
  }

  std::size_t running() {
    std::erase_if(workers_, [](Worker& worker) {
      if (!worker.done->load(std::memory_order_acquire)) return false;
      worker.thread.join();
      return true;
    });
    return workers_.size();
  }

  // False when no thread could be started.
  bool start(std::function<void()> job) {
    auto done = std::make_shared<std::atomic<bool>>(false);
    try {
      std::thread thread([job = std::move(job), done] {
        job();
        done->store(true, std::memory_order_release);
      });
      workers_.push_back(Worker{std::move(thread), std::move(done)});
      return true;
    } catch (const std::system_error&) {
      return false;
    }
  }

 private:
  struct Worker {
    std::thread thread;
    std::shared_ptr<std::atomic<bool>> done;
  };
  std::vector<Worker> workers_;
};

void accept_loop(int listener, int wake, const std::shared_ptr<const LocalSkinServer::State>& state) {
  Workers workers;
  for (;;) {
    pollfd entries[2] = {{listener, POLLIN, 0}, {wake, POLLIN, 0}};
    const int ready = ::poll(entries, wake >= 0 ? 2 : 1, -1);
    if (ready < 0 && errno == EINTR) continue;
    if (ready < 0 || (entries[1].revents & (POLLIN | POLLHUP)) != 0) return;
    const int fd = ::accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
    if (fd < 0) {
      const int error = errno;
      if (broken_listener(error)) return;
      if (exhausted(error)) {
        pollfd stop{wake, POLLIN, 0};
        (void)::poll(&stop, wake >= 0 ? 1 : 0, 100);
      }
      continue;
    }
    if (workers.running() >= state->options.max_connections) {
      refuse_busy(fd);
      continue;
    }
    if (!workers.start([fd, wake, state] { serve(fd, wake, *state); })) refuse_busy(fd);
  }
}

}  // namespace

LocalSkinServer::LocalSkinServer(int listener, std::uint16_t port, std::shared_ptr<const State> state)
    : listener_(listener), port_(port) {
  if (::pipe2(wake_, O_CLOEXEC) != 0) wake_[0] = wake_[1] = -1;
  accept_ = std::thread([listener, wake = wake_[0], state = std::move(state)] { accept_loop(listener, wake, state); });
}

LocalSkinServer::~LocalSkinServer() {
  if (wake_[1] >= 0) {
    const char byte = 1;
    (void)!::write(wake_[1], &byte, 1);
  } else {
    ::shutdown(listener_, SHUT_RDWR);
  }
  if (accept_.joinable()) accept_.join();
  ::close(listener_);
  for (int fd : wake_) {
    if (fd >= 0) ::close(fd);
  }
}

std::string LocalSkinServer::api_root() const { return "http://localhost:" + std::to_string(port_); }

Result<std::shared_ptr<LocalSkinServer>> LocalSkinServer::start(std::string name, accounts::ProfileId id,
                                                                LoadedSkin loaded, std::shared_ptr<const Signer> signer,
                                                                ServerOptions options) {
  const auto failure = [](int error) {
    return std::unexpected(ServiceError(std::error_code(error, std::generic_category())));
  };
  const int listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  if (listener < 0) return failure(errno);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  address.sin_port = 0;
  socklen_t size = sizeof address;
  if (::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || ::listen(listener, 64) != 0 ||
      ::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &size) != 0) {
    const int error = errno;
    ::close(listener);
    return failure(error);
  }
  const std::uint16_t port = ntohs(address.sin_port);
  auto state = std::make_shared<State>(State{std::move(name), std::move(loaded), id,
                                             "http://localhost:" + std::to_string(port), std::move(signer), options});
  return std::shared_ptr<LocalSkinServer>(new LocalSkinServer(listener, port, std::move(state)));
}

}  // namespace tervane_core::appearance::skin
