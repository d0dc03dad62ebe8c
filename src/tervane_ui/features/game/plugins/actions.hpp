// A plug-in tab's actions: the plug-in answers with effects (a notice, a file to save where the
// user chooses, a path to show in the file browser), carried out one after another on the UI
// thread, each finished (a save panel answered, its file written) before the next begins.
// Failures are told with toasts: a game page's go to the main window, a studio window's to that
// window. An action on a page ends by reading the tab's view again.
//
//   plugin_action(work, "pack", page, "tervane.litematica", "export:a.litematic", window);
//   run_plugin_action(work, id, plugin, "reveal:a.litematic", ToastSink{ToastSink::Studio{view}});
//
// UI thread only. A toast whose page or studio has gone is dropped; the effects still run.
#pragma once

#include <QPointer>
#include <QWidget>
#include <filesystem>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <variant>
#include <vector>

#include "tervane_ui/features/game/load.hpp"
#include "tervane_ui/schematic_studio/studio_view.hpp"
#include "tervane_ui/toast/toast.hpp"

namespace tervane_ui::features::game::plugins {

struct ToastSink {
  struct Game {
    QPointer<InstanceDetailView> page;
  };
  struct Studio {
    QPointer<schematic_studio::StudioView> view;
  };
  std::variant<Game, Studio> owner;

  void toast(toast::Toast toast) const;
};

// The end of one action and all its effects.
class ActionTask {
 public:
  bool finished() const;
  // Runs `fn` once the action has ended; at once when it has.
  void when_finished(std::function<void()> fn) const;

  struct State;
  explicit ActionTask(std::shared_ptr<State> state) : state_(std::move(state)) {}

 private:
  std::shared_ptr<State> state_;
};

ActionTask run_plugin_action(const GameWork& work, const std::string& id, const std::string& plugin,
                             const std::string& action, ToastSink sink);

// Runs the action for a game page and then reads the tab's view again for it.
void plugin_action(const GameWork& work, const std::string& id, const QPointer<InstanceDetailView>& page,
                   const std::string& plugin, const std::string& action, const QPointer<QWidget>& window);

// Where the save panel of a plug-in's file starts: HOME, else USERPROFILE, else the data folder.
std::filesystem::path save_start(const GameWork& work);

// Writes the whole file by one rename, so an old file is replaced whole or kept; the failure's
// text otherwise.
std::expected<void, std::string> write_whole(const std::filesystem::path& path, std::span<const std::uint8_t> bytes);

}  // namespace tervane_ui::features::game::plugins
