// For the review tool's `--play` and `--activity`: the test kit's loopback mirror of the game
// maker's services, so a real game (the tiny game) or a Java runtime installs without the
// internet, and the backend options that point the program at it.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <string_view>

#include "tervane_app/backend.hpp"
#include "tervane_testkit/game_mirror.hpp"
#include "tervane_testkit/http_server.hpp"  // faults and gates for the review pictures
#include "tervane_testkit/test_authority.hpp"
#include "tervane_transfer/default_transport.hpp"

namespace tervane_app::review {

struct PlayMirror {
  explicit PlayMirror(const tervane_testkit::GameMirrorSizes& sizes = {}) : mirror(authority, sizes) {}

  tervane_testkit::TestAuthority authority;
  tervane_testkit::GameMirrorServer mirror;

  backend::BackendOptions options() const {
    backend::BackendOptions options;
    mirror.point(options.endpoints);
    tervane_transfer::HttpTransportOptions http;
    http.ca_file = authority.ca_file();
    if (auto transport = tervane_transfer::DefaultTransport::create(http)) {
      options.transport = std::make_shared<tervane_transfer::DefaultTransport>(std::move(*transport));
    }
    return options;
  }

  std::string modern_release() const { return mirror.content().modern_release; }
};

// The first "java" on the PATH, which runs the tiny game.
inline std::optional<std::filesystem::path> path_java() {
  const char* path = std::getenv("PATH");
  std::string_view rest = path != nullptr ? path : "";
  while (!rest.empty()) {
    const auto colon = rest.find(':');
    const std::filesystem::path candidate = std::filesystem::path(rest.substr(0, colon)) / "java";
    std::error_code ec;
    if (std::filesystem::is_regular_file(candidate, ec)) return std::filesystem::canonical(candidate, ec);
    rest = colon == std::string_view::npos ? std::string_view() : rest.substr(colon + 1);
  }
  return std::nullopt;
}

}  // namespace tervane_app::review
