/*
 * Builds the error values of an installation run and the sentences they carry. Each factory
 * formats its text once, at creation, so `message` only hands back a stored string. Catalogue and
 * native errors start as small structs and are wrapped into an InstallError when they end a run.
 * The stage functions supply the names for logs and the wording for failed downloads.
 */
#include "tervane_core/minecraft/install/errors.hpp"

#include <fmt/format.h>

#include "tervane_core/display.hpp"

namespace tervane_core::minecraft::install {

// No default case, so compilers that warn about unhandled enumerators can point to a newly added
// stage here and in `stage_subject`.
std::string_view stage_name(InstallStage stage) {
  switch (stage) {
    case InstallStage::InitialTransfers: return "InitialTransfers";
    case InstallStage::AssetCatalogDecode: return "AssetCatalogDecode";
    case InstallStage::AssetTransfers: return "AssetTransfers";
    case InstallStage::AssetViews: return "AssetViews";
    case InstallStage::NativePublication: return "NativePublication";
    case InstallStage::ManifestPublication: return "ManifestPublication";
  }
  // Reached only by a value outside the enumerators, such as one cast from a number.
  return "InitialTransfers";
}

std::string_view stage_subject(InstallStage stage) {
  switch (stage) {
    case InstallStage::InitialTransfers: return "the game's files";
    case InstallStage::AssetCatalogDecode: return "the asset catalog";
    case InstallStage::AssetTransfers: return "the game's assets";
    case InstallStage::AssetViews: return "the asset views";
    case InstallStage::NativePublication: return "the native libraries";
    case InstallStage::ManifestPublication: return "the release manifest";
  }
  return "the game's files";
}

// `reader_message` is the JSON reader's own text, appended unchanged after the fixed lead that the
// tests look for.
AssetIndexError AssetIndexError::invalid_json(std::string_view reader_message) {
  return {Kind::InvalidJson, fmt::format("invalid asset catalog JSON: {}", reader_message)};
}
AssetIndexError AssetIndexError::unsafe_path(std::string_view name, std::string_view check) {
  return {Kind::UnsafeAssetPath, fmt::format("unsafe asset path {}: {}", quoted(name), check)};
}
AssetIndexError AssetIndexError::invalid_hash(std::string_view name, std::string_view hash) {
  // The hash is printed before the name, the reverse of the parameter order; both are string
  // views, so swapped arguments would compile.
  return {Kind::InvalidHash, fmt::format("invalid asset hash {} for {}", quoted(hash), quoted(name))};
}
// Earlier and later follow the order in which the catalogue's names are decoded, which is byte
// order.
AssetIndexError AssetIndexError::conflicting_sizes(std::string_view hash, std::uint64_t earlier, std::uint64_t later) {
  return {Kind::ConflictingSizes, fmt::format("asset {} has conflicting sizes {} and {}", hash, earlier, later)};
}

NativeError NativeError::limits_not_positive() { return {Kind::LimitsNotPositive, "archive limits must be positive"}; }
NativeError NativeError::cancelled() { return {Kind::Cancelled, "native publication was cancelled"}; }
NativeError NativeError::unsafe_path(std::string_view entry, const std::filesystem::path& archive) {
  return {Kind::UnsafePath, fmt::format("unsafe archive path {} in {}", quoted(entry), display(archive))};
}
NativeError NativeError::unsupported_entry(std::string_view entry, const std::filesystem::path& archive) {
  return {Kind::UnsupportedEntry, fmt::format("unsupported archive entry {} in {}", quoted(entry), display(archive))};
}
NativeError NativeError::limit_exceeded(const std::filesystem::path& archive, std::string_view detail) {
  return {Kind::LimitExceeded, fmt::format("archive limit exceeded in {}: {}", display(archive), detail)};
}
NativeError NativeError::read(const std::filesystem::path& archive, std::string_view detail) {
  return {Kind::Read, fmt::format("cannot read archive {}: {}", display(archive), detail)};
}
NativeError NativeError::filesystem(const std::filesystem::path& path, std::string_view message) {
  return {Kind::Filesystem, fmt::format("filesystem operation failed at {}: {}", display(path), message)};
}
NativeError NativeError::worker(std::string_view message) {
  return {Kind::Worker, fmt::format("native worker failed: {}", message)};
}

InstallError InstallError::invalid_plan(std::string message) {
  InstallError error(Kind::InvalidPlan);
  // The sentence is built before `message` is moved into `detail_`, which keeps the bare reason
  // without the lead.
  error.text_ = "invalid installation plan: " + message;
  error.detail_ = std::move(message);
  return error;
}

InstallError InstallError::transfer(tervane_transfer::TransferError transfer_error) {
  InstallError error(Kind::Transfer);
  // Only the sentence is kept; `failures_` stays empty, unlike in `transfers_failed`.
  error.text_ = transfer_error.message();
  return error;
}

InstallError InstallError::transfers_failed(InstallStage stage,
                                            std::map<std::string, tervane_transfer::TransferError> failures) {
  InstallError error(Kind::TransfersFailed);
  error.stage_ = stage;
  // One failure in AssetTransfers reads "1 download of the game's assets failed"; two read "2
  // downloads of the game's assets failed".
  error.text_ = fmt::format("{} {} of {} failed", failures.size(), failures.size() == 1 ? "download" : "downloads",
                            stage_subject(stage));
  std::size_t shown = 0;
  for (const auto& [id, failure] : failures) {
    // At most three failures are spelled out, in id order, since the map is sorted. With five, the
    // first line still says 5, and the fourth pass stops the loop.
    if (shown++ == 3) break;
    error.text_ += fmt::format("\n{}: {}", id, failure.message());
  }
  // Moved last, because the count and the loop above still read the map. The whole map is kept,
  // including failures the text leaves out.
  error.failures_ = std::move(failures);
  return error;
}

InstallError InstallError::asset_catalog(AssetIndexError catalog_error) {
  InstallError error(Kind::AssetCatalog);
  // The catalogue error's own kind is dropped here: callers see AssetCatalog and the sentence, not
  // whether the path, hash or size was at fault.
  error.text_ = catalog_error.text;
  return error;
}

// A cancelled NativeError wrapped here has kind Native, not Cancelled; code that must tell
// cancellation apart has to look before wrapping.
InstallError InstallError::native(NativeError native_error) {
  InstallError error(Kind::Native);
  error.text_ = native_error.text;
  return error;
}

InstallError InstallError::cancelled() {
  InstallError error(Kind::Cancelled);
  error.text_ = "installation was cancelled";
  return error;
}

InstallError InstallError::filesystem(std::string operation, std::filesystem::path path, std::string message) {
  InstallError error(Kind::Filesystem);
  // `operation` is a verb phrase that follows "failed to", so "create" with a path and a reason
  // gives "failed to create <path>: <reason>". Formatting must precede the moves below, which
  // empty the arguments.
  error.text_ = fmt::format("failed to {} {}: {}", operation, display(path), message);
  error.operation_ = std::move(operation);
  error.path_ = std::move(path);
  error.detail_ = std::move(message);
  return error;
}

// Takes the reason from the error code's own message, so callers pass the code as they got it; the
// numeric value isn't stored.
InstallError install_fs_error(std::string operation, const std::filesystem::path& path, std::error_code error) {
  return InstallError::filesystem(std::move(operation), path, error.message());
}

}  // namespace tervane_core::minecraft::install
