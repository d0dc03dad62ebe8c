// Fuzz target of the Forge and NeoForge version lists: their Maven servers answer the version
// metadata, Forge's promotions and NeoForge's two artifact lists. The first byte chooses the
// reader (its value modulo three: Forge's lists, NeoForge's lists, NeoForge's numbering alone);
// the text up to the first line feed is the game version, and the rest is the first document,
// then after a NUL byte the second one, if any. Every version offered belongs to the game version
// asked for, comes from the document in reverse order, is marked stable only as its server marks
// it; unreadable documents fail with a message.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tervane_core/minecraft/forge_meta.hpp"
#include "tervane_text/utf8.hpp"

namespace fuzz_targets {
namespace forge_meta_checks {

namespace forge_meta = tervane_core::minecraft::forge_meta;
using tervane_core::minecraft::LoaderError;
using tervane_core::minecraft::LoaderVersion;

void check_error(const LoaderError& error) {
  if (error.kind() != LoaderError::Kind::Unexpected) std::abort();
  constexpr std::string_view lead = "unexpected loader answer: ";
  const std::string message = error.message();
  if (!message.starts_with(lead) || message.size() == lead.size()) std::abort();
}

bool prerelease(std::string_view version) {
  return version.find("-beta") != std::string_view::npos || version.find("-alpha") != std::string_view::npos ||
         version.find("-rc") != std::string_view::npos;
}

// Walks `texts` from its end: each of `versions` is the next text that `matches`, in order.
template <class Matches>
void check_reverse_order(const std::vector<std::string>& texts, const std::vector<LoaderVersion>& versions,
                         Matches matches) {
  auto text = texts.rbegin();
  for (const LoaderVersion& version : versions) {
    if (!tervane_text::is_valid_utf8(version.version)) std::abort();
    while (text != texts.rend() && !matches(*text, version)) ++text;
    if (text == texts.rend()) std::abort();
    ++text;
  }
}

void forge_lists(std::string_view game, std::string_view metadata, std::optional<std::string_view> promotions) {
  const auto versions = forge_meta::forge_versions(metadata, promotions, game);
  if (!versions) return check_error(versions.error());
  const auto lists = tervane_json::read<std::map<std::string, std::vector<std::string>>>(metadata);
  if (!lists) std::abort();
  std::optional<std::string> recommended;
  if (promotions) {
    const auto promoted = tervane_json::read<forge_meta::Promotions>(*promotions);
    if (!promoted) std::abort();
    if (const auto found = promoted->promos.find(std::string(game) + "-recommended"); found != promoted->promos.end())
      recommended = found->second;
  }
  const std::string prefix = std::string(game) + "-";
  const auto list = lists->find(std::string(game));
  if (list == lists->end()) {
    if (!versions->empty()) std::abort();
    return;
  }
  std::size_t offered = 0;
  for (const std::string& text : list->second)
    if (text.size() > prefix.size() && text.starts_with(prefix)) ++offered;
  if (versions->size() != offered) std::abort();
  check_reverse_order(list->second, *versions, [&](const std::string& text, const LoaderVersion& version) {
    return text == prefix + version.version;
  });
  for (const LoaderVersion& version : *versions) {
    if (version.version.empty()) std::abort();
    const std::string_view number = std::string_view(version.version).substr(0, version.version.find('-'));
    if (version.stable != (recommended && *recommended == number)) std::abort();
  }
}

void neoforge_lists(std::string_view game, std::string_view list, std::optional<std::string_view> older) {
  const auto versions = forge_meta::neoforge_versions(list, older, game);
  if (!versions) return check_error(versions.error());
  const auto own = tervane_json::read<forge_meta::MavenVersions>(list);
  if (!own) std::abort();
  std::vector<std::string> texts = own->versions;
  const bool joined = game == "1.20.1" && older;
  std::size_t own_count = 0;
  for (const std::string& text : own->versions)
    if (forge_meta::neoforge_game_version(text) == game) ++own_count;
  std::size_t older_count = 0;
  if (joined) {
    const auto forge_list = tervane_json::read<forge_meta::MavenVersions>(*older);
    if (!forge_list) std::abort();
    older_count = forge_list->versions.size();
    // The older artifact's texts are offered without their "1.20.1-" or "forge-" prefixes.
    for (std::string text : forge_list->versions) {
      if (text.starts_with("1.20.1-")) text.erase(0, 7);
      if (text.starts_with("forge-")) text.erase(0, 6);
      texts.push_back(std::move(text));
    }
  }
  if (versions->size() != own_count + older_count) std::abort();
  // Newest first: the older artifact's versions, all of them, come before the game's own.
  check_reverse_order(texts, *versions,
                      [](const std::string& text, const LoaderVersion& version) { return text == version.version; });
  for (std::size_t i = 0; i < versions->size(); ++i) {
    const LoaderVersion& version = (*versions)[i];
    if (version.stable == prerelease(version.version)) std::abort();
    if (i >= older_count && forge_meta::neoforge_game_version(version.version) != game) std::abort();
  }
}

// A game version only for a text of three pieces or more, in UTF-8 when the text is.
void check_game_version(std::string_view version) {
  const auto game = forge_meta::neoforge_game_version(version);
  if (!game) return;
  if (std::ranges::count(version, '.') < 2) std::abort();
  if (tervane_text::is_valid_utf8(version) && !tervane_text::is_valid_utf8(*game)) std::abort();
}

}  // namespace forge_meta_checks

int forge_meta_fuzz(const std::uint8_t* data, std::size_t size) {
  using namespace forge_meta_checks;
  if (size == 0) return 0;
  const std::size_t reader = data[0] % 3;
  std::string_view rest(reinterpret_cast<const char*>(data) + 1, size - 1);
  const auto line_end = rest.find('\n');
  const std::string_view game = rest.substr(0, line_end);
  rest = line_end == std::string_view::npos ? std::string_view{} : rest.substr(line_end + 1);
  const auto split = rest.find('\0');
  const std::string_view first = rest.substr(0, split);
  const std::optional<std::string_view> second =
      split == std::string_view::npos ? std::nullopt : std::optional(rest.substr(split + 1));
  switch (reader) {
    case 0: forge_lists(game, first, second); break;
    case 1: neoforge_lists(game, first, second); break;
    default:
      check_game_version(game);
      check_game_version(rest);
      break;
  }
  return 0;
}

}  // namespace fuzz_targets
