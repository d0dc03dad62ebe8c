#include "tervane_core/launcher_service/startup_notes.hpp"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "tervane_core/instances/deletion.hpp"
#include "tervane_core/instances/snapshot_files.hpp"
#include "tervane_core/instances/staged.hpp"
#include "tervane_core/launching/marker.hpp"
#include "tervane_core/storage/database.hpp"
#include "tervane_core/version.hpp"
#include "tervane_text/utf8.hpp"

namespace tervane_core::launcher_service {
namespace {

namespace fs = std::filesystem;
using Kind = RecoveryNote::Kind;

// A game made but never started has no folder yet only when something removed it; the launch
// and the pages expect it, so it is made again quietly.
void create_missing_game_folders(const storage::Layout& layout, const instances::InstanceStore& store) {
  for (const auto& record : store.instances()) {
    if (record.last_played) continue;
    const fs::path game = layout.game(record.id);
    std::error_code ec;
    if (fs::exists(fs::symlink_status(game, ec))) continue;
    fs::create_directories(game, ec);
  }
}

// The entries of `folder` that `leftover` picks, when `folder` is a real folder: a link to
// somewhere else is not the launcher's to clear.
template <class Pick>
std::vector<fs::path> leftovers_in(const fs::path& folder, Pick leftover) {
  std::vector<fs::path> picked;
  std::error_code ec;
  if (!fs::is_directory(fs::symlink_status(folder, ec)) || ec) return picked;
  fs::directory_iterator entries(folder, ec);
  if (ec) return picked;
  for (auto it = entries; it != fs::directory_iterator(); it.increment(ec)) {
    if (ec) break;
    std::error_code type_ec;
    const fs::file_status status = it->symlink_status(type_ec);
    if (type_ec) continue;
    if (leftover(it->path().filename().string(), status)) picked.push_back(it->path());
  }
  return picked;
}

bool is_task_number(const std::string& name) {
  return !name.empty() && std::all_of(name.begin(), name.end(), [](char c) { return c >= '0' && c <= '9'; });
}

}  // namespace

void clear_leftover_downloads(const storage::Layout& layout) {
  const auto installs = leftovers_in(layout.downloads(), [](const std::string& name, fs::file_status status) {
    return is_task_number(name) && (fs::is_directory(status) || fs::is_symlink(status));
  });
  const std::string package_prefix = std::string(launcher_name) + "-";
  const auto packages = leftovers_in(layout.updates(), [&](const std::string& name, fs::file_status status) {
    return name.starts_with(package_prefix) && fs::is_regular_file(status);
  });
  for (const auto* found : {&installs, &packages}) {
    for (const fs::path& path : *found) {
      std::error_code ignored;
      // Does not follow links: a link named like an install folder goes alone.
      fs::remove_all(path, ignored);
    }
  }
}

std::vector<std::string> profile_candidates(const storage::Layout& layout, const instances::InstanceStore& store) {
  std::vector<std::string> names;
  std::error_code ec;
  fs::directory_iterator entries(layout.profiles(), ec);
  if (ec) return names;
  for (auto it = entries; it != fs::directory_iterator(); it.increment(ec)) {
    if (ec) break;
    std::error_code type_ec;
    if (!it->is_directory(type_ec) || type_ec) continue;
    const std::string name = it->path().filename().string();
    if (!tervane_text::is_valid_utf8(name) || name.starts_with('.')) continue;
    if (store.get(name) != nullptr) continue;
    names.push_back(name);
  }
  std::sort(names.begin(), names.end());
  return names;
}

std::vector<RecoveryNote> startup_notes(const storage::Layout& layout, const instances::InstanceStore& store,
                                        const settings::SettingsStore& settings, const activity::ActivityLog& log) {
  std::vector<RecoveryNote> notes = instances::deletion::recover(store);

  for (const auto& restore : instances::snapshot_files::recover_interrupted(layout)) {
    notes.push_back(instances::snapshot_files::recovery_note(restore));
  }

  auto published = instances::staged::recover(store);
  notes.insert(notes.end(), std::make_move_iterator(published.begin()), std::make_move_iterator(published.end()));

  create_missing_game_folders(layout, store);

  if (const auto& preserved = store.preserved()) {
    notes.push_back(
        {.kind = Kind::LibraryRecovered, .path = *preserved, .candidates = profile_candidates(layout, store)});
  }
  for (const std::string& name : store.presets_set_aside()) {
    notes.push_back({.kind = Kind::PresetSetAside,
                     .path = layout.database(),
                     .reason = std::string(storage::database::broken_presets_table),
                     .preset = name});
  }
  fs::path imported = layout.library_index();
  imported += ".imported";
  for (const std::string& id : store.duplicate_ids()) {
    notes.push_back({.kind = Kind::DuplicateRecord, .instance_id = id, .path = imported});
  }
  for (const auto& held : store.held_back()) {
    notes.push_back({.kind = Kind::RecordHeldBack, .instance_id = held.record.id, .reason = held.reason});
  }

  if (const auto& moved = settings.set_aside_path()) {
    notes.push_back({.kind = Kind::SettingsRecovered, .path = *moved});
  }

  if (auto contents = log.read(); contents && contents->unreadable > 0) {
    notes.push_back({.kind = Kind::ActivityLogSkipped, .count = contents->unreadable});
  }

  auto sessions = launching::settle_sessions(layout, store);
  notes.insert(notes.end(), std::make_move_iterator(sessions.begin()), std::make_move_iterator(sessions.end()));
  return notes;
}

}  // namespace tervane_core::launcher_service
