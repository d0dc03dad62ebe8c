// The missing-folder question: the game's folder is gone. The player may open the game's page,
// play it with a new empty folder, or cancel.
//
//   missing_folder::ask(name, [](MissingFolderAnswer answer, QWidget* window) { ... }, window);
//
// UI thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

class QWidget;

namespace tervane_ui::features::launch::missing_folder {

enum class MissingFolderAnswer : std::uint8_t { Start, View };

using FolderAnswered = std::function<void(MissingFolderAnswer answer, QWidget* window)>;

// Opens the question about the game named `name` in the window; cancelling calls nothing.
void ask(const std::string& name, FolderAnswered answered, QWidget* window);

}  // namespace tervane_ui::features::launch::missing_folder
