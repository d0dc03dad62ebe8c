// Fuzz target of the Yggdrasil client's and server locator's reading of answers: an
// authentication server is any site a user typed. The first byte chooses the exchange (modulo
// six: authenticate, refresh, refresh choosing a character, validate then invalidate, locating
// the server from one of three typed addresses chosen by the byte over six), the rest is a script of
// its answers (see ../scripted_transport.hpp). A session that reads has an access token, the
// client token that was sent and well-formed character ids, and the chosen character when one
// was asked for; a located server keeps https when it was typed so and lists its API root with
// a slash; every error has a message that never quotes a token an answer carried, and a
// refusal the server's own non-blank error; no request leaves the server's origin.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

#include "tervane_core/accounts/scripted_transport.hpp"
#include "tervane_core/accounts/yggdrasil/client.hpp"
#include "tervane_core/accounts/yggdrasil/server.hpp"
#include "tervane_text/characters.hpp"
#include "tervane_text/utf8.hpp"
#include "tervane_transfer/url.hpp"

namespace fuzz_targets {
namespace {

namespace accounts = tervane_core::accounts;
namespace yggdrasil = accounts::yggdrasil;

constexpr std::string_view api_root = "https://skins.example.org/api/yggdrasil/";
constexpr std::string_view client_token = "c1e2f3a4b5c6d7e8f9a0b1c2d3e4f5a6";
constexpr std::string_view access_token = "stored-access-token";
constexpr std::string_view typed_addresses[] = {"skins.example.org", "https://skins.example.org/api/yggdrasil",
                                                "http://127.0.0.1:8080/"};

void check_error(const yggdrasil::YggdrasilError& error, bool secret_confined) {
  const auto message = error.message();
  if (message.empty() || !tervane_text::is_valid_utf8(message)) std::abort();
  if (secret_confined && message.find(accounts::fuzzing::planted_secret) != std::string::npos) std::abort();
  if (error.kind() == yggdrasil::YggdrasilError::Kind::Refused) {
    if (tervane_text::is_blank(error.text())) std::abort();
    const auto& refusal = error.refusal_message();
    if (refusal && tervane_text::is_blank(*refusal)) std::abort();
  }
}

void check_session(const yggdrasil::Session& session) {
  if (session.access_token.empty() || session.client_token != client_token) std::abort();
  const auto check_profile = [](const yggdrasil::Profile& profile) {
    const auto id = accounts::ProfileId::parse(profile.id.compact());
    if (!id || *id != profile.id || !tervane_text::is_valid_utf8(profile.name)) std::abort();
  };
  if (session.selected_profile) check_profile(*session.selected_profile);
  for (const auto& profile : session.available_profiles) check_profile(profile);
}

template <class T>
void check(const std::expected<T, yggdrasil::YggdrasilError>& result, bool secret_confined) {
  if (!result) check_error(result.error(), secret_confined);
}

}  // namespace

int yggdrasil_answers_fuzz(const std::uint8_t* data, std::size_t size) {
  const auto script = accounts::fuzzing::script_of(data, size);
  if (!script) return 0;
  const bool confined = script->confined;
  accounts::fuzzing::ScriptedTransport transport(script->answers);
  const yggdrasil::YggdrasilClient client(transport, api_root);
  const yggdrasil::Profile character{"Player_1", *accounts::ProfileId::parse("914e9094dd43376aa052b63bf94389aa")};

  std::optional<std::string> origin = tervane_transfer::origin_of(api_root);
  switch (data[0] % 6) {
    case 0: {
      const auto session = client.authenticate("player@example.org", "hunter2-password", client_token);
      check(session, confined);
      if (session) check_session(*session);
      // A refused name or password is told as such.
      if (!session && session.error().kind() == yggdrasil::YggdrasilError::Kind::Refused &&
          session.error().text() == "ForbiddenOperationException")
        std::abort();
      break;
    }
    case 1:
    case 2: {
      const bool choose = data[0] % 6 == 2;
      const auto session = client.refresh(access_token, client_token, choose ? std::optional(character) : std::nullopt);
      check(session, confined);
      if (session) check_session(*session);
      if (session && choose) {
        const auto& selected = session->selected_profile;
        if (!selected || selected->id != character.id) std::abort();
      }
      break;
    }
    case 3: {
      check(client.validate(access_token, client_token), confined);
      check(client.invalidate(access_token, client_token), confined);
      break;
    }
    default: {
      const auto typed = typed_addresses[(data[0] / 6) % std::size(typed_addresses)];
      const bool secure = !typed.starts_with("http://");
      const auto server = yggdrasil::locate_server(transport, typed);
      check(server, confined);
      if (server) {
        if (!server->address.ends_with('/') || !tervane_transfer::origin_of(server->address)) std::abort();
        if (secure && server->is_insecure()) std::abort();
        const auto& name = server->name;
        if (name && tervane_text::is_blank(*name)) std::abort();
      }
      // The typed address and at most the one it names; https kept when typed so.
      if (transport.urls().size() > 2) std::abort();
      for (const auto& url : transport.urls())
        if (secure && !url.starts_with("https://")) std::abort();
      origin.reset();
      break;
    }
  }
  if (origin) {
    for (const auto& url : transport.urls())
      if (tervane_transfer::origin_of(url) != origin) std::abort();
  }
  return 0;
}

}  // namespace fuzz_targets
