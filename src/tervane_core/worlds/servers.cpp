// The server operations of the `Worlds` facade: the server list file and the status ping.
#include "tervane_core/worlds/multiplayer/protocol.hpp"
#include "tervane_core/worlds/operations.hpp"

namespace tervane_core::worlds {

namespace fs = std::filesystem;
using multiplayer::ServerError;
namespace server_list = multiplayer::server_list;
namespace ping = multiplayer::ping;

// Reads the game's server list. A missing folder, a failed pool call and a failed read each come
// back as an error of the facade's own type.
Result<std::vector<ServerEntry>> Worlds::servers(std::string_view id) {
  auto game = game_folder(id);
  if (!game) return std::unexpected(std::move(game.error()));
  // The pool wraps the list operation's own result, so two checks follow: the outer one for the
  // pool call, the inner one for the list, whose ServerError is turned into a ServiceError.
  auto listed = on_blocking_pool([&] { return server_list::list(*game); });
  if (!listed) return std::unexpected(std::move(listed.error()));
  if (!*listed) return std::unexpected(ServiceError(listed->error()));
  return std::move(**listed);
}

// The common path of the four changes below: each supplies only the list operation as `edit`, and
// this method adds the lease, the folder lookup and the flattening of both error layers.
Result<void> Worlds::edit_servers(std::string_view id,
                                  const std::function<std::expected<void, ServerError>(const fs::path&)>& edit) {
  // The exclusive lease: the running game rewrites this file itself.
  auto lease = parts_.instances.reserve(id);
  if (!lease) return std::unexpected(std::move(lease.error()));
  // The lease is a local held until return, so it covers the folder lookup as well as the edit.
  auto game = game_folder(id);
  if (!game) return std::unexpected(std::move(game.error()));
  auto edited = on_blocking_pool([&] { return edit(*game); });
  if (!edited) return std::unexpected(std::move(edited.error()));
  if (!*edited) return std::unexpected(ServiceError(edited->error()));
  return {};
}

Result<void> Worlds::add_server(std::string_view id, const ServerEntry& entry) {
  return edit_servers(id, [&](const fs::path& game) { return server_list::add(game, entry); });
}

// Neither `position` nor `expected` is checked here; both go on to the list operation, and its
// refusal comes back through edit_servers.
Result<void> Worlds::update_server(std::string_view id, std::size_t position, const ServerEntry& expected,
                                   const ServerEntry& entry) {
  return edit_servers(id, [&](const fs::path& game) { return server_list::update(game, position, expected, entry); });
}

Result<void> Worlds::remove_server(std::string_view id, std::size_t position, const ServerEntry& expected) {
  return edit_servers(id, [&](const fs::path& game) { return server_list::remove(game, position, expected); });
}

Result<void> Worlds::move_server(std::string_view id, std::size_t position, const ServerEntry& expected,
                                 std::size_t new_position) {
  return edit_servers(
      id, [&](const fs::path& game) { return server_list::move_to(game, position, expected, new_position); });
}

// Pings with the protocol of the game's own version. The record and protocol are resolved first,
// so their errors are returned before a malformed address is noticed.
Result<ServerStatus> Worlds::server_status(std::string_view id, std::string_view address) {
  auto record = parts_.instances.record(id);
  if (!record) return std::unexpected(std::move(record.error()));
  // One check is enough here: unlike the nested result in servers(), *protocol goes to the probe
  // as it is.
  auto protocol =
      on_blocking_pool([&] { return multiplayer::protocol_version(record->game_version, parts_.layout.versions()); });
  if (!protocol) return std::unexpected(std::move(protocol.error()));
  auto parsed = ping::parse_address(address);
  if (!parsed) return std::unexpected(ServiceError(parsed.error()));
  // Called directly, not through on_blocking_pool as the protocol lookup is.
  auto status = ping::probe(parsed->first, parsed->second, *protocol, parts_.probe);
  if (!status) return std::unexpected(ServiceError(status.error()));
  return std::move(*status);
}

}  // namespace tervane_core::worlds
