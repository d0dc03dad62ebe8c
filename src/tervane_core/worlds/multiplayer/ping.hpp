// The game's server list ping: a server's version, players, message of the day, icon and round
// trip, through the SRV record of the address, then the status protocol (or the legacy ping of
// the game before 1.7).
//
//   auto [host, port] = *ping::parse_address("play.example.org");     // port 25565
//   auto status = ping::probe(host, port, protocol_version("1.20.1", versions));
//
// One deadline (5 seconds) covers the look-ups, the connect and the whole exchange. Lengths a
// server sends are checked against their caps before any buffer is sized from them, so a
// hostile server costs at most about 100 KB and the deadline.
#pragma once

#include <chrono>
#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "tervane_core/error.hpp"
#include "tervane_core/worlds/multiplayer/motd.hpp"
#include "tervane_core/worlds/multiplayer/protocol.hpp"
#include "tervane_image/picture.hpp"

namespace tervane_core::worlds::multiplayer {

struct ServerStatus {
  // Without its formatting codes.
  std::optional<std::string> version_name;
  std::optional<std::uint32_t> players_online;
  std::optional<std::uint32_t> players_max;
  Motd motd;
  std::optional<tervane_image::RgbaPicture> favicon;
  // Round trip in whole milliseconds; only the status protocol measures it.
  std::optional<std::uint64_t> ping_ms;

  bool operator==(const ServerStatus&) const = default;
};

class PingError {
 public:
  enum class Kind : std::uint8_t { InvalidAddress, Timeout, Io, Unexpected };

  static PingError invalid_address() { return PingError(Kind::InvalidAddress, {}); }
  static PingError timeout() { return PingError(Kind::Timeout, {}); }
  static PingError io(std::string text) { return PingError(Kind::Io, std::move(text)); }
  // `detail`: one of the fixed texts below.
  static PingError unexpected(std::string_view detail) { return PingError(Kind::Unexpected, std::string(detail)); }

  Kind kind() const noexcept { return kind_; }
  const std::string& detail() const noexcept { return detail_; }
  std::string message() const;

 private:
  PingError(Kind kind, std::string detail) : kind_(kind), detail_(std::move(detail)) {}
  Kind kind_;
  std::string detail_;
};

namespace ping {

inline constexpr std::uint16_t default_port = 25565;
inline constexpr std::chrono::milliseconds deadline{5000};
inline constexpr std::string_view srv_prefix = "_minecraft._tcp.";
inline constexpr std::size_t longest_varint = 5;
inline constexpr std::uint32_t largest_frame = 98'311;
inline constexpr std::uint32_t largest_text = 98'301;
inline constexpr std::uint32_t largest_legacy = 32'767;
inline constexpr std::uint8_t legacy_high_protocol = 74;

// A server's icon is chosen by whoever runs it: larger pictures give no icon.
inline constexpr std::size_t favicon_bytes_limit = 65'536;
inline constexpr std::uint32_t favicon_edge_limit = 256;

inline constexpr std::string_view not_json = "the status is not JSON";
inline constexpr std::string_view too_long = "the status is too long";
inline constexpr std::string_view number_too_long = "a number is too long";
inline constexpr std::string_view not_status = "not a status packet";
inline constexpr std::string_view not_legacy = "not a legacy status";

struct ProbeOptions {
  std::chrono::milliseconds deadline = ping::deadline;
  // DNS servers as "address:port" separated by commas; empty: the system's configuration.
  std::string dns_servers = {};
};

// Host and port of an address as typed: "host", "host:port", "[v6]" or "[v6]:port".
std::expected<std::pair<std::string, std::uint16_t>, PingError> parse_address(std::string_view address);

// The whole network part under one deadline; `protocol` none sends -1 in the handshake.
std::expected<ServerStatus, PingError> probe(const std::string& host, std::uint16_t port,
                                             std::optional<ProtocolVersion> protocol, const ProbeOptions& options = {});

void write_varint(std::vector<std::uint8_t>& out, std::uint32_t value);
// The body framed by its VarInt length.
std::vector<std::uint8_t> packet(std::span<const std::uint8_t> body);
// A received length when it is neither negative nor above `cap`; else `Unexpected` with `detail`.
std::expected<std::uint32_t, PingError> capped(std::uint32_t length, std::uint32_t cap, std::string_view detail);
// The text's UTF-16 length (65,535 when longer) as 16-bit big-endian, then its UTF-16BE units.
void write_legacy(std::vector<std::uint8_t>& out, std::string_view text);
// The icon of a status answer: at most 64 KiB of picture bytes and 256 x 256 pixels, else none.
std::optional<tervane_image::RgbaPicture> decode_favicon(std::span<const std::uint8_t> bytes);
// The status document of the status protocol.
std::expected<ServerStatus, PingError> read_status(std::span<const std::uint8_t> bytes);

}  // namespace ping
}  // namespace tervane_core::worlds::multiplayer

template <>
struct tervane_core::WrappedErrorKind<tervane_core::worlds::multiplayer::PingError> {
  static constexpr auto value = tervane_core::ServiceError::Kind::Ping;
};
