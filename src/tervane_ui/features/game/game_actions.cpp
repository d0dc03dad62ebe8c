/*
 * Bundles what the page actions need into one `GameWork` and hands it, request by request, to the
 * free functions that open studio windows, load records and carry out intents. The methods that
 * call `work()` return early without a worker, because the bundle is built from it. The load table
 * and the window tables are held through shared pointers, so a task that outlives the call still
 * uses the same objects. The `use_` methods change what later bundles carry; a bundle already
 * handed out keeps what it had.
 */
#include "tervane_ui/features/game/game_actions.hpp"

#include "tervane_core/launcher_service/launcher_service.hpp"
#include "tervane_core/storage/layout.hpp"
#include "tervane_ui/features/game/dispatch.hpp"
#include "tervane_ui/features/game/load.hpp"
#include "tervane_ui/features/game/plugins/host_views.hpp"
#include "tervane_ui/features/game/plugins/windows.hpp"
#include "tervane_ui/instance_detail/instance_detail_view.hpp"
#include "tervane_ui/instance_detail/intent.hpp"
#include "tervane_ui/platform/platform.hpp"

namespace tervane_ui::features::game {

Game::Game(QObject* parent)
    : Feature(parent),
      loads_(std::make_shared<SectionLoads>()),
      studios_(std::make_shared<plugins::StudioWindows>()),
      windows_(std::make_shared<plugins::GameWindows>()),
      reveal_([](const std::filesystem::path& path) { platform::reveal(path); }) {}

Game::~Game() = default;

// The core calls are built on the first use and then kept, so calls set through `use_reads`
// beforehand are not overwritten. `data_root` stays an empty path when the worker has no service.
// The `QPointer` turns null if this object is destroyed while a task still holds the bundle.
GameWork Game::work() {
  if (!reads_) reads_ = std::make_shared<const CoreCalls>(CoreCalls::of(worker().service));
  return GameWork{.worker = worker(),
                  .game = QPointer<Game>(this),
                  .loads = loads_,
                  .reads = reads_,
                  .reveal = reveal_,
                  .panels = panels_,
                  .copy_image = copy_image_,
                  .data_root = worker().service ? worker().service->layout().root() : std::filesystem::path(),
                  .studios = studios_,
                  .windows = windows_,
                  .env = {}};
}

// Assigns into the shared object instead of replacing the pointer, so bundles handed out earlier
// see the new settings too.
void Game::set_windows(plugins::GameWindows windows) { *windows_ = std::move(windows); }

void Game::open_studio(const std::string& game, const std::string& plugin, const std::string& folder,
                       const std::optional<std::string>& file) {
  if (!has_worker()) return;
  plugins::open_studio_window(work(), game, plugin, folder, file);
}

// The change is recorded even when the game has no open studio window; the loop then does nothing.
void Game::game_changed(std::string_view game, bool running) {
  changes_.emplace_back(game, running);
  // Both a start and a stop change the files and whether they may be written.
  for (auto* entry : studios_->of_game(game)) entry->view->files_changed();
}

void Game::studios_choose(std::string_view game, const std::string& block) {
  for (auto* entry : studios_->of_game(game)) {
    entry->view->choose_block(block);
  }
}

void Game::studios_inspect(std::string_view game, std::array<std::int32_t, 3> position) {
  for (auto* entry : studios_->of_game(game)) {
    entry->view->inspect_block(position);
  }
}

void Game::studios_dialog(std::string_view game, const std::string& dialog) {
  for (auto* entry : studios_->of_game(game)) {
    entry->view->want_dialog(dialog);
  }
}

void Game::use_reads(CoreCalls reads) { reads_ = std::make_shared<const CoreCalls>(std::move(reads)); }

void Game::use_panels(platform::FilePanels* panels) { panels_ = panels; }

void Game::use_clipboard(std::function<bool(std::span<const std::byte>)> copy_image) {
  copy_image_ = std::move(copy_image);
}

void Game::use_reveal(const std::function<void(const std::filesystem::path&)>& reveal) { reveal_ = reveal; }

void Game::opened(instance_detail::InstanceDetailView* page) {
  if (!has_worker() || page == nullptr) return;
  const std::string id = page->instance_id();
  page->use_host_views(plugins::real_views(worker(), id));
  // Directly connected slots run here, before the record load is started.
  emit page_opened(id);
  load_instance(work(), id, QPointer(page));
}

void Game::reload(instance_detail::InstanceDetailView* page) {
  if (!has_worker() || page == nullptr) return;
  load_instance(work(), page->instance_id(), QPointer(page));
}

void Game::dispatch(const std::string& game, instance_detail::InstanceDetailView* page,
                    instance_detail::InstanceIntent intent, QWidget* window) {
  if (!has_worker()) return;
  // Set before the request is carried out, so `last_game()` already names this game while the
  // handler runs.
  last_game_ = game;
  // The `game::` prefix is needed: inside the class a bare `dispatch` would find this method, not
  // the free function.
  game::dispatch(work(), game, QPointer(page), std::move(intent), window);
}

}  // namespace tervane_ui::features::game
