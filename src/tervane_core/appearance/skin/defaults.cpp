#include "tervane_core/appearance/skin/defaults.hpp"

#include <charconv>
#include <cstdint>
#include <string>

#include <fmt/format.h>

#include "tervane_archive/zip.hpp"

namespace tervane_core::appearance::skin::defaults {

std::array<Candidate, 3> candidates(const accounts::ProfileId& id) {
  const std::string hex = id.compact();
  std::uint32_t folded = 0;
  for (std::size_t group = 0; group < 4; ++group) {
    std::uint32_t value = 0;
    const char* first = hex.data() + group * 8;
    if (std::from_chars(first, first + 8, value, 16).ec != std::errc{}) value = 0;
    folded ^= value;
  }
  const auto hash = static_cast<std::int32_t>(folded);
  int index = hash % 18;
  if (index < 0) index += 18;
  const SkinModel model = index < 9 ? SkinModel::Slim : SkinModel::Wide;
  const bool odd = (hash & 1) != 0;
  return {{
      {fmt::format("assets/minecraft/textures/entity/player/{}/{}.png", model == SkinModel::Slim ? "slim" : "wide",
                   names[static_cast<std::size_t>(index % 9)]),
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
