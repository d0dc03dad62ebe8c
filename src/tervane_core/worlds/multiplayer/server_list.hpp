// A game's multiplayer server list, "servers.dat" in its game folder (the game's tag format).
//
// Edits keep everything the launcher does not understand (icons, unknown keys of servers and
// of the root), re-read the file first and refuse when the server at the position no longer has
// the name and address the user saw, keep the previous file as "servers.dat_old", and put the
// new file in place by one rename.
//
//   auto servers = server_list::list(game);
//   server_list::update(game, 2, (*servers)[2], {.name = "Home", .ip = "home.example:25566"});
#pragma once

#include <cstddef>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <system_error>
#include <vector>

#include "tervane_core/error.hpp"
#include "tervane_image/picture.hpp"
#include "tervane_nbt/error.hpp"
#include "tervane_nbt/tag.hpp"

namespace tervane_core::worlds::multiplayer {

using tervane_image::RgbaPicture;

// "acceptTextures": missing (ask), 1 (accept) or any other whole number (decline).
enum class AcceptTextures : std::uint8_t { Unset, Yes, No };

struct ServerEntry {
  std::string name;
  std::string ip;
  std::optional<RgbaPicture> icon;
  AcceptTextures accept_textures = AcceptTextures::Unset;

  bool operator==(const ServerEntry&) const = default;
};

struct ServerList {
  tervane_nbt::Tag::Compound root;
  std::vector<tervane_nbt::Tag::Compound> servers;
};

class ServerError {
 public:
  enum class Kind : std::uint8_t { Io, Damaged, Invalid, Changed, NoPosition };

  static ServerError io(std::error_code code) { return ServerError(Kind::Io, code.message(), code); }
  static ServerError damaged(const tervane_nbt::NbtError& error) { return ServerError(Kind::Damaged, error.message()); }
  // `what`: "name" or "address".
  static ServerError invalid(std::string what) { return ServerError(Kind::Invalid, std::move(what)); }
  static ServerError changed() { return ServerError(Kind::Changed, {}); }
  static ServerError no_position(std::size_t position) {
    return ServerError(Kind::NoPosition, std::to_string(position));
  }

  Kind kind() const noexcept { return kind_; }
  std::error_code code() const noexcept { return code_; }
  std::string message() const;

 private:
  ServerError(Kind kind, std::string detail, std::error_code code = {})
      : kind_(kind), detail_(std::move(detail)), code_(code) {}
  Kind kind_;
  std::string detail_;
  std::error_code code_;
};

namespace server_list {

inline constexpr std::uintmax_t file_limit = 8'388'608;
inline constexpr std::size_t icon_bytes_limit = 1'048'576;
inline constexpr std::uint32_t icon_edge_limit = 512;
inline constexpr std::uint64_t icon_memory_limit = 16'777'216;
inline constexpr std::size_t text_limit = 255;

std::expected<ServerList, ServerError> load(const std::filesystem::path& game);
std::expected<std::vector<ServerEntry>, ServerError> list(const std::filesystem::path& game);
ServerEntry entry_of(const tervane_nbt::Tag::Compound& server);
// An icon of at most 512 x 512 pixels from at most 1 MiB of picture bytes.
std::optional<RgbaPicture> decode_icon(std::span<const std::uint8_t> bytes);
// The entry with its name and address trimmed, or `Invalid` naming the first bad value.
std::expected<ServerEntry, ServerError> validated(const ServerEntry& entry);
// Writes name, address and "acceptTextures"; the icon and other keys stay as they are.
void apply(tervane_nbt::Tag::Compound& server, const ServerEntry& entry);

std::expected<void, ServerError> add(const std::filesystem::path& game, const ServerEntry& entry);
std::expected<void, ServerError> update(const std::filesystem::path& game, std::size_t position,
                                        const ServerEntry& expected, const ServerEntry& entry);
std::expected<void, ServerError> remove(const std::filesystem::path& game, std::size_t position,
                                        const ServerEntry& expected);
std::expected<void, ServerError> move_to(const std::filesystem::path& game, std::size_t position,
                                         const ServerEntry& expected, std::size_t new_position);
std::expected<void, ServerError> store(const std::filesystem::path& game, tervane_nbt::Tag::Compound root,
                                       const std::vector<tervane_nbt::Tag::Compound>& servers);

}  // namespace server_list
}  // namespace tervane_core::worlds::multiplayer

template <>
struct tervane_core::WrappedErrorKind<tervane_core::worlds::multiplayer::ServerError> {
  static constexpr auto value = tervane_core::ServiceError::Kind::Server;
};
