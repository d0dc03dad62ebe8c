// Fuzz target of the records the start-up recovery reads back after a crash, a full disk or a
// hand edit. The first byte chooses the reader (its value modulo three), the rest is the file:
//   0  the deletion journal "delete.json" of `state/operations/delete-g-20`, whose quarantined
//      profile holds the game "g" (bit 3: "g" also has a profile folder in place);
//   1  the restore journal "restore.json" of `state/operations/restore-pack-s`, left between two
//      units: "options.txt" swapped in, "saves/A" staged but not yet swapped;
//   2  the activity log "activity.jsonl".
// The library holds "g", "pack" and "other", each with files of its own.
//
// What holds: a journal that does not read as ours is reported with its folder and a reason
// and leaves every file as it was; a deletion journal that reads settles exactly as its record
// says (rolled back, finished or a conflict) with a note naming its game; a restore rolls back or
// stays with a reason, and no file the player had is lost: each is back in the game or still kept
// in the work folder; the files of the games a journal does not name, and everything outside the
// data folder, are never touched. The activity log reads at most one record per line, each record
// written back reads equal, an appended record reads back last with the same unreadable count,
// and a compaction keeps exactly the newest readable records. Every sentence is UTF-8.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iterator>
#include <set>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "tervane_core/activity/activity_log.hpp"
#include "tervane_core/instances/deletion.hpp"
#include "tervane_core/instances/instance_store.hpp"
#include "tervane_core/instances/plain_id.hpp"
#include "tervane_core/instances/snapshot_files.hpp"
#include "tervane_core/storage/layout.hpp"
#include "tervane_json/json.hpp"
#include "tervane_testkit/file_contents.hpp"
#include "tervane_testkit/temp_dir.hpp"
#include "tervane_text/utf8.hpp"

