#include "tervane_testkit/fake_microsoft.hpp"

#include <map>
#include <mutex>

#include "tervane_json/json.hpp"

namespace tervane_testkit {
namespace {

std::string json_text(const std::string& text) { return tervane_json::write_compact(text).value_or("\"\""); }

int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

std::string form_decode(std::string_view text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '+') {
      out += ' ';
    } else if (text[i] == '%' && i + 2 < text.size() && hex_value(text[i + 1]) >= 0 && hex_value(text[i + 2]) >= 0) {
      out += static_cast<char>(hex_value(text[i + 1]) * 16 + hex_value(text[i + 2]));
      i += 2;
    } else {
      out += text[i];
    }
  }
  return out;
}

std::map<std::string, std::string> form_fields(std::string_view body) {
  std::map<std::string, std::string> out;
  while (!body.empty()) {
    auto amp = body.find('&');
    auto pair = body.substr(0, amp);
    auto eq = pair.find('=');
    out[form_decode(pair.substr(0, eq))] = eq == std::string_view::npos ? "" : form_decode(pair.substr(eq + 1));
    body = amp == std::string_view::npos ? std::string_view() : body.substr(amp + 1);
  }
  return out;
}

HttpResponse json(int status, std::string body) {
  return HttpResponse::text(status, std::move(body)).with_header("content-type", "application/json");
}

HttpResponse oauth_error(const std::string& code) {
  return json(400, R"({"error":)" + json_text(code) + R"(,"error_description":"scripted"})");
}

}  // namespace

struct FakeMicrosoft::State {
  mutable std::mutex mutex;
  std::vector<std::string> polls;
  std::size_t next_poll = 0;
  std::optional<std::uint64_t> interval = 5;
  std::uint64_t expires_in = 900;
  std::optional<std::uint64_t> user_xerr;
  std::optional<std::uint64_t> xsts_xerr;
  std::string profile_id = "914e9094dd43376aa052b63bf94389aa";
  std::string profile_name = "Player_1";
  std::uint64_t grants = 0;
  std::string access_token;
  std::string refresh_token;

  const std::string device_code = "ms-secret-device-code";
  const std::string user_token = "ms-secret-xbl-user-token";
  const std::string xsts_token = "ms-secret-xsts-token";
  const std::string game_token = "ms-secret-minecraft-token";

  // Called with the mutex held.
  HttpResponse grant() {
    ++grants;
    access_token = "ms-secret-access-" + std::to_string(grants);
    refresh_token = "ms-secret-refresh-" + std::to_string(grants);
    return json(200,
                R"({"token_type":"Bearer","scope":"XboxLive.signin offline_access","expires_in":3600,"access_token":)" +
                    json_text(access_token) + R"(,"refresh_token":)" + json_text(refresh_token) + "}");
  }
};

