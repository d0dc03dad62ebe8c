// The new-game controller: the dialog that creates a game, and files dropped or picked that
// become new games. Each file imports as its own job; a game made emits `made`, which makes the
// shell open it.
//
//   connect(&new_game, &NewGame::made, shell, [](const std::string& id, QWidget* window) { ... });
//   new_game.import_files({"/home/me/Pack.mrpack", "/home/me/notes.txt"}, window);   // one import
//
// Without a worker nothing is imported. UI thread only.
#pragma once

#include <QPointer>
#include <QWidget>
#include <filesystem>
#include <string>
#include <vector>

#include "tervane_ui/features/feature.hpp"

namespace tervane_ui::live {
struct LiveIntent;
}

namespace tervane_ui::features::new_game {

// Whether a dropped file is offered for import: its extension is "zip" or "mrpack" in any case.
bool importable(const std::filesystem::path& path);

class NewGame final : public Feature {
  Q_OBJECT

 public:
  using Feature::Feature;

  // A live request the router sends here; `window` hosts any dialog or picker it opens.
  void answer(live::LiveIntent intent, QWidget* window);

  // Imports the importable paths in order, each as its own job; none importable posts
  // "library-drop-unsupported".
  void import_files(const std::vector<std::filesystem::path>& paths, QWidget* window);
  // One file as a new game, by what the archive holds (a pack, a backup, an instance zip).
  void import_file(const std::filesystem::path& path, QWidget* window);

 signals:
  // A new game exists; the shell opens it in `window` and makes it current.
  void made(const std::string& game, QPointer<QWidget> window);
};

}  // namespace tervane_ui::features::new_game
