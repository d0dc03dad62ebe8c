// For the tests of this folder: the game mirror over TLS on loopback, a network handle that
// trusts it, and a second loopback server ("front") that stands in front of the mirror as the
// first source of every address, so that a test decides what the first candidate answers.
//
//   MirrorNetwork net;                                // endpoints point at the mirror
//   MirrorNetwork fronted({}, MirrorNetwork::Front);  // endpoints point at `front`, a mirror rule
//                                                     // sends the second candidate to the mirror
//                                                     // (FrontLocal: to its folder as a `file` mirror)
//   fronted.front.route_prefix("GET", "/", html_page);
#pragma once

#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "tervane_core/endpoints.hpp"
#include "tervane_core/network/network.hpp"
#include "tervane_core/settings/settings_store.hpp"
#include "tervane_testkit/game_mirror.hpp"
#include "tervane_testkit/http_server.hpp"
#include "tervane_testkit/temp_dir.hpp"
#include "tervane_testkit/test_authority.hpp"
#include "tervane_transfer/default_transport.hpp"

namespace tervane_core::minecraft::testing {

struct MirrorNetwork {
  enum Mode { Direct, Front, FrontLocal };

  explicit MirrorNetwork(const tervane_testkit::GameMirrorSizes& sizes = {}, Mode mode = Direct,
                         std::string mirror_suffix = {})
      : mirror(authority, sizes), front(authority) {
    mirror.point(endpoints);
    std::string settings = R"({"schema": 1})";
    if (mode != Direct) {
      // Every address names the front first; the rule gives the mirror's copy second.
      for (std::string* field : {&endpoints.version_meta, &endpoints.fabric_meta, &endpoints.quilt_meta,
                                 &endpoints.forge_files, &endpoints.neoforge_maven}) {
        field->replace(0, mirror.base_url().size(), front.base_url());
      }
      settings = R"({"schema": 1, "download_source": "official_first", "mirrors": [{"official_prefix": ")" +
                 front.base_url() + R"(", "mirror_prefix": ")" + second_source(mode) + mirror_suffix + R"("}]})";
    }
    dir.write("settings.json", settings);
    auto store = settings::SettingsStore::open(dir.path(), endpoints);
    EXPECT_TRUE(store.has_value());
    auto shared = std::make_shared<settings::SharedSettings>(std::move(*store));
    tervane_transfer::HttpTransportOptions options;
    options.ca_file = authority.ca_file();
    // The launcher's own transport, so local `file` mirrors are served as in production.
    auto transport = tervane_transfer::DefaultTransport::create(options);
    EXPECT_TRUE(transport.has_value());
    network = std::make_unique<network::Network>(
        std::make_shared<tervane_transfer::DefaultTransport>(std::move(*transport)), shared, dir.path() / "partial");
  }

  std::string second_source(Mode mode) const {
    if (mode == FrontLocal) return "file://" + mirror.root().string();
    return mirror.base_url();
  }

  tervane_testkit::TestAuthority authority;
  tervane_testkit::GameMirrorServer mirror;
  tervane_testkit::HttpServer front;
  tervane_testkit::TempDir dir;
  Endpoints endpoints;
  std::unique_ptr<network::Network> network;
};

}  // namespace tervane_core::minecraft::testing
