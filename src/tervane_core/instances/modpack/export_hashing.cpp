/*
 * Prepares the first stage of an export by turning game-relative paths into digests and sizes, and
 * holds the wording of export failures. prepare passes the full file list through unchanged and
 * sends each linkable path twice through digest_of before asking for its size. The first failure
 * or a cancel ends the run with an ExportError, and the candidates gathered so far are dropped
 * with it.
 */
#include "tervane_core/instances/modpack/export_hashing.hpp"

#include <fmt/format.h>

#include "tervane_core/display.hpp"
#include "tervane_io/digest.hpp"

namespace tervane_core::instances::modpack::export_hashing {

namespace fs = std::filesystem;

std::string ExportError::message() const {
  switch (kind_) {
    case Kind::Io: return fmt::format("modpack export failed: {}", detail_);
    case Kind::Archive: return fmt::format("modpack archive error: {}", detail_);
    case Kind::MissingNameOrVersion: return "the pack needs a name and a version";
    case Kind::OutsideGame: return fmt::format("{} is not inside the game directory", quoted(detail_));
    case Kind::NoLoaderVersion: return "the game has no loader version to put in the pack";
    case Kind::NothingChosen: return "nothing is chosen for the pack";
    case Kind::Cancelled: return "the export was cancelled";
  }
  // Reached only if kind_ holds a value outside the enumeration, since each named kind returns
  // above.
  return "the export was cancelled";
}

namespace {

// finish_hex consumes the hasher, so each call builds its own and a file needing two digests is
// opened twice.
std::expected<std::string, ExportError> digest_of(const fs::path& path, tervane_io::DigestKind kind) {
  tervane_io::Hasher hasher(kind);
  if (auto hashed = tervane_io::hash_file(path, hasher); !hashed) {
    return std::unexpected(ExportError::io(hashed.error().message(), hashed.error().code));
  }
  return std::move(hasher).finish_hex();
}

}  // namespace

std::expected<Prepared, ExportError> prepare(const fs::path& game, std::vector<std::string> files,
                                             std::span<const std::string> linkable, bool want_links,
                                             const tervane_transfer::CancellationToken& token,
                                             const BeforeEach& before_each) {
  Prepared out{std::move(files), {}};
  // Returning before the loop means linkable paths are not even checked for existence here.
  if (!want_links) return out;
  out.candidates.reserve(linkable.size());
  for (const auto& relative : linkable) {
    if (token.is_cancelled()) return std::unexpected(ExportError::cancelled());
    // An empty std::function throws when called, and the default argument is empty, hence the
    // test.
    if (before_each) before_each(relative);
    const fs::path path = game / relative;
    auto sha1 = digest_of(path, tervane_io::DigestKind::Sha1);
    if (!sha1) return std::unexpected(std::move(sha1.error()));
    auto sha512 = digest_of(path, tervane_io::DigestKind::Sha512);
    if (!sha512) return std::unexpected(std::move(sha512.error()));
    std::error_code ec;
    // The error_code overload keeps a file that vanished after hashing an ordinary Io error
    // instead of an exception.
    const auto size = fs::file_size(path, ec);
    if (ec) return std::unexpected(ExportError::io(fmt::format("{}: {}", path.string(), ec.message()), ec));
    out.candidates.push_back({relative, std::move(*sha1), std::move(*sha512), size});
  }
  return out;
}

}  // namespace tervane_core::instances::modpack::export_hashing
