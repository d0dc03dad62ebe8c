/*
 * Plays an authentication server by registering route handlers that share one mutex-guarded state
 * of accounts, live grants and issued tokens. Signing in checks the account and issues a token; a
 * refresh trades that token for a new one, and validating looks it up. Invalidating drops one
 * grant, while signing out drops all grants of an account. An account must be added before a
 * sign-in can match it, and `issued_tokens` keeps tokens whose grants are gone.
 */
#include "tervane_testkit/fake_yggdrasil.hpp"

#include <optional>

#include "tervane_json/json.hpp"

namespace tervane_testkit {
namespace {

// Text that cannot be written as JSON becomes an empty JSON string, so the document around it
// stays well formed.
std::string json_quoted(const std::string& text) { return tervane_json::write_compact(text).value_or("\"\""); }

// A missing key and a value that is not a string both give nullopt. The text is copied, so it does
// not depend on the parsed document.
std::optional<std::string> member(const tervane_json::Value& object, std::string_view key) {
  auto found = object.find(key);
  if (!found) return std::nullopt;
  auto text = found->as_string();
  return text ? std::optional<std::string>(std::string(*text)) : std::nullopt;
}

HttpResponse forbidden(std::string message) {
  return HttpResponse::text(403, R"({"error":"ForbiddenOperationException","errorMessage":)" + json_quoted(message) + "}")
      .with_header("content-type", "application/json");
}

HttpResponse no_content() { return HttpResponse::text(204, ""); }

}  // namespace

// Held by shared pointer because the route handlers own it together with the `FakeYggdrasil`
// object.
struct FakeYggdrasil::State {
  struct Grant {
    // `account` and `character` are indexes, not pointers, so they stay right when the account
    // list grows and reallocates. Accounts are only appended, never removed or reordered, and the
    // indexes rely on that.
    std::size_t account = 0;
    std::string client_token;
    std::optional<std::size_t> character;
  };
  mutable std::mutex mutex;
  std::vector<Account> accounts;
  std::map<std::string, Grant> grants;  // by access token
  // Only grows, as `issue` numbers the next token by its size.
  std::vector<std::string> issued;

  std::string profile_json(const Character& c) const {
    return R"({"id":)" + json_quoted(c.id) + R"(,"name":)" + json_quoted(c.name) + "}";
  }

  // Called with the mutex held.
  HttpResponse session(const std::string& access, const Grant& grant) const {
    const auto& account = accounts[grant.account];
    std::string body = R"({"accessToken":)" + json_quoted(access) + R"(,"clientToken":)" + json_quoted(grant.client_token);
    body += R"(,"availableProfiles":[)";
    for (std::size_t i = 0; i < account.characters.size(); ++i) {
      if (i > 0) body += ",";
      body += profile_json(account.characters[i]);
    }
    body += "]";
    // Left out while no character is chosen: an account with two characters signs in with both
    // under `availableProfiles` and picks one through a refresh.
    if (grant.character) body += R"(,"selectedProfile":)" + profile_json(account.characters[*grant.character]);
    body += R"(,"user":{"id":"u1","properties":[)";
    bool first = true;
    for (const auto& [name, value] : account.properties) {
      if (!first) body += ",";
      first = false;
      body += R"({"name":)" + json_quoted(name) + R"(,"value":)" + json_quoted(value) + "}";
    }
    body += "]}}";
    return HttpResponse::ok(body, "application/json");
  }

