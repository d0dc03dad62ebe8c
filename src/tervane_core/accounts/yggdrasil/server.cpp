#include "tervane_core/accounts/yggdrasil/server.hpp"

#include "tervane_core/accounts/answer.hpp"
#include "tervane_json/json.hpp"
#include "tervane_text/characters.hpp"
#include "tervane_text/utf8.hpp"
#include "tervane_transfer/url.hpp"

namespace tervane_core::accounts::yggdrasil {
namespace {

std::string with_slash(std::string_view address) {
  std::string out(address);
  if (out.empty() || out.back() != '/') out += '/';
  return out;
}

}  // namespace

std::expected<std::string, YggdrasilError> normalize_address(std::string_view typed) {
  const auto trimmed = tervane_text::trim(typed);
  std::string candidate(trimmed);
  if (trimmed.find("://") == std::string_view::npos) candidate = "https://" + candidate;
  auto normalized = trimmed.empty() ? std::nullopt : tervane_transfer::normalize_http_url(candidate);
  if (!normalized) return std::unexpected(YggdrasilError::odd_answer(fmt::format("not an address: {}", typed)));
  return std::move(*normalized);
}

bool same_address(std::string_view a, std::string_view b) { return with_slash(a) == with_slash(b); }

std::expected<ServerAnswer, YggdrasilError> read(const tervane_transfer::Transport& transport,
                                                 std::string_view address) {
  tervane_transfer::HttpRequest request;
  request.url = std::string(address);
  request.headers = {{"accept", "application/json"}};
  auto answer =
      send_capped(transport, std::move(request), Secrets::None, nullptr, std::chrono::steady_clock::now() + request_limit);
  if (!answer) {
    if (answer.error().kind == SendError::Kind::TooLarge) {
      return std::unexpected(YggdrasilError::odd_answer("the answer is too large"));
    }
    if (answer.error().kind == SendError::Kind::TimedOut) {
      return std::unexpected(YggdrasilError::unreachable(no_answer_within(request_limit)));
    }
    return std::unexpected(YggdrasilError::unreachable(answer.error().text));
  }
  if (answer->status < 200 || answer->status > 299) {
    return std::unexpected(YggdrasilError::unreachable(fmt::format("the server answered {}", answer->status)));
  }
  if (!tervane_text::is_valid_utf8(answer->body)) {
    return std::unexpected(YggdrasilError::odd_answer("the answer is not text"));
  }
  return ServerAnswer{std::move(answer->api_location), std::move(answer->body)};
}

std::expected<AuthServer, YggdrasilError> locate_server(const tervane_transfer::Transport& transport,
                                                        std::string_view typed) {
  auto address = normalize_address(typed);
  if (!address) return std::unexpected(address.error());
  auto answer = read(transport, *address);
  if (!answer) return std::unexpected(answer.error());
  if (answer->api_location) {
    auto resolved = tervane_transfer::resolve_url(*address, *answer->api_location);
    if (!resolved || !tervane_transfer::origin_of(resolved->text)) {
      return std::unexpected(YggdrasilError::odd_answer("the API location is not an address"));
    }
    // The header is the server's word about itself; it may not strip TLS from its sign-ins.
    if (address->starts_with("https://") && resolved->scheme != "https") {
      return std::unexpected(YggdrasilError::odd_answer("the API location leaves https for plain http"));
    }
    if (!same_address(*address, resolved->text)) {
      auto moved = read(transport, resolved->text);
      if (!moved) return std::unexpected(moved.error());
      answer->body = std::move(moved->body);
      *address = std::move(resolved->text);
    }
  }
  return AuthServer::from_metadata(*address, answer->body);
}

std::expected<AuthServer, YggdrasilError> AuthServer::from_metadata(std::string_view address, std::string_view body) {
  auto document = tervane_json::parse(body);
  if (!document) return std::unexpected(YggdrasilError::odd_answer(excerpt(body)));
  AuthServer server;
  server.address = with_slash(address);
  std::optional<tervane_json::ValueRef> meta;
  if (document->ref().is_object()) {
    if (auto found = document->find("meta"); found && found->is_object()) meta = found;
  }
  if (!meta) return server;
  if (auto name = meta->find("serverName")) {
    if (auto text = name->as_string(); text && !tervane_text::is_blank(*text)) server.name = std::string(*text);
  }
  if (auto links = meta->find("links"); links && links->is_object()) {
    for (std::size_t i = 0; i < links->size(); ++i) {
      if (auto text = links->at(i).as_string()) server.links.emplace(std::string(links->key_at(i)), std::string(*text));
    }
  }
  if (auto flag = meta->find("feature.non_email_login")) server.non_email_login = flag->as_bool().value_or(false);
  return server;
}

bool AuthServer::is_insecure() const { return address.starts_with("http://"); }

AuthServer little_skin(const Endpoints& endpoints) {
  return AuthServer{endpoints.little_skin_api_root(), "LittleSkin", {}, false};
}

}  // namespace tervane_core::accounts::yggdrasil
