/*
 * Decides which unfinished tasks deserve a toast: any kind other than a panic yields none.
 */
#include "tervane_ui/runtime/answer.hpp"

namespace tervane_ui::runtime {

std::optional<toast::Toast> stopped_toast(const JoinError& error) {
  if (error.kind != JoinError::Kind::Panicked) return std::nullopt;
  return toast::Toast::error(std::string(i18n::text("common-work-stopped"))).technical(from_join(error).message());
}

}  // namespace tervane_ui::runtime