FakeMicrosoft::FakeMicrosoft(HttpServer& server) : state_(std::make_shared<State>()) {
  auto state = state_;
  server.route("POST", "/consumers/oauth2/v2.0/devicecode", [state](const HttpRequest& request) {
    auto fields = form_fields(request.body);
    if (fields["scope"] != "XboxLive.signin offline_access" || fields["client_id"].empty()) {
      return oauth_error("invalid_request");
    }
    std::lock_guard lock(state->mutex);
    std::string body = R"({"device_code":)" + json_text(state->device_code) +
                       R"(,"user_code":"ABCD-EFGH","verification_uri":"https://www.microsoft.com/link","expires_in":)" +
                       std::to_string(state->expires_in);
    if (state->interval) body += R"(,"interval":)" + std::to_string(*state->interval);
    body += R"(,"message":"To sign in, use a web browser."})";
    return json(200, body);
  });

  server.route("POST", "/consumers/oauth2/v2.0/token", [state](const HttpRequest& request) {
    auto fields = form_fields(request.body);
    std::lock_guard lock(state->mutex);
    if (fields["grant_type"] == "urn:ietf:params:oauth:grant-type:device_code") {
      if (fields["device_code"] != state->device_code) return oauth_error("bad_verification_code");
      if (state->next_poll < state->polls.size()) return oauth_error(state->polls[state->next_poll++]);
      return state->grant();
    }
    if (fields["grant_type"] == "refresh_token") {
      if (state->refresh_token.empty() || fields["refresh_token"] != state->refresh_token)
        return oauth_error("invalid_grant");
      return state->grant();
    }
    return oauth_error("unsupported_grant_type");
  });

  server.route("POST", "/user/authenticate", [state](const HttpRequest& request) {
    auto body = tervane_json::parse(request.body);
    std::lock_guard lock(state->mutex);
    if (state->user_xerr) {
      return json(401,
                  R"({"Identity":"0","XErr":)" + std::to_string(*state->user_xerr) + R"(,"Message":"","Redirect":""})");
    }
    auto properties = body ? body->find("Properties") : std::nullopt;
    auto ticket = properties ? properties->find("RpsTicket") : std::nullopt;
    auto text = ticket ? ticket->as_string() : std::nullopt;
    if (!text || *text != "d=" + state->access_token) return json(401, "{}");
    return json(200, R"({"IssueInstant":"2026-01-01T00:00:00Z","Token":)" + json_text(state->user_token) +
                         R"(,"DisplayClaims":{"xui":[{"uhs":"userhash1"}]}})");
  });

  server.route("POST", "/xsts/authorize", [state](const HttpRequest& request) {
    std::lock_guard lock(state->mutex);
    if (state->xsts_xerr) {
      return json(401,
                  R"({"Identity":"0","XErr":)" + std::to_string(*state->xsts_xerr) + R"(,"Message":"","Redirect":""})");
    }
    if (request.body.find(json_text(state->user_token)) == std::string::npos) return json(401, "{}");
    return json(200,
                R"({"Token":)" + json_text(state->xsts_token) + R"(,"DisplayClaims":{"xui":[{"uhs":"userhash2"}]}})");
  });

  server.route("POST", "/authentication/login_with_xbox", [state](const HttpRequest& request) {
    std::lock_guard lock(state->mutex);
    if (request.body != R"({"identityToken":"XBL3.0 x=userhash2;)" + state->xsts_token + "\"}") {
      return json(401, R"({"error":"UNAUTHORIZED","errorMessage":"Invalid app registration"})");
    }
    return json(200, R"({"username":"0b1c","roles":[],"access_token":)" + json_text(state->game_token) +
                         R"(,"token_type":"Bearer","expires_in":86400})");
  });

  server.route("GET", "/minecraft/profile", [state](const HttpRequest& request) {
    std::lock_guard lock(state->mutex);
    if (request.header("authorization") != "Bearer " + state->game_token) return json(401, "{}");
    return json(200, R"({"id":)" + json_text(state->profile_id) + R"(,"name":)" + json_text(state->profile_name) +
                         R"(,"skins":[],"capes":[]})");
  });
}

void FakeMicrosoft::script_polls(std::vector<std::string> errors) {
  std::lock_guard lock(state_->mutex);
  state_->polls = std::move(errors);
  state_->next_poll = 0;
}
void FakeMicrosoft::set_interval(std::optional<std::uint64_t> seconds) {
  std::lock_guard lock(state_->mutex);
  state_->interval = seconds;
}
void FakeMicrosoft::set_expires_in(std::uint64_t seconds) {
  std::lock_guard lock(state_->mutex);
  state_->expires_in = seconds;
}
void FakeMicrosoft::set_user_error(std::optional<std::uint64_t> xerr) {
  std::lock_guard lock(state_->mutex);
  state_->user_xerr = xerr;
}
void FakeMicrosoft::set_xsts_error(std::optional<std::uint64_t> xerr) {
  std::lock_guard lock(state_->mutex);
  state_->xsts_xerr = xerr;
}
void FakeMicrosoft::set_profile(std::string id, std::string name) {
  std::lock_guard lock(state_->mutex);
  state_->profile_id = std::move(id);
  state_->profile_name = std::move(name);
}
std::string FakeMicrosoft::refresh_token() const {
  std::lock_guard lock(state_->mutex);
  return state_->refresh_token;
}
std::vector<std::string> FakeMicrosoft::secrets() const {
  std::lock_guard lock(state_->mutex);
  std::vector<std::string> out{state_->device_code, state_->user_token, state_->xsts_token, state_->game_token};
  for (std::uint64_t i = 1; i <= state_->grants; ++i) {
    out.push_back("ms-secret-access-" + std::to_string(i));
    out.push_back("ms-secret-refresh-" + std::to_string(i));
  }
  return out;
}

}  // namespace tervane_testkit
