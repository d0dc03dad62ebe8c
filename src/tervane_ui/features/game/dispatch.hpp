// The one entry through which a game page's requests reach the game controller: each kind goes
// to the handler that owns it, and nothing is answered synchronously. The kinds the shell has
// already taken pass through untouched; the kinds whose handlers have not landed yet do nothing.
//
//   dispatch(work, "pack", page, InstanceIntent(intent::LoadSection{...}), window);
//
// UI thread only.
#pragma once

#include <QPointer>
#include <QWidget>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "tervane_ui/features/game/load.hpp"
#include "tervane_ui/instance_detail/intent.hpp"

namespace tervane_ui::features::game {

// The path under the game folder that `Reveal` shows: only plain names, none at all for the
// folder itself; nothing for "..", ".", a root or a prefix.
std::optional<std::filesystem::path> reveal_path(const std::filesystem::path& game, std::string_view relative);
// The content file of a kind under the game folder; nothing unless `file` is one plain name.
std::optional<std::filesystem::path> reveal_content_path(const std::filesystem::path& game, std::string_view file,
                                                         std::uint8_t kind);

void dispatch(const GameWork& work, const std::string& id, const QPointer<InstanceDetailView>& page,
              instance_detail::InstanceIntent intent, QWidget* window);

}  // namespace tervane_ui::features::game
