// Skin choices turned into textures: local picture files, the LittleSkin site, or any skin site
// that speaks the CustomSkinLoader profile API. The launch of an offline account loads its
// choice here and hands the textures to the local texture server; the choice is checked before
// the settings store keeps it.
//
//   auto loaded = textures::load(network.fetcher(), choice, "Player_1", endpoints);
//   if (!loaded) notes.push_back("the skin was not loaded: " + loaded.error().message());
//
// Every input is bounded: picture files and pictures at 2 MiB before decoding, decoding at
// 4096 × 4096 pixels, documents at the fetcher's limit.
// A site's reads follow its redirects only where `session::check_named` lets its root send the
// launcher: a public site never into the player's own machine or network.
#pragma once

#include <expected>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "tervane_core/appearance/skin/pixels.hpp"
#include "tervane_core/endpoints.hpp"
#include "tervane_core/settings/skin_choice.hpp"
#include "tervane_transfer/engine.hpp"

namespace tervane_json {
class ValueRef;
}

namespace tervane_core::appearance::skin::textures {

using settings::SkinChoice;

// The built-in LittleSkin CustomSkinLoader root: the site's origin with "/csl".
std::string little_skin_root(const Endpoints& endpoints);

[[nodiscard]] std::expected<LoadedSkin, SkinError> load(const tervane_transfer::TransferEngine& fetcher,
                                                        const SkinChoice& choice, std::string_view player,
                                                        const Endpoints& endpoints = {});
[[nodiscard]] std::expected<LoadedSkin, SkinError> load_csl(const tervane_transfer::TransferEngine& fetcher,
                                                            std::string_view root, std::string_view player);
[[nodiscard]] std::expected<Texture, SkinError> fetch_picture(const tervane_transfer::TransferEngine& fetcher,
                                                              std::string_view root, std::string_view name);

// A texture named by the hash of its pixels (the authlib-injector texture hash), re-encoded.
[[nodiscard]] std::expected<Texture, SkinError> from_picture(std::span<const std::uint8_t> bytes);
[[nodiscard]] std::expected<Texture, SkinError> from_file(const std::filesystem::path& path);
// The hash alone: width and height big-endian, then column by column ARGB (transparent: 0).
std::string texture_hash(const Pixels& pixels);

// A skin site address as typed, as its root ("https://" added when no scheme, no trailing slash).
[[nodiscard]] std::expected<std::string, SkinError> normalize_api(std::string_view address);
// The first problem of a choice about to be saved.
[[nodiscard]] std::expected<void, SkinError> check(const SkinChoice& choice);
// A texture name from a skin site: ASCII letters and digits only.
[[nodiscard]] std::expected<std::string, SkinError> plain_hash(std::string_view name);
// The non-blank text under `key` of an object, untrimmed.
std::optional<std::string> text_of(const tervane_json::ValueRef& value, std::string_view key);

}  // namespace tervane_core::appearance::skin::textures
