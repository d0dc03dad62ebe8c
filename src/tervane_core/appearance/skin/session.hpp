// A bounded reader of small answers from skin sites and session servers: one GET, no retries,
// 404 and 204 read as empty, and reading stops at the first byte over the caller's limit.
//
//   auto profile = session::read(transport, root + "/sessionserver/session/minecraft/profile/" + id, 1'048'576);
//   auto worn = session::profile_textures(text, id);     // the addresses to read next
#pragma once

#include <cstddef>
#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tervane_core/accounts/account.hpp"
#include "tervane_core/appearance/skin/pixels.hpp"
#include "tervane_transfer/transport.hpp"

namespace tervane_core::appearance::skin::session {

[[nodiscard]] std::expected<std::vector<std::uint8_t>, SkinError> read(const tervane_transfer::Transport& transport,
                                                                       std::string_view address, std::size_t limit);

// What a session server's profile answer says the player wears: its "textures" property is
// Base64 of a JSON document with the skin's and cape's addresses and the skin's model.
struct ProfileTextures {
  std::optional<std::string> skin_url;
  std::optional<std::string> cape_url;
  SkinModel model = SkinModel::Wide;
};

// The textures of `body`, the profile answer for `id`; nothing worn without the property. The
// addresses are as the server wrote them: `read` checks them.
[[nodiscard]] std::expected<ProfileTextures, SkinError> profile_textures(std::string_view body,
                                                                         const accounts::ProfileId& id);

}  // namespace tervane_core::appearance::skin::session
