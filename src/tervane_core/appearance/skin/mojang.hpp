// The Minecraft services client for a player's looks: reads the game profile, uploads or resets
// the skin, shows or hides a cape, and downloads skin and cape pictures from the game maker's
// texture host only. It forms and sends requests, reads replies under hard caps and a deadline
// (30 s a request unless the owner says otherwise) and classifies
// failures; retrying and blocking after failures belong to the appearance service.
//
//   MojangClient client(*network.transport(), MojangHosts::of(endpoints), &texture_cache);
//   auto body = client.send(HttpMethod::Get, "", token, std::nullopt);   // the profile
//   auto profile = parse_profile(*body);
//   auto png = client.skin_png(*profile->active_skin());                  // 64×64 PNG
//
// The client owns nothing and keeps no state; it may be used from several threads at once.
#pragma once

#include <chrono>
#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "tervane_core/endpoints.hpp"
#include "tervane_core/error.hpp"
#include "tervane_core/settings/skin_choice.hpp"
#include "tervane_transfer/exchange.hpp"
#include "tervane_transfer/transport.hpp"

namespace tervane_core::appearance::skin {

using settings::SkinModel;
class TextureCache;

// Every failure of the appearance subsystem's requests and library; the text is shown to the
// user. Copied freely: the service keeps copies of failures.
class AppearanceError {
 public:
  enum class Kind : std::uint8_t {
    NoProfile,
    InvalidToken,
    InvalidSkin,
    Request,
    Unexpected,
    Refused,
    RateLimited,
    RetryAfter,
    NameRequired,
    MicrosoftRequired,
    CapeNotOwned,
    Storage,
    SkinNotInLibrary,
    InvalidOrder,
  };

  static AppearanceError no_profile() { return AppearanceError(Kind::NoProfile); }
  static AppearanceError invalid_token() { return AppearanceError(Kind::InvalidToken); }
  static AppearanceError invalid_skin(std::string text) { return AppearanceError(Kind::InvalidSkin, std::move(text)); }
  static AppearanceError request(std::string text) { return AppearanceError(Kind::Request, std::move(text)); }
  static AppearanceError unexpected(std::string text) { return AppearanceError(Kind::Unexpected, std::move(text)); }
  static AppearanceError refused(std::uint16_t status) {
    AppearanceError e(Kind::Refused);
    e.number_ = status;
    return e;
  }
  static AppearanceError rate_limited() { return AppearanceError(Kind::RateLimited); }
  static AppearanceError retry_after(std::uint64_t seconds) {
    AppearanceError e(Kind::RetryAfter);
    e.number_ = seconds;
    return e;
  }
  static AppearanceError name_required() { return AppearanceError(Kind::NameRequired); }
  static AppearanceError microsoft_required() { return AppearanceError(Kind::MicrosoftRequired); }
  static AppearanceError cape_not_owned() { return AppearanceError(Kind::CapeNotOwned); }
  static AppearanceError storage(std::string text) { return AppearanceError(Kind::Storage, std::move(text)); }
  static AppearanceError skin_not_in_library() { return AppearanceError(Kind::SkinNotInLibrary); }
  static AppearanceError invalid_order() { return AppearanceError(Kind::InvalidOrder); }

  Kind kind() const noexcept { return kind_; }
  const std::string& text() const noexcept { return text_; }
  // The HTTP status of `Refused`.
  std::uint16_t status() const noexcept { return static_cast<std::uint16_t>(number_); }
  // The seconds of `RetryAfter`.
  std::uint64_t seconds() const noexcept { return number_; }

  std::string message() const;
  // How long an account stays blocked after this failure.
  std::chrono::seconds retry_delay() const;
  // A failure after which a cached profile may still be shown: the network, a rate limit, or a
  // server error (5xx).
  bool transient() const;

  bool operator==(const AppearanceError&) const = default;

 private:
  explicit AppearanceError(Kind kind, std::string text = {}) : kind_(kind), text_(std::move(text)) {}
  Kind kind_;
  std::string text_;
  std::uint64_t number_ = 0;
};

template <class T>
using AppearanceResult = std::expected<T, AppearanceError>;

struct MojangSkin {
  std::string id;
  std::string url;
  // "ACTIVE" for the worn skin.
  std::string state;
  SkinModel variant = SkinModel::Wide;
  bool operator==(const MojangSkin&) const = default;
};

struct MojangCape {
  std::string id;
  std::string url;
  std::string state;
  // The cape's display name.
  std::string alias;
  bool operator==(const MojangCape&) const = default;
};

struct MojangProfile {
  std::string id;
  std::string name;
  std::vector<MojangSkin> skins;
  std::vector<MojangCape> capes;

