#include "tervane_core/accounts/yggdrasil/client.hpp"

#include "tervane_core/accounts/answer.hpp"
#include "tervane_json/json.hpp"
#include "tervane_json/record.hpp"
#include "tervane_text/characters.hpp"

namespace tervane_core::accounts::yggdrasil {
namespace {

struct ProfileWire {
  std::string id;
  std::string name;
};
struct PropertyWire {
  std::string name;
  std::string value;
};
struct UserWire {
  std::vector<PropertyWire> properties;
};
struct AuthenticationWire {
  std::optional<std::string> access_token;
  std::optional<std::string> client_token;
  std::optional<ProfileWire> selected_profile;
  std::optional<std::vector<ProfileWire>> available_profiles;
  std::optional<UserWire> user;
};
struct ErrorWire {
  std::optional<std::string> error;
  std::optional<std::string> error_message;
};

tervane_json::Record<ProfileWire> json_record(tervane_json::Tag<ProfileWire>) {
  using namespace tervane_json;
  return Record<ProfileWire>("struct ProfileWire", ObjectOnly)
      .field("id", &ProfileWire::id)
      .field("name", &ProfileWire::name, Default);
}
tervane_json::Record<PropertyWire> json_record(tervane_json::Tag<PropertyWire>) {
  using namespace tervane_json;
  return Record<PropertyWire>("struct PropertyWire", ObjectOnly)
      .field("name", &PropertyWire::name)
      .field("value", &PropertyWire::value, Default);
}
tervane_json::Record<UserWire> json_record(tervane_json::Tag<UserWire>) {
  using namespace tervane_json;
  return Record<UserWire>("struct UserWire", ObjectOnly).field("properties", &UserWire::properties, Default);
}
tervane_json::Record<AuthenticationWire> json_record(tervane_json::Tag<AuthenticationWire>) {
  using namespace tervane_json;
  return Record<AuthenticationWire>("struct AuthenticationWire", ObjectOnly)
      .field("accessToken", &AuthenticationWire::access_token)
      .field("clientToken", &AuthenticationWire::client_token)
      .field("selectedProfile", &AuthenticationWire::selected_profile)
      .field("availableProfiles", &AuthenticationWire::available_profiles)
      .field("user", &AuthenticationWire::user);
}
tervane_json::Record<ErrorWire> json_record(tervane_json::Tag<ErrorWire>) {
  using namespace tervane_json;
  return Record<ErrorWire>("struct ErrorWire", ObjectOnly)
      .field("error", &ErrorWire::error)
      .field("errorMessage", &ErrorWire::error_message);
}

constexpr std::string_view forbidden = "ForbiddenOperationException";

std::string json_text(std::string_view text) { return tervane_json::write_compact(std::string(text)).value_or("\"\""); }

bool blank_bytes(std::string_view body) {
  return body.find_first_not_of(std::string_view("\t\n\f\r ")) == std::string_view::npos;
}

std::expected<Profile, YggdrasilError> profile(const ProfileWire& wire) {
  auto id = ProfileId::parse(wire.id);
  if (!id) return std::unexpected(YggdrasilError::odd_answer("a character id is not valid"));
  return Profile{wire.name, *id};
}

}  // namespace

std::string YggdrasilError::message() const {
  switch (kind_) {
    case Kind::Unreachable: return fmt::format("could not reach the authentication server: {}", text_);
    case Kind::OddAnswer: return fmt::format("the authentication server answered oddly: {}", text_);
    case Kind::Refused: return message_ ? fmt::format("{}: {}", text_, *message_) : text_;
    case Kind::Credentials: return "the name or password was refused";
    case Kind::NoCharacter: return "the account has no character on this server";
  }
  return {};
}

std::optional<YggdrasilError> refusal(std::string_view body) {
  if (blank_bytes(body)) return std::nullopt;
  auto wire = tervane_json::read<ErrorWire>(body);
  if (!wire) return YggdrasilError::odd_answer(excerpt(body));
  if (!wire->error || tervane_text::is_blank(*wire->error)) return std::nullopt;
  std::optional<std::string> message;
  if (wire->error_message && !tervane_text::is_blank(*wire->error_message)) message = wire->error_message;
  return YggdrasilError::refused(*wire->error, std::move(message));
}

std::expected<Session, YggdrasilError> session_from(std::string_view body, std::string_view client_token) {
  if (auto refused = refusal(body)) return std::unexpected(std::move(*refused));
  auto wire = tervane_json::read<AuthenticationWire>(body);
  if (!wire) return std::unexpected(YggdrasilError::odd_answer(excerpt(body)));
  if (!wire->client_token || *wire->client_token != client_token) {
    return std::unexpected(YggdrasilError::odd_answer("the client token changed"));
  }
  if (!wire->access_token || wire->access_token->empty()) {
    return std::unexpected(YggdrasilError::odd_answer("no access token"));
  }
  Session session;
  session.access_token = std::move(*wire->access_token);
  session.client_token = std::string(client_token);
  if (wire->selected_profile) {
    auto selected = profile(*wire->selected_profile);
    if (!selected) return std::unexpected(selected.error());
    session.selected_profile = std::move(*selected);
  }
  for (const auto& offered : wire->available_profiles.value_or(std::vector<ProfileWire>{})) {
    auto character = profile(offered);
    if (!character) return std::unexpected(character.error());
    session.available_profiles.push_back(std::move(*character));
  }
  if (wire->user) {
    for (auto& property : wire->user->properties)
      session.user_properties.insert_or_assign(property.name, property.value);
  }
  return session;
}

YggdrasilClient::YggdrasilClient(const tervane_transfer::Transport& transport, std::string_view api_root)
    : transport_(&transport), api_root_(api_root) {
  if (api_root_.empty() || api_root_.back() != '/') api_root_ += '/';
}

std::expected<std::string, YggdrasilError> YggdrasilClient::post(
    std::string_view path, std::string body, const tervane_transfer::CancellationToken* cancel) const {
  tervane_transfer::HttpRequest request;
  request.method = tervane_transfer::HttpMethod::Post;
  request.url = api_root_ + std::string(path);
  request.headers = {{"content-type", "application/json"}, {"accept", "application/json"}};
  request.body = tervane_transfer::Bytes(body.begin(), body.end());
  auto answer = send_capped(*transport_, std::move(request), Secrets::Carried, cancel,
                            std::chrono::steady_clock::now() + request_limit);
  if (!answer) {
    switch (answer.error().kind) {
      case SendError::Kind::TimedOut:
        return std::unexpected(YggdrasilError::unreachable(no_answer_within(request_limit)));
      case SendError::Kind::TooLarge: return std::unexpected(YggdrasilError::odd_answer("the answer is too large"));
      case SendError::Kind::RedirectedAway:
        return std::unexpected(YggdrasilError::unreachable(
            fmt::format("the server sent a sign-in request on to {}", answer.error().text)));
      case SendError::Kind::Unreachable:
      case SendError::Kind::Cancelled: return std::unexpected(YggdrasilError::unreachable(answer.error().text));
    }
  }
  return std::move(answer->body);
}

std::expected<Session, YggdrasilError> YggdrasilClient::authenticate(std::string_view login, std::string_view password,
                                                                     std::string_view client_token) const {
  auto body = fmt::format(
      R"({{"agent":{{"name":"Minecraft","version":1}},"username":{},"password":{},"clientToken":{},"requestUser":true}})",
      json_text(login), json_text(password), json_text(client_token));
  auto answer = post("authserver/authenticate", std::move(body));
  if (!answer) return std::unexpected(answer.error());
  auto session = session_from(*answer, client_token);
  if (!session && session.error().kind() == YggdrasilError::Kind::Refused && session.error().text() == forbidden) {
    return std::unexpected(YggdrasilError::credentials());
  }
  return session;
}

std::expected<Session, YggdrasilError> YggdrasilClient::refresh(std::string_view access_token,
                                                                std::string_view client_token,
                                                                const std::optional<Profile>& character) const {
  auto body = fmt::format(R"({{"accessToken":{},"clientToken":{},"requestUser":true)", json_text(access_token),
                          json_text(client_token));
  if (character) {
    body += fmt::format(R"(,"selectedProfile":{{"id":{},"name":{}}})", json_text(character->id.compact()),
                        json_text(character->name));
  }
  body += "}";
  auto answer = post("authserver/refresh", std::move(body));
  if (!answer) return std::unexpected(answer.error());
  auto session = session_from(*answer, client_token);
  if (session && character && (!session->selected_profile || session->selected_profile->id != character->id)) {
    return std::unexpected(YggdrasilError::odd_answer("the character could not be chosen"));
  }
  return session;
}

std::expected<bool, YggdrasilError> YggdrasilClient::validate(std::string_view access_token,
                                                              std::string_view client_token) const {
  auto answer = post("authserver/validate", fmt::format(R"({{"accessToken":{},"clientToken":{}}})",
                                                        json_text(access_token), json_text(client_token)));
  if (!answer) return std::unexpected(answer.error());
  auto refused = refusal(*answer);
  if (!refused) return true;
  if (refused->kind() == YggdrasilError::Kind::Refused && refused->text() == forbidden) return false;
  return std::unexpected(std::move(*refused));
}

std::expected<void, YggdrasilError> YggdrasilClient::invalidate(
    std::string_view access_token, std::string_view client_token,
    const tervane_transfer::CancellationToken* cancel) const {
  auto answer =
      post("authserver/invalidate",
           fmt::format(R"({{"accessToken":{},"clientToken":{}}})", json_text(access_token), json_text(client_token)),
           cancel);
  if (!answer) return std::unexpected(answer.error());
  if (auto refused = refusal(*answer)) return std::unexpected(std::move(*refused));
  return {};
}

}  // namespace tervane_core::accounts::yggdrasil
