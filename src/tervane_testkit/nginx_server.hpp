#pragma once
// nginx serving a folder over TLS on 127.0.0.1, for tests and benchmarks that want a real static
// server (many files, sendfile, keep-alive) rather than the kit's scripted one.
//
//   tervane_testkit::TestAuthority authority;
//   tervane_testkit::TempDir www;
//   tervane_testkit::NginxServer nginx(www.path(), authority);   // listening when constructed
//   auto content = build_game_mirror(www.path(), nginx.base_url(), sizes);
//
// Files are looked up at each request, so the folder may be filled after start. A path that is
// also a folder answers with the folder's "index.json" (as `serve_folder` does). nginx runs as
// one process of the current user (no master, no workers), with its configuration, logs and
// temporary folders in a folder of its own; the destructor stops it and waits for it. A missing
// nginx, or one that does not start listening within five seconds, throws std::runtime_error.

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