// Named: the unity build puts the targets of a folder into one file.
namespace recovery_checks {

namespace fs = std::filesystem;
using Files = tervane_testkit::FileTree;
using tervane_core::instances::DeletionJournal;
using tervane_core::instances::InstanceStore;
using tervane_core::storage::Layout;
using tervane_core::storage::RecoveryNote;
using Kind = RecoveryNote::Kind;

// The line of a broken promise goes to stderr, so a crash report says which one.
void check(bool condition, int line = __builtin_LINE()) {
  if (condition) return;
  std::fprintf(stderr, "broken promise at line %d\n", line);
  std::abort();
}

void check_sentence(const RecoveryNote& note) {
  const std::string message = note.message();
  check(!message.empty() && tervane_text::is_valid_utf8(message) && tervane_text::is_valid_utf8(note.debug()));
}

// The library, made once: recovery reads it and never changes it.
struct Scene {
  tervane_testkit::TempDir dir{"tervane-recovery-fuzz"};
  fs::path root = dir.path() / "data";
  Layout layout{root};
  InstanceStore store = [this] {
    auto opened = InstanceStore::open(layout);
    check(opened.has_value());
    InstanceStore made = std::move(*opened);
    for (const char* id : {"g", "pack", "other"}) {
      check(made.create_as(id, {.name = id, .game_version = "1.20.1"}, {}, false, 10).has_value());
    }
    return made;
  }();
  fs::path beside = dir.path() / "beside.txt";
};

Scene& scene() {
  static Scene made;
  return made;
}

const Files other_files = {{"game/options.txt", "other options"}, {"game/saves/A/level.dat", "other A"}};

// Back to the library as made: no operations, no log, each game's own files.
void reset(Scene& s) {
  std::error_code ec;
  fs::remove_all(s.layout.state(), ec);
  fs::remove_all(s.root / "profiles", ec);
  fs::remove(s.layout.activity_log(), ec);
  tervane_testkit::lay_out(s.layout.profile("other"), other_files);
  tervane_testkit::write_file(s.beside, "left alone\n");
}

// Nothing a journal does not name is changed: the other game, the files beside the data folder.
void check_untouched(const Scene& s) {
  check(tervane_testkit::file_tree(s.layout.profile("other")) == other_files);
  check(tervane_testkit::file_contents(s.beside) == "left alone\n");
  const auto outside = std::distance(fs::directory_iterator(s.dir.path()), fs::directory_iterator());
  check(outside == 2);
}

// ---- the deletion journal ----

void deletion(Scene& s, bool in_place, std::string_view text) {
  const fs::path folder = s.layout.operations() / "delete-g-20";
  const Files held = {{"profile/game/saves/World/level.dat", "g world"}, {"profile/game/options.txt", "g options"}};
  const Files live = {{"game/options.txt", "g live"}};
  tervane_testkit::lay_out(folder, held);
  tervane_testkit::write_file(folder / "delete.json", text);
  if (in_place) tervane_testkit::lay_out(s.layout.profile("g"), live);
  const Files folder_before = tervane_testkit::file_tree(folder);

  const auto notes = tervane_core::instances::deletion::recover(s.store);
  check(notes.size() <= 1);
  for (const auto& note : notes) check_sentence(note);
  check_untouched(s);

  const auto journal = tervane_json::read<DeletionJournal>(text);
  const bool ours = journal && journal->schema <= 1 && tervane_core::instances::is_plain_id(journal->record.id);
  if (!ours) {
    // Set aside for the user, exactly as it was. A newer schema counts whatever its record.
    check(notes.size() == 1 && notes[0].kind == Kind::JournalUnusable);
    check(notes[0].path == folder && !notes[0].reason.empty());
    check(tervane_testkit::file_tree(folder) == folder_before);
    check(tervane_testkit::file_tree(s.layout.profile("g")) == (in_place ? live : Files{}));
    return;
  }
  const std::string& id = journal->record.id;
  const auto* stored = s.store.stored(id);
  const bool same_game = stored != nullptr && stored->created_at == journal->record.created_at;
  check(notes.size() == 1 && notes[0].instance_id == id);
  if (!same_game) {
    // Its record is gone (or is a newer game of that id): the deletion is finished.
    check(notes[0].kind == Kind::DeleteCompleted);
    check(!fs::exists(folder));
    check(tervane_testkit::file_tree(s.layout.profile("g")) == (in_place ? live : Files{}));
    return;
  }
  const fs::path profile = s.layout.profile(id);
  if (id == "other" || (id == "g" && in_place)) {
    // The game it names has its folder in place: both are kept for the user.
    check(notes[0].kind == Kind::DeleteConflict);
    check(tervane_testkit::file_tree(folder) == folder_before);
    check(tervane_testkit::file_tree(s.layout.profile("g")) == (in_place ? live : Files{}));
    return;
  }
  // The held folder goes back to the game the journal names.
  check(notes[0].kind == Kind::DeleteRolledBack);
  check(!fs::exists(folder));
  check(tervane_testkit::file_tree(profile) ==
        Files({{"game/saves/World/level.dat", "g world"}, {"game/options.txt", "g options"}}));
  if (id != "g") check(tervane_testkit::file_tree(s.layout.profile("g")) == (in_place ? live : Files{}));
}

// ---- the restore journal ----

void restore(Scene& s, std::string_view text) {
  const fs::path work = s.layout.operations() / "restore-pack-s";
  const fs::path game = s.layout.game("pack");
  // The player's files: the held original of the swapped unit, and the live files not swapped.
  const Files originals = {{"options.txt", "pack options"},
                           {"saves/A/level.dat", "pack A"},
                           {"saves/B/level.dat", "pack B"},
                           {"config/mod.toml", "pack config"}};
  tervane_testkit::lay_out(work, {{"old/options.txt", "pack options"}, {"new/saves/A/level.dat", "snapshot A"}});
  tervane_testkit::lay_out(game, {{"options.txt", "snapshot options"},
                                  {"saves/A/level.dat", "pack A"},
                                  {"saves/B/level.dat", "pack B"},
                                  {"config/mod.toml", "pack config"}});
  tervane_testkit::write_file(work / "restore.json", text);
  const Files work_before = tervane_testkit::file_tree(work);
  const Files game_before = tervane_testkit::file_tree(game);

  const auto records = tervane_core::instances::snapshot_files::recover_interrupted(s.layout);
  check(records.size() == 1);
  const auto& record = records[0];
  check_sentence(tervane_core::instances::snapshot_files::recovery_note(record));
  check_untouched(s);

  using tervane_core::instances::snapshot_files::RestoreJournal;
  const auto journal = tervane_json::read<RestoreJournal>(text);
  const auto* units = std::get_if<std::vector<std::string>>(&record.outcome);
  if (units == nullptr) {
    const std::string& reason = std::get<std::string>(record.outcome);
    check(!reason.empty() && record.folder == work);
  } else {
    check(journal && *units == journal->units && !fs::exists(work));
  }
  if (!journal || journal->schema > 1) {
    check(units == nullptr && tervane_testkit::file_tree(work) == work_before &&
          tervane_testkit::file_tree(game) == game_before);
    return;
  }
  check(record.instance_id == journal->instance_id && record.snapshot == journal->snapshot);

  // A unit the journal lists that was neither staged nor held is taken for one restored into a
  // game that had none: rolling back removes it, as it must for a real restore.
  std::set<std::string> taken_for_restored;
  if (journal->instance_id == "pack") {
    for (const std::string& unit : journal->units) {
      if (!work_before.contains("new/" + unit) && !work_before.contains("old/" + unit)) {
        for (const auto& [name, bytes] : originals) {
          if (name == unit || name.starts_with(unit + "/")) taken_for_restored.insert(name);
        }
      }
    }
  } else {
    // A journal naming another game never changes this one's files.
    check(tervane_testkit::file_tree(game) == game_before);
  }
  const Files game_after = tervane_testkit::file_tree(game);
  const Files work_after = tervane_testkit::file_tree(work);
  for (const auto& [name, bytes] : originals) {
    if (taken_for_restored.contains(name)) continue;
    const auto is_there = [&](const Files& files, const std::string& key) {
      const auto it = files.find(key);
      return it != files.end() && it->second == bytes;
    };
    check(is_there(game_after, name) || is_there(work_after, "old/" + name) || is_there(work_after, "new/" + name));
  }
}

// ---- the activity log ----

using tervane_core::activity::ActivityLog;
using tervane_core::activity::FinishedTask;

void activity_log(Scene& s, std::string_view text) {
  tervane_testkit::write_file(s.layout.activity_log(), text);
  const ActivityLog log = ActivityLog::open(s.layout);
  const auto read = log.read();
  check(read.has_value());
  const auto& first = *read;
  std::size_t lines = 0;
  for (const auto line : tervane_json::detail::split_lines(text)) {
    (void)line;
    ++lines;
  }
  check(first.tasks.size() + first.unreadable <= lines + std::count(text.begin(), text.end(), '\n'));
  check(first.tasks.size() <= lines);
  for (const FinishedTask& task : first.tasks) {
    auto line = tervane_json::write_line(task);
    check(line.has_value());
    const auto again = tervane_json::read_lines<FinishedTask>(line.value_or(""));
    check(again.unreadable == 0 && again.records.size() == 1 && again.records[0] == task);
  }
  if (first.unreadable > 0) {
    check_sentence({.kind = RecoveryNote::Kind::ActivityLogSkipped, .count = first.unreadable});
  }

  const auto newest = log.recent(std::nullopt, 2);
  check(newest.has_value());
  std::vector<FinishedTask> expected(
      first.tasks.rbegin(),
      first.tasks.rbegin() + static_cast<std::ptrdiff_t>(std::min<std::size_t>(2, first.tasks.size())));
  check(newest.value_or(std::vector<FinishedTask>{}) == expected);

  // An appended record reads back last, whatever the file ended in.
  FinishedTask added{};
  added.label = tervane_core::activity::TaskLabel::text("Fuzz");
  added.started = 1700000000;
  added.finished = 1700000001;
  check(log.append(added).has_value());
  const auto appended = log.read();
  check(appended.has_value());
  std::vector<FinishedTask> all = first.tasks;
  all.push_back(added);
  check(appended->tasks == all && appended->unreadable == first.unreadable);

  check(log.compact(2).has_value());
  const auto compacted = log.read();
  check(compacted.has_value());
  const std::vector<FinishedTask> kept(all.end() - static_cast<std::ptrdiff_t>(std::min<std::size_t>(2, all.size())),
                                       all.end());
  check(compacted->tasks == kept && compacted->unreadable == 0);
  check(!fs::exists(s.layout.activity_log().string() + ".tmp"));
  check_untouched(s);
}

}  // namespace recovery_checks

namespace fuzz_targets {

int recovery_fuzz(const std::uint8_t* data, std::size_t size) {
  using namespace recovery_checks;
  if (size == 0) return 0;
  Scene& s = scene();
  reset(s);
  const std::string_view text(reinterpret_cast<const char*>(data) + 1, size - 1);
  switch (data[0] % 3) {
    case 0: deletion(s, (data[0] & 8) != 0, text); break;
    case 1: restore(s, text); break;
    default: activity_log(s, text); break;
  }
  return 0;
}

}  // namespace fuzz_targets
