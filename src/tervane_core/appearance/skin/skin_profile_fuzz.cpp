// Fuzz target of the readers of what the skin servers say about a player: the game services'
// profile answer and its texture addresses, a bare texture address, a rate-limit answer's
// "retry-after", a session server's profile answer, the Base64 JSON of its "textures" property,
// and a typed skin-site address. The first byte chooses (modulo six), the rest is the text.
// A texture address is only ever taken on the texture host, with its scheme and port, under
// /texture/ and without query, fragment or user, written so that it reads back the same; skins
// are of a known model; a wait is between a second and a day; a session profile is only read
// for its own id; a skin-site root is http(s) with a host, no query, fragment or trailing slash,
// and normalises to itself; every error has a message.
#include <algorithm>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "tervane_core/appearance/skin/mojang.hpp"
#include "tervane_core/appearance/skin/session.hpp"
#include "tervane_core/appearance/skin/textures.hpp"
#include "tervane_core/appearance/skin/url_parts.hpp"
#include "tervane_io/base64.hpp"
#include "tervane_json/json.hpp"
#include "tervane_text/utf8.hpp"
#include "tervane_transfer/exchange.hpp"
#include "tervane_transfer/transport.hpp"

namespace fuzz_targets {
namespace {

namespace skin = tervane_core::appearance::skin;

constexpr std::string_view player = "914e9094dd43376aa052b63bf94389aa";

// What `client` made of `url`, held to the texture host `host`.
void check_texture_url(const skin::MojangClient& client, std::string_view host, std::string_view url) {
  const auto taken = client.texture_url(url);
  if (!taken) {
    if (taken.error().message().empty()) std::abort();
    return;
  }
  const auto allowed = skin::url_parts(host);
  const auto parts = skin::url_parts(*taken);
  if (!allowed || !parts) std::abort();
  if (parts->scheme != allowed->scheme || parts->host != allowed->host || parts->port != allowed->port || parts->user ||
      parts->query || parts->fragment || !parts->path.starts_with("/texture/"))
    std::abort();
  if (parts->text() != *taken) std::abort();
  const auto again = client.texture_url(*taken);
  if (!again || *again != *taken) std::abort();
}

// The clients here only check addresses: nothing is sent.
class NoNetwork final : public tervane_transfer::Transport {
 public:
  tervane_transfer::PendingResponse start(tervane_transfer::HttpRequest) const override { std::abort(); }
};

void check_profile(const skin::MojangClient& client, std::string_view host, std::string_view text) {
  const auto profile = skin::parse_profile(text);
  if (!profile) {
    if (profile.error().empty()) std::abort();
    return;
  }
  for (const auto& worn : profile->skins) {
    if (worn.variant != skin::SkinModel::Wide && worn.variant != skin::SkinModel::Slim) std::abort();
    check_texture_url(client, host, worn.url);
  }
  for (const auto& worn : profile->capes) check_texture_url(client, host, worn.url);
  const auto* skin = profile->active_skin();
  if (skin && (skin->state != "ACTIVE" || skin != &*std::find_if(profile->skins.begin(), profile->skins.end(),
                                                                 [](const auto& s) { return s.state == "ACTIVE"; })))
    std::abort();
  if (const auto* cape = profile->active_cape(); cape && cape->state != "ACTIVE") std::abort();
}

void check_wait(std::string_view value) {
  tervane_transfer::Reply reply;
  reply.status = 429;
  reply.headers = {{"retry-after", std::string(value)}};
  // Thu, 01 Jan 2026 00:00:00 GMT.
  const auto now = std::chrono::system_clock::time_point(std::chrono::seconds(1'767'225'600));
  const auto error = skin::rate_limited(reply, now);
  using Kind = skin::AppearanceError::Kind;
  if (error.kind() != Kind::RateLimited && error.kind() != Kind::RetryAfter) std::abort();
  if (error.kind() == Kind::RetryAfter && (error.seconds() < 1 || error.seconds() > 86'400)) std::abort();
  if (error.retry_delay() < std::chrono::seconds(1) || error.retry_delay() > std::chrono::hours(24)) std::abort();
  if (error.message().empty()) std::abort();
}

// A session profile for `player`, read for that player and for another.
void check_session_profile(std::string_view body) {
  const auto id = *tervane_core::accounts::ProfileId::parse(player);
  const auto worn = skin::session::profile_textures(body, id);
  if (!worn) {
    if (worn.error().message().empty()) std::abort();
  } else {
    if (worn->model != skin::SkinModel::Wide && worn->model != skin::SkinModel::Slim) std::abort();
    for (const auto* url : {&worn->skin_url, &worn->cape_url})
      if (*url && !tervane_text::is_valid_utf8(**url)) std::abort();
  }
  const auto other = *tervane_core::accounts::ProfileId::parse("2b3c4d5e6f708192a3b4c5d6e7f80912");
  if (skin::session::profile_textures(body, other) && worn) std::abort();
}

void check_api(std::string_view typed) {
  const auto root = skin::textures::normalize_api(typed);
  if (!root) {
    if (root.error().message().empty()) std::abort();
    return;
  }
  const auto parts = skin::url_parts(*root);
  if (!parts || (parts->scheme != "https" && parts->scheme != "http") || parts->host.empty() || parts->query ||
      parts->fragment || root->ends_with('/'))
    std::abort();
  const auto again = skin::textures::normalize_api(*root);
  if (!again || *again != *root) std::abort();
}

}  // namespace

int skin_profile_fuzz(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::string_view text(reinterpret_cast<const char*>(data) + 1, size - 1);
  const NoNetwork network;
  // The real texture host, and a test peer's with a port of its own on plain http.
  constexpr std::string_view mojang = "https://textures.minecraft.net";
  constexpr std::string_view peer = "http://127.0.0.1:8080";
  const skin::MojangClient real(network, {"https://api.minecraftservices.com", std::string(mojang)});
  const skin::MojangClient local(network, {"http://127.0.0.1:8080", std::string(peer)});
  switch (data[0] % 6) {
    case 0: check_profile(real, mojang, text); break;
    case 1:
      check_texture_url(real, mojang, text);
      check_texture_url(local, peer, text);
      break;
    case 2: check_wait(text); break;
    case 3: check_session_profile(text); break;
    case 4: {
      // The property's document inside an answer that is otherwise right.
      const auto body = std::string(R"({"id":")") + std::string(player) +
                        R"(","name":"Player_1","properties":[{"name":"textures","value":")" +
                        tervane_io::encode_base64(text) + R"("}]})";
      check_session_profile(body);
      if (skin::session::profile_textures(body, *tervane_core::accounts::ProfileId::parse(player)).has_value() !=
          tervane_json::parse(text).has_value())
        std::abort();
      break;
    }
    default: check_api(text); break;
  }
  return 0;
}

}  // namespace fuzz_targets
