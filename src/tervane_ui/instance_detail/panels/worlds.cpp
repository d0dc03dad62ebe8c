#include "tervane_ui/instance_detail/panels/worlds.hpp"

#include <algorithm>
#include <utility>

#include "tervane_core/worlds/in_use.hpp"
#include "tervane_text/characters.hpp"
#include "tervane_text/unicode_case.hpp"

namespace tervane_ui::instance_detail::panels::worlds {

std::vector<const WorldInfo*> ordered_worlds(std::span<const WorldInfo> worlds, std::string_view search,
                                             WorldSort sort) {
  const std::string query = tervane_text::unicode_lower(tervane_text::trim(search));
  struct Shown {
    const WorldInfo* world;
    std::string name;  // lower-cased, for the name sort
  };
  std::vector<Shown> kept;
  for (const WorldInfo& world : worlds) {
    std::string name = tervane_text::unicode_lower(world.name);
    if (!query.empty() && !name.contains(query) && !tervane_text::unicode_lower(world.folder).contains(query)) {
      continue;
    }
    kept.push_back({&world, std::move(name)});
  }
  if (sort == WorldSort::Name) {
    std::ranges::stable_sort(kept, [](const Shown& a, const Shown& b) { return a.name < b.name; });
  } else {
    std::ranges::stable_sort(kept, [](const Shown& a, const Shown& b) {
      const auto& x = a.world->last_played;
      const auto& y = b.world->last_played;
      if (x && y) return *x > *y;
      return x.has_value() && !y.has_value();
    });
  }
  std::vector<const WorldInfo*> out;
  out.reserve(kept.size());
  for (const Shown& shown : kept) out.push_back(shown.world);
  return out;
}

std::optional<std::string> playing_world(std::span<const WorldInfo> worlds, std::int64_t started_ms) {
  std::vector<std::pair<std::string, std::optional<std::int64_t>>> locks;
  locks.reserve(worlds.size());
  for (const WorldInfo& world : worlds) locks.emplace_back(world.folder, world.lock_touched_ms);
  const std::int64_t started[] = {started_ms};
  auto open = tervane_core::worlds::in_use::worlds_in_use(locks, started);
  if (open.empty()) return std::nullopt;
  return std::move(open.front());
}

Drop dropped_archive(std::span<const std::filesystem::path> paths) {
  std::vector<const std::filesystem::path*> kept;
  for (const auto& path : paths) {
    const std::string extension = path.extension().string();
    if (extension.size() == 4 && tervane_text::ascii_lower(extension) == ".zip") kept.push_back(&path);
  }
  if (kept.empty()) return {.import = std::nullopt, .told = "instance-world-drop-unsupported"};
  return {.import = *kept.front(),
          .told = kept.size() > 1 ? std::optional<std::string_view>("instance-world-drop-one") : std::nullopt};
}

WorldKeys world_keys(const WorldInfo& world, const RowState& state) {
  const bool playing = state.playing != nullptr && *state.playing && **state.playing == world.folder;
  const bool locked = state.busy || playing;
  return {.enter = !state.busy && !state.running && !state.old_version && !world.unreadable,
          .remove = !locked,
          .reveal = true,
          .old_version = state.old_version};
}

}  // namespace tervane_ui::instance_detail::panels::worlds
