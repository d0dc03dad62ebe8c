// For the review tool's `--places`: a game server's status endpoint on loopback (the test kit's)
// that answers every ping with a version, players, a two-line coloured message of the day, an
// icon, and the round trip.
#pragma once

#include <cstdint>
#include <string>

#include "tervane_core/worlds/multiplayer/ping.hpp"
#include "tervane_testkit/status_server.hpp"

namespace tervane_app::review {

class StatusPeer {
 public:
  // `favicon`: a "data:image/png;base64," address, or empty for none.
  explicit StatusPeer(const std::string& favicon)
      : server_([favicon](int fd) {
          tervane_testkit::read_frame(fd);  // handshake
          tervane_testkit::read_frame(fd);  // status request
          std::string json = R"({"version": {"name": "Paper 1.21.4", "protocol": 769},
            "players": {"online": 12, "max": 64},
            "description": "\u00a76\u00a7lLoopback SMP \u00a7r\u00a77survival \u00a78\u00b7 \u00a7aopen\n\u00a7bseason 4 \u00a7kab\u00a7r \u00a7fnew spawn")";
          if (!favicon.empty()) json += R"(, "favicon": ")" + favicon + "\"";
          json += "}";
          answer(fd, 0x00, {json.begin(), json.end()});
          const auto ping = tervane_testkit::read_frame(fd);
          if (!ping.empty()) tervane_testkit::send_all(fd, tervane_core::worlds::multiplayer::ping::packet(ping));
        }) {}

  std::string address() const { return "127.0.0.1:" + std::to_string(server_.port()); }

 private:
  static void answer(int fd, std::uint8_t id, const tervane_testkit::Bytes& text) {
    tervane_testkit::Bytes body = {id};
    tervane_core::worlds::multiplayer::ping::write_varint(body, static_cast<std::uint32_t>(text.size()));
    body.insert(body.end(), text.begin(), text.end());
    tervane_testkit::send_all(fd, tervane_core::worlds::multiplayer::ping::packet(body));
  }

  tervane_testkit::StatusServer server_;
};

}  // namespace tervane_app::review
