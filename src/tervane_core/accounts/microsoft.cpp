/*
 * Trades a Microsoft sign-in for a game login by running a chain of HTTP exchanges, each of which
 * feeds the next. A device code or a refresh token yields OAuth tokens; the access token then buys
 * an Xbox user token, an XSTS token, a game token and finally the player profile. All requests
 * pass through one send function that turns transport failures into AuthError, while each step
 * judges the HTTP status itself. Answers are read into small wire structs before anything is
 * handed to the caller. The first failure ends the chain and is returned.
 */
#include "tervane_core/accounts/microsoft.hpp"

#include <algorithm>
#include <condition_variable>
#include <cstdlib>
#include <limits>
#include <mutex>

#include "tervane_core/accounts/answer.hpp"
#include "tervane_json/json.hpp"
#include "tervane_json/record.hpp"
#include "tervane_text/characters.hpp"
#include "tervane_text/utf8.hpp"
#include "tervane_transfer/url.hpp"

// A public client id (no secret): the application registration the launcher signs in as.
#ifndef TERVANE_BUILTIN_MS_CLIENT_ID
#define TERVANE_BUILTIN_MS_CLIENT_ID "5b3e9c21-84af-4d7e-9a16-c2f07d58e4b9"
#endif

namespace tervane_core::accounts::microsoft {
namespace {

namespace tt = tervane_transfer;

// offline_access is what asks the identity platform for a refresh token, and tokens() rejects an
// answer without one.
constexpr std::string_view scope = "XboxLive.signin offline_access";
constexpr std::string_view device_grant = "urn:ietf:params:oauth:grant-type:device_code";
constexpr std::string_view xbox_relying_party = "http://auth.xboxlive.com";
// One day in seconds, the cap that wait_for_sign_in puts on a code's lifetime.
constexpr std::uint64_t longest_code_life = 86'400;

struct DeviceCodeWire {
  std::string device_code;
  std::string user_code;
  std::string verification_uri;
  std::uint64_t expires_in = 0;
  // Optional because the service may leave it out; request_device_code then fills in 5.
  std::optional<std::uint64_t> interval;
};
struct TokenWire {
  std::string access_token;
  // Optional here so that tokens() can report its absence with a message of its own.
  std::optional<std::string> refresh_token;
};
struct OAuthErrorWire {
  std::string error;
};
// Optional because a failure body may carry no code, in which case xbox_failure falls back to a
// general error.
struct XErrWire {
  std::optional<std::uint64_t> xerr;
};
struct UserHash {
  std::string uhs;
};
struct DisplayClaims {
  std::vector<UserHash> xui;
};
// Both Xbox steps answer in this shape. Only the XSTS step goes on to use the claims, for the user
// hash.
struct XboxToken {
  std::string token;
  DisplayClaims display_claims;
};
struct MinecraftLoginWire {
  std::string access_token;
  std::uint64_t expires_in = 0;
};
struct ProfileWire {
  std::string id;
  std::string name;
};

using tervane_json::ObjectOnly;
using tervane_json::Record;
using tervane_json::Tag;

// This and the json_record overloads below tie JSON keys to members for the reader. The keys are
// the services' spelling, so a member can be renamed freely but a key cannot.
Record<DeviceCodeWire> json_record(Tag<DeviceCodeWire>) {
  return Record<DeviceCodeWire>("struct DeviceCodeWire", ObjectOnly)
      .field("device_code", &DeviceCodeWire::device_code)
      .field("user_code", &DeviceCodeWire::user_code)
      .field("verification_uri", &DeviceCodeWire::verification_uri)
      .field("expires_in", &DeviceCodeWire::expires_in)
      .field("interval", &DeviceCodeWire::interval);
}
Record<TokenWire> json_record(Tag<TokenWire>) {
  return Record<TokenWire>("struct TokenWire", ObjectOnly)
      .field("access_token", &TokenWire::access_token)
      .field("refresh_token", &TokenWire::refresh_token);
}
Record<OAuthErrorWire> json_record(Tag<OAuthErrorWire>) {
  return Record<OAuthErrorWire>("struct OAuthErrorWire", ObjectOnly).field("error", &OAuthErrorWire::error);
}
Record<XErrWire> json_record(Tag<XErrWire>) {
  return Record<XErrWire>("struct XErrWire", ObjectOnly).field("XErr", &XErrWire::xerr);
}
Record<UserHash> json_record(Tag<UserHash>) {
  return Record<UserHash>("struct UserHash", ObjectOnly).field("uhs", &UserHash::uhs);
}
Record<DisplayClaims> json_record(Tag<DisplayClaims>) {
  return Record<DisplayClaims>("struct DisplayClaims", ObjectOnly).field("xui", &DisplayClaims::xui);
}
// The capitalised keys differ from the member names and must stay exactly as they are.
Record<XboxToken> json_record(Tag<XboxToken>) {
  return Record<XboxToken>("struct XboxToken", ObjectOnly)
      .field("Token", &XboxToken::token)
      .field("DisplayClaims", &XboxToken::display_claims);
}
Record<MinecraftLoginWire> json_record(Tag<MinecraftLoginWire>) {
  return Record<MinecraftLoginWire>("struct MinecraftLoginWire", ObjectOnly)
      .field("access_token", &MinecraftLoginWire::access_token)
      .field("expires_in", &MinecraftLoginWire::expires_in);
}
Record<ProfileWire> json_record(Tag<ProfileWire>) {
  return Record<ProfileWire>("struct ProfileWire", ObjectOnly)
      .field("id", &ProfileWire::id)
      .field("name", &ProfileWire::name);
}

// Reads a body into T and puts the name in front of the reader's message, so an error tells which
// of the answers could not be read.
template <class T>
std::expected<T, AuthError> decode(std::string_view body, std::string_view name) {
  auto record = tervane_json::read<T>(body);
  if (!record)
    return std::unexpected(
        AuthError::unexpected(fmt::format("{}: {}", name, reader_message(record.error().message()))));
  return std::move(*record);
}

// Shared by the device-code grant and refresh(), so a refresh whose answer brings no new refresh
// token fails as well.
std::expected<OAuthTokens, AuthError> tokens(std::string_view body) {
  auto wire = decode<TokenWire>(body, "token");
  if (!wire) return std::unexpected(wire.error());
  auto& refresh = wire->refresh_token;
  if (!refresh) return std::unexpected(AuthError::unexpected("the answer has no refresh token"));
  return OAuthTokens{std::move(wire->access_token), std::move(*refresh)};
}

AuthError oauth_failure(std::uint16_t status, std::string_view body) {
  return AuthError::unexpected(describe(status, body));
}

// The result includes its surrounding quotes, so the request templates must not add any. If
// writing fails, an empty JSON string takes its place and the request body stays well formed.
std::string json_text(std::string_view text) { return tervane_json::write_compact(std::string(text)).value_or("\"\""); }

// Waits against a deadline fixed at the start, so spurious wake-ups do not lengthen the sleep. The
// watch captures the mutex and the condition variable by reference and is therefore declared after
// them, so that it is destroyed first.
bool default_sleep(std::chrono::seconds duration, const tt::CancellationToken& cancel) {
  const auto until = std::chrono::steady_clock::now() + duration;
  std::mutex mutex;
  std::condition_variable changed;
  // A pause of the sign-in does not stop the code's lifetime: only a cancellation ends the wait.
  auto watch = cancel.on_change([&] {
    // Taking the mutex closes the gap between the waiter's check and its falling asleep; without
    // it a notification sent in that gap would be lost and the full pause slept out.
    std::lock_guard lock(mutex);
    changed.notify_all();
  });
  std::unique_lock lock(mutex);
  // wait_until returns the predicate's last value: true when cancelled, false when the time ran
  // out. The negation gives the Sleeper's contract, false for cancelled.
  return !changed.wait_until(lock, until, [&] { return cancel.is_cancelled(); });
}

}  // namespace

std::string client_id() {
  if (const char* value = std::getenv("TERVANE_MS_CLIENT_ID")) {
    std::string_view text(value);
    // A value that is blank or not valid UTF-8 is passed over in favour of the built-in id.
    if (tervane_text::is_valid_utf8(text) && !tervane_text::is_blank(text)) return std::string(text);
  }
  return TERVANE_BUILTIN_MS_CLIENT_ID;
}

std::string describe(std::uint16_t status, std::string_view body) {
  return fmt::format("status {}: {}", status, excerpt(body));
}

// Gives nullopt for a body that cannot be read. Comparing that with any error name is false, so
// callers end up at their general failure.
std::optional<std::string> oauth_error(std::string_view body) {
  auto wire = tervane_json::read<OAuthErrorWire>(body);
  if (!wire) return std::nullopt;
  return std::move(wire->error);
}

AuthError xbox_failure(std::uint16_t status, std::string_view body) {
  auto wire = tervane_json::read<XErrWire>(body);
  // An unreadable body is treated like one without a code; both go to the general error with the
  // status and an excerpt.
  if (const auto xerr = wire ? wire->xerr : std::nullopt) {
    switch (*xerr) {
      // These codes exceed 2147483647, the largest signed 32-bit value, which is why the field is
      // 64 bits wide and the literals are unsigned.
      case 2148916233u: return AuthError(AuthError::Kind::NoXboxProfile);
      case 2148916235u: return AuthError(AuthError::Kind::RegionUnavailable);
      case 2148916236u:
      case 2148916237u: return AuthError(AuthError::Kind::AdultVerification);
      case 2148916238u: return AuthError(AuthError::Kind::ChildAccount);
      default: break;
    }
  }
  return AuthError::unexpected(describe(status, body));
}

// Keeps only the address of the transport, so the transport must outlive the client. The client_id
// member hides the function of the same name, hence the qualified call. Sleeper and clock are
// public members that a caller can replace together to run the wait without real time passing.
MicrosoftClient::MicrosoftClient(const tt::Transport& transport, Endpoints endpoints,
                                 std::function<std::uint64_t()> now)
    : client_id(microsoft::client_id()),
      sleep(default_sleep),
      monotonic([] { return std::chrono::steady_clock::now(); }),
      transport_(&transport),
      endpoints_(std::move(endpoints)),
      now_(std::move(now)) {}

// An answer with any HTTP status counts as success here; only a failed exchange becomes an error,
// and callers check the status. A null cancel means the request cannot be cancelled. The time
// limit is taken from the real steady clock, not from the replaceable monotonic member.
std::expected<MicrosoftClient::Reply, AuthError> MicrosoftClient::send(tt::HttpRequest request,
                                                                       const tt::CancellationToken* cancel) const {
  // Every request of these protocols carries a token, a code or a ticket.
  auto answer = send_capped(*transport_, std::move(request), Secrets::Carried, cancel,
                            std::chrono::steady_clock::now() + request_limit);
  if (!answer) {
    // Every case returns. Control must not leave this switch for the line below it, which reads an
    // answer that does not exist after a failure.
    switch (answer.error().kind) {
      case SendError::Kind::TimedOut: return std::unexpected(AuthError::unreachable(no_answer_within(request_limit)));
      case SendError::Kind::TooLarge: return std::unexpected(AuthError::unexpected("the answer is too large"));
      case SendError::Kind::Cancelled: return std::unexpected(AuthError(AuthError::Kind::Cancelled));
      case SendError::Kind::RedirectedAway:
        return std::unexpected(
            AuthError::unreachable(fmt::format("the service sent a sign-in request on to {}", answer.error().text)));
      case SendError::Kind::Unreachable: return std::unexpected(AuthError::unreachable(answer.error().text));
    }
  }
  return Reply{answer->status, std::move(answer->body)};
}

std::expected<MicrosoftClient::Reply, AuthError> MicrosoftClient::form(
    const std::string& url, const std::vector<std::pair<std::string, std::string>>& pairs,
    const tt::CancellationToken* cancel) const {
  // Encoding the pairs here lets callers pass tokens and scopes raw, spaces and colons included.
  const auto body = tervane_transfer::form_encode(pairs);
  tt::HttpRequest request;
  request.method = tt::HttpMethod::Post;
  request.url = url;
  request.headers = {{"content-type", "application/x-www-form-urlencoded"}, {"accept", "application/json"}};
  request.body = tt::Bytes(body.begin(), body.end());
  return send(std::move(request), cancel);
}

// Expects a body that is already complete JSON; values must have gone through json_text first. It
// passes no cancellation, so such a request ends only by its answer, a failure or the time limit.
std::expected<MicrosoftClient::Reply, AuthError> MicrosoftClient::json(const std::string& url, std::string body) const {
  tt::HttpRequest request;
  request.method = tt::HttpMethod::Post;
  request.url = url;
  request.headers = {{"content-type", "application/json"}, {"accept", "application/json"}};
  request.body = tt::Bytes(body.begin(), body.end());
  return send(std::move(request), nullptr);
}

std::expected<DeviceCode, AuthError> MicrosoftClient::request_device_code() const {
  auto reply = form(join_origin(endpoints_.microsoft_login, "/consumers/oauth2/v2.0/devicecode"),
                    {{"client_id", client_id}, {"scope", std::string(scope)}}, nullptr);
  if (!reply) return std::unexpected(reply.error());
  if (reply->status != 200) return std::unexpected(oauth_failure(reply->status, reply->body));
  auto wire = decode<DeviceCodeWire>(reply->body, "device code");
  if (!wire) return std::unexpected(wire.error());
  // Only a missing interval becomes 5 here. A zero sent by the service is passed on, and
  // wait_for_sign_in deals with it.
  return DeviceCode{std::move(wire->device_code), std::move(wire->user_code), std::move(wire->verification_uri),
                    wire->expires_in, wire->interval.value_or(5)};
}

std::expected<OAuthTokens, AuthError> MicrosoftClient::wait_for_sign_in(const DeviceCode& code,
                                                                        const tt::CancellationToken& cancel) const {
  // The service's numbers are taken up to a day: no code lives that long, and beyond it the
  // clock arithmetic would overflow. A pause past the code's life would only end in its expiry.
  const auto life = std::chrono::seconds(std::min(code.expires_in, longest_code_life));
  // The lifetime is counted from this call, not from when the code was issued, so time spent
  // between the two calls is not deducted.
  const auto deadline = monotonic() + life;
  // A zero interval would poll the service without pause for the code's whole life: it counts
  // as no interval, which the device-code grant sets to 5 seconds.
  const std::uint64_t asked = code.interval == 0 ? 5 : code.interval;
  // With a life of 3 seconds and an interval of 5, the pause becomes 3, after which the deadline
  // has been reached and no poll is sent. A life of 0 likewise expires on the first round.
  auto interval = std::chrono::seconds(std::min<std::uint64_t>(asked, life.count()));
  const auto url = join_origin(endpoints_.microsoft_login, "/consumers/oauth2/v2.0/token");
  for (;;) {
    // The pause comes before the first poll as well. It is checked ahead of the deadline, so a
    // cancelled wait reports Cancelled even if the code has also run out.
    if (!sleep(interval, cancel)) return std::unexpected(AuthError(AuthError::Kind::Cancelled));
    if (monotonic() >= deadline) return std::unexpected(AuthError(AuthError::Kind::CodeExpired));
    auto reply = form(
        url, {{"grant_type", std::string(device_grant)}, {"client_id", client_id}, {"device_code", code.device_code}},
        &cancel);
    // A failed exchange ends the whole wait; only the two answers handled below lead to another
    // poll.
    if (!reply) return std::unexpected(reply.error());
    if (reply->status == 200) return tokens(reply->body);
    const auto error = oauth_error(reply->body);
    if (error == "authorization_pending") continue;
    if (error == "slow_down") {
      // Starting from 5 with the default step of 5, successive slow_down answers give pauses of
      // 10, 15 and 20 seconds, never more than the code's life. The longer pause stays in force
      // for all later polls.
      interval = std::min(interval + slow_down, life);
      continue;
    }
    // A code the service no longer knows is reported like an expired one.
    if (error == "expired_token" || error == "bad_verification_code") {
      return std::unexpected(AuthError(AuthError::Kind::CodeExpired));
    }
    if (error == "authorization_declined") return std::unexpected(AuthError(AuthError::Kind::Declined));
    // Reached by unknown error names and by bodies without a readable one.
    return std::unexpected(oauth_failure(reply->status, reply->body));
  }
}

// Makes a single attempt and does not store the new pair; the caller has to save it.
std::expected<OAuthTokens, AuthError> MicrosoftClient::refresh(std::string_view refresh_token) const {
  auto reply = form(join_origin(endpoints_.microsoft_login, "/consumers/oauth2/v2.0/token"),
                    {{"grant_type", "refresh_token"},
                     {"client_id", client_id},
                     {"refresh_token", std::string(refresh_token)},
                     {"scope", std::string(scope)}},
                    nullptr);
  if (!reply) return std::unexpected(reply.error());
  if (reply->status == 200) return tokens(reply->body);
  const auto error = oauth_error(reply->body);
  // These three answers are reported as needing a new interactive sign-in. Any other failure stays
  // a general error, so a passing service fault does not look like a lost sign-in.
  if (error == "invalid_grant" || error == "invalid_request" || error == "interaction_required") {
    return std::unexpected(AuthError(AuthError::Kind::SignInRequired));
  }
  return std::unexpected(oauth_failure(reply->status, reply->body));
}

std::expected<MinecraftLogin, AuthError> MicrosoftClient::minecraft_login(std::string_view access_token) const {
  // The site name is derived from the configured endpoint, so the two cannot drift apart. If no
  // host can be read from it, the name is empty.
  const auto site = tervane_transfer::host_of(endpoints_.xbox_user_auth).value_or("");
  // In the format string doubled braces stand for literal ones, and each {} takes a value that
  // json_text has already quoted. The d= prefix is joined to the token before quoting so that both
  // land in one JSON string.
  auto user = json(
      join_origin(endpoints_.xbox_user_auth, "/user/authenticate"),
      fmt::format(
          R"({{"Properties":{{"AuthMethod":"RPS","SiteName":{},"RpsTicket":{}}},"RelyingParty":{},"TokenType":"JWT"}})",
          json_text(site), json_text(fmt::format("d={}", access_token)), json_text(xbox_relying_party)));
  if (!user) return std::unexpected(user.error());
  if (user->status != 200) return std::unexpected(xbox_failure(user->status, user->body));
  auto user_token = decode<XboxToken>(user->body, "Xbox Live token");
  if (!user_token) return std::unexpected(user_token.error());

  const auto game_rp = fmt::format("rp://{}/", tervane_transfer::host_of(endpoints_.minecraft_services).value_or(""));
  auto xsts = json(
      join_origin(endpoints_.xbox_xsts, "/xsts/authorize"),
      fmt::format(R"({{"Properties":{{"SandboxId":"RETAIL","UserTokens":[{}]}},"RelyingParty":{},"TokenType":"JWT"}})",
                  json_text(user_token->token), json_text(game_rp)));
  if (!xsts) return std::unexpected(xsts.error());
  if (xsts->status != 200) return std::unexpected(xbox_failure(xsts->status, xsts->body));
  auto xsts_token = decode<XboxToken>(xsts->body, "XSTS token");
  if (!xsts_token) return std::unexpected(xsts_token.error());
  // Guards the front() call below, which is undefined on an empty vector.
  if (xsts_token->display_claims.xui.empty()) {
    return std::unexpected(AuthError::unexpected("the XSTS token has no user hash"));
  }

  // The identity token joins the first user hash and the XSTS token: hash 1 and token t give
  // "XBL3.0 x=1;t".
  auto login = json(join_origin(endpoints_.minecraft_services, "/authentication/login_with_xbox"),
                    fmt::format(R"({{"identityToken":{}}})",
                                json_text(fmt::format("XBL3.0 x={};{}", xsts_token->display_claims.xui.front().uhs,
                                                      xsts_token->token))));
  if (!login) return std::unexpected(login.error());
  // From here on a bad status is reported as refused, without looking for an Xbox error code.
  if (login->status != 200) return std::unexpected(AuthError::refused(describe(login->status, login->body)));
  auto game = decode<MinecraftLoginWire>(login->body, "Minecraft login");
  if (!game) return std::unexpected(game.error());
  // An absurd lifetime must not wrap round to an expiry in the past.
  const auto now = now_();
  // Subtracting from the maximum avoids the overflow that adding first would cause. With now at
  // 100, a lifetime of 86400 gives 86500, while one of the maximum minus 50 would wrap round to 49
  // and is held at the maximum instead.
  const auto expires_at = game->expires_in > std::numeric_limits<std::uint64_t>::max() - now
                              ? std::numeric_limits<std::uint64_t>::max()
                              : now + game->expires_in;

  // Unlike the earlier steps this request has no body and leaves the method at its default; the
  // new game token travels in the authorization header.
  tt::HttpRequest request;
  request.url = join_origin(endpoints_.minecraft_services, "/minecraft/profile");
  request.headers = {{"authorization", fmt::format("Bearer {}", game->access_token)}, {"accept", "application/json"}};
  auto profile = send(std::move(request), nullptr);
  if (!profile) return std::unexpected(profile.error());
  // Without a profile the whole login fails, and the game token already obtained is dropped.
  if (profile->status != 200) return std::unexpected(AuthError::refused(describe(profile->status, profile->body)));
  auto wire = decode<ProfileWire>(profile->body, "Minecraft profile");
  if (!wire) return std::unexpected(wire.error());
  auto id = ProfileId::parse(wire->id);
  if (!id) return std::unexpected(AuthError::unexpected("the profile id is not valid"));
  // The game token is moved out only here, after the profile request has used its own copy of it.
  return MinecraftLogin{std::move(game->access_token), expires_at, *id, std::move(wire->name)};
}

}  // namespace tervane_core::accounts::microsoft