  // Call with the mutex held. After two tokens the next is "ygg-secret-access-3", even if the
  // first two grants have been erased, so a token never comes back to life under a new grant.
  std::string issue(Grant grant) {
    auto token = "ygg-secret-access-" + std::to_string(issued.size() + 1);
    issued.push_back(token);
    grants.insert_or_assign(token, std::move(grant));
    return token;
  }
};

FakeYggdrasil::FakeYggdrasil(HttpServer& server, std::string root)
    : server_(&server), root_(std::move(root)), state_(std::make_shared<State>()) {
  // The handlers capture this copy rather than `this`, so they still work if the server answers
  // after this object is gone.
  auto state = state_;
  server.route(
      "GET", "/",
      HttpResponse::ok("<html>skins</html>", "text/html").with_header("x-authlib-injector-api-location", root_));
  server.route("GET", root_,
               HttpResponse::ok(R"({"meta":{"serverName":"Fake Skins","links":{"homepage":"https://skins.example/",)"
                                R"("register":"https://skins.example/register","count":3},)"
                                R"("feature.non_email_login":true},"skinDomains":[]})",
                                "application/json"));

  // Paths are joined without a separator, hence the slash `root_` must end with: the default gives
  // "/api/yggdrasil/authserver/authenticate".
  server.route("POST", root_ + "authserver/authenticate", [state](const HttpRequest& request) {
    auto body = tervane_json::parse(request.body);
    if (!body) return HttpResponse::text(400, "bad json");
    auto login = member(*body, "username");
    auto password = member(*body, "password");
    // A client that sends no token of its own gets this fixed one in the answer and must send it
    // back to refresh.
    auto client = member(*body, "clientToken").value_or("generated-client");
    std::lock_guard lock(state->mutex);
    for (std::size_t i = 0; i < state->accounts.size(); ++i) {
      const auto& account = state->accounts[i];
      // A missing user name or password is nullopt, which differs from every string, so it matches
      // no account.
      if (account.login != login || account.password != password) continue;
      State::Grant grant{i, client, std::nullopt};
      // Only a sole character is chosen automatically; with none or several the choice stays open.
      if (account.characters.size() == 1) grant.character = 0;
      auto token = state->issue(grant);
      return state->session(token, grant);
    }
    return forbidden("Invalid credentials. Invalid username or password.");
  });

  server.route("POST", root_ + "authserver/refresh", [state](const HttpRequest& request) {
    auto body = tervane_json::parse(request.body);
    if (!body) return HttpResponse::text(400, "bad json");
    auto access = member(*body, "accessToken").value_or("");
    auto client = member(*body, "clientToken").value_or("");
    std::lock_guard lock(state->mutex);
    auto found = state->grants.find(access);
    // The client token is required here: a missing one is compared as "", whereas validating
    // checks it only when it is sent.
    if (found == state->grants.end() || found->second.client_token != client) return forbidden("Invalid token.");
    // A copy, because the stored grant is erased below and a refused profile must leave it
    // unchanged.
    auto grant = found->second;
    if (auto selected = body->find("selectedProfile")) {
      auto id = selected->find("id");
      auto wanted = id ? id->as_string() : std::nullopt;
      const auto& characters = state->accounts[grant.account].characters;
      // Clears the earlier choice first, so an unknown id is refused instead of silently keeping
      // the old character. Without `selectedProfile` the old choice carries over.
      grant.character.reset();
      for (std::size_t i = 0; i < characters.size(); ++i) {
        if (wanted && characters[i].id == *wanted) grant.character = i;
      }
      if (!grant.character) return forbidden("Invalid profile.");
    }
    // Past all refusals, so a failed refresh leaves the old token valid and a successful one ends
    // it.
    state->grants.erase(found);
    auto token = state->issue(grant);
    return state->session(token, grant);
  });

  server.route("POST", root_ + "authserver/validate", [state](const HttpRequest& request) {
    auto body = tervane_json::parse(request.body);
    if (!body) return HttpResponse::text(400, "bad json");
    std::lock_guard lock(state->mutex);
    auto found = state->grants.find(member(*body, "accessToken").value_or(""));
    if (found == state->grants.end()) return forbidden("Invalid token.");
    if (auto client = member(*body, "clientToken"); client && *client != found->second.client_token) {
      return forbidden("Invalid token.");
    }
    return no_content();
  });

  server.route("POST", root_ + "authserver/invalidate", [state](const HttpRequest& request) {
    auto body = tervane_json::parse(request.body);
    if (!body) return HttpResponse::text(400, "bad json");
    std::lock_guard lock(state->mutex);
    // Erasing an unknown token does nothing, so it gets the same 204 as a live one.
    state->grants.erase(member(*body, "accessToken").value_or(""));
    return no_content();
  });

  server.route("POST", root_ + "authserver/signout", [state](const HttpRequest& request) {
    auto body = tervane_json::parse(request.body);
    if (!body) return HttpResponse::text(400, "bad json");
    auto login = member(*body, "username");
    auto password = member(*body, "password");
    std::lock_guard lock(state->mutex);
    for (std::size_t i = 0; i < state->accounts.size(); ++i) {
      if (state->accounts[i].login != login || state->accounts[i].password != password) continue;
      // Removes the grants of this account under every client token; those of other accounts stay.
      std::erase_if(state->grants, [i](const auto& entry) { return entry.second.account == i; });
      return no_content();
    }
    return forbidden("Invalid credentials. Invalid username or password.");
  });
}

void FakeYggdrasil::add_account(Account account) {
  std::lock_guard lock(state_->mutex);
  state_->accounts.push_back(std::move(account));
}

std::string FakeYggdrasil::api_root() const { return server_->url(root_); }

std::vector<std::string> FakeYggdrasil::issued_tokens() const {
  std::lock_guard lock(state_->mutex);
  return state_->issued;
}

bool FakeYggdrasil::is_valid(const std::string& access_token) const {
  std::lock_guard lock(state_->mutex);
  // False once a token has been refreshed, invalidated or signed out, though it is still listed as
  // issued.
  return state_->grants.contains(access_token);
}

}  // namespace tervane_testkit
