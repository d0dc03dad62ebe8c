// The new-game controller: the dialog that creates a game, and files dropped or picked that
// become new games. Each file imports as its own job; a game made emits `made`, which makes the
// shell open it; `busy` is the busy notice of its jobs; `downloaded` follows the download of a
// new game's files, whatever its outcome.
//
//   connect(&new_game, &NewGame::made, shell, [](const std::string& id, QWidget* window) { ... });
//   new_game.open(window);                                                           // the form
//   new_game.import_files({"/home/me/Pack.mrpack", "/home/me/notes.txt"}, window);   // one import
//
// Without a worker no form opens and nothing is created or imported. UI thread only.
#pragma once

#include <QPointer>
#include <QWidget>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "tervane_ui/features/feature.hpp"
#include "tervane_ui/features/new_game/form.hpp"

namespace tervane_ui::live {
struct LiveIntent;
}

namespace tervane_ui::features::new_game {

// Whether a dropped file is offered for import: its extension is "zip" or "mrpack" in any case.
bool importable(const std::filesystem::path& path);

// Loads the list a form asked for in the background and hands it to the form, unless the form
// is gone by then. A `Submit` is not a load and is dropped.
void answer_versions(const runtime::Worker& worker, QPointer<NewGameForm> form, const NewGameIntent& request);

// Opens the form in change mode for a game's page, which is its host: the lists are loaded as
// for a new game, and a confirmed change closes the dialog at once and goes to `change`, which
// carries it out. Nothing opens without a worker.
void open_runtime_change(const runtime::Worker& worker, QWidget* window, const RuntimeChange& runtime,
                         std::function<void(const NewGameRequest& request, QWidget* window)> change);

// Asks the user for one file and calls `chosen` with it, later; not at all when cancelled.
using FileChooser = std::function<void(QWidget* window, const std::string& prompt,
                                       std::function<void(const std::filesystem::path&)> chosen)>;

class NewGame final : public Feature {
  Q_OBJECT

 public:
  using Feature::Feature;

  // A live request the router sends here; `window` hosts any dialog or picker it opens.
  void answer(live::LiveIntent intent, QWidget* window);

  // Opens the new-game dialog in `window` once the current event has been handled.
  void open(QWidget* window);
  // Creates the game `form` asked for; the outcome reaches the form, the toasts and the events.
  void create(const NewGameRequest& request, QWidget* window, QPointer<NewGameForm> form);
  // Asks for one file and imports it whatever its extension.
  void import_pack(QWidget* window);
  // Replaces the system's file dialog (tests).
  void set_file_chooser(FileChooser chooser) { choose_file_ = std::move(chooser); }

  // Imports the importable paths in order, each as its own job; none importable posts
  // "library-drop-unsupported".
  void import_files(const std::vector<std::filesystem::path>& paths, QWidget* window);
  // One file as a new game, by what the archive holds (a pack, a backup, an instance zip).
  void import_file(const std::filesystem::path& path, QWidget* window);

 signals:
  // Every 600 ms while a job runs, once after it, and once after a game was created.
  void busy();
  // A new game exists; the shell opens it in `window` and makes it current.
  void made(const std::string& game, QPointer<QWidget> window);
  // The download of a new game's files ended, successfully or not.
  void downloaded(const std::string& game);

 private:
  void install(const std::string& game);

  FileChooser choose_file_;
};

}  // namespace tervane_ui::features::new_game
