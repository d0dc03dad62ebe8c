/*
 * Builds the user's sentences from an error's kind and the data it carries. What `detail_` means
 * depends on the kind: a finished text that is returned as it is, a file name, or a reason set
 * into a longer sentence. The reasons for an unreachable bundle take a separate way, through
 * `text_of` into a `ServiceError`.
 */
#include "tervane_core/worlds/schematic_assets/error.hpp"

#include <fmt/format.h>

namespace tervane_core::worlds::schematic_assets {

std::string SchematicAssetsError::message() const {
  switch (kind_) {
    case Kind::Bake:
    case Kind::Container:
    case Kind::Io:
      return detail_;
    case Kind::HashMismatch:
      return fmt::format("{} does not match the SHA-256 its index names", detail_);
    case Kind::UnknownFormat:
      // The one kind that reports `format_`; its `detail_` is empty.
      return fmt::format("the block-asset index uses format {}, which this launcher cannot read", format_);
    case Kind::UnreadableIndex:
      return fmt::format("the block-asset index is unreadable: {}", detail_);
    case Kind::FetchFailed:
      return fmt::format("the block assets could not be fetched: {}", detail_);
    case Kind::NotOnServer:
      return fmt::format("the block assets are not on the server: {}", detail_);
    case Kind::NoAssets:
      return "there are no block assets to draw with";
    case Kind::EntityDump:
      return fmt::format("the entity geometry dump failed: {}", detail_);
  }
  // Reached only by a value outside the enumerators. With no `default` above, a compiler can warn
  // when a new kind lacks its sentence.
  return detail_;
}

std::string_view text_of(BundleUnreachable reason) {
  switch (reason) {
    case BundleUnreachable::IndexUnreachable:
      return "block asset index unreachable";
    case BundleUnreachable::IndexNotOnServer:
      return "block asset index not on the server";
    case BundleUnreachable::DownloadOff:
      return "block asset download is off";
  }
  // A value outside the enumerators reads as an unreachable index.
  return "block asset index unreachable";
}

ServiceError unreachable_error(BundleUnreachable reason) {
  return ServiceError::install_failed(std::string(text_of(reason)));
}

}  // namespace tervane_core::worlds::schematic_assets
