// IoError: a failed file-system step of the instance store's file work (staging, deletion,
// history, folder copy), with the sentence the user reads.
//
// The text names the path where that helps: "<path>: <system text>".
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>

namespace tervane_core::instances {

class IoError {
 public:
  IoError(std::error_code code, std::string text) : code_(code), text_(std::move(text)) {}

  // "<path>: <what the system says>".
  static IoError at(const std::filesystem::path& path, std::error_code code);
  // A refusal of our own, reported as invalid input.
  static IoError invalid_input(std::string text);

  [[nodiscard]] std::error_code code() const noexcept { return code_; }
  const std::string& message() const noexcept { return text_; }

 private:
  std::error_code code_;
  std::string text_;
};

}  // namespace tervane_core::instances
