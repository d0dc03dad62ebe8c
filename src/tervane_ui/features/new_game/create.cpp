#include "tervane_ui/features/new_game/create.hpp"

#include <variant>

#include "tervane_core/display.hpp"
#include "tervane_core/launcher_service/launcher_service.hpp"
#include "tervane_core/library/library.hpp"
#include "tervane_text/characters.hpp"
#include "tervane_ui/i18n/texts.hpp"
#include "tervane_ui/live/intent.hpp"
#include "tervane_ui/runtime/job.hpp"
#include "tervane_ui/toast/outcome.hpp"

namespace tervane_ui::features::new_game {

bool importable(const std::filesystem::path& path) {
  const std::string name = tervane_core::display(path.filename());
  const auto dot = name.rfind('.');
  if (dot == std::string::npos || dot == 0) return false;  // a leading dot is no extension
  const std::string extension = tervane_text::ascii_lower(std::string_view(name).substr(dot + 1));
  return extension == "zip" || extension == "mrpack";
}

void NewGame::answer(live::LiveIntent intent, QWidget* window) {
  if (auto* files = std::get_if<live::intent::ImportFiles>(&intent)) {
    import_files(files->paths, window);
    return;
  }
  // The new-game form and the pack picker are not built yet.
  keep_waiting(intent.index());
}

void NewGame::import_files(const std::vector<std::filesystem::path>& paths, QWidget* window) {
  bool any = false;
  for (const auto& path : paths) {
    if (!importable(path)) continue;
    any = true;
    import_file(path, window);
  }
  if (!any) toast::post(toast::Toast::info(std::string(i18n::text("library-drop-unsupported"))));
}

void NewGame::import_file(const std::filesystem::path& path, QWidget* window) {
  if (!has_worker()) return;
  const std::string name = tervane_core::display(path.filename());
  QPointer<QWidget> where(window);
  using Imported = tervane_core::Result<tervane_core::instances::InstanceRecord>;
  runtime::job(
      worker(), this, {},
      toast::Toast::info(i18n::current_loader().format("library-import-game-started", {{"name", name}})),
      [service = worker().service, path]() -> Imported { return service->instance_library().import_file(path); },
      [name, where](NewGame& controller, Imported result) {
        std::string id = result ? result->id : std::string();
        toast::post(toast::install_outcome(
            std::move(result),
            [](const tervane_core::instances::InstanceRecord& record) {
              return i18n::current_loader().format("new-game-import-pack-done", {{"name", record.name}});
            },
            i18n::current_loader().format("library-import-game-failed", {{"name", name}})));
        if (!id.empty()) emit controller.made(id, where);
      });
}

}  // namespace tervane_ui::features::new_game
