#include "tervane_core/accounts/account.hpp"

#include <algorithm>

#include "tervane_io/base64.hpp"
#include "tervane_io/digest.hpp"
#include "tervane_io/hex.hpp"
#include "tervane_json/json.hpp"
#include "tervane_minecraft/launch.hpp"
#include "tervane_text/characters.hpp"
#include "tervane_text/format.hpp"
#include "tervane_text/quoting.hpp"
#include "tervane_text/utf8.hpp"

namespace tervane_core::accounts {
namespace {

bool allowed_in_name(char32_t c) noexcept {
  return (c >= U'a' && c <= U'z') || (c >= U'A' && c <= U'Z') || (c >= U'0' && c <= U'9') || c == U'_';
}

}  // namespace

std::string ProfileError::message() const {
  switch (kind_) {
    case Kind::Empty: return "profile name is empty";
    case Kind::TooLong: return fmt::format("profile name is longer than {}", name_limit);
    case Kind::InvalidCharacter:
      return fmt::format("profile name contains {}", tervane_text::character_literal(character_));
    case Kind::InvalidId: return "profile id must be 32 hex digits";
  }
  return {};
}

std::expected<ProfileId, ProfileError> ProfileId::parse(std::string_view text) {
  auto rest = tervane_text::trim(text);
  std::string digits;
  if (rest.find('-') != std::string_view::npos) {
    constexpr std::size_t lengths[] = {8, 4, 4, 4, 12};
    std::size_t piece = 0;
    std::size_t start = 0;
    for (;;) {
      auto dash = rest.find('-', start);
      auto part = rest.substr(start, dash == std::string_view::npos ? std::string_view::npos : dash - start);
      if (piece >= 5 || part.size() != lengths[piece]) return std::unexpected(ProfileError::invalid_id());
      digits += part;
      ++piece;
      if (dash == std::string_view::npos) break;
      start = dash + 1;
    }
    if (piece != 5) return std::unexpected(ProfileError::invalid_id());
  } else {
    digits = rest;
  }
  if (digits.size() != 32) return std::unexpected(ProfileError::invalid_id());
  Bytes bytes{};
  bool all_zero = true;
  for (std::size_t i = 0; i < 16; ++i) {
    int high = tervane_io::hex_digit_value(digits[2 * i]);
    int low = tervane_io::hex_digit_value(digits[2 * i + 1]);
    if (high < 0 || low < 0) return std::unexpected(ProfileError::invalid_id());
    bytes[i] = static_cast<std::uint8_t>(high * 16 + low);
    all_zero = all_zero && bytes[i] == 0;
  }
  if (all_zero) return std::unexpected(ProfileError::invalid_id());
  return ProfileId(bytes);
}

ProfileId ProfileId::offline(std::string_view name) {
  std::string seed = "OfflinePlayer:";
  seed += name;
  // The game's own offline identifier: a name-based (version 3) UUID.
  const auto md5 = tervane_io::digest(tervane_io::DigestKind::Md5,
                                      std::span(reinterpret_cast<const std::uint8_t*>(seed.data()), seed.size()));
  Bytes digest{};
  std::copy(md5.begin(), md5.end(), digest.begin());
  digest[6] = static_cast<std::uint8_t>((digest[6] & 0x0F) | 0x30);
  digest[8] = static_cast<std::uint8_t>((digest[8] & 0x3F) | 0x80);
  return ProfileId(digest);
}

std::string ProfileId::compact() const { return tervane_io::encode_lower_hex(bytes_); }

std::string ProfileId::display() const {
  auto c = compact();
  return fmt::format("{}-{}-{}-{}-{}", c.substr(0, 8), c.substr(8, 4), c.substr(12, 4), c.substr(16, 4), c.substr(20));
}

std::expected<OfflineProfile, ProfileError> OfflineProfile::with_id(std::string_view name,
                                                                    std::optional<ProfileId> id) {
  auto trimmed = tervane_text::trim(name);
  if (trimmed.empty()) return std::unexpected(ProfileError::empty());
  auto characters = tervane_text::code_points(trimmed);
  if (characters.size() > ProfileError::name_limit) return std::unexpected(ProfileError::too_long());
  for (char32_t c : characters) {
    if (!allowed_in_name(c)) return std::unexpected(ProfileError::invalid_character(c));
  }
  return OfflineProfile{std::string(trimmed), id.value_or(ProfileId::offline(trimmed))};
}

AuthSession OfflineProfile::session() const {
  AuthSession session;
  session.player_name = name;
  session.uuid = id.compact();
  session.access_token = session.uuid;
  return session;
}

AuthSession AuthSession::online(std::string player_name, const ProfileId& id, std::string access_token) {
  AuthSession session;
  session.player_name = std::move(player_name);
  session.uuid = id.compact();
  session.access_token = std::move(access_token);
  return session;
}

AuthSession AuthSession::third_party(std::string player_name, const ProfileId& id, std::string access_token,
                                     const std::map<std::string, std::string>& properties, Injection injection) {
  auto session = online(std::move(player_name), id, std::move(access_token));
  // Each property becomes name: [value], members in byte order of their names.
  std::map<std::string, std::vector<std::string>> members;
  for (const auto& [key, value] : properties) members.emplace(key, std::vector<std::string>{value});
  if (auto text = tervane_json::write_compact(members)) session.user_properties = std::move(*text);
  session.injection = std::move(injection);
  return session;
}

AuthSession AuthSession::with_notes(std::vector<std::string> notes) && {
  this->notes = std::move(notes);
  return std::move(*this);
}

AuthSession AuthSession::with_injection(Injection injection) && {
  this->injection = std::move(injection);
  return std::move(*this);
}

AuthSession AuthSession::with_keepalive(Keepalive keepalive) && {
  this->keepalive = std::move(keepalive);
  return std::move(*this);
}

std::vector<std::string> AuthSession::jvm_arguments() const {
  if (!injection) return {};
  return injector::jvm_arguments(injection->jar, injection->api_root, injection->prefetched);
}

tervane_minecraft::LaunchContext AuthSession::apply(tervane_minecraft::LaunchContext context) const {
  return std::move(context)
      .with_value("auth_player_name", player_name)
      .with_value("auth_uuid", uuid)
      .with_value("auth_access_token", access_token)
      .with_value("auth_session", access_token)
      .with_value("user_type", user_type)
      .with_value("clientid", "")
      .with_value("auth_xuid", "")
      .with_value("user_properties", user_properties);
}

namespace injector {

std::vector<std::string> jvm_arguments(const std::filesystem::path& jar, std::string_view api_root,
                                       const std::optional<std::string>& prefetched) {
  std::vector<std::string> arguments{fmt::format("-javaagent:{}={}", jar.string(), api_root),
                                     "-Dauthlibinjector.side=client"};
  if (prefetched) {
    arguments.push_back("-Dauthlibinjector.yggdrasil.prefetched=" + tervane_io::encode_base64(*prefetched));
  }
  return arguments;
}

}  // namespace injector

}  // namespace tervane_core::accounts
