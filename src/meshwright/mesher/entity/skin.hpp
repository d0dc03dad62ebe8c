// Player skins for players, mannequins and player heads: the arm model, a custom skin carried in
// the entity's data, and otherwise the default skin its UUID picks (the rule the launcher's
// accounts use too). Custom skins are outside bytes: their text is read leniently, and the
// picture is decoded only when its header declares at most `max_skin_side` on each side.
//
//   auto picture = skin::skin_of(block);                           // a custom skin, or none
//   std::string texture = skin::player_skin_fallback_path(block, pack);   // "entity/player/slim/ari"
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "meshwright/resource_pack/resource_pack.hpp"
#include "meshwright/types/input_block.hpp"

namespace meshwright::mesher::entity::skin {

inline constexpr std::uint32_t max_skin_side = 4096;

// The default skin's texture for the block's "uuid"; the wide steve without one.
std::string player_skin_fallback_path(const types::InputBlock& block, const resource_pack::ResourcePack& pack);
// "player_slim" when "slim" is "true" or the default skin is slim, else "player".
std::string player_model(const types::InputBlock& block, const resource_pack::ResourcePack& pack);
// The custom skin of "skin_base64", else of "skin" (hex); none when neither decodes.
std::optional<resource_pack::TextureData> skin_of(const types::InputBlock& block);

// Base64 of either alphabet; blanks and "=" are skipped anywhere, left-over bits dropped.
std::optional<std::vector<std::uint8_t>> decode_base64_lenient(std::string_view text);
// Pairs of hex digits after trimming blanks; "+" followed by one digit also reads as a byte.
std::optional<std::vector<std::uint8_t>> decode_hex_lenient(std::string_view text);
// The picture as an RGBA texture, refused past `max_skin_side` before any pixel is held; an old
// W × W/2 skin comes back in the square layout.
std::optional<resource_pack::TextureData> decode_skin_picture(std::span<const std::uint8_t> bytes);

}  // namespace meshwright::mesher::entity::skin
