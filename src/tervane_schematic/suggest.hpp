#pragma once
// A replacement for a block the target version lacks, chosen by plain rules on block ids: the same
// path under the vanilla namespace, the block without its variant prefixes (waxed, weathered,
// cracked, ...), a block of the same shape (stairs for stairs) of the most similar material, or
// else the block sharing the most words. Pure; no proposal is an ordinary answer.
//
//   auto names = catalog.block_names();
//   if (auto proposal = suggest::suggest("minecraft:cherry_planks", names)) ...  // oak_planks
#include <optional>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <utility>

namespace tervane_schematic::suggest {

using Candidates = std::set<std::string, std::less<>>;

std::optional<std::string> suggest(std::string_view block, std::span<const std::string> candidates);

// (namespace, path); an id without a colon is all path in "minecraft".
std::pair<std::string_view, std::string_view> split(std::string_view id);
// The path's pieces between underscores, each once, empty pieces left out.
std::set<std::string_view, std::less<>> words(std::string_view path);
// The best candidate whose path ends in the same shape suffix.
std::optional<std::string> same_shape(std::string_view path, std::string_view shape, const Candidates& candidates);
// The candidate sharing the most words with the path, a shared last word counting one more.
std::optional<std::string> most_words(std::string_view path, const Candidates& candidates);

}  // namespace tervane_schematic::suggest
