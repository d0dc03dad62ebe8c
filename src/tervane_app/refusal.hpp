// Why the program cannot start on its data folder, in the player's language, and the small window
// that says so before the program exits with status 1. The words are plain functions; only
// `show` needs the UI application.
//
//   auto refused = refusal::of_open_failure(root, error.kind(), error.message());
//   refusal::show(refused);   // returns once the window is closed; no window off screen
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

#include "tervane_core/error.hpp"

class QDialog;

namespace tervane_app::refusal {

enum class Kind : std::uint8_t {
  InUse,       // another launcher holds the folder
  CannotOpen,  // the folder cannot be made, read or written
};

struct Refusal {
  Kind kind = Kind::CannotOpen;
  std::filesystem::path folder;
  std::string technical;  // the core's own sentence
  bool operator==(const Refusal&) const = default;
};

// From the core's failure to open the data folder.
Refusal of_open_failure(const std::filesystem::path& folder, tervane_core::ServiceError::Kind kind,
                        std::string technical);

// What the window says, in the current language.
struct Words {
  std::string title;
  std::string message;
  std::string technical;
  std::string close;
  bool operator==(const Words&) const = default;
};
Words words(const Refusal& refusal);

// The window, not shown yet: the message, the core's sentence in small type and a close key.
std::unique_ptr<QDialog> window(const Words& words);

// Shows the window and waits until it is closed. Nothing is shown on a platform without a screen
// (offscreen, minimal): nobody could close it there.
void show(const Refusal& refusal);

}  // namespace tervane_app::refusal
