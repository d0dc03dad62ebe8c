// A bounded reader of small answers from skin sites and session servers: one GET, no retries,
// 404 and 204 read as empty, and reading stops at the first byte over the caller's limit.
//
//   auto profile = session::read_named(transport, root, root + "/sessionserver/session/minecraft/profile/" + id,
//                                      1'048'576);
//   auto worn = session::profile_textures(text, id);     // the addresses to read next, with read_named
#pragma once

#include <cstddef>
#include <cstdint>
#include <expected>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tervane_core/accounts/account.hpp"
#include "tervane_core/appearance/skin/pixels.hpp"
#include "tervane_transfer/addresses.hpp"
#include "tervane_transfer/transport.hpp"

namespace tervane_core::appearance::skin::session {

[[nodiscard]] std::expected<std::vector<std::uint8_t>, SkinError> read(const tervane_transfer::Transport& transport,
                                                                       std::string_view address, std::size_t limit);

// Whether the session server at `server` (the account's server root) may send the launcher to
// `address`, an http(s) address: it may reach a loopback, private or link-local address (as
// written or as its host resolves) only when the server itself is on one of the same kind. A
// third-party server is not to aim the launcher at the player's own machine or network; plain
// http stays allowed, as servers name texture hosts that way.
[[nodiscard]] std::expected<void, SkinError> check_named(std::string_view server, std::string_view address);

// The numeric addresses a host name resolves to; nothing when it does not resolve.
using Resolver = tervane_transfer::Resolver;
// The system's resolver.
[[nodiscard]] std::optional<std::vector<std::string>> resolve_host(const std::string& host);

// `check_named` with the host's addresses as `resolve` gave them to the check (none for a host
// written as an address). A request to `address` is to be pinned to them: asked again, the
// host's DNS may well answer the player's own machine.
[[nodiscard]] std::expected<std::vector<std::string>, SkinError> check_named_at(std::string_view server,
                                                                                std::string_view address,
                                                                                const Resolver& resolve);

// `read` of an address that the session server at `server` named, redirects followed here so
// that every address on the way passes `check_named`.
[[nodiscard]] std::expected<std::vector<std::uint8_t>, SkinError> read_named(
    const tervane_transfer::Transport& transport, std::string_view server, std::string_view address, std::size_t limit);

// A transport over `inner` whose requests reach only what the server at `server` may name: every
// address, the first and each redirect's (at most 10, followed here as plain GETs), passes
// `check_named` before anything is sent there, and is sent to the addresses the check saw. A
// stopped request fails without retry; `refusal` then gives the reason in `read_named`'s words.
// The document fetches of a skin site use one in their engine:
//
//   auto named = std::make_shared<NamedTransport>(fetcher.transport, root);
//   auto checked = fetcher;
//   checked.transport = named;
//   auto bytes = network::fetch_document(checked, {root + "/Player_1.json"});
//   if (!bytes && named->refusal()) return std::unexpected(*named->refusal());
class NamedTransport final : public tervane_transfer::Transport {
 public:
  NamedTransport(std::shared_ptr<const tervane_transfer::Transport> inner, std::string server,
                 Resolver resolve = resolve_host);

  tervane_transfer::PendingResponse start(tervane_transfer::HttpRequest request) const override;
  // The first address stopped on a request through this transport, if any was.
  [[nodiscard]] std::optional<SkinError> refusal() const;

  struct State;

 private:
  std::shared_ptr<State> state_;
};

// What a session server's profile answer says the player wears: its "textures" property is
// Base64 of a JSON document with the skin's and cape's addresses and the skin's model.
struct ProfileTextures {
  std::optional<std::string> skin_url;
  std::optional<std::string> cape_url;
  SkinModel model = SkinModel::Wide;
};

// The textures of `body`, the profile answer for `id`; nothing worn without the property. The
// addresses are as the server wrote them: `read_named` checks them.
[[nodiscard]] std::expected<ProfileTextures, SkinError> profile_textures(std::string_view body,
                                                                         const accounts::ProfileId& id);

}  // namespace tervane_core::appearance::skin::session
