// Fuzz target of the Microsoft sign-in client's reading of answers: the identity platform, Xbox
// Live, XSTS and the game services answer over the network. The first byte chooses the exchange
// (modulo three: a device-code sign-in, a refresh, the game login with its profile), the rest is
// a script of its answers (see scripted_transport.hpp). Whatever reads holds a well-formed
// profile id, an expiry not before now and pauses the clock can add; every error has a message
// of bounded size that never quotes a token an answer carried; a request carrying a secret
// never leaves the origin it was meant for.
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tervane_core/accounts/microsoft.hpp"
#include "tervane_core/accounts/scripted_transport.hpp"
#include "tervane_text/utf8.hpp"
#include "tervane_transfer/url.hpp"

namespace fuzz_targets {
namespace {

namespace accounts = tervane_core::accounts;
using accounts::fuzzing::ScriptedAnswer;

constexpr std::uint64_t now_seconds = 1'767'225'600;
constexpr std::chrono::seconds longest_pause{86'400};
constexpr std::size_t longest_message = 4096;

void check_error(const accounts::AuthError& error, bool secret_confined) {
  const auto message = error.message();
  if (message.empty() || message.size() > longest_message || !tervane_text::is_valid_utf8(message)) std::abort();
  if (secret_confined && message.find(accounts::fuzzing::planted_secret) != std::string::npos) std::abort();
}

// Each request went to one of the services, and the one after a redirect to the same origin.
void check_requests(const std::vector<std::string>& urls, const std::vector<ScriptedAnswer>& answers,
                    const tervane_core::Endpoints& endpoints) {
  const std::string services[] = {endpoints.microsoft_login, endpoints.xbox_user_auth, endpoints.xbox_xsts,
                                  endpoints.minecraft_services};
  for (std::size_t i = 0; i < urls.size(); ++i) {
    const auto origin = tervane_transfer::origin_of(urls[i]);
    if (!origin) std::abort();
    bool known = false;
    for (const auto& service : services) known = known || tervane_transfer::origin_of(service) == origin;
    if (!known) std::abort();
    if (i > 0 && i - 1 < answers.size()) {
      const auto& before = answers[i - 1];
      const bool redirect = before.status >= 300 && before.status <= 399;
      bool located = false;
      for (const auto& [name, value] : before.headers) located = located || name == "location";
      if (redirect && located && tervane_transfer::origin_of(urls[i - 1]) != origin) std::abort();
    }
  }
}

}  // namespace

int microsoft_answers_fuzz(const std::uint8_t* data, std::size_t size) {
  namespace microsoft = accounts::microsoft;
  const auto script = accounts::fuzzing::script_of(data, size);
  if (!script) return 0;
  const bool confined = script->confined;
  accounts::fuzzing::ScriptedTransport transport(script->answers);
  const tervane_core::Endpoints endpoints;
  microsoft::MicrosoftClient client(transport, endpoints, [] { return now_seconds; });
  client.client_id = "fuzz-client";
  std::chrono::steady_clock::duration elapsed{};
  client.sleep = [&](std::chrono::seconds duration, const tervane_transfer::CancellationToken&) {
    if (duration.count() < 0 || duration > longest_pause) std::abort();
    elapsed += duration;
    return true;
  };
  client.monotonic = [&] { return std::chrono::steady_clock::time_point(elapsed); };

  switch (data[0] % 3) {
    case 0: {
      const auto code = client.request_device_code();
      if (!code) {
        check_error(code.error(), confined);
        break;
      }
      const tervane_transfer::CancellationToken cancel;
      const auto tokens = client.wait_for_sign_in(*code, cancel);
      if (!tokens) check_error(tokens.error(), confined);
      break;
    }
    case 1: {
      const auto tokens = client.refresh("stored-refresh-token");
      if (!tokens) check_error(tokens.error(), confined);
      break;
    }
    default: {
      const auto login = client.minecraft_login("ms-access-token");
      if (!login) {
        check_error(login.error(), confined);
        break;
      }
      if (login->expires_at < now_seconds) std::abort();
      const auto id = accounts::ProfileId::parse(login->id.compact());
      if (!id || *id != login->id || !tervane_text::is_valid_utf8(login->name)) std::abort();
      break;
    }
  }
  check_requests(transport.urls(), script->answers, endpoints);
  return 0;
}

}  // namespace fuzz_targets
