// The stages of an installation run and the failures of planning, publishing and executing it.
//
//   return std::unexpected(InstallError::invalid_plan("download library:1 has no usable source URL"));
//   error.message();   // "invalid installation plan: download library:1 has no usable source URL"
//
// Every error is a plain value; `message` is the sentence the user reads.
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <string_view>
#include <system_error>

#include "tervane_transfer/request.hpp"

namespace tervane_core::minecraft::install {

// In the order a run goes through them.
enum class InstallStage : std::uint8_t {
  InitialTransfers,
  AssetCatalogDecode,
  AssetTransfers,
  AssetViews,
  NativePublication,
  ManifestPublication,
};

// The variant name, for logs and tests; messages never show it.
std::string_view stage_name(InstallStage stage);
// What the stage works on, as messages name it: "the game's assets".
std::string_view stage_subject(InstallStage stage);

// A downloaded asset catalogue that cannot be used.
struct AssetIndexError {
  enum class Kind : std::uint8_t { InvalidJson, UnsafeAssetPath, InvalidHash, ConflictingSizes };

  static AssetIndexError invalid_json(std::string_view reader_message);
  static AssetIndexError unsafe_path(std::string_view name, std::string_view check);
  static AssetIndexError invalid_hash(std::string_view name, std::string_view hash);
  static AssetIndexError conflicting_sizes(std::string_view hash, std::uint64_t earlier, std::uint64_t later);

  Kind kind = Kind::InvalidJson;
  std::string text;

  const std::string& message() const { return text; }
  friend bool operator==(const AssetIndexError&, const AssetIndexError&) = default;
};

// A failed unpacking of native archives.
struct NativeError {
  enum class Kind : std::uint8_t {
    LimitsNotPositive,
    Cancelled,
    UnsafePath,
    UnsupportedEntry,
    LimitExceeded,
    Read,
    Filesystem,
    Worker,
  };

  static NativeError limits_not_positive();
  static NativeError cancelled();
  static NativeError unsafe_path(std::string_view entry, const std::filesystem::path& archive);
  static NativeError unsupported_entry(std::string_view entry, const std::filesystem::path& archive);
  static NativeError limit_exceeded(const std::filesystem::path& archive, std::string_view detail);
  static NativeError read(const std::filesystem::path& archive, std::string_view detail);
  static NativeError filesystem(const std::filesystem::path& path, std::string_view message);
  static NativeError worker(std::string_view message);

  Kind kind = Kind::Cancelled;
  std::string text;

  const std::string& message() const { return text; }
  friend bool operator==(const NativeError&, const NativeError&) = default;
};

class InstallError {
 public:
  enum class Kind : std::uint8_t {
    InvalidPlan,
    Transfer,
    TransfersFailed,
    AssetCatalog,
    Native,
    Cancelled,
    Filesystem
  };

  static InstallError invalid_plan(std::string message);
  static InstallError transfer(tervane_transfer::TransferError error);
  static InstallError transfers_failed(InstallStage stage,
                                       std::map<std::string, tervane_transfer::TransferError> failures);
  static InstallError asset_catalog(AssetIndexError error);
  static InstallError native(NativeError error);
  static InstallError cancelled();
  static InstallError filesystem(std::string operation, std::filesystem::path path, std::string message);

  Kind kind() const { return kind_; }
  InstallStage stage() const { return stage_; }  // TransfersFailed
  const std::map<std::string, tervane_transfer::TransferError>& failures() const { return failures_; }
  const std::string& operation() const { return operation_; }  // Filesystem
  const std::filesystem::path& path() const { return path_; }  // Filesystem
  const std::string& detail() const { return detail_; }        // InvalidPlan, Filesystem
  const std::string& message() const { return text_; }

  friend bool operator==(const InstallError&, const InstallError&) = default;

 private:
  explicit InstallError(Kind kind) : kind_(kind) {}

  Kind kind_;
  InstallStage stage_ = InstallStage::InitialTransfers;
  std::map<std::string, tervane_transfer::TransferError> failures_;
  std::string operation_;
  std::filesystem::path path_;
  std::string detail_;
  std::string text_;
};

// "failed to {operation} {path}: {the system's text}".
InstallError install_fs_error(std::string operation, const std::filesystem::path& path, std::error_code error);

}  // namespace tervane_core::minecraft::install
