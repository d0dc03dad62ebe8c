/*
 * Keeps a game's option file and its shared preset in step through one stored record, the binding.
 * An apply first captures what the last session changed, then merges preset, overrides and pending
 * values into the file's text, saves a snapshot, writes the file and saves the snapshot again as
 * published. The next capture compares the file with that snapshot and turns differences into
 * pending changes, which `resolve` moves into the preset or the overrides, or discards. An active
 * snapshot marks a session not known to be over: until a confirmed capture clears it, `apply` and
 * `resolve` refuse to work on that game.
 */
#include "tervane_core/game_settings/engine.hpp"

#include "tervane_core/game_settings/catalog.hpp"
#include "tervane_core/game_settings/document.hpp"
#include "tervane_core/game_settings/storage.hpp"
#include "tervane_core/instances/instance_store.hpp"
#include "tervane_core/storage/layout.hpp"
#include "tervane_core/storage/sqlite.hpp"

namespace tervane_core::game_settings {
namespace {

constexpr std::string_view kRemoved = "options.txt was removed";

// What a capture found in the file besides the changes it recorded.
struct CaptureOutcome {
  std::optional<GameSettingsError> problem;
  // The file is gone or its content cannot be read (not UTF-8, too large, ...); the snapshot
  // that described it was dropped, and a launch goes on without touching the file.
  bool file_unusable = false;
};

// A file whose content cannot be read stays so until the game writes it again; only the game
// can mend it, so it must not stop launches. Failures to reach the file (`Io`) are kept.
bool unusable_content(const GameSettingsError& error) { return error.is(GameSettingsError::Kind::Invalid); }

GameSettingsError unknown_game() { return GameSettingsError::invalid("unknown game"); }

// Fails in two ways: an unexpected result means that no change was stored, while a problem inside
// the outcome has already been saved with the binding. `capture` returns both as errors; `apply`
// goes on when the problem comes with `file_unusable`.
GameSettingsResult<CaptureOutcome> capture_changes(GameLibrary library, std::string_view id, bool confirmed) {
  auto loaded = storage::binding(library.database, id);
  if (!loaded) return std::unexpected(loaded.error());
  if (!*loaded || !(*loaded)->snapshot) return CaptureOutcome{};
  Binding binding = std::move(**loaded);
  if (binding.snapshot->active && !confirmed) return std::unexpected(GameSettingsError::session_unconfirmed());
  if (!tervane_core::storage::is_plain_component(id)) return std::unexpected(unknown_game());

  CaptureOutcome outcome;
  std::optional<ValuesMap> current;
  // Refers into `binding`, so every use of it must come before the snapshot is reset below.
  const Snapshot& snapshot = *binding.snapshot;
  auto text = read(options_path(library.store, id));
  if (!text) {
    outcome.problem = text.error();
    outcome.file_unusable = unusable_content(text.error());
  } else if (!*text) {
    // Nothing is left to compare the snapshot with, now or at any later capture: keeping it
    // would fail every later launch of the game.
    outcome.problem = GameSettingsError::invalid(std::string(kRemoved));
    outcome.file_unusable = true;
  } else if (!snapshot.published && **text != snapshot.applied &&
             (!snapshot.original || **text != *snapshot.original)) {
    // The file matches neither side of the interrupted write, so there is no sure base to compare
    // it with. `file_unusable` stays false: the snapshot is kept, and `apply` stops for as long as
    // the file stays like this.
    outcome.problem =
        GameSettingsError::invalid("interrupted publication needs review; original and current options differ");
  } else if (!snapshot.published && **text == snapshot.original) {
    // The apply never reached the disk: nothing of the session to compare.
  } else if (auto document = Document::parse(**text); !document) {
    outcome.problem = document.error();
    outcome.file_unusable = true;
  } else {
    // Decoded with the version the snapshot was made for, as the game's record may name another
    // one by now.
    current = document->values(snapshot.game_version);
  }

  if (current) {
    for (const auto& [key, effective] : snapshot.effective) {
      auto now = current->find(key);
      if (now == current->end()) continue;
      if (auto pending = binding.pending.find(key); pending != binding.pending.end()) {
        // Only `value` moves on; `before` keeps what preceded the first change. With `before` 70
        // and a pending 90, a file at 100 makes the change 70 to 100, and a file at 70 ends it.
        pending->second.value = now->second;
        // The game went back to what the launcher knew.
        if (pending->second.value == pending->second.before) binding.pending.erase(pending);
      } else if (now->second != effective) {
        if (auto shared = snapshot.shared.find(key); shared != snapshot.shared.end()) {
          // With preset 70, override 80 and 95 in the file, this records `before` 80, `value` 95
          // and `shared_before` 70; `resolve` later checks the last one against the preset.
          binding.pending.insert_or_assign(key, SettingChange{key, effective, now->second, shared->second});
        }
      }
    }
  }

  // A snapshot whose write never reached the disk goes too. If it were kept, the game's next edit
  // of the file would match neither stored text and look like an interrupted publication.
  const bool drop = outcome.file_unusable || (text && *text && !snapshot.published && **text == snapshot.original);
  if (drop) {
    binding.snapshot.reset();
  } else {
    binding.snapshot->active = false;
  }
  binding.issue = outcome.problem ? std::optional<std::string>(outcome.problem->message()) : std::nullopt;
  if (auto stored = storage::save_binding(library.database, id, binding); !stored) {
    return std::unexpected(stored.error());
  }
  return outcome;
}

}  // namespace

// The id becomes a folder name unchecked, so callers check it first: `capture_changes` as a plain
// component, `apply` by finding the game's record.
std::filesystem::path options_path(const instances::InstanceStore& store, std::string_view id) {
  return store.layout().game(id) / "options.txt";
}

namespace engine {

GameSettingsResult<GameSettingsView> view(GameLibrary library, std::string_view id) {
  GameSettingsView view{.instance = std::string(id)};
  auto binding = storage::binding(library.database, id);
  if (!binding) return std::unexpected(binding.error());
  if (!*binding) return view;
  auto preset = storage::preset(library.database, (*binding)->preset);
  if (!preset) return std::unexpected(preset.error());

  for (const auto& [key, value] : (*binding)->overrides) {
    // An override of an excluded key is hidden here but stays in the binding, so it shows again
    // once the preset stops excluding the key.
    if (!preset->excluded.contains(key)) view.overrides.emplace(key, value);
  }
  for (const auto& [key, change] : (*binding)->pending) view.pending.push_back(change);
  view.skipped = (*binding)->skipped;
  view.issue = (*binding)->issue;
  view.recovery = (*binding)->snapshot && (*binding)->snapshot->active;
  view.preset = std::move(*preset);
  return view;
}

GameSettingsResult<void> capture(GameLibrary library, std::string_view id, bool confirmed) {
  auto outcome = capture_changes(library, id, confirmed);
  if (!outcome) return std::unexpected(outcome.error());
  if (outcome->problem) return std::unexpected(std::move(*outcome->problem));
  return {};
}

GameSettingsResult<void> apply(GameLibrary library, std::string_view id) {
  auto first = storage::binding(library.database, id);
  if (!first) return std::unexpected(first.error());
  if (!*first) return {};

  auto captured = capture_changes(library, id, false);
  if (!captured) return std::unexpected(captured.error());
  std::optional<std::string> carried_issue;
  if (captured->problem) {
    if (!captured->file_unusable) return std::unexpected(std::move(*captured->problem));
    carried_issue = captured->problem->message();
  }

  // Loaded again because `capture_changes` may have saved new pending changes or dropped the
  // snapshot, which `first` does not show.
  auto loaded = storage::binding(library.database, id);
  if (!loaded) return std::unexpected(loaded.error());
  if (!*loaded) return {};
  Binding binding = std::move(**loaded);
  const instances::InstanceRecord* record = library.store.get(id);
  if (record == nullptr) return std::unexpected(unknown_game());
  auto preset = storage::preset(library.database, binding.preset);
  if (!preset) return std::unexpected(preset.error());

  const std::filesystem::path path = options_path(library.store, id);
  auto original = read(path);
  if (!original && !unusable_content(original.error())) return std::unexpected(original.error());
  std::optional<Document> document;
  if (original && *original) {
    auto parsed = Document::parse(**original);
    if (parsed) {
      document = std::move(*parsed);
    } else {
      original = std::unexpected(parsed.error());
    }
  }

  binding.skipped.clear();
  binding.issue.reset();

  if (!document) {
    // No file: the game writes it on its first launch. A file that cannot be read: the game
    // rewrites it. Either way the preset applies from a later launch; the problem is noted.
    for (const auto& [key, value] : preset->values) binding.skipped.push_back(key);
    // `original` holds a value here only when the file is missing. A removal found by the capture
    // is then noted once: its snapshot is gone, so the next apply carries no issue over.
    binding.issue = original ? std::move(carried_issue) : std::optional<std::string>(original.error().message());
    return storage::save_binding(library.database, id, binding);
  }
  const ValuesMap in_file = document->values(record->game_version);

  // Later sources win: preset 70, override 80 and pending 90 give 90. An undecided change thus
  // survives the launch instead of being reset before the user has chosen.
  ValuesMap wanted;
  for (const auto& [key, value] : preset->values) {
    if (!preset->excluded.contains(key)) wanted.insert_or_assign(key, value);
  }
  for (const auto& [key, value] : binding.overrides) wanted.insert_or_assign(key, value);
  for (const auto& [key, change] : binding.pending) wanted.insert_or_assign(key, change.value);

  ValuesMap effective;
  for (const auto& [key, value] : wanted) {
    if (!preset->shares(key)) continue;
    auto text = in_file.contains(key) ? catalog::encode(key, value, record->game_version) : std::nullopt;
    if (!text) {
      // The launcher never adds a line the game has not written.
      binding.skipped.push_back(key);
      continue;
    }
    document->set(key, *text);
    effective.insert_or_assign(key, value);
  }

  const std::string applied = document->text();
  binding.snapshot = Snapshot{.game_version = record->game_version,
                              .preset_revision = preset->revision,
                              .shared = preset->values,
                              .effective = std::move(effective),
                              .original = *original,
                              .applied = applied,
                              .active = true,
                              .published = false};
  // Saved before the file is touched. After a crash in between, a capture can tell from `original`
  // and `applied` whether the write reached the disk.
  if (auto stored = storage::save_binding(library.database, id, binding); !stored) return stored;

  if (applied != **original) {
    if (auto published = publish(path, *original, applied); !published) {
      binding.issue = published.error().message();
      // The snapshot stays active and unpublished, so the next apply needs a confirmed capture
      // first, which drops the snapshot if the file still holds the original text.
      if (auto stored = storage::save_binding(library.database, id, binding); !stored) return stored;
      return published;
    }
  }
  // Set even when the file needed no write. From here on the game may change the file; with the
  // snapshot left unpublished, its edits would be reported as an interrupted publication.
  binding.snapshot->published = true;
  return storage::save_binding(library.database, id, binding);
}

GameSettingsResult<void> resolve(GameLibrary library, std::string_view id, const std::vector<std::string>& keys,
                                 SettingResolution resolution, const GameSettingsView& shown) {
  auto loaded = storage::binding(library.database, id);
  if (!loaded) return std::unexpected(loaded.error());
  if (!*loaded) return std::unexpected(GameSettingsError::invalid("game is independently managed"));
  Binding binding = std::move(**loaded);
  if (binding.snapshot && binding.snapshot->active) return std::unexpected(GameSettingsError::session_unconfirmed());

  auto current = view(library, id);
  if (!current) return std::unexpected(current.error());
  if (*current != shown) return std::unexpected(GameSettingsError::stale());

  auto preset = storage::preset(library.database, binding.preset);
  if (!preset) return std::unexpected(preset.error());
  for (const auto& key : keys) {
    if (preset->excluded.contains(key))
      return std::unexpected(GameSettingsError::invalid("selected field is no longer shared"));
  }

  std::vector<SettingChange> changes;
  for (const auto& key : keys) {
    if (auto pending = binding.pending.find(key); pending != binding.pending.end()) {
      changes.push_back(pending->second);
      continue;
    }
    auto override_value = binding.overrides.find(key);
    auto preset_value = preset->values.find(key);
    if (override_value == binding.overrides.end() || preset_value == preset->values.end()) {
      return std::unexpected(GameSettingsError::invalid("selected setting is no longer pending or overridden"));
    }
    // `shared_before` is the preset's present value, so sharing an override cannot end in a
    // conflict below.
    changes.push_back(SettingChange{key, preset_value->second, override_value->second, preset_value->second});
  }
  if (changes.empty()) return std::unexpected(GameSettingsError::invalid("no settings selected"));

  if (resolution == SettingResolution::Share) {
    std::vector<std::string> conflicts;
    for (const auto& change : changes) {
      auto value = preset->values.find(change.setting);
      // With `shared_before` 70 and `value` 90, a preset now at 70 or already at 90 passes, while
      // 80 is a conflict, as another edit came in between. `Replace` skips this test and
      // overwrites the 80.
      if (value == preset->values.end() || (value->second != change.shared_before && value->second != change.value)) {
        conflicts.push_back(change.setting);
      }
    }
    if (!conflicts.empty()) return std::unexpected(GameSettingsError::conflict(std::move(conflicts)));
  }

  const bool into_preset = resolution == SettingResolution::Share || resolution == SettingResolution::Replace;
  for (const auto& change : changes) {
    switch (resolution) {
      case SettingResolution::Share:
      case SettingResolution::Replace:
        // The keys of a preset are fixed when it is made; a change of a key it lacks has
        // nothing to replace.
        if (auto value = preset->values.find(change.setting); value != preset->values.end()) {
          value->second = change.value;
        }
        binding.overrides.erase(change.setting);
        binding.pending.erase(change.setting);
        break;
      case SettingResolution::Local:
        binding.overrides.insert_or_assign(change.setting, change.value);
        binding.pending.erase(change.setting);
        break;
      case SettingResolution::Restore:
        binding.overrides.erase(change.setting);
        binding.pending.erase(change.setting);
        break;
    }
    // The file is not touched here and still holds the changed value. Were `effective` left at 70
    // with 90 in the file, the next capture would record the change just decided all over again.
    if (binding.snapshot) binding.snapshot->effective.insert_or_assign(change.setting, change.value);
  }

  // Preset and binding go in together: a binding saved alone would drop the pending change without
  // the preset having received its value.
  auto transaction = library.database.begin();
  if (!transaction) return std::unexpected(GameSettingsError::database(transaction.error().message()));
  if (into_preset) {
    if (auto saved = storage::save_preset(library.database, *preset); !saved) return std::unexpected(saved.error());
  }
  if (auto stored = storage::save_binding(library.database, id, binding); !stored) return stored;
  if (auto committed = transaction->commit(); !committed) {
    return std::unexpected(GameSettingsError::database(committed.error().message()));
  }
  return {};
}

}  // namespace engine
}  // namespace tervane_core::game_settings
