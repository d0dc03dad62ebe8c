// The editors of a game's page: the settings dialog behind each Edit key of the settings tab
// (`spec`), and the page's own small editors (rename, memory, copy, snapshot) whose state the
// page keeps (`EditorState`) and whose input is checked here before anything is sent.
//
//   SettingsDialog::open(spec(saves::Row::Window, settings), host, window);
//   memory_draft(settings, launcher, "+512", "")      // min 512 MB, max following the default
//
// Pure functions but for the catalogue look-ups; UI thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "tervane_core/instances/instance_record.hpp"
#include "tervane_core/settings/launcher_settings.hpp"
#include "tervane_core/worlds/multiplayer/server_list.hpp"
#include "tervane_core/worlds/saves.hpp"
#include "tervane_ui/instance_detail/intent.hpp"
#include "tervane_ui/instance_detail/settings/saves.hpp"
#include "tervane_ui/settings_dialog/dialog_spec.hpp"

namespace tervane_ui::instance_detail::settings::editors {

// The dialog of one row, filled from the settings as the key captured them; its Restore
// defaults is offered only when clearing the row passes the settings check.
settings_dialog::DialogSpec<InstanceIntent> spec(saves::Row row, const tervane_core::instances::InstanceSettings& settings);

// The memory editor's texts as the game's new settings, or "instance-memory-invalid" /
// "instance-memory-range".
std::expected<tervane_core::instances::InstanceSettings, std::string> memory_draft(
    tervane_core::instances::InstanceSettings settings, const tervane_core::settings::LauncherSettings& launcher,
    std::string_view minimum, std::string_view maximum);

// The longest game name in characters: the name inputs stop there.
std::size_t name_limit();
// The page's sentence for a trimmed, non-empty game name the library would refuse (too long, a
// control character), so the player never reads the library's own English.
std::optional<std::string> name_problem(std::string_view name);
// The name cut to the limit, at a character.
std::string within_name_limit(std::string name);

enum class EditorKind : std::uint8_t { Rename = 0, Memory = 1, Copy = 2, Snapshot = 3, Server = 4 };

// The open page editor and its inputs; the inputs keep their texts after it closes.
struct EditorState {
  std::optional<EditorKind> open;
  std::optional<std::string> error;
  // The library's own text behind a failure the host answered, for its Technical details.
  std::optional<std::string> error_detail;
  std::string rename;
  std::string min_memory;
  std::string max_memory;
  std::string copy_name;
  bool copy_worlds = false;
  std::string snapshot_note;
  // The chosen world's folder name: the list may change while the editor is open. None: all
  // worlds and settings.
  std::optional<std::string> snapshot_world;
  // The server editor: its two inputs and the server being edited (its position and the entry
  // as it was when the editor opened); none adds a new server.
  std::string server_name;
  std::string server_address;
  std::optional<std::pair<std::uint64_t, tervane_core::worlds::multiplayer::ServerEntry>> editing_server;
};

// The world a snapshot covers: the chosen folder while the loaded list still has it, else none.
std::optional<std::string> snapshot_world(const std::optional<std::string>& chosen,
                                          const std::vector<tervane_core::worlds::WorldInfo>* worlds);

}  // namespace tervane_ui::instance_detail::settings::editors
