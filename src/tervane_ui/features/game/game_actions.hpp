// The game-page controller: the one `Game` behind every game page of the main window. It keeps
// no state of its own per game: it holds the section-load table and what the loads ask of the
// core, answers the requests the shell passes on (`dispatch`), loads a page's record when the
// page opens, and tells the shell what happened through its signals.
//
//   game.opened(page);                         // page_opened, then the record load
//   game.dispatch("pack", page, intent, window);
//
// Without a worker nothing is loaded or answered. UI thread only.
#pragma once

#include <QPointer>
#include <QWidget>
#include <array>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "tervane_ui/features/feature.hpp"

namespace tervane_ui::instance_detail {
class InstanceDetailView;
struct InstanceIntent;
}  // namespace tervane_ui::instance_detail

namespace tervane_ui::platform {
class FilePanels;
}

namespace tervane_ui::features::game {

struct CoreCalls;
struct GameWork;
class SectionLoads;
namespace plugins {
struct StudioWindows;
struct GameWindows;
}  // namespace plugins

class Game final : public Feature {
  Q_OBJECT

 public:
  explicit Game(QObject* parent = nullptr);
  ~Game() override;

  // The shell shows a game's page: page_opened, then the record load.
  void opened(instance_detail::InstanceDetailView* page);
  // The game's record may have changed outside the page: it is read again, with no signal.
  void reload(instance_detail::InstanceDetailView* page);
  // A request of a game's page that the shell did not take itself.
  void dispatch(const std::string& game, instance_detail::InstanceDetailView* page,
                instance_detail::InstanceIntent intent, QWidget* window);
  // What the actions get; only with a worker.
  GameWork work();

  // Tests: the core reads and the file browser's reveal used from now on.
  void use_reads(CoreCalls reads);
  void use_reveal(const std::function<void(const std::filesystem::path&)>& reveal);
  // Tests: the open and save panels and the clipboard used from now on.
  void use_panels(platform::FilePanels* panels);
  void use_clipboard(std::function<bool(std::span<const std::byte>)> copy_image);

  // A game page's request that its host passes on (its number in the page's request list).
  void answer(std::string_view game, std::uint8_t request) {
    keep_waiting(request);
    last_game_ = game;
  }
  // The game whose page last passed a request on.
  const std::string& last_game() const { return last_game_; }

  // A game started (`running`) or stopped: its open studio windows may see changed files.
  void game_changed(std::string_view game, bool running);
  const std::vector<std::pair<std::string, bool>>& game_changes() const { return changes_; }
  // The plug-ins changed: the pages' plug-in tabs are read again.
  void reload_plugin_tabs() { ++plugin_reloads_; }
  int plugin_reloads() const { return plugin_reloads_; }

  // The studio of a game's folder in its window, opened or brought to the front; without a
  // worker nothing happens.
  void open_studio(const std::string& game, const std::string& plugin, const std::string& folder,
                   const std::optional<std::string>& file);
  // The open studio windows of a game: choose a block, inspect a cell, open a dialog. Windows
  // that have closed are skipped.
  void studios_choose(std::string_view game, const std::string& block);
  void studios_inspect(std::string_view game, std::array<std::int32_t, 3> position);
  void studios_dialog(std::string_view game, const std::string& dialog);
  // The application's settings of the tool windows, given once at start.
  void set_windows(plugins::GameWindows windows);
  plugins::StudioWindows& studios() const { return *studios_; }

 signals:
  void lists_changed();
  void page_opened(const std::string& game);
  void game_gone(const std::string& game);

 private:
  std::shared_ptr<SectionLoads> loads_;
  std::shared_ptr<const CoreCalls> reads_;
  std::shared_ptr<plugins::StudioWindows> studios_;
  std::shared_ptr<plugins::GameWindows> windows_;
  std::function<void(const std::filesystem::path&)> reveal_;
  platform::FilePanels* panels_ = nullptr;
  std::function<bool(std::span<const std::byte>)> copy_image_;
  int plugin_reloads_ = 0;
  std::string last_game_;
  std::vector<std::pair<std::string, bool>> changes_;
};

}  // namespace tervane_ui::features::game
