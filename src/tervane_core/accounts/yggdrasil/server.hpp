// Authentication servers of the Yggdrasil kind: locating one from an address a user typed
// (normalise, read, follow its API-location header once, read the metadata), comparing
// addresses, and the one built-in preset.
//
//   auto server = locate_server(transport, "skins.example.org");   // https:// is assumed
//   if (server && server->is_insecure()) warn();                   // plain http
//
// A location header may move a server within https or from http to https, never from https to
// plain http. Failures are the client's unreachable and odd-answer errors.
#pragma once

#include <expected>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "tervane_core/accounts/yggdrasil/client.hpp"
#include "tervane_core/endpoints.hpp"
#include "tervane_transfer/transport.hpp"

namespace tervane_core::accounts::yggdrasil {

struct AuthServer {
  // The API root; ends with a slash for located servers and the preset.
  std::string address;
  std::optional<std::string> name;
  // The metadata's links (home page, registration page), string values only.
  std::map<std::string, std::string> links;
  // The server accepts a player name as login, not only an e-mail address.
  bool non_email_login = false;

  static std::expected<AuthServer, YggdrasilError> from_metadata(std::string_view address, std::string_view body);
  // Plain http: the server dialogs warn before such a server is used.
  bool is_insecure() const;
  bool operator==(const AuthServer&) const = default;
};

struct ServerAnswer {
  std::optional<std::string> api_location;
  std::string body;
};

// Trimmed, "https://" assumed without a scheme, parsed and serialised; only http and https
// addresses with a host.
std::expected<std::string, YggdrasilError> normalize_address(std::string_view typed);
// Byte for byte, a trailing slash on either side being insignificant.
bool same_address(std::string_view a, std::string_view b);
// GET of `address`: the API-location header and the body text of a 2xx answer.
std::expected<ServerAnswer, YggdrasilError> read(const tervane_transfer::Transport& transport,
                                                 std::string_view address);
std::expected<AuthServer, YggdrasilError> locate_server(const tervane_transfer::Transport& transport,
                                                        std::string_view typed);
// The built-in skin site's API, always offered first and never stored.
AuthServer little_skin(const Endpoints& endpoints);

}  // namespace tervane_core::accounts::yggdrasil
