/*
 * Turns a profile id into an ordered list of default skin entries and returns the first one in the
 * client jar that can be read as a skin, passing over entries that are absent, too large or
 * broken.
 */
#include "tervane_core/appearance/skin/defaults.hpp"

#include <cstdint>
#include <string>

#include <fmt/format.h>

#include "tervane_archive/zip.hpp"
#include "tervane_skin_render/default_skin.hpp"

namespace tervane_core::appearance::skin::defaults {

std::array<Candidate, 3> candidates(const accounts::ProfileId& id) {
  // An id that yields no hash is treated as hash 0, so there are always three candidates.
  const auto hash = tervane_skin_render::default_skin_hash(id.compact()).value_or(0);
  const auto skin = tervane_skin_render::default_skin(hash);
  const SkinModel model = skin.slim ? SkinModel::Slim : SkinModel::Wide;
  const bool odd = (hash & 1) != 0;
  // The last entry catches odd hashes in a jar without "alex"; for even hashes it repeats the
  // second.
  return {{
      {fmt::format("assets/minecraft/textures/entity/player/{}/{}.png", model == SkinModel::Slim ? "slim" : "wide",
                   skin.character),
       model},
      {fmt::format("assets/minecraft/textures/entity/{}.png", odd ? "alex" : "steve"),
       odd ? SkinModel::Slim : SkinModel::Wide},
      {"assets/minecraft/textures/entity/steve.png", SkinModel::Wide},
  }};
}

std::optional<AccountLook> from_client(const std::filesystem::path& jar, const accounts::ProfileId& id) {
  auto archive = tervane_archive::zip::Reader::open(jar);
  if (!archive) return std::nullopt;
  for (const Candidate& candidate : candidates(id)) {
    const auto index = archive->find(candidate.entry);
    if (!index) continue;
    const auto info = archive->entry(*index);
    // The recorded size is checked before any data is read, and the read below has its own cap, so
    // it does not rely on that record.
    if (!info || info->size > picture_limit) continue;
    const auto bytes = archive->read_prefix(*index, picture_limit + 1);
    if (!bytes) continue;
    auto skin = skin_pixels(std::span(reinterpret_cast<const std::uint8_t*>(bytes->data()), bytes->size()));
    if (!skin) continue;
    return AccountLook{std::move(*skin), std::nullopt, candidate.model};
  }
  return std::nullopt;
}

}  // namespace tervane_core::appearance::skin::defaults
