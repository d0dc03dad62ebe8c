/*
 * Picks a substitute for a block id from a list of candidates by trying rules in a fixed order and
 * returning the first hit. `suggest` copies the candidates into an ordered set, tries exact ids
 * first, and only then scores: a path with a known shape suffix goes to `same_shape`, any other to
 * `most_words`. Both give `best` a function that turns a candidate into a key, where an empty key
 * rules the candidate out. Pieces and words are views into the ids they came from, while the
 * result is a copy of its own.
 */
#include "tervane_schematic/suggest.hpp"

#include <algorithm>
#include <array>
#include <cstddef>
#include <tuple>

namespace tervane_schematic::suggest {

namespace {

constexpr std::string_view vanilla = "minecraft";

// No entry is the start of another, so at most one matches a path and their order does not matter.
constexpr std::array<std::string_view, 14> variant_prefixes{
    "waxed_",   "mossy_",    "exposed_", "weathered_", "oxidized_", "deepslate_", "polished_",
    "cracked_", "chiseled_", "smooth_",  "cut_",       "infested_", "stripped_",  "potted_",
};

// The first that a path ends with is its shape, so longer suffixes come before their tails.
constexpr std::array<std::string_view, 18> shape_suffixes{
    "_wall_hanging_sign",
    "_hanging_sign",
    "_pressure_plate",
    "_wall_sign",
    "_fence_gate",
    "_trapdoor",
    "_stairs",
    "_button",
    "_sapling",
    "_leaves",
    "_planks",
    "_fence",
    "_slab",
    "_wall",
    "_door",
    "_sign",
    "_log",
    "_wood",
};

std::string_view shape_of(std::string_view path) {
  for (const auto suffix : shape_suffixes) {
    if (path.ends_with(suffix)) return suffix;
  }
  return {};
}

// The stem is compared whole, so "dark_oak" ranks 0, not 4.
int material_rank(std::string_view stem) {
  if (stem == "oak") return 4;
  if (stem == "stone") return 3;
  if (stem == "cobblestone") return 2;
  if (stem == "stone_brick") return 1;
  return 0;
}

std::size_t shared_words(const std::set<std::string_view, std::less<>>& a,
                         const std::set<std::string_view, std::less<>>& b) {
  return static_cast<std::size_t>(std::ranges::count_if(a, [&](std::string_view word) { return b.contains(word); }));
}

std::string_view last_piece(std::string_view path) {
  const auto underscore = path.rfind('_');
  return underscore == std::string_view::npos ? path : path.substr(underscore + 1);
}

// The candidate with the greatest key; the first in set order among equals.
template <class Key, class Score>
std::optional<std::string> best(const Candidates& candidates, Score score) {
  std::optional<Key> top;
  const std::string* chosen = nullptr;
  for (const auto& candidate : candidates) {
    const auto key = score(candidate);
    if (!key) continue;
    // Strictly less, so a later candidate with an equal key does not displace the earlier one.
    if (!top || *top < *key) {
      top = key;
      chosen = &candidate;
    }
  }
  if (chosen == nullptr) return std::nullopt;
  return *chosen;
}

// Shorter ids are better, so the length is compared negated.
std::ptrdiff_t shortness(const std::string& id) { return -static_cast<std::ptrdiff_t>(id.size()); }

}  // namespace

std::pair<std::string_view, std::string_view> split(std::string_view id) {
  // Only the first colon divides, so a path may itself contain colons.
  const auto colon = id.find(':');
  if (colon == std::string_view::npos) return {vanilla, id};
  return {id.substr(0, colon), id.substr(colon + 1)};
}

std::set<std::string_view, std::less<>> words(std::string_view path) {
  std::set<std::string_view, std::less<>> out;
  std::size_t start = 0;
  while (start <= path.size()) {
    // Without the cap, a missing underscore would leave `end` at npos, and `end + 1` would wrap to
    // 0 and restart the loop forever.
    const auto end = std::min(path.find('_', start), path.size());
    if (end > start) out.insert(path.substr(start, end - start));
    start = end + 1;
  }
  return out;
}

std::optional<std::string> same_shape(std::string_view path, std::string_view shape, const Candidates& candidates) {
  // `path` must end in `shape`: the sizes are unsigned, so a longer shape would wrap the
  // subtraction.
  const auto stem_words = words(path.substr(0, path.size() - shape.size()));
  using Key = std::tuple<std::size_t, bool, int, std::ptrdiff_t>;
  return best<Key>(candidates, [&](const std::string& candidate) -> std::optional<Key> {
    const auto [space, other] = split(candidate);
    // Shapes must be equal, not merely share a tail: "oak_wall_sign" has the shape "_wall_sign"
    // and is no match for "_sign".
    if (shape_of(other) != shape) return std::nullopt;
    const auto stem = other.substr(0, other.size() - shape.size());
    const auto shared = shared_words(words(stem), stem_words);
    // Compared left to right. The material rank counts only where no word is shared, so for
    // "cherry_planks" oak (0 shared, rank 4) beats birch (0 shared, rank 0), but one shared word
    // beats both.
    return Key{shared, space == vanilla, shared == 0 ? material_rank(stem) : 0, shortness(candidate)};
  });
}

std::optional<std::string> most_words(std::string_view path, const Candidates& candidates) {
  const auto own = words(path);
  const auto last = last_piece(path);
  using Key = std::tuple<std::size_t, bool, std::ptrdiff_t>;
  return best<Key>(candidates, [&](const std::string& candidate) -> std::optional<Key> {
    const auto [space, other] = split(candidate);
    const auto shared = shared_words(words(other), own);
    // With no shape to go by, a candidate without a common word is no proposal at all.
    if (shared == 0) return std::nullopt;
    return Key{shared + (last_piece(other) == last ? 1 : 0), space == vanilla, shortness(candidate)};
  });
}

std::optional<std::string> suggest(std::string_view block, std::span<const std::string> candidates) {
  Candidates set;
  for (const auto& candidate : candidates) {
    if (candidate != block) set.insert(candidate);
  }
  const auto [space, path] = split(block);
  const auto look_up = [&](std::string_view p) -> std::optional<std::string> {
    // Vanilla is tried before the block's own namespace.
    for (const auto& id : {std::string(vanilla) + ":" + std::string(p), std::string(space) + ":" + std::string(p)}) {
      if (set.contains(id)) return id;
    }
    return std::nullopt;
  };
  if (space != vanilla) {
    if (auto hit = look_up(path)) return hit;
  }
  // Peels one leading prefix per round and looks up after each, so the least stripped hit wins:
  // "waxed_weathered_cut_copper_stairs" tries "weathered_cut_copper_stairs", then
  // "cut_copper_stairs", before "copper_stairs".
  for (auto rest = path;;) {
    const auto* prefix =
        std::ranges::find_if(variant_prefixes, [&](std::string_view p) { return rest.starts_with(p); });
    if (prefix == variant_prefixes.end()) break;
    rest.remove_prefix(prefix->size());
    if (auto hit = look_up(rest)) return hit;
  }
  // Scoring uses the full path, so stripped prefixes count as words again. An empty answer from
  // `same_shape` is final and does not fall through to `most_words`.
  if (const auto shape = shape_of(path); !shape.empty()) return same_shape(path, shape, set);
  return most_words(path, set);
}

}  // namespace tervane_schematic::suggest
