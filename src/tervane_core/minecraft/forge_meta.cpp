/*
 * Turns downloaded version lists of two mod loaders into the loader versions offered for one game
 * version, last listed first, each marked stable or not. Both list functions first decode their
 * JSON and return a failed read at once as the error. The Forge path looks the game version up as
 * a key, while the NeoForge path works the game version out of each version text and keeps the
 * matches. Nothing is shared between calls.
 */
#include "tervane_core/minecraft/forge_meta.hpp"

#include <algorithm>
#include <charconv>
#include <cstdint>

namespace tervane_core::minecraft::forge_meta {
namespace {

// A decimal u32 with an optional leading "+"; nothing for anything else.
std::optional<std::uint32_t> read_u32(std::string_view text) {
  // std::from_chars rejects a leading plus, so one is dropped here; "++5" still fails.
  if (text.starts_with('+')) text.remove_prefix(1);
  if (text.empty()) return std::nullopt;
  std::uint32_t value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // Overflow sets the error, and the end check refuses trailing text, so "237-beta" gives nothing
  // instead of 237.
  if (error != std::errc{} || end != text.data() + text.size()) return std::nullopt;
  return value;
}

bool neoforge_stable(std::string_view version) {
  return version.find("-beta") == std::string_view::npos && version.find("-alpha") == std::string_view::npos &&
         version.find("-rc") == std::string_view::npos;
}

std::string_view without_prefix(std::string_view text, std::string_view prefix) {
  if (text.starts_with(prefix)) text.remove_prefix(prefix.size());
  return text;
}

}  // namespace

tervane_json::Record<Promotions> json_record(tervane_json::Tag<Promotions>) {
  using namespace tervane_json;
  return Record<Promotions>("struct Promotions").field("promos", &Promotions::promos);
}

tervane_json::Record<MavenVersions> json_record(tervane_json::Tag<MavenVersions>) {
  using namespace tervane_json;
  return Record<MavenVersions>("struct MavenVersions").field("versions", &MavenVersions::versions);
}

// A game version missing from the metadata gives an empty list, not an error. Promotions are
// decoded before that lookup, so unreadable ones fail the call even for an unlisted game. Without
// promotions no version is stable.
std::expected<std::vector<LoaderVersion>, LoaderError> forge_versions(std::string_view metadata,
                                                                      std::optional<std::string_view> promotions,
                                                                      std::string_view game_version) {
  auto lists = decode<std::map<std::string, std::vector<std::string>>>(metadata);
  if (!lists) return std::unexpected(std::move(lists.error()));
  std::optional<std::string> recommended;
  if (promotions) {
    auto promoted = decode<Promotions>(*promotions);
    if (!promoted) return std::unexpected(std::move(promoted.error()));
    if (auto found = promoted->promos.find(fmt::format("{}-recommended", game_version));
        found != promoted->promos.end()) {
      recommended = found->second;
    }
  }

  std::vector<LoaderVersion> versions;
  const auto list = lists->find(std::string(game_version));
  if (list == lists->end()) return versions;
  const std::string prefix = fmt::format("{}-", game_version);
  for (auto text = list->second.rbegin(); text != list->second.rend(); ++text) {
    // The dash in the prefix keeps "1.20" from matching "1.20.1-47.1.0"; a text that is only the
    // prefix is skipped too.
    if (!text->starts_with(prefix) || text->size() == prefix.size()) continue;
    std::string rest = text->substr(prefix.size());
    // 1.7.10-10.13.4.1614-1.7.10 is promoted as 10.13.4.1614: the suffix is not compared.
    const std::string_view number = std::string_view(rest).substr(0, rest.find('-'));
    // Must run before the push below: number is a view into rest, which is moved from there.
    const bool stable = recommended && *recommended == number;
    versions.push_back({std::move(rest), stable});
  }
  return versions;
}

std::expected<std::vector<LoaderVersion>, LoaderError> neoforge_versions(std::string_view versions,
                                                                         std::optional<std::string_view> older,
                                                                         std::string_view game_version) {
  auto list = decode<MavenVersions>(versions);
  if (!list) return std::unexpected(std::move(list.error()));
  std::vector<LoaderVersion> result;
  for (std::string& text : list->versions) {
    // A text with no derivable game version yields nullopt, which never equals game_version, so it
    // is skipped without an error.
    if (neoforge_game_version(text) != game_version) continue;
    const bool stable = neoforge_stable(text);
    result.push_back({std::move(text), stable});
  }
  // For other game versions the older list is not even decoded.
  if (game_version == "1.20.1" && older) {
    auto forge_list = decode<MavenVersions>(*older);
    if (!forge_list) return std::unexpected(std::move(forge_list.error()));
    for (const std::string& text : forge_list->versions) {
      // The order of stripping matters: "1.20.1-forge-47.1.0" loses the game first, then "forge-",
      // leaving "47.1.0". A missing prefix leaves the text as it is.
      const std::string_view version = without_prefix(without_prefix(text, "1.20.1-"), "forge-");
      result.push_back({std::string(version), neoforge_stable(version)});
    }
  }
  // The older entries were appended last, so they come out ahead of the others.
  std::reverse(result.begin(), result.end());
  return result;
}

std::optional<std::string> neoforge_game_version(std::string_view version) {
  // At most four pieces: the fourth keeps every dot after the third.
  std::vector<std::string_view> pieces;
  std::string_view rest = version;
  while (pieces.size() < 3) {
    const auto dot = rest.find('.');
    if (dot == std::string_view::npos) break;
    pieces.push_back(rest.substr(0, dot));
    rest.remove_prefix(dot + 1);
  }
  // The remainder is always added, so "20.4.237" gives three pieces and "20.4" two, which is too
  // few.
  pieces.push_back(rest);
  if (pieces.size() < 3) return std::nullopt;

  const auto major = read_u32(pieces[0]);
  if (!major) return std::nullopt;
  if (*major == 0) return std::string(pieces[1]);  // built for a snapshot: 0.25w14craftmine.3-beta
  if (*major <= 25) {
    const auto minor = read_u32(pieces[1]);
    if (!minor) return std::nullopt;
    if (*minor == 0) return fmt::format("1.{}", *major);
    return fmt::format("1.{}.{}", *major, *minor);
  }
  // From 26 on the game's own version is the first three numbers, with a fourth for NeoForge.
  if (pieces.size() < 4) return std::nullopt;
  const auto patch = read_u32(pieces[2]);
  if (!patch) return std::nullopt;
  // The second piece stays text and is not checked as a number; a zero patch is dropped, so
  // 26.1.0.x gives "26.1" and 26.1.2.x gives "26.1.2".
  std::string base =
      *patch == 0 ? fmt::format("{}.{}", *major, pieces[1]) : fmt::format("{}.{}.{}", *major, pieces[1], *patch);
  if (const auto plus = version.find('+'); plus != std::string_view::npos) {
    return fmt::format("{}-{}", base, version.substr(plus + 1));
  }
  return base;
}

}  // namespace tervane_core::minecraft::forge_meta
