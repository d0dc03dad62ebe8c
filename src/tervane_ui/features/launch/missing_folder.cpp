/*
 * Builds the missing-folder question and passes the chosen answer to the caller with the window it
 * was asked in. Both answer keys share one callback, while Cancel only closes the question.
 */
#include "tervane_ui/features/launch/missing_folder.hpp"

#include <QPointer>
#include <QWidget>
#include <memory>
#include <utility>

#include "tervane_ui/features/launch/question.hpp"
#include "tervane_ui/i18n/texts.hpp"

namespace tervane_ui::features::launch::missing_folder {

void ask(const std::string& name, FolderAnswered answered, QWidget* window) {
  auto shared = std::make_shared<FolderAnswered>(std::move(answered));
  // The window may be destroyed while the question is open. The callback then gets a null window,
  // so it must be ready for one.
  QPointer<QWidget> weak(window);
  auto answer = [shared, weak](MissingFolderAnswer chosen) {
    return [shared, weak, chosen] {
      if (*shared) (*shared)(chosen, weak.data());
    };
  };
  // In a window without an overlay root nothing opens, and `answered` is never called.
  question::open(window, {
                             .id = "missing-folder",
                             .title = i18n::current_loader().format("missing-folder-title", {{"name", name}}),
                             .body = std::string(i18n::text("missing-folder-body")),
                             .cancel_id = "missing-folder-cancel",
                             .keys = {{"missing-folder-view", std::string(i18n::text("missing-folder-view")),
                                       key::KeyFace::White, answer(MissingFolderAnswer::View)},
                                      {"missing-folder-start", std::string(i18n::text("missing-folder-start")),
                                       key::KeyFace::Orange, answer(MissingFolderAnswer::Start)}},
                         });
}

}  // namespace tervane_ui::features::launch::missing_folder