  // The first entry whose state is exactly "ACTIVE".
  const MojangSkin* active_skin() const;
  const MojangCape* active_cape() const;
  bool operator==(const MojangProfile&) const = default;
};

// A profile reply; the error is the JSON reader's text (or "unknown skin variant").
[[nodiscard]] std::expected<MojangProfile, std::string> parse_profile(std::string_view json);

struct SkinUpload {
  std::vector<std::uint8_t> picture;
  SkinModel model = SkinModel::Wide;
};
struct ResetSkin {};
// With an id the cape is shown, without one it is hidden.
struct CapeChange {
  std::optional<std::string> id;
};
using AppearanceChange = std::variant<SkinUpload, ResetSkin, CapeChange>;

// A change the services accepted: with the profile they answered, or without (the answer was
// not a profile document).
struct Accepted {};
using AppearanceUpdate = std::variant<Accepted, MojangProfile>;

// Where the client sends: the Minecraft services origin (profile base is it plus
// "/minecraft/profile") and the texture host's origin, from which alone pictures are taken.
struct MojangHosts {
  std::string services;
  std::string textures;
  static MojangHosts of(const Endpoints& endpoints) { return {endpoints.minecraft_services, endpoints.textures}; }
};

struct RequestBody {
  std::string content_type;
  std::vector<std::uint8_t> bytes;
};

// Reply caps.
inline constexpr std::size_t profile_reply_limit = 1'048'576;
inline constexpr std::size_t texture_limit = 2'097'152;
inline constexpr std::chrono::milliseconds default_request_limit{30'000};

class MojangClient {
 public:
  MojangClient(const tervane_transfer::Transport& transport, MojangHosts hosts, TextureCache* cache = nullptr,
               std::chrono::milliseconds request_limit = default_request_limit)
      : transport_(transport), hosts_(std::move(hosts)), cache_(cache), request_limit_(request_limit) {}

  // The body of a 2xx answer to `method` at the profile base plus `suffix`.
  [[nodiscard]] AppearanceResult<std::vector<std::uint8_t>> send(tervane_transfer::HttpMethod method,
                                                                 std::string_view suffix, std::string_view token,
                                                                 std::optional<RequestBody> body) const;
  // One change, sent once.
  [[nodiscard]] AppearanceResult<AppearanceUpdate> change_validated(std::string_view token,
                                                                    const AppearanceChange& change) const;
  // A texture's PNG bytes, through the cache when the client has one.
  [[nodiscard]] AppearanceResult<std::vector<std::uint8_t>> texture(std::string_view url) const;
  [[nodiscard]] AppearanceResult<std::vector<std::uint8_t>> texture_uncached(std::string_view url) const;
  // The skin's texture as a fresh 64×64 PNG.
  [[nodiscard]] AppearanceResult<std::vector<std::uint8_t>> skin_png(const MojangSkin& skin) const;
  // The address when it names a picture on the texture host (http raised to the host's scheme).
  [[nodiscard]] AppearanceResult<std::string> texture_url(std::string_view url) const;

 private:
  // The reply with its body read for a 2xx answer only.
  AppearanceResult<tervane_transfer::Reply> exchange(tervane_transfer::HttpRequest request, std::size_t limit) const;

  const tervane_transfer::Transport& transport_;
  MojangHosts hosts_;
  TextureCache* cache_;
  // How long one request may take, answer and body together.
  std::chrono::milliseconds request_limit_;
};

// The error of a 429 answer, from its "retry-after" header (seconds or a date); `now` is the
// wall clock.
AppearanceError rate_limited(const tervane_transfer::Reply& response,
                             std::chrono::system_clock::time_point now = std::chrono::system_clock::now());
// Picture bytes as a fresh 64×64 PNG: the signature is required, a legacy 64×32 skin upgraded.
[[nodiscard]] AppearanceResult<std::vector<std::uint8_t>> normalize_png(std::span<const std::uint8_t> bytes);
// The multipart body and content type of a skin upload with `boundary`.
[[nodiscard]] AppearanceResult<RequestBody> skin_upload_body(std::span<const std::uint8_t> picture, SkinModel model,
                                                             std::string_view boundary);

}  // namespace tervane_core::appearance::skin

template <>
struct tervane_core::WrappedErrorKind<tervane_core::appearance::skin::AppearanceError> {
  static constexpr auto value = tervane_core::ServiceError::Kind::Appearance;
};
