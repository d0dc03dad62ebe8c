// ProcessError: why a child program could not be started or waited for, with the sentence the
// user reads. A program that ran and failed is not an error here: `ExitStatus` tells.
#pragma once

#include <chrono>
#include <filesystem>
#include <string>
#include <system_error>

namespace tervane_core::process {

class ProcessError {
 public:
  enum class Kind { Start, TimedOut, Cancelled };

  // "could not start <program>: <system text>"
  static ProcessError start(const std::filesystem::path& program, std::error_code code);
  // "<program> did not finish within <n> ms"; the program is still running.
  static ProcessError timed_out(const std::filesystem::path& program, std::chrono::milliseconds limit);
  // "operation was cancelled"; the program and its group have been killed.
  static ProcessError cancelled();

  Kind kind() const noexcept { return kind_; }
  std::error_code code() const noexcept { return code_; }
  const std::string& message() const noexcept { return text_; }

 private:
  ProcessError(Kind kind, std::string text, std::error_code code = {})
      : kind_(kind), text_(std::move(text)), code_(code) {}
  Kind kind_;
  std::string text_;
  std::error_code code_;
};

}  // namespace tervane_core::process
