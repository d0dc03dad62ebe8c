// The game page host's content reads and picks: a project's version list for the version switch
// dialog (and the changelog its preselected version needs, asked at once), one version's
// changelog, the game's pending downloads, and the open panels whose files become a content
// import or the placing of hand-downloaded files.
//
//   load_versions(work, page, "modrinth", "AANobbMI");
//
// UI thread only; answers for a closed page are dropped.
#pragma once

#include <QPointer>
#include <QWidget>
#include <cstdint>
#include <optional>
#include <string>

#include "tervane_ui/features/game/load.hpp"

namespace tervane_ui::features::game {

void load_versions(const GameWork& work, const QPointer<InstanceDetailView>& page, const std::string& source,
                   const std::string& project);
void load_changelog(const GameWork& work, const QPointer<InstanceDetailView>& page, const std::string& source,
                    const std::string& project, const std::string& version);
void load_pending(const GameWork& work, const std::string& id, const QPointer<InstanceDetailView>& page);
// Shows the open panel; picked files go to a locked write (`AddPendingFiles`, or `AddContentFiles`
// of `kind` when `kind` is set). Nothing happens when the panel gives no files.
void pick_files(const GameWork& work, const QPointer<InstanceDetailView>& page, QWidget* window,
                std::optional<std::uint8_t> kind);

}  // namespace tervane_ui::features::game
