/*
 * Turns requests about a player's skins and capes into HTTP calls and sorts the replies into
 * values or an AppearanceError. Profile calls go through send, which adds the token and maps the
 * status; picture downloads go through texture_url and texture_uncached. Both paths end in
 * MojangClient::exchange, which sets the deadline and the size cap. Reply bytes then pass to
 * parse_profile or normalize_png, and a 429 on either path passes to rate_limited for the wait.
 * The client methods change no member, so they can be called in any order.
 */
#include "tervane_core/appearance/skin/mojang.hpp"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstring>
#include <ctime>
#include <memory>

#include <fmt/format.h>

#include "tervane_core/appearance/skin/cache.hpp"
#include "tervane_core/appearance/skin/pixels.hpp"
#include "tervane_core/appearance/skin/url_parts.hpp"
#include "tervane_core/random.hpp"
#include "tervane_image/decode.hpp"
#include "tervane_json/json.hpp"
#include "tervane_json/record.hpp"
#include "tervane_text/characters.hpp"
#include "tervane_text/numbers.hpp"

namespace tervane_core::appearance::skin {
namespace {

using tervane_transfer::HttpMethod;

// In seconds, 24 × 3600, so one day; a reply that asks for more is cut to this.
constexpr std::uint64_t longest_wait = 86'400;

// The variant stays text at this stage, because parse_profile decides which words are known and
// maps them to a SkinModel.
struct SkinRecord {
  std::string id, url, state, variant;
};
struct CapeRecord {
  std::string id, url, state, alias;
};
// Filled by the JSON reader and then emptied by parse_profile, which moves the strings out into a
// MojangProfile.
struct ProfileRecord {
  std::string id, name;
  std::vector<SkinRecord> skins;
  std::vector<CapeRecord> capes;
};

// Ties each JSON key to the member it fills. The json_record overloads differ only in their Tag
// parameter, so the record type selects the right one.
tervane_json::Record<SkinRecord> json_record(tervane_json::Tag<SkinRecord>) {
  return tervane_json::Record<SkinRecord>("struct MojangSkin")
      .field("id", &SkinRecord::id)
      .field("url", &SkinRecord::url)
      .field("state", &SkinRecord::state)
      .field("variant", &SkinRecord::variant);
}
tervane_json::Record<CapeRecord> json_record(tervane_json::Tag<CapeRecord>) {
  return tervane_json::Record<CapeRecord>("struct MojangCape")
      .field("id", &CapeRecord::id)
      .field("url", &CapeRecord::url)
      .field("state", &CapeRecord::state)
      .field("alias", &CapeRecord::alias);
}
// Default lets a reply leave out skins or capes, which then read as empty lists. The id and name
// have no default, so a reply without a name is an error.
tervane_json::Record<ProfileRecord> json_record(tervane_json::Tag<ProfileRecord>) {
  return tervane_json::Record<ProfileRecord>("struct MojangProfile")
      .field("id", &ProfileRecord::id)
      .field("name", &ProfileRecord::name)
      .field("skins", &ProfileRecord::skins, tervane_json::Default)
      .field("capes", &ProfileRecord::capes, tervane_json::Default);
}

// 0 becomes 1, 30 stays 30 and 999999 becomes 86400. The lower bound keeps a server's 0 from
// meaning no wait at all.
std::uint64_t clamp_wait(std::uint64_t seconds) { return std::clamp<std::uint64_t>(seconds, 1, longest_wait); }

// An RFC 2822 date ("Wed, 21 Oct 2015 07:28:00 GMT", "21 Oct 2015 07:28 +0200") as seconds since
// the epoch.
std::optional<std::int64_t> rfc2822_seconds(std::string_view text) {
  // sscanf needs a terminated string, which a string_view does not promise, hence the copy.
  std::string words(text);
  // The weekday is dropped unread, so it is not compared with the date. Without a comma the text
  // has to begin with the day.
  if (const auto comma = words.find(','); comma != std::string::npos) {
    words = words.substr(comma + 1);
  }
  char month_name[4] = {};
  int day = 0, year = 0, hour = 0, minute = 0, second = 0;
  char zone[8] = {};
  int consumed = 0;
  // All five values must be read. %n stores how many characters were used and does not count
  // towards the result, and %3s leaves the fourth byte of month_name for the terminator.
  if (std::sscanf(words.c_str(), " %d %3s %d %d:%d%n", &day, month_name, &year, &hour, &minute, &consumed) != 5) {
    return std::nullopt;
  }
  std::string_view rest = std::string_view(words).substr(static_cast<std::size_t>(consumed));
  // Seconds are optional: "07:28 +0200" leaves " +0200" here and second stays 0.
  if (!rest.empty() && rest.front() == ':') {
    int used = 0;
    // rest is a tail of words, so it still ends at that string's terminator and sscanf can read
    // it.
    if (std::sscanf(rest.data(), ":%d%n", &second, &used) != 1) return std::nullopt;
    rest.remove_prefix(static_cast<std::size_t>(used));
  }
  rest = tervane_text::trim(rest);
  // The zone must leave one of the eight bytes free. The buffer starts zeroed, so that free byte
  // ends the copied text.
  if (rest.size() >= sizeof zone) return std::nullopt;
  std::memcpy(zone, rest.data(), rest.size());
  static constexpr std::string_view months[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  // The match is case-sensitive, and the position found is also the zero-based month that tm_mon
  // wants: "Oct" gives 9.
  const auto month = std::find(std::begin(months), std::end(months), std::string_view(month_name));
  if (month == std::end(months)) return std::nullopt;
  // Two-digit years are split at 50: 49 becomes 2049 and 50 becomes 1950.
  if (year < 100) year += year < 50 ? 2000 : 1900;
  // A second of 60 is let through for leap seconds; timegm carries it into the next minute.
  if (day < 1 || day > 31 || hour > 23 || minute > 59 || second > 60) return std::nullopt;
  std::int64_t offset = 0;
  const std::string_view z(zone);
  if (z == "GMT" || z == "UT" || z == "UTC" || z == "Z") {
    offset = 0;
  } else if (z.size() == 5 && (z[0] == '+' || z[0] == '-') &&
             std::all_of(z.begin() + 1, z.end(), [](char c) { return std::isdigit(static_cast<unsigned char>(c)); })) {
    // For "+0130" this is (0 × 10 + 1) × 3600 + (3 × 10 + 0) × 60 = 5400 seconds. The digit test
    // above makes the subtraction of '0' valid.
    offset = ((z[1] - '0') * 10 + (z[2] - '0')) * 3600 + ((z[3] - '0') * 10 + (z[4] - '0')) * 60;
    if (z[0] == '-') offset = -offset;
  } else {
    return std::nullopt;
  }
  std::tm parts{};
  parts.tm_year = year - 1900;
  parts.tm_mon = static_cast<int>(month - std::begin(months));
  parts.tm_mday = day;
  parts.tm_hour = hour;
  parts.tm_min = minute;
  parts.tm_sec = second;
  // timegm reads the fields as UTC whatever the machine's own zone, so the offset is taken off
  // afterwards: 08:29:30 +0100 less 3600 seconds is 07:29:30 UTC.
  return static_cast<std::int64_t>(timegm(&parts)) - offset;
}

}  // namespace

// There is no default case, so a compiler can warn when a Kind is added without a text. The last
// return is reached only by a value that is no enumerator.
std::string AppearanceError::message() const {
  switch (kind_) {
    case Kind::NoProfile: return "the account has no Minecraft profile";
    case Kind::InvalidToken: return "the Minecraft token is no longer valid";
    case Kind::InvalidSkin: return fmt::format("invalid skin picture: {}", text_);
    case Kind::Request: return fmt::format("appearance request failed: {}", text_);
    case Kind::Unexpected: return fmt::format("unexpected appearance response: {}", text_);
    case Kind::Refused: return fmt::format("appearance request refused: HTTP {}", number_);
    case Kind::RateLimited:
    case Kind::RetryAfter: return "too many appearance changes; Mojang asked to wait";
    case Kind::NameRequired: return "a library skin needs a name";
    case Kind::MicrosoftRequired: return "appearance changes require a Microsoft account";
    case Kind::CapeNotOwned: return "the profile does not own that cape";
    case Kind::Storage: return fmt::format("skin library storage failed: {}", text_);
    case Kind::SkinNotInLibrary: return "that skin is not in the local library";
    case Kind::InvalidOrder: return "skin order must contain each library entry exactly once";
  }
  return text_;
}

// The factory retry_after stores its number as given, so the clamp here is what makes
// retry_after(0) wait one second. RateLimited has no number and uses a fixed minute.
std::chrono::seconds AppearanceError::retry_delay() const {
  switch (kind_) {
    case Kind::InvalidToken:
    case Kind::RateLimited: return std::chrono::seconds(60);
    case Kind::RetryAfter: return std::chrono::seconds(clamp_wait(number_));
    default: return std::chrono::seconds(10);
  }
}

// number_ is an HTTP status for Refused but seconds for RetryAfter, so it is compared only under
// Refused: 503 passes, 403 does not.
bool AppearanceError::transient() const {
  switch (kind_) {
    case Kind::Request:
    case Kind::RateLimited:
    case Kind::RetryAfter: return true;
    case Kind::Refused: return number_ >= 500 && number_ <= 599;
    default: return false;
  }
}

// The pointer refers to an element of this profile's own vector, so it must not outlive the
// profile or a change to skins. It is null when no skin is active.
const MojangSkin* MojangProfile::active_skin() const {
  const auto found = std::find_if(skins.begin(), skins.end(), [](const MojangSkin& s) { return s.state == "ACTIVE"; });
  return found == skins.end() ? nullptr : &*found;
}

// Follows active_skin: null without an active cape, otherwise a pointer valid only while capes
// stays unchanged.
const MojangCape* MojangProfile::active_cape() const {
  const auto found = std::find_if(capes.begin(), capes.end(), [](const MojangCape& c) { return c.state == "ACTIVE"; });
  return found == capes.end() ? nullptr : &*found;
}

// Reads the JSON into a ProfileRecord first and then moves its strings over, so a failure leaves
// no half-filled profile with the caller.
std::expected<MojangProfile, std::string> parse_profile(std::string_view json) {
  auto record = tervane_json::read<ProfileRecord>(json);
  if (!record) return std::unexpected(record.error().message());
  MojangProfile profile{std::move(record->id), std::move(record->name), {}, {}};
  for (SkinRecord& skin : record->skins) {
    SkinModel variant;
    if (skin.variant == "CLASSIC") {
      variant = SkinModel::Wide;
    } else if (skin.variant == "SLIM") {
      variant = SkinModel::Slim;
    } else {
      // One unknown variant fails the whole profile, even on a skin that is not worn. Case counts
      // too: "slim" is refused here, although skin_upload_body sends that very spelling.
      return std::unexpected(std::string("unknown skin variant"));
    }
    profile.skins.push_back({std::move(skin.id), std::move(skin.url), std::move(skin.state), variant});
  }
  for (CapeRecord& cape : record->capes) {
    profile.capes.push_back({std::move(cape.id), std::move(cape.url), std::move(cape.state), std::move(cape.alias)});
  }
  return profile;
}

// Tries the header as a number, then as a date. A missing or unreadable header gives the plain
// RateLimited error, whose retry_delay is 60 seconds.
AppearanceError rate_limited(const tervane_transfer::Reply& response,
                             std::chrono::system_clock::time_point now) {
  const auto header = response.header("retry-after");
  if (!header) return AppearanceError::rate_limited();
  const std::string_view text = tervane_text::trim(*header);
  if (const auto seconds = tervane_text::unsigned_decimal(text))
    return AppearanceError::retry_after(clamp_wait(*seconds));
  if (const auto when = rfc2822_seconds(text)) {
    const auto now_seconds = std::chrono::duration_cast<std::chrono::seconds>(now.time_since_epoch()).count();
    const std::int64_t ahead = *when - now_seconds;
    // The sign is tested before the cast, because a date in the past would turn into a huge
    // unsigned number and be clamped to a full day instead of one second. A date 90 seconds ahead
    // gives 90.
    return AppearanceError::retry_after(ahead < 1 ? 1 : clamp_wait(static_cast<std::uint64_t>(ahead)));
  }
  return AppearanceError::rate_limited();
}

// Decodes the picture and encodes it again, so the result is built from the pixels and not copied
// from the input bytes.
AppearanceResult<std::vector<std::uint8_t>> normalize_png(std::span<const std::uint8_t> bytes) {
  if (tervane_image::recognise(bytes) != tervane_image::PictureFormat::Png) {
    return std::unexpected(AppearanceError::invalid_skin("skin must be a PNG"));
  }
  auto skin = skin_pixels(bytes);
  if (!skin) return std::unexpected(AppearanceError::invalid_skin(skin.error().message()));
  // A legacy 64×32 skin has already been extended to 64×64 by skin_pixels, so one size is enough
  // to test. Other sizes are refused, not scaled.
  if (skin->width != 64 || skin->height != 64) {
    return std::unexpected(AppearanceError::invalid_skin("Mojang skins must be 64×64 or legacy 64×32"));
  }
  auto png = encode_png(*skin);
  if (!png) return std::unexpected(AppearanceError::invalid_skin(png.error()));
  return std::move(*png);
}

// Builds two form parts, the variant and then the file. The picture is normalized here, so the
// bytes in the body may differ from those passed in.
AppearanceResult<RequestBody> skin_upload_body(std::span<const std::uint8_t> picture, SkinModel model,
                                               std::string_view boundary) {
  auto png = normalize_png(picture);
  if (!png) return std::unexpected(png.error());
  const std::string b(boundary);
  std::string head = "--" + b + "\r\nContent-Disposition: form-data; name=\"variant\"\r\n\r\n" +
                     (model == SkinModel::Slim ? "slim" : "classic") + "\r\n--" + b +
                     "\r\nContent-Disposition: form-data; name=\"file\"; filename=\"skin.png\"\r\n"
                     "Content-Type: image/png\r\n\r\n";
  // The line break before the delimiter belongs to the delimiter, not to the picture, and the two
  // extra dashes end the form. The content type below names the boundary without its leading
  // dashes.
  const std::string tail = "\r\n--" + b + "--\r\n";
  RequestBody body{"multipart/form-data; boundary=" + b, {}};
  body.bytes.reserve(head.size() + png->size() + tail.size());
  body.bytes.insert(body.bytes.end(), head.begin(), head.end());
  body.bytes.insert(body.bytes.end(), png->begin(), png->end());
  body.bytes.insert(body.bytes.end(), tail.begin(), tail.end());
  return body;
}

// An empty suffix addresses the profile itself. The caller gets the raw body of any 2xx answer,
// which may be empty or no JSON at all; reading it is left to parse_profile.
AppearanceResult<std::vector<std::uint8_t>> MojangClient::send(HttpMethod method, std::string_view suffix,
                                                               std::string_view token,
                                                               std::optional<RequestBody> body) const {
  tervane_transfer::HttpRequest request;
  request.method = method;
  request.url = hosts_.services + "/minecraft/profile" + std::string(suffix);
  request.headers = {{"authorization", "Bearer " + std::string(token)}, {"accept", "application/json"}};
  // Without a body no content-type header is sent, as for a GET or DELETE.
  if (body) {
    request.headers.emplace_back("content-type", body->content_type);
    request.body = std::move(body->bytes);
  }
  auto response = exchange(std::move(request), profile_reply_limit);
  if (!response) return std::unexpected(response.error());
  const std::uint16_t status = response->status;
  if (status >= 200 && status <= 299) return std::vector<std::uint8_t>(response->body.begin(), response->body.end());
  switch (status) {
    case 400:
      // Only an upload carries a picture, so only there is a 400 blamed on it. The comparison is
      // exact: a 400 on "/skins/active" becomes refused(400).
      if (suffix == "/skins") return std::unexpected(AppearanceError::invalid_skin("server rejected the picture"));
      return std::unexpected(AppearanceError::refused(400));
    case 401: return std::unexpected(AppearanceError::invalid_token());
    case 404: return std::unexpected(AppearanceError::no_profile());
    case 429: return std::unexpected(rate_limited(*response));
    default: return std::unexpected(AppearanceError::refused(status));
  }
}

// Reports only transfer failures. A reply with an error status is still a success here, and the
// callers judge the status.
AppearanceResult<tervane_transfer::Reply> MojangClient::exchange(tervane_transfer::HttpRequest request,
                                                             std::size_t limit) const {
  // The limit is turned into a fixed point on the steady clock, so a change of the wall clock does
  // not stretch or shorten it.
  auto reply = tervane_transfer::exchange(transport_, std::move(request), std::chrono::steady_clock::now() + request_limit_,
                                          {.body_limit = limit, .error_bodies = false});
  if (!reply) {
    // An oversized reply becomes Unexpected, which transient() denies, while other transfer
    // failures become Request, which it confirms.
    if (reply.error().kind == tervane_transfer::ExchangeError::Kind::TooLarge) {
      return std::unexpected(AppearanceError::unexpected("response exceeds size limit"));
    }
    return std::unexpected(AppearanceError::request(reply.error().message()));
  }
  return std::move(*reply);
}

// Picks the request by the alternative held in the variant; each branch either fills answer or
// returns an error, and the shared code below reads the reply.
AppearanceResult<AppearanceUpdate> MojangClient::change_validated(std::string_view token,
                                                                  const AppearanceChange& change) const {
  AppearanceResult<std::vector<std::uint8_t>> answer;
  if (const auto* upload = std::get_if<SkinUpload>(&change)) {
    // The picture is checked before a boundary is drawn, so a bad one costs nothing.
    if (auto checked = normalize_png(upload->picture); !checked) return std::unexpected(checked.error());
    // The boundary is drawn anew for each upload, so that the picture bytes are very unlikely to
    // contain it. 16 random bytes give 32 hex digits.
    auto random = RandomSource::system().hex(16);
    if (!random) return std::unexpected(AppearanceError::unexpected(random.error().message));
    auto body = skin_upload_body(upload->picture, upload->model, "tervane-" + *random);
    if (!body) return std::unexpected(body.error());
    answer = send(HttpMethod::Post, "/skins", token, std::move(*body));
  } else if (std::holds_alternative<ResetSkin>(change)) {
    answer = send(HttpMethod::Delete, "/skins/active", token, std::nullopt);
  } else {
    const auto& cape = std::get<CapeChange>(change);
    if (cape.id) {
      auto json = tervane_json::write_compact(std::map<std::string, std::string>{{"capeId", *cape.id}});
      if (!json) return std::unexpected(AppearanceError::unexpected(json.error().message()));
      answer = send(HttpMethod::Put, "/capes/active", token,
                    RequestBody{"application/json", std::vector<std::uint8_t>(json->begin(), json->end())});
    } else {
      answer = send(HttpMethod::Delete, "/capes/active", token, std::nullopt);
    }
  }
  if (!answer) return std::unexpected(answer.error());
  auto profile = parse_profile(std::string_view(reinterpret_cast<const char*>(answer->data()), answer->size()));
  // By now the service has answered 2xx, so the change has happened. An empty or unreadable body
  // must not be reported as a failure, and becomes Accepted without a profile.
  if (!profile) return AppearanceUpdate{Accepted{}};
  return AppearanceUpdate{std::move(*profile)};
}

// Splits both the given address and the configured texture origin and compares the parts, then
// builds a new address from them instead of returning the text it was given.
AppearanceResult<std::string> MojangClient::texture_url(std::string_view url) const {
  auto parts = url_parts(url);
  if (!parts) return std::unexpected(AppearanceError::unexpected(parts.error()));
  auto allowed = url_parts(hosts_.textures);
  if (!allowed) return std::unexpected(AppearanceError::unexpected("invalid texture scheme"));
  // The port must equal the configured one, so ":8443" fails against a host without a port. The
  // slash after "/texture" matters as well: "/textures/abc" does not match.
  const bool trusted = (parts->scheme == "https" || parts->scheme == "http") && parts->host == allowed->host &&
                       !parts->user && parts->port == allowed->port && parts->path.starts_with("/texture/") &&
                       !parts->query && !parts->fragment;
  if (!trusted) return std::unexpected(AppearanceError::unexpected("untrusted Mojang texture address"));
  if (allowed->scheme != "https" && allowed->scheme != "http") {
    return std::unexpected(AppearanceError::unexpected("invalid texture scheme"));
  }
  // Raised to the texture host's own scheme: https for the real host.
  std::string out = allowed->scheme + "://" + parts->host;
  if (parts->port) out += ":" + *parts->port;
  return out + parts->path;
}

// The request is made from the checked address, not from the argument, and carries no token.
AppearanceResult<std::vector<std::uint8_t>> MojangClient::texture_uncached(std::string_view url) const {
  auto checked = texture_url(url);
  if (!checked) return std::unexpected(checked.error());
  tervane_transfer::HttpRequest request;
  request.url = *checked;
  auto response = exchange(std::move(request), texture_limit);
  if (!response) return std::unexpected(response.error());
  // Unlike send, this takes 200 alone: a 204 has no picture to return and becomes refused(204).
  if (response->status == 200) return std::vector<std::uint8_t>(response->body.begin(), response->body.end());
  if (response->status == 429) return std::unexpected(rate_limited(*response));
  return std::unexpected(AppearanceError::refused(response->status));
}

// With a cache set, this method goes back to the cache, so a cache that needs a download must call
// texture_uncached or it would call itself without end.
AppearanceResult<std::vector<std::uint8_t>> MojangClient::texture(std::string_view url) const {
  if (cache_ != nullptr) return cache_->get(*this, url);
  return texture_uncached(url);
}

// The host may still serve a 64×32 texture, so the download is normalized before it is returned.
AppearanceResult<std::vector<std::uint8_t>> MojangClient::skin_png(const MojangSkin& skin) const {
  auto bytes = texture(skin.url);
  if (!bytes) return bytes;
  return normalize_png(*bytes);
}

}  // namespace tervane_core::appearance::skin
