// Replacing an installed content file by another version of its project: the new file is
// downloaded and published first, and only then is the old one removed, so a failed download
// never costs the player the file they had.
//
//   auto name = updates::apply(engine, {.file_name = "a-1.jar", .version = target, .kind = kind},
//                              layout.game(id), addresses, token);
#pragma once

#include <cstdint>
#include <expected>
#include <filesystem>
#include <string>
#include <vector>

#include "tervane_core/content/model.hpp"
#include "tervane_transfer/cancel.hpp"

namespace tervane_transfer {
class TransferEngine;
}

namespace tervane_core::content::installed::updates {

struct ContentUpdate {
  std::string file_name{};  // on disk, with ".disabled" when disabled
  Version version{};
  ProjectKind kind = ProjectKind::mod;
};

// Why an update failed; the text is the text of the failure it carries.
class UpdateError {
 public:
  enum class Kind : std::uint8_t { Content, Intent, Transfer };
  UpdateError(Kind kind, std::string text) : kind_(kind), text_(std::move(text)) {}
  Kind kind() const noexcept { return kind_; }
  const std::string& message() const noexcept { return text_; }

 private:
  Kind kind_;
  std::string text_;
};

// The new file's name.
std::expected<std::string, UpdateError> apply(tervane_transfer::TransferEngine& engine, const ContentUpdate& update,
                                              const std::filesystem::path& game, std::vector<std::string> addresses,
                                              const tervane_transfer::CancellationToken& token);

}  // namespace tervane_core::content::installed::updates
