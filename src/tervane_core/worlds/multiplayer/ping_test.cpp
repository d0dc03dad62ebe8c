/*
 * Checks the server ping from address parsing down to the bytes on the wire. The steps that need
 * no connection, such as number encoding, length caps, status documents and icons, are called
 * directly, while the exchanges run probe against a local server whose handler plays the other
 * side. A handler for the current protocol reads two frames, answers with a status frame and
 * returns the ping's bytes; a legacy one reads raw bytes and answers with a single text. Whatever
 * a handler captures is declared ahead of its server, so it outlives the server.
 */
#include "tervane_core/worlds/multiplayer/ping.hpp"

#include <algorithm>

#include <gtest/gtest.h>

#include "tervane_core/worlds/detail/pictures.hpp"
#include "tervane_testkit/status_server.hpp"
#include "tervane_io/base64.hpp"

namespace tervane_core::worlds::multiplayer::ping {
namespace {

using namespace std::chrono_literals;
using namespace std::string_view_literals;
using tervane_testkit::Bytes;
using tervane_testkit::read_exact;
using tervane_testkit::read_frame;
using tervane_testkit::send_all;
using tervane_testkit::StatusServer;

Bytes bytes_of(std::string_view text) { return Bytes(text.begin(), text.end()); }

// Builds a whole status answer: packet id 0, the text's length, then the text, with packet()
// putting the frame's length in front. For {} the bytes are 04 00 02 7B 7D.
Bytes status_frame(std::string_view json) {
  Bytes body;
  write_varint(body, 0);
  write_varint(body, static_cast<std::uint32_t>(json.size()));
  body.insert(body.end(), json.begin(), json.end());
  return packet(body);
}

// Reads the handshake and the status request; the handshake's body is kept in `handshake`.
bool read_request(int fd, Bytes* handshake = nullptr) {
  // read_frame strips the length, so what is kept starts at the packet id. An empty result counts
  // as a failed read and leaves the caller's buffer as it was.
  auto first = read_frame(fd);
  if (first.empty()) return false;
  if (handshake) *handshake = first;
  // The status request has no fields, so its frame holds just the packet id.
  return read_frame(fd) == Bytes{0x00};
}

// Sends the ping's bytes back unchanged, which makes a valid pong because the payload must match.
// A short read sends nothing.
void echo_pong(int fd) {
  // Ten bytes are the whole frame: one of length, one of packet id and eight of payload.
  std::uint8_t pong[10];
  if (read_exact(fd, pong, sizeof pong)) send_all(fd, Bytes(pong, pong + sizeof pong));
}

// Waits until the client hangs up.
void linger(int fd) {
  std::uint8_t sink[256];
  // Both an orderly hang-up (0) and an error (-1) end the loop.
  while (::recv(fd, sink, sizeof sink, 0) > 0) {
  }
}

// Probes by address literal, which keeps the SRV lookup out of these tests. The default value
// needs its ping:: prefix, since a bare name there would mean the parameter itself.
std::expected<ServerStatus, PingError> ping_local(const StatusServer& server,
                                                  std::optional<ProtocolVersion> protocol = std::nullopt,
                                                  std::chrono::milliseconds deadline = ping::deadline) {
  return probe("127.0.0.1", server.port(), protocol, {.deadline = deadline});
}

TEST(PingAddress, reads_the_forms_a_player_types) {
  using Parsed = std::pair<std::string, std::uint16_t>;
  struct Case {
    std::string_view text;
    std::optional<Parsed> parsed;
  };
  // Spaces around the text, a plus sign and leading zeros are accepted, so ":+00080" is port 80. A
  // bare ::1 is taken whole as the host instead of being split at a colon. Text after a closing
  // bracket is ignored unless it begins with a colon, and then a port must follow. Port 0 passes,
  // 65536 does not.
  const std::vector<Case> cases = {
      {"play.example.org", Parsed{"play.example.org", 25565}},
      {"  play.example.org:+00080 ", Parsed{"play.example.org", 80}},
      {"host:0", Parsed{"host", 0}},
      {"[::1]", Parsed{"::1", 25565}},
      {"[::1]:25570", Parsed{"::1", 25570}},
      {"[::1]x", Parsed{"::1", 25565}},
      {"::1", Parsed{"::1", 25565}},
      {"[::1]:", std::nullopt},
      {"[::1", std::nullopt},
      {"[]", std::nullopt},
      {"host:", std::nullopt},
      {":25565", std::nullopt},
      {"host:+", std::nullopt},
      {"host:-1", std::nullopt},
      {"host:65536", std::nullopt},
      {"", std::nullopt},
      {"   ", std::nullopt},
  };
  for (const auto& c : cases) {
    const auto parsed = parse_address(c.text);
    if (c.parsed) {
      // A refused address compares unequal to the expected pair, so it fails here without a
      // separate check.
      EXPECT_EQ(parsed, *c.parsed) << c.text;
    } else {
      EXPECT_EQ(parsed.error().message(), "the address is not valid") << c.text;
    }
  }
}

TEST(PingWire, encodes_numbers_lengths_and_legacy_texts) {
  Bytes out;
  // Seven bits go into each byte, lowest first, with the top bit set while more follow. Thirty-two
  // ones fill four bytes (28 bits) and leave four bits for the last, 0x0F.
  write_varint(out, 0xFFFF'FFFF);
  EXPECT_EQ(out, (Bytes{0xFF, 0xFF, 0xFF, 0xFF, 0x0F}));
  EXPECT_EQ(packet(Bytes{0x00}), (Bytes{0x01, 0x00}));
  // The cap is inclusive: a length equal to largest_frame passes and one more is refused.
  EXPECT_EQ(capped(98'311, largest_frame, too_long), 98'311u);
  EXPECT_EQ(capped(98'312, largest_frame, too_long).error().message(),
            "unexpected answer from the server: the status is too long");
  // A length with its top bit set is negative as a signed 32-bit number, so it is refused even
  // when the cap itself would admit it.
  EXPECT_FALSE(capped(0x8000'0000, 0xFFFF'FFFF, too_long).has_value());
  Bytes legacy;
  // The two-byte length counts UTF-16 units, not characters or bytes. U+1F600 lies past 0xFFFF and
  // becomes the pair D83D DE00, so two characters give a length of 3 and six bytes of text, high
  // byte first.
  write_legacy(legacy, "A\U0001F600");
  EXPECT_EQ(legacy, (Bytes{0x00, 0x03, 0x00, 'A', 0xD8, 0x3D, 0xDE, 0x00}));
}

// Gives the Base64 of a real 4 x 4 picture without the data URL prefix, so each test can put its
// own media type in front.
std::string favicon_data() {
  const detail::RgbaPicture picture{4, 4, Bytes(4 * 4 * 4, 0x40)};
  const auto png = *detail::encode_png(picture);
  return tervane_io::encode_base64(png);
}

TEST(PingStatus, reads_the_status_document) {
  const std::string json = R"({"version": {"name": "\u00a7aPaper \u00a7l1.20\u00a7", "protocol": 763},
    "players": {"online": 3, "max": 20}, "description": {"text": "Hi", "color": "red"},
    "favicon": "  data:image/png;base64,)" +
                           favicon_data() + R"(  "})";
  auto status = read_status(bytes_of(json));
  ASSERT_TRUE(status.has_value());
  EXPECT_EQ(status->version_name, "Paper 1.20");
  EXPECT_EQ(status->players_online, 3u);
  EXPECT_EQ(status->players_max, 20u);
  ASSERT_EQ(status->motd.spans().size(), 1u);
  EXPECT_EQ(status->motd.spans()[0].style.color, 0xFF5555u);
  ASSERT_TRUE(status->favicon.has_value());
  EXPECT_EQ(status->favicon->width, 4u);
  // Parsing a document times nothing; the round trip can only come from a live exchange.
  EXPECT_FALSE(status->ping_ms.has_value());
}

TEST(PingStatus, a_favicon_past_64_KiB_or_256_pixels_gives_no_icon) {
  const auto png = [](std::uint32_t edge, std::size_t padded_to) {
    // One flat colour compresses well: 256 x 256 x 4 is 262,144 raw bytes, yet that picture still
    // passes the 65,536-byte limit. The larger edges are therefore refused for their pixels, not
    // their size.
    auto bytes = *detail::encode_png({edge, edge, Bytes(std::size_t{edge} * edge * 4, 0x40)});
    if (bytes.size() < padded_to) bytes.resize(padded_to, 0);  // trailing bytes after the picture
    return bytes;
  };
  const struct {
    std::uint32_t edge;
    std::size_t size;
    bool icon;
  } cases[] = {{4, 65'536, true}, {4, 66'560, false}, {256, 0, true}, {257, 0, false}, {300, 0, false}};
  for (const auto& c : cases) {
    const auto bytes = png(c.edge, c.size);
    EXPECT_EQ(decode_favicon(bytes).has_value(), c.icon) << c.edge << " px, " << bytes.size() << " bytes";
    const auto status = read_status(bytes_of(R"({"favicon": "data:image/png;base64,)" +
                                              tervane_io::encode_base64(bytes) + R"("})"));
    // A refused icon costs only the icon; the rest of the document must still be read.
    ASSERT_TRUE(status.has_value());
    EXPECT_EQ(status->favicon.has_value(), c.icon) << c.edge << " px, " << bytes.size() << " bytes";
  }
}

TEST(PingStatus, malformed_members_are_left_out) {
  // Each member is wrong in its own way: a negative count, a fraction, a number for a name, and a
  // JPEG label. The favicon's payload is a valid PNG, so the media type alone must rule it out.
  auto status = read_status(bytes_of(
      R"({"players": {"online": -1, "max": 20.5}, "version": {"name": 5},
          "favicon": "data:image/jpeg;base64,)" +
      favicon_data() + R"("})"));
  ASSERT_TRUE(status.has_value());
  EXPECT_FALSE(status->players_online || status->players_max || status->version_name || status->favicon);
  EXPECT_TRUE(status->motd.empty());
  // Wrong members are tolerated, but text that does not parse as JSON fails the whole status.
  EXPECT_EQ(read_status(bytes_of("{oops")).error().message(),
            "unexpected answer from the server: the status is not JSON");
}

TEST(PingProbe, talks_the_status_protocol) {
  Bytes handshake;
  StatusServer server([&](int fd) {
    // The handshake is stored before the answer goes out, so it is complete by the time a
    // successful ping returns.
    if (!read_request(fd, &handshake)) return;
    send_all(fd, status_frame(R"({"description": "A \u00a7cServer", "players": {"online": 1, "max": 8}})"));
    echo_pong(fd);
  });
  auto status = ping_local(server);
  ASSERT_TRUE(status.has_value()) << status.error().message();
  EXPECT_EQ(status->players_online, 1u);
  EXPECT_TRUE(status->ping_ms.has_value());
  // Packet id 0, protocol -1 (unknown), the host and port as typed, next state 1.
  Bytes expected = {0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0x0F, 9};
  for (const char c : std::string_view("127.0.0.1")) expected.push_back(static_cast<std::uint8_t>(c));
  // The port goes high byte first; 25565 would be 63 DD.
  expected.push_back(static_cast<std::uint8_t>(server.port() >> 8));
  expected.push_back(static_cast<std::uint8_t>(server.port()));
  expected.push_back(0x01);
  EXPECT_EQ(handshake, expected);
}

TEST(PingProbe, sends_the_known_protocol_number) {
  Bytes handshake;
  StatusServer server([&](int fd) {
    if (!read_request(fd, &handshake)) return;
    send_all(fd, status_frame("{}"));
    echo_pong(fd);
  });
  ASSERT_TRUE(ping_local(server, ProtocolVersion{340, false}).has_value());
  // Guards the iterators below, which reach three bytes into the handshake.
  ASSERT_GE(handshake.size(), 3u);
  // The number follows the packet id. 340 is 2 x 128 + 84, so the low seven bits 0x54 get the
  // continuation bit and become D4, and 02 follows.
  EXPECT_EQ(Bytes(handshake.begin() + 1, handshake.begin() + 3), (Bytes{0xD4, 0x02}));
}

TEST(PingProbe, hostile_answers_end_with_a_clear_error) {
  struct Case {
    const char* what;
    Bytes answer;
    std::string text;
  };
  // Five bytes already cover 32 bits, so a fifth byte that asks for a sixth is an error.
  Bytes six_byte_number = {0x80, 0x80, 0x80, 0x80, 0x80, 0x01};
  Bytes huge_frame;
  // Only the length is sent, so the refusal has to come from the number itself and not from
  // reading a body.
  write_varint(huge_frame, largest_frame + 1);
  Bytes negative_frame;
  write_varint(negative_frame, 0xFFFF'FFFF);
  // The frame's five bytes are the id, a text length of 16 and three letters, so the text claims
  // more than the frame holds.
  Bytes short_frame = {0x05, 0x00, 0x10, 'a', 'b', 'c'};
  Bytes wrong_id = {0x03, 0x01, 0x01, 'x'};
  // The frame promises six bytes but fewer are sent. The cap error is still expected, so the
  // text's length must be checked before the rest of the frame is awaited.
  Bytes text_past_cap = {0x06, 0x00};
  write_varint(text_past_cap, largest_text + 1);
  const std::vector<Case> cases = {
      {"six-byte length", six_byte_number, "unexpected answer from the server: a number is too long"},
      {"frame over its cap", huge_frame, "unexpected answer from the server: the status is too long"},
      {"negative frame", negative_frame, "unexpected answer from the server: the status is too long"},
      {"text over its cap", text_past_cap, "unexpected answer from the server: the status is too long"},
      {"text past the frame", short_frame, "could not reach the server: the status frame ended early"},
      {"not a status packet", wrong_id, "unexpected answer from the server: not a status packet"},
      {"not JSON", status_frame("<html>"), "unexpected answer from the server: the status is not JSON"},
      {"nothing", {}, "could not reach the server: the server closed the connection"},
  };
  for (const auto& c : cases) {
    StatusServer server([&](int fd) {
      if (read_request(fd)) send_all(fd, c.answer);
    });
    auto status = ping_local(server, std::nullopt, 2s);
    ASSERT_FALSE(status.has_value()) << c.what;
    EXPECT_EQ(status.error().message(), c.text) << c.what;
  }
}

TEST(PingProbe, takes_the_largest_status_text) {
  // The JSON around the text takes 19 characters, 17 before it and 2 after, so the document is
  // exactly largest_text bytes long.
  std::string json = R"({"description": ")" + std::string(largest_text - 19, 'x') + R"("})";
  ASSERT_EQ(json.size() + 3, largest_text + 3);
  StatusServer server([&](int fd) {
    if (!read_request(fd)) return;
    // The body is put together by hand because status_frame leaves no room for extra bytes inside
    // the frame.
    Bytes body = {0x00};
    write_varint(body, largest_text);
    body.insert(body.end(), json.begin(), json.end());
    body.resize(body.size() + 4, 0);  // left-over bytes in the frame are skipped
    send_all(fd, packet(body));
    echo_pong(fd);
  });
  auto status = ping_local(server);
  ASSERT_TRUE(status.has_value()) << status.error().message();
  // The document is accepted at full length, but the description is cut to motd_limit.
  EXPECT_EQ(status->motd.spans()[0].text.size(), motd_limit);
}

TEST(PingProbe, a_wrong_pong_leaves_only_the_round_trip_out) {
  StatusServer server([&](int fd) {
    if (!read_request(fd)) return;
    send_all(fd, status_frame(R"({"players": {"online": 2, "max": 4}})"));
    std::uint8_t pong[10];
    if (!read_exact(fd, pong, sizeof pong)) return;
    // Flips one bit in the last payload byte. Length and packet id stay right, so only the
    // comparison of the payload can reject this pong.
    pong[9] ^= 1;
    send_all(fd, Bytes(pong, pong + sizeof pong));
  });
  auto status = ping_local(server);
  ASSERT_TRUE(status.has_value());
  EXPECT_EQ(status->players_max, 4u);
  EXPECT_FALSE(status->ping_ms.has_value());
}

TEST(PingProbe, a_silent_or_slow_server_runs_out_of_time) {
  // Keeping the connection open matters: if the handler returned, the client would see a closed
  // connection instead of a timeout.
  StatusServer silent([&](int fd) { linger(fd); });
  EXPECT_EQ(ping_local(silent, std::nullopt, 200ms).error().message(), "the server did not answer in time");
  // One byte now and then never finishes a frame before the deadline.
  StatusServer trickle([&](int fd) {
    if (!read_request(fd)) return;
    send_all(fd, {0x80});
    linger(fd);
  });
  EXPECT_EQ(ping_local(trickle, std::nullopt, 200ms).error().kind(), PingError::Kind::Timeout);
}

TEST(PingProbe, a_closed_port_cannot_be_reached) {
  std::uint16_t port = 0;
  {
    // The inner scope ends the server before the probe, which leaves a port number with no
    // listener. The error must then be Io, not Timeout.
    StatusServer gone([](int) {});
    port = gone.port();
  }
  auto status = probe("127.0.0.1", port, std::nullopt, {.deadline = 2s});
  ASSERT_FALSE(status.has_value());
  EXPECT_EQ(status.error().kind(), PingError::Kind::Io);
}

// Builds a legacy answer: 0xFF, the count of UTF-16 units in two bytes, then the units, all high
// byte first. "Hi" becomes FF 00 02 00 48 00 69. The count is cut to 16 bits, so a text must stay
// below 65,536 units.
Bytes legacy_answer(std::u16string_view text) {
  Bytes out = {0xFF, static_cast<std::uint8_t>(text.size() >> 8), static_cast<std::uint8_t>(text.size())};
  for (const char16_t unit : text) {
    out.push_back(static_cast<std::uint8_t>(unit >> 8));
    out.push_back(static_cast<std::uint8_t>(unit));
  }
  return out;
}

TEST(PingLegacy, sends_the_request_of_the_game_version) {
  struct Case {
    std::uint32_t number;
    // The full request is 54 bytes: three fixed ones, the channel's length (2) and its 11 units
    // (22), the remainder's length (2), the protocol (1), the host's length (2), its nine units
    // (18) and the port (4).
    std::size_t size;
    Bytes start;
  };
  // 1.6.4: the full request with the channel; 1.6 and 1.5.2: FE 01; 1.3.2: FE alone.
  const std::vector<Case> cases = {
      {78, 3 + 2 + 22 + 2 + 1 + 2 + 18 + 4, {0xFE, 0x01, 0xFA, 0x00, 0x0B, 0x00, 'M'}},
      {72, 2, {0xFE, 0x01}},
      {61, 2, {0xFE, 0x01}},
      {39, 1, {0xFE}},
  };
  for (const auto& c : cases) {
    Bytes request;
    StatusServer server([&](int fd) {
      // A request shorter than this leaves read_exact unsatisfied, so no answer goes out and the
      // ping fails.
      request.resize(c.size);
      if (!read_exact(fd, request.data(), request.size())) return;
      // The fields are split by zero units. The sv suffix keeps them; a view made from a plain
      // pointer would stop at the first one.
      send_all(fd, legacy_answer(u"\u00A71\u0000"
                                 u"78\u0000"
                                 u"1.6.4\u0000"
                                 u"\u00A7cHi\u0000"
                                 u"3\u0000"
                                 u"20"sv));
    });
    auto status = ping_local(server, ProtocolVersion{c.number, true});
    ASSERT_TRUE(status.has_value()) << c.number << ": " << status.error().message();
    EXPECT_EQ(Bytes(request.begin(), request.begin() + static_cast<std::ptrdiff_t>(c.start.size())), c.start);
    EXPECT_EQ(status->version_name, "1.6.4");
    EXPECT_EQ(status->players_online, 3u);
    EXPECT_EQ(status->players_max, 20u);
    ASSERT_EQ(status->motd.spans().size(), 1u);
    EXPECT_EQ(status->motd.spans()[0].style.color, 0xFF5555u);
    EXPECT_FALSE(status->ping_ms.has_value());
    if (c.number == 78) {
      // After the channel: the remainder's length, the protocol byte, the host, the port.
      EXPECT_EQ(request[27], 0x00);
      // The remainder is 25 bytes: protocol 1, host length 2, host 18 and port 4.
      EXPECT_EQ(request[28], 7 + 18);
      EXPECT_EQ(request[29], 78);
    }
  }
}

TEST(PingLegacy, the_version_name_loses_its_formatting_codes) {
  StatusServer server([&](int fd) {
    // Protocol 72 sends the two-byte request, FE 01.
    Bytes request(2);
    if (!read_exact(fd, request.data(), request.size())) return;
    send_all(fd, legacy_answer(u"\u00A71\u0000"
                               u"74\u0000"
                               u"1.6.4 \u00A7aSpigot\u00A7\u0000"
                               u"A server\u0000"
                               u"1\u0000"
                               u"8"sv));
  });
  auto status = ping_local(server, ProtocolVersion{72, true});
  ASSERT_TRUE(status.has_value()) << status.error().message();
  EXPECT_EQ(status->version_name, "1.6.4 Spigot");
}

TEST(PingLegacy, reads_the_oldest_answers_and_refuses_others) {
  {
    StatusServer server([&](int fd) {
      // Protocol 30 sends a single byte. The answer then has no marker or version, just
      // description, online and maximum parted by section signs.
      std::uint8_t b = 0;
      if (read_exact(fd, &b, 1)) send_all(fd, legacy_answer(u"A server\u00A73\u00A720"));
    });
    auto status = ping_local(server, ProtocolVersion{30, true});
    ASSERT_TRUE(status.has_value());
    EXPECT_FALSE(status->version_name.has_value());
    EXPECT_EQ(status->players_online, 3u);
    EXPECT_EQ(status->players_max, 20u);
  }
  // The second answer announces 0x8000 units and sends none, so the header alone must be enough to
  // refuse it.
  const std::vector<std::pair<Bytes, std::string>> hostile = {
      {{0x00}, "unexpected answer from the server: not a legacy status"},
      {{0xFF, 0x80, 0x00}, "unexpected answer from the server: the status is too long"},
  };
  for (const auto& [answer, text] : hostile) {
    StatusServer server([&](int fd) {
      std::uint8_t b = 0;
      if (read_exact(fd, &b, 1)) send_all(fd, answer);
    });
    EXPECT_EQ(ping_local(server, ProtocolVersion{30, true}).error().message(), text);
  }
}

TEST(PingLegacy, a_host_too_long_for_the_request_is_refused_before_connecting) {
  // In UTF-16 the host takes 80,000 bytes, more than the request's two-byte remainder length can
  // express. Port 25566 is not the default, so no SRV lookup comes first.
  EXPECT_EQ(probe(std::string(40'000, 'a'), 25566, ProtocolVersion{78, true}).error().kind(),
            PingError::Kind::InvalidAddress);
}

TEST(PingSrv, follows_the_record_but_announces_the_address_as_typed) {
  Bytes handshake;
  StatusServer server([&](int fd) {
    if (!read_request(fd, &handshake)) return;
    send_all(fd, status_frame("{}"));
    echo_pong(fd);
  });
  tervane_testkit::SrvServer dns("127.0.0.1.", server.port());
  // A host name with the default port is what sets off the SRV lookup; the record then leads to
  // the local server's real port.
  auto status = probe("play.test", 25565, std::nullopt, {.deadline = 4s, .dns_servers = dns.address()});
  ASSERT_TRUE(status.has_value()) << status.error().message();
  EXPECT_EQ(dns.asked().front(), "_minecraft._tcp.play.test");
  // The handshake carries play.test and 63 DD, which is 25565, and not the target and port from
  // the record.
  Bytes expected = {0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0x0F, 9, 'p', 'l', 'a', 'y', '.', 't', 'e', 's', 't', 0x63, 0xDD, 1};
  EXPECT_EQ(handshake, expected);
  // Another port, or an address literal, connects directly.
  EXPECT_FALSE(probe("play.test", 25566, std::nullopt, {.deadline = 1s, .dns_servers = dns.address()}).has_value());
  const auto asked = dns.asked();
  // SRV names start with an underscore, while ordinary address lookups do not. The single match
  // belongs to the first probe, so the second one asked for no record.
  EXPECT_EQ(std::count_if(asked.begin(), asked.end(), [](const std::string& name) { return name.starts_with("_"); }),
            1);
}

}  // namespace
}  // namespace tervane_core::worlds::multiplayer::ping
