// Files a modpack could not download itself ("pending-downloads.json" in the game's profile
// folder) and the placing of the files the user brings for them, matched by SHA-1.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <variant>

#include "tervane_core/content/installed/content_error.hpp"
#include "tervane_core/content/installed/items.hpp"

namespace tervane_core::content::installed {

// What became of one file the user gave.
struct PendingFailed {
  ContentError error;
  bool operator==(const PendingFailed&) const = default;
};
struct PendingPlaced {
  std::string path{};  // the entry's path inside the game folder
  bool operator==(const PendingPlaced&) const = default;
};
struct NotPending {
  bool operator==(const NotPending&) const = default;
};
using AddedFile = std::variant<PendingFailed, PendingPlaced, NotPending>;

namespace pending {

// Copies `source` to `destination` as `items::copy_in` does. A destination that already holds
// the same bytes counts as placed; any other existing entry is `AlreadyExists`.
items::ContentResult<void> place(const std::filesystem::path& source, const std::filesystem::path& destination,
                                 std::string_view sha1);

}  // namespace pending
}  // namespace tervane_core::content::installed
