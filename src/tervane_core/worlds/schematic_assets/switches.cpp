/*
 * Keeps the per-folder source lists in one JSON file and finds the list that applies to a
 * schematic. switch_source and forget hold the choice lock from their read to the end of their
 * write, and so call detail::read_choice directly instead of read, which takes the lock itself.
 * The lookup works on the copy that read returns, after the lock is released.
 */
#include "tervane_core/worlds/schematic_assets/switches.hpp"

#include <algorithm>

#include "tervane_core/worlds/schematic_assets/detail/choices.hpp"
#include "tervane_core/worlds/schematic_assets/detail/files.hpp"

namespace tervane_core::worlds::schematic_assets {

namespace switches {

namespace {

void drop_empty(Switches& switches) {
  std::erase_if(switches.folders, [](const auto& member) { return member.second.empty(); });
}

}  // namespace

tervane_json::Record<Switches> json_record(tervane_json::Tag<Switches>) {
  using namespace tervane_json;
  return Record<Switches>("struct Switches", ObjectOnly).field("folders", &Switches::folders, Default | KeepEmpty);
}

Switches read(const std::filesystem::path& file) {
  auto lock = detail::lock_choices(file);
  return detail::read_choice<Switches>(file);
}

std::expected<void, ServiceError> write(const std::filesystem::path& file, const Switches& switches) {
  auto lock = detail::lock_choices(file);
  return detail::write_choice(file, switches);
}

std::expected<void, ServiceError> switch_source(const std::filesystem::path& file, const std::string& folder,
                                                const std::filesystem::path& source, bool on) {
  auto lock = detail::lock_choices(file);
  auto switches = detail::read_choice<Switches>(file);
  // Indexing creates the folder's entry if there is none, so switching off in an unknown folder
  // relies on the erase below to leave no empty list behind.
  auto& list = switches.folders[folder];
  const auto same = [&](const std::filesystem::path& path) { return detail::same_path(path, source); };
  if (on) {
    if (std::ranges::none_of(list, same)) list.push_back(source);
  } else {
    std::erase_if(list, same);
    if (list.empty()) switches.folders.erase(folder);
  }
  return detail::write_choice(file, switches);
}

std::expected<void, ServiceError> forget(const std::filesystem::path& file, const std::filesystem::path& source) {
  auto lock = detail::lock_choices(file);
  auto switches = detail::read_choice<Switches>(file);
  for (auto& [folder, list] : switches.folders)
    std::erase_if(list, [&](const std::filesystem::path& path) { return detail::same_path(path, source); });
  drop_empty(switches);
  return detail::write_choice(file, switches);
}

}  // namespace switches

std::vector<std::filesystem::path> switched_on(const std::filesystem::path& file, std::string_view schematic) {
  const Switches switches = switches::read(file);
  const std::vector<std::filesystem::path>* best = nullptr;
  std::size_t best_length = 0;
  for (const auto& [name, list] : switches.folders) {
    std::string_view folder = name;
    while (folder.ends_with('/')) folder.remove_suffix(1);
    // Names such as "" or "//" strip down to nothing and would otherwise contain any schematic
    // that starts with a slash.
    if (folder.empty()) continue;
    // The size test keeps the index in range, and the slash test stops schematics/house from
    // claiming schematics/houses/a.litematic, where index 16 holds an s.
    const bool contains =
        schematic.size() > folder.size() && schematic.starts_with(folder) && schematic[folder.size()] == '/';
    // Equal lengths: the later name wins.
    if (contains && folder.size() >= best_length) {
      // Folders that contain the same schematic are nested, so the longest is the deepest. Its
      // list replaces the outer one and is not merged with it.
      best = &list;
      best_length = folder.size();
    }
  }
  return best ? *best : std::vector<std::filesystem::path>{};
}

}  // namespace tervane_core::worlds::schematic_assets
