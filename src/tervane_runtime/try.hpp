#pragma once
// TERVANE_TRY: the early return of a failed `std::expected`, so a sequence of fallible steps
// reads as a sequence. The error converts to the enclosing function's error type (a module
// error into `ServiceError`, for example).
//
//   Result<Service> open(const Layout& layout) {
//     TERVANE_TRY(auto store, InstanceStore::open(layout));   // returns the error on failure
//     TERVANE_TRY_VOID(store.check());
//     return Service(std::move(store));
//   }
//
// Each use declares a hidden variable named after its line, so keep one per line.

#include <expected>
#include <utility>

#define TERVANE_TRY_CONCAT_INNER_(a, b) a##b
#define TERVANE_TRY_CONCAT_(a, b) TERVANE_TRY_CONCAT_INNER_(a, b)
#define TERVANE_TRY_RESULT_ TERVANE_TRY_CONCAT_(tervane_try_result_, __LINE__)

// Declares `declaration` from the value of `expression`, or returns its error.
#define TERVANE_TRY(declaration, ...)                                                       \
  auto TERVANE_TRY_RESULT_ = (__VA_ARGS__);                                                 \
  if (!TERVANE_TRY_RESULT_) return std::unexpected(std::move(TERVANE_TRY_RESULT_).error()); \
  declaration = std::move(*TERVANE_TRY_RESULT_)

// Returns the error of `expression` (an expected of any value), or carries on.
#define TERVANE_TRY_VOID(...)                                                               \
  do {                                                                                      \
    auto tervane_try_result = (__VA_ARGS__);                                                \
    if (!tervane_try_result) return std::unexpected(std::move(tervane_try_result).error()); \
  } while (false)
