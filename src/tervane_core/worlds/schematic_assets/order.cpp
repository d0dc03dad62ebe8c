/*
 * Stores the user's source order and applies it to a list of candidates. Reading and writing both
 * hold the choice lock until they return, while `arrange` and `swapped` work purely on the lists
 * passed in and match entries through `first_equal`.
 */
#include "tervane_core/worlds/schematic_assets/order.hpp"

#include <algorithm>
#include <utility>

#include "tervane_core/worlds/schematic_assets/detail/choices.hpp"
#include "tervane_core/worlds/schematic_assets/detail/files.hpp"

namespace tervane_core::worlds::schematic_assets {

namespace {

// Returns the first match, so a path repeated in the stored order takes its earliest position.
std::optional<std::size_t> first_equal(std::span<const std::filesystem::path> list, const std::filesystem::path& path) {
  for (std::size_t i = 0; i < list.size(); ++i)
    if (detail::same_path(list[i], path)) return i;
  return std::nullopt;
}

}  // namespace

Paths read_order(const std::filesystem::path& file) {
  auto lock = detail::lock_choices(file);
  return detail::read_choice<Paths>(file);
}

std::expected<void, ServiceError> write_order(const std::filesystem::path& file, const Paths& order) {
  auto lock = detail::lock_choices(file);
  return detail::write_choice(file, order);
}

Paths arrange(std::span<const std::filesystem::path> list, std::span<const std::filesystem::path> order) {
  Paths unplaced;
  std::vector<std::pair<std::size_t, std::filesystem::path>> placed;
  for (const std::filesystem::path& path : list) {
    if (auto at = first_equal(order, path))
      placed.emplace_back(*at, path);
    else
      unplaced.push_back(path);
  }
  // With list m1, p1, p2 and order p2, m1, `placed` holds (1, m1), (0, p2) and sorts to p2, m1,
  // which then follow the unplaced p1. Stability keeps entries that match the same position in
  // list order.
  std::ranges::stable_sort(placed, {}, &std::pair<std::size_t, std::filesystem::path>::first);
  for (auto& [at, path] : placed) unplaced.push_back(std::move(path));
  return unplaced;
}

std::optional<Paths> swapped(std::span<const std::filesystem::path> list, const std::filesystem::path& a,
                             const std::filesystem::path& b) {
  auto i = first_equal(list, a);
  auto j = first_equal(list, b);
  if (!i || !j || *i == *j) return std::nullopt;
  Paths out(list.begin(), list.end());
  std::swap(out[*i], out[*j]);
  return out;
}

}  // namespace tervane_core::worlds::schematic_assets
