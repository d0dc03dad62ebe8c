#pragma once
// nginx serving a folder over TLS on 127.0.0.1, for tests and benchmarks that want a real static
// server (many files, sendfile, keep-alive) rather than the kit's scripted one.
//
//   tervane_testkit::TestAuthority authority;
//   tervane_testkit::TempDir www;
//   tervane_testkit::NginxServer nginx(www.path(), authority);   // set up and listening
//   auto content = build_game_mirror(www.path(), nginx.base_url(), sizes);
//
// Files are looked up at each request, so the folder may be filled after start. A path that is
// also a folder answers with the folder's "index.json" (as `serve_folder` does). nginx runs as
// one process of the current user (no master, no workers), with its configuration, logs and
// temporary folders in a folder of its own. It is handed over once it listens and has written its
// pid file (its signal handlers are in place by then); the destructor asks it to stop and kills
// it when it has not stopped within five seconds. A missing nginx, or one that is not set up
// within five seconds, throws std::runtime_error.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

#include <sys/types.h>

namespace tervane_testkit {

class TempDir;
class TestAuthority;

class NginxServer {
 public:
  NginxServer(const std::filesystem::path& root, const TestAuthority& authority);
  ~NginxServer();
  NginxServer(const NginxServer&) = delete;
  NginxServer& operator=(const NginxServer&) = delete;

  std::uint16_t port() const { return port_; }
  // nginx's process id.
  pid_t pid() const { return pid_; }
  // "https://127.0.0.1:PORT", no trailing slash.
  std::string base_url() const;
  // What nginx wrote to its error log so far, for a failing test's message.
  std::string error_log() const;

 private:
  std::unique_ptr<TempDir> work_;
  std::uint16_t port_ = 0;
  pid_t pid_ = -1;
};

}  // namespace tervane_testkit
