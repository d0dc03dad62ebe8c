// The two uniform endings of background work: `outcome` for ordinary work and `install_outcome`
// for downloads and installs, each turning a core result into a toast; and the dialog that
// shows a failure's technical details.
//
//   toast::post(outcome(std::move(result),
//                       [&](const std::string& name) { return format("collection-deleted", name); },
//                       std::string(text("collection-delete-failed"))));
//
// A value gives a success toast with the caller's sentence; an error gives a sticky error toast
// with the caller's failure sentence and the core's sentence as technical details.
// `install_outcome` also knows the two failures a person can act on: a CurseForge pack without
// the CurseForge source, and a file its author lets download only on the website.
#pragma once

#include <expected>
#include <string>
#include <type_traits>
#include <utility>

#include "tervane_core/error.hpp"
#include "tervane_ui/toast/toast.hpp"

class QWidget;

namespace tervane_ui::toast {

namespace detail {
template <class T, class Make>
std::string success_sentence(std::expected<T, tervane_core::ServiceError>& result, Make& make) {
  if constexpr (std::is_void_v<T>) {
    return std::string(make());
  } else {
    return std::string(make(*result));
  }
}

// The install failures with a toast of their own; none for every other error.
std::optional<Toast> install_failure(const tervane_core::ServiceError& error);
}  // namespace detail

template <class T, class Make>
Toast outcome(std::expected<T, tervane_core::ServiceError> result, Make make, std::string failure) {
  if (result) return Toast::success(detail::success_sentence(result, make));
  return Toast::error(std::move(failure)).technical(result.error().message());
}

template <class T, class Make>
Toast install_outcome(std::expected<T, tervane_core::ServiceError> result, Make make, std::string failure) {
  if (result) return Toast::success(detail::success_sentence(result, make));
  if (auto special = detail::install_failure(result.error())) return std::move(*special);
  return Toast::error(std::move(failure)).technical(result.error().message());
}

// Opens the technical-details dialog in the window's overlay root: the detail in a monospace
// box that scrolls beyond 280 px, with "technical-copy" and "technical-close".
void technical_dialog(std::string detail, QWidget* window);

}  // namespace tervane_ui::toast
