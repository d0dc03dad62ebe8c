#include "tervane_testkit/nginx_server.hpp"

#include <signal.h>
#include <spawn.h>
#include <unistd.h>

#include <chrono>
#include <stdexcept>
#include <thread>
#include <vector>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/wait.h>

#include "tervane_testkit/file_contents.hpp"
#include "tervane_testkit/temp_dir.hpp"
#include "tervane_testkit/test_authority.hpp"

extern char** environ;

namespace tervane_testkit {
namespace {

namespace fs = std::filesystem;

std::string find_nginx() {
  for (const char* candidate : {"/usr/sbin/nginx", "/usr/local/sbin/nginx", "/usr/bin/nginx"}) {
    if (access(candidate, X_OK) == 0) return candidate;
  }
  throw std::runtime_error("nginx is not installed (tools/setup installs nginx-light)");
}

sockaddr_in loopback(std::uint16_t port) {
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(port);
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  return address;
}

// A port that was free a moment ago; nginx binds it right after.
std::uint16_t free_port() {
  const int fd = socket(AF_INET, SOCK_STREAM, 0);
  if (fd < 0) throw std::runtime_error("nginx: no socket for a free port");
  sockaddr_in address = loopback(0);
  socklen_t length = sizeof address;
  if (bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
      getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
    close(fd);
    throw std::runtime_error("nginx: could not find a free port");
  }
  close(fd);
  return ntohs(address.sin_port);
}

bool accepts(std::uint16_t port) {
  const int fd = socket(AF_INET, SOCK_STREAM, 0);
  if (fd < 0) return false;
  sockaddr_in address = loopback(port);
  const bool connected = connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
  close(fd);
  return connected;
}

// nginx writes its pid file once its signal handlers are in place; it listens before that, so
// a stop asked for between the two would end it unseen or not at all.
bool set_up(const fs::path& pid_file, pid_t pid) {
  std::error_code error;
  if (!fs::is_regular_file(pid_file, error)) return false;
  const std::string text = file_contents(pid_file);
  return text.starts_with(std::to_string(pid)) && text.ends_with('\n');
}

// Whether the child has ended by `deadline`, reaped if so.
bool ended_by(pid_t pid, std::chrono::steady_clock::time_point deadline, bool nudge) {
  for (;;) {
    if (waitpid(pid, nullptr, WNOHANG) == pid) return true;
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    // Without its master process nginx checks for a stop only when its event wait returns: a
    // signal that lands just before it enters the wait is seen at the next one, which may never
    // come. Another signal wakes it.
    if (nudge) kill(pid, SIGTERM);
  }
}

}  // namespace

NginxServer::NginxServer(const fs::path& root, const TestAuthority& authority)
    : work_(std::make_unique<TempDir>("tervane-nginx")), port_(free_port()) {
  const std::string nginx = find_nginx();
  const fs::path work = work_->path();
  const std::string conf = "daemon off;\nmaster_process off;\npid " + (work / "nginx.pid").string() + ";\nerror_log " +
                           (work / "error.log").string() +
                           ";\nevents { worker_connections 1024; }\nhttp {\n  access_log off;\n  sendfile on;\n"
                           "  default_type application/octet-stream;\n"
                           "  client_body_temp_path " +
                           (work / "body").string() +
                           ";\n"
                           "  proxy_temp_path " +
                           (work / "proxy").string() +
                           ";\n"
                           "  fastcgi_temp_path " +
                           (work / "fastcgi").string() +
                           ";\n"
                           "  uwsgi_temp_path " +
                           (work / "uwsgi").string() +
                           ";\n"
                           "  scgi_temp_path " +
                           (work / "scgi").string() +
                           ";\n"
                           "  server {\n    listen 127.0.0.1:" +
                           std::to_string(port_) +
                           " ssl;\n"
                           "    ssl_certificate " +
                           authority.cert_file().string() +
                           ";\n"
                           "    ssl_certificate_key " +
                           authority.key_file().string() +
                           ";\n"
                           "    root " +
                           fs::absolute(root).string() +
                           ";\n"
                           "    location / { try_files $uri $uri/index.json =404; }\n  }\n}\n";
  work_->write("nginx.conf", conf);
  // nginx reads its certificate files at start, so the authority may go away afterwards.

  std::vector<std::string> args{
      nginx, "-p", work.string(), "-c", (work / "nginx.conf").string(), "-e", (work / "error.log").string()};
  std::vector<char*> argv;
  for (std::string& arg : args) argv.push_back(arg.data());
  argv.push_back(nullptr);
  if (posix_spawn(&pid_, nginx.c_str(), nullptr, nullptr, argv.data(), environ) != 0) {
    throw std::runtime_error("nginx: could not start " + nginx);
  }
  // Waiting for a child process to listen has no clock to inject: poll briefly.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  const fs::path pid_file = work / "nginx.pid";
  while (!accepts(port_) || !set_up(pid_file, pid_)) {
    int status = 0;
    if (waitpid(pid_, &status, WNOHANG) == pid_) {
      pid_ = -1;
      throw std::runtime_error("nginx exited at start: " + error_log());
    }
    if (std::chrono::steady_clock::now() > deadline) {
      std::string log = error_log();
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
      pid_ = -1;
      throw std::runtime_error("nginx did not start listening: " + log);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
}

NginxServer::~NginxServer() {
  if (pid_ <= 0) return;
  // The process this object started, by its id: asked to stop, and killed when it has not
  // within a few seconds, so a test never hangs in its teardown.
  kill(pid_, SIGTERM);
  if (ended_by(pid_, std::chrono::steady_clock::now() + std::chrono::seconds(5), true)) return;
  kill(pid_, SIGKILL);
  waitpid(pid_, nullptr, 0);
}

std::string NginxServer::base_url() const { return "https://127.0.0.1:" + std::to_string(port_); }

std::string NginxServer::error_log() const { return file_contents(work_->path() / "error.log"); }

}  // namespace tervane_testkit
