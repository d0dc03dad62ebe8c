// A bounded reader of small answers from skin sites and session servers: one GET, no retries,
// 404 and 204 read as empty, and reading stops at the first byte over the caller's limit.
//
//   auto profile = session::read(transport, root + "/sessionserver/session/minecraft/profile/" + id, 1'048'576);
#pragma once

#include <cstddef>
#include <cstdint>
#include <expected>
#include <string_view>
#include <vector>

#include "tervane_core/appearance/skin/pixels.hpp"
#include "tervane_transfer/transport.hpp"

namespace tervane_core::appearance::skin::session {

[[nodiscard]] std::expected<std::vector<std::uint8_t>, SkinError> read(const tervane_transfer::Transport& transport,
                                                                       std::string_view address, std::size_t limit);

}  // namespace tervane_core::appearance::skin::session
