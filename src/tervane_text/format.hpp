#pragma once
// The one fmt formatter of the code base's own types: an error is written as its `message()`,
// a value that shows itself as its `display()`. Public headers define neither a formatter nor
// include <fmt/format.h>; a source that formats such a value includes this header.
//
//   #include "tervane_text/format.hpp"
//   fmt::format("could not save: {}", settings_error);   // settings_error.message()

#include <concepts>
#include <string_view>
#include <system_error>

#include <fmt/format.h>

namespace tervane_text {

// The standard library's error codes have a `message()` too; fmt formats those itself.
template <class T>
concept StandardError = std::same_as<T, std::error_code> || std::same_as<T, std::error_condition>;

template <class T>
concept HasMessage = requires(const T& value) {
  { value.message() } -> std::convertible_to<std::string_view>;
};
template <class T>
concept HasMessageText = requires(const T& value) {
  { value.message } -> std::convertible_to<std::string_view>;
};
template <class T>
concept HasDisplay = requires(const T& value) {
  { value.display() } -> std::convertible_to<std::string_view>;
};
template <class T>
concept HasToString = requires(const T& value) {
  { value.to_string() } -> std::convertible_to<std::string_view>;
};

// A type of ours that says how it reads: `message()` (errors), a `message` text (failure
// records), `display()` or `to_string()`, in that order of preference.
template <class T>
concept Describable = !StandardError<T> && (HasMessage<T> || HasMessageText<T> || HasDisplay<T> || HasToString<T>);

template <Describable T>
decltype(auto) description(const T& value) {
  if constexpr (HasMessage<T>) {
    return value.message();
  } else if constexpr (HasMessageText<T>) {
    return (value.message);
  } else if constexpr (HasDisplay<T>) {
    return value.display();
  } else {
    return value.to_string();
  }
}

}  // namespace tervane_text

template <tervane_text::Describable T>
struct fmt::formatter<T, char> : fmt::formatter<std::string_view> {
  auto format(const T& value, fmt::format_context& ctx) const {
    return fmt::formatter<std::string_view>::format(tervane_text::description(value), ctx);
  }
};
