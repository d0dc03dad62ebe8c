// What a chosen archive is, and the unpacking of another launcher's instance zip.
//
//   switch (packs::sniff_pack(file)) { case PackKind::CurseForge: ... }
//   auto folder = packs::unpack_instance_zip(file, cache / "prism-import-…", token);
//   // `folder`: the destination or its subfolder that holds "instance.cfg"
//
// Sniffing never fails: whatever is not recognised is treated as a Modrinth pack, whose reader
// then says what is wrong with it.
#pragma once

#include <cstdint>
#include <expected>
#include <filesystem>
#include <string>

#include "tervane_transfer/cancel.hpp"

namespace tervane_core::instances::packs {

enum class PackKind : std::uint8_t { Modrinth, CurseForge, Instance, Backup };

class UnpackError {
 public:
  enum class Kind : std::uint8_t { Failed, Cancelled };

  static UnpackError failed(std::string text) { return UnpackError(Kind::Failed, std::move(text)); }
  static UnpackError cancelled() { return UnpackError(Kind::Cancelled, "operation was cancelled"); }

  Kind kind() const noexcept { return kind_; }
  const std::string& message() const noexcept { return text_; }

 private:
  UnpackError(Kind kind, std::string text) : kind_(kind), text_(std::move(text)) {}
  Kind kind_;
  std::string text_;
};

// Declared uncompressed content of an instance zip: 16 GiB.
inline constexpr std::uint64_t instance_zip_limit = 17'179'869'184ull;

PackKind sniff_pack(const std::filesystem::path& archive);

// Unpacks into `destination` (created) and returns the instance folder: `destination` itself
// when it holds "instance.cfg", else its first direct subfolder that does. Entries with absolute
// or climbing names are skipped. The destination stays in every outcome; its owner removes it.
std::expected<std::filesystem::path, UnpackError> unpack_instance_zip(const std::filesystem::path& archive,
                                                                      const std::filesystem::path& destination,
                                                                      const tervane_transfer::CancellationToken& token);

}  // namespace tervane_core::instances::packs
