// The local texture server: a small HTTP/1.1 server on 127.0.0.1 that lets an offline game
// session show a chosen skin and cape. The authentication agent is pointed at `api_root`; it
// reads the metadata (with the signer's public key), asks for the one player's profile, checks
// the signed "textures" property and downloads the textures from here.
//
//   auto server = LocalSkinServer::start(name, id, loaded, signer);   // shared handle
//   injection.api_root = (*server)->api_root();
//   session = std::move(session).with_keepalive(Keepalive::hold(*server));
//
// One player, one request per connection, nothing written to disk. Each connection is served on
// a thread of its own, at most `max_connections` at once; further connections are answered 503
// and closed. A failed accept (out of descriptors, say) is retried, never the end of the server.
// Dropping the last handle stops accepting, ends the connections still open and joins their
// threads, and frees the port. Heads are capped at 16 KiB, bodies at 64 KiB.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <thread>

#include "tervane_core/accounts/account.hpp"
#include "tervane_core/appearance/skin/pixels.hpp"
#include "tervane_core/appearance/skin/signer.hpp"
#include "tervane_core/error.hpp"

namespace tervane_core::appearance::skin {

struct ServerOptions {
  // How long one connection may take from its accept to its end.
  std::chrono::milliseconds connection_limit{10'000};
  // Connections served at once.
  std::size_t max_connections = 16;
};

class LocalSkinServer {
 public:
  // Binds 127.0.0.1 on a port the system chooses; a bind failure is an I/O error.
  [[nodiscard]] static Result<std::shared_ptr<LocalSkinServer>> start(std::string name, accounts::ProfileId id,
                                                                      LoadedSkin loaded,
                                                                      std::shared_ptr<const Signer> signer,
                                                                      ServerOptions options = {});
  ~LocalSkinServer();
  LocalSkinServer(const LocalSkinServer&) = delete;
  LocalSkinServer& operator=(const LocalSkinServer&) = delete;

  std::uint16_t port() const noexcept { return port_; }
  // "http://localhost:" and the port, without a trailing slash.
  std::string api_root() const;

  struct State;

 private:
  LocalSkinServer(int listener, std::uint16_t port, std::shared_ptr<const State> state);

  int listener_;
  // Written once to wake the accept loop when the handle goes.
  int wake_[2] = {-1, -1};
  std::uint16_t port_;
  std::thread accept_;
};

}  // namespace tervane_core::appearance::skin
