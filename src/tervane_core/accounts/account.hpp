// Player profile ids, offline players and the authentication session: the small values every
// kind of account shares, and the one record a launch receives from sign-in.
//
// `ProfileId` is the 128-bit profile id with its compact (32 hex digits) and display (dashed)
// forms; an offline player's id derives from the name. `OfflineProfile` checks the name rules
// of a player who plays without signing in. `AuthSession` carries the launch placeholders, the
// authentication agent's injection, notes for the user and a value kept alive with the game.
//
//   auto id = ProfileId::parse(" 914E9094-dd43-376a-a052-b63bf94389aa ");  // dashes optional
//   auto player = OfflineProfile::with_id("  Player_1 ", std::nullopt);   // id from the name
//   auto context = player->session().apply(std::move(launch_context));
//
// The session's access token is a secret: it goes into the launch context and nowhere else.
#pragma once

#include <array>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

namespace tervane_core::accounts {

class ProfileError {
 public:
  enum class Kind : std::uint8_t { Empty, TooLong, InvalidCharacter, InvalidId };

  static constexpr std::size_t name_limit = 16;

  static ProfileError empty() { return ProfileError(Kind::Empty, U'\0'); }
  static ProfileError too_long() { return ProfileError(Kind::TooLong, U'\0'); }
  static ProfileError invalid_character(char32_t c) { return ProfileError(Kind::InvalidCharacter, c); }
  static ProfileError invalid_id() { return ProfileError(Kind::InvalidId, U'\0'); }

  Kind kind() const noexcept { return kind_; }
  // The refused character of `InvalidCharacter`.
  char32_t character() const noexcept { return character_; }
  std::string message() const;

  bool operator==(const ProfileError&) const = default;

 private:
  ProfileError(Kind kind, char32_t c) : kind_(kind), character_(c) {}
  Kind kind_;
  char32_t character_;
};

class ProfileId {
 public:
  using Bytes = std::array<std::uint8_t, 16>;

  explicit ProfileId(Bytes bytes) : bytes_(bytes) {}

  // Surrounding white space ignored; 32 hex digits, or the dashed 8-4-4-4-12 form; never all
  // zero.
  [[nodiscard]] static std::expected<ProfileId, ProfileError> parse(std::string_view text);
  // The name-based (version 3) UUID of "OfflinePlayer:<name>", the name used unchanged.
  static ProfileId offline(std::string_view name);

  const Bytes& bytes() const noexcept { return bytes_; }
  // 32 lower-case hexadecimal digits.
  std::string compact() const;
  // The dashed 36-character form.
  std::string display() const;

  bool operator==(const ProfileId&) const = default;

 private:
  Bytes bytes_;
};

struct AuthSession;

struct OfflineProfile {
  // Trimmed; 1 to 16 ASCII letters, digits or underscores.
  std::string name;
  ProfileId id;

  [[nodiscard]] static std::expected<OfflineProfile, ProfileError> with_id(std::string_view name,
                                                                           std::optional<ProfileId> id);
  [[nodiscard]] static std::expected<OfflineProfile, ProfileError> create(std::string_view name) {
    return with_id(name, std::nullopt);
  }

  // A session made locally: the access token is the compact id again, no network is used.
  AuthSession session() const;
};

// What the authentication agent needs to be added to a game.
struct Injection {
  std::filesystem::path jar;
  // Root address of the Yggdrasil API the agent is to use.
  std::string api_root;
  // The API's metadata document as the launcher read it; none for the local texture server.
  std::optional<std::string> prefetched;
};

// A shared owner of one value of any type, released when its last owner goes; keeps the local
// texture server of an offline launch running for as long as the session exists.
class Keepalive {
 public:
  template <class T>
  static Keepalive hold(T value) {
    static_assert(std::is_move_constructible_v<T>);
    return Keepalive(std::make_shared<T>(std::move(value)));
  }

  long owners() const noexcept { return value_.use_count(); }

 private:
  explicit Keepalive(std::shared_ptr<const void> value) : value_(std::move(value)) {}
  std::shared_ptr<const void> value_;
};

}  // namespace tervane_core::accounts

namespace tervane_minecraft {
class LaunchContext;
}

namespace tervane_core::accounts {

// Everything a game launch needs from an account, whatever its kind. Moved, never copied.
struct AuthSession {
  std::string player_name;
  // Compact profile id.
  std::string uuid;
  // A secret: only ever written into the launch context.
  std::string access_token;
  std::string user_type = "msa";
  // Compact JSON object of name to [value]; "{}" when there are none.
  std::string user_properties = "{}";
  // Messages for the user gathered while the session was made, in order.
  std::vector<std::string> notes;
  std::optional<Injection> injection;
  std::optional<Keepalive> keepalive;

  AuthSession() = default;
  AuthSession(AuthSession&&) = default;
  AuthSession& operator=(AuthSession&&) = default;
  AuthSession(const AuthSession&) = delete;
  AuthSession& operator=(const AuthSession&) = delete;

  // A Microsoft account's session.
  static AuthSession online(std::string player_name, const ProfileId& id, std::string access_token);
  // An authentication-server account's session, run with the authentication agent.
  static AuthSession third_party(std::string player_name, const ProfileId& id, std::string access_token,
                                 const std::map<std::string, std::string>& properties, Injection injection);

  AuthSession with_notes(std::vector<std::string> notes) &&;
  AuthSession with_injection(Injection injection) &&;
  AuthSession with_keepalive(Keepalive keepalive) &&;

  // The agent's JVM arguments for `injection`; empty without one.
  std::vector<std::string> jvm_arguments() const;
  // Sets the eight authentication variables of a launch, replacing earlier values.
  tervane_minecraft::LaunchContext apply(tervane_minecraft::LaunchContext context) const;
};

namespace injector {
// "-javaagent:<jar>=<api root>", "-Dauthlibinjector.side=client" and, with metadata, its
// Base64 form as "-Dauthlibinjector.yggdrasil.prefetched=...".
std::vector<std::string> jvm_arguments(const std::filesystem::path& jar, std::string_view api_root,
                                       const std::optional<std::string>& prefetched);
}  // namespace injector

}  // namespace tervane_core::accounts
