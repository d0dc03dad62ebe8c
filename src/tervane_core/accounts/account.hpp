// Player profile ids and offline players: the small values every kind of account shares.
//
// `ProfileId` is the 128-bit profile id with its compact (32 hex digits) and display (dashed)
// forms; an offline player's id derives from the name. `OfflineProfile` checks the name rules
// of a player who plays without signing in.
//
//   auto id = ProfileId::parse(" 914E9094-dd43-376a-a052-b63bf94389aa ");  // dashes optional
//   auto player = OfflineProfile::with_id("  Player_1 ", std::nullopt);   // id from the name
#pragma once

#include <array>
#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>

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

struct OfflineProfile {
  // Trimmed; 1 to 16 ASCII letters, digits or underscores.
  std::string name;
  ProfileId id;

  [[nodiscard]] static std::expected<OfflineProfile, ProfileError> with_id(std::string_view name,
                                                             std::optional<ProfileId> id);
  [[nodiscard]] static std::expected<OfflineProfile, ProfileError> create(std::string_view name) {
    return with_id(name, std::nullopt);
  }
};

}  // namespace tervane_core::accounts
