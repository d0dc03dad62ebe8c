// A module's result as a service result: its error wrapped in ServiceError.
//
//   Result<void> done = lifted(settings_store.save(next));
#pragma once

#include <expected>
#include <type_traits>
#include <utility>

#include "tervane_core/error.hpp"

namespace tervane_core {

template <class T, class E>
Result<T> lifted(std::expected<T, E> result) {
  if (!result) return std::unexpected(ServiceError(std::move(result.error())));
  if constexpr (std::is_void_v<T>) {
    return {};
  } else {
    return std::move(*result);
  }
}

// A blocking job's module result: the job's failure first, then the module's.
template <class T, class E>
Result<T> flattened(Result<std::expected<T, E>> ran) {
  if (!ran) return std::unexpected(std::move(ran.error()));
  // Unwrapped here rather than through `lifted`: GCC 12 then warns of a vector read uninitialised.
  if (!*ran) return std::unexpected(ServiceError(ran->error()));
  if constexpr (std::is_void_v<T>) {
    return {};
  } else {
    return std::move(**ran);
  }
}

}  // namespace tervane_core
