/*
 * Moves block-asset files between the service, a local folder and the readers. An address is built
 * from the base and a file name, widened by the source chain into candidates, and fetched either
 * to disk by the transfer engine or into memory and then stored. Readers go the other way: they
 * load a stored file whole, compare its SHA-256 with the one in the given BundleFile, and decode
 * only bytes that matched. The index has no digest to be compared with, so parsing is its only
 * test, and it should be obtained before the files it names.
 */
#include "tervane_core/worlds/schematic_assets/bundle.hpp"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <system_error>

#include <fmt/format.h>

#include "tervane_block_assets/container.hpp"
#include "tervane_core/network/fetch_decoded.hpp"
#include "tervane_io/digest.hpp"
#include "tervane_io/publish.hpp"
#include "tervane_text/utf8.hpp"
#include "tervane_transfer/request.hpp"
#include "tervane_transfer/url.hpp"

namespace tervane_core::worlds::schematic_assets {

namespace {

bool is_loopback_host(std::string_view host) {
  if (host == "localhost" || host == "[::1]" || host == "::1") return true;
  return host.starts_with("127.") && host.find_first_not_of("0123456789.") == std::string_view::npos;
}

// Digests compare without regard to ASCII case.
bool same_digest(std::string_view computed, std::string_view expected) {
  // Equal lengths keep the index into expected within range below. An empty expected digest
  // therefore never matches a computed one, which has 64 digits.
  if (computed.size() != expected.size()) return false;
  for (std::size_t i = 0; i < computed.size(); ++i) {
    auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    if (lower(computed[i]) != lower(expected[i])) return false;
  }
  return true;
}

std::expected<std::vector<std::uint8_t>, std::string> read_whole(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::unexpected(fmt::format("failed to read {}: {}", path.string(), std::strerror(errno)));
  // The extra parentheses around the first iterator keep this from being parsed as a function
  // declaration.
  std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad()) return std::unexpected(fmt::format("failed to read {}", path.string()));
  return bytes;
}

// Written through a temporary of its own, so two stores writing at once never mix their bytes.
std::expected<void, std::string> store_bytes(const std::filesystem::path& destination,
                                             std::span<const std::uint8_t> bytes) {
  // The temporary lies beside the destination, so the destination's folder must exist before this
  // is called; both callers create it first.
  auto temporary = tervane_io::create_temporary_sibling(destination);
  if (!temporary) return std::unexpected(temporary.error().message());
  std::filesystem::path temporary_path = temporary->path;
  std::error_code failure = temporary->file.write_all(bytes);
  // Closing is part of writing: an error reported only on close also counts as a failed write, so
  // the file is removed and not published.
  if (!failure) failure = temporary->file.close();
  if (failure) {
    // A separate error code, so that the removal does not overwrite the failure reported in the
    // message.
    std::error_code ignored;
    std::filesystem::remove(temporary_path, ignored);
    return std::unexpected(fmt::format("failed to write {}: {}", temporary_path.string(), failure.message()));
  }
  if (auto published = tervane_io::publish(temporary_path, destination); !published) {
    std::error_code ignored;
    std::filesystem::remove(temporary_path, ignored);
    return std::unexpected(published.error().message());
  }
  return {};
}

}  // namespace

std::string sha256_hex(std::span<const std::uint8_t> bytes) {
  return tervane_io::digest_hex(tervane_io::DigestKind::Sha256, bytes);
}

std::optional<std::string> base_from_env(std::optional<std::string_view> value) {
  // The trailing slash is required because file names are appended to the base as they are: a base
  // ending in "/1/" gives "/1/blocks.json", while one ending in "/1" would give "/1blocks.json".
  if (!value || !tervane_text::is_valid_utf8(*value) || !value->ends_with('/')) return std::nullopt;
  if (value->starts_with("https://")) return std::string(*value);
  if (!value->starts_with("http://")) return std::nullopt;
  // Plain http gets this far; it is kept only when a host can be read from the address and that
  // host is loopback. An https address has already been returned without a host check.
  auto host = tervane_transfer::host_of(*value);
  if (!host || !is_loopback_host(*host)) return std::nullopt;
  return std::string(*value);
}

BundleStore::BundleStore(const std::filesystem::path& cache_folder, std::optional<std::string> base)
    : folder_(cache_folder / "bundle" / "1"), base_(std::move(base)) {}

BundleStore BundleStore::from_environment(const std::filesystem::path& cache_folder) {
  // A string_view does not promise a terminating zero, which getenv needs, hence the std::string;
  // it lives until the call is done. An unset variable gives a null pointer, turned into nullopt
  // below, because building a string_view from null is undefined.
  const char* value = std::getenv(std::string(base_variable).c_str());  // NOLINT(concurrency-mt-unsafe): read only
  return {cache_folder, base_from_env(value ? std::optional<std::string_view>(value) : std::nullopt)};
}

// Looks at metadata only and never hashes, so it is cheap but weaker than checked(): a file of the
// right size with changed bytes counts as present here and is rejected when it is read.
bool BundleStore::has(const BundleFile& file) const {
  std::error_code failure;
  auto status = std::filesystem::status(path_of(file), failure);
  if (failure || !std::filesystem::is_regular_file(status)) return false;
  if (file.size == 0) return true;
  auto size = std::filesystem::file_size(path_of(file), failure);
  return !failure && size == file.size;
}

std::optional<BundleIndex> BundleStore::cached_index() const {
  // A read failure and a parse failure both end as nullopt, so a caller cannot tell an absent
  // index from a damaged one. A damaged index is left on disk.
  auto bytes = read_whole(folder_ / index_name);
  if (!bytes) return std::nullopt;
  auto index = BundleIndex::parse(*bytes);
  if (!index) return std::nullopt;
  return std::move(*index);
}

// Hashes the same bytes it returns, so what the readers decode is what was verified, even if the
// file on disk changes meanwhile. A file that cannot be read is reported as an I/O error and left
// in place; only a digest mismatch deletes it, after which has() no longer finds it and a caller
// can fetch it again.
AssetsResult<std::vector<std::uint8_t>> BundleStore::checked(const BundleFile& file) const {
  auto bytes = read_whole(path_of(file));
  if (!bytes) return std::unexpected(SchematicAssetsError::io(bytes.error()));
  if (!same_digest(sha256_hex(*bytes), file.sha256)) {
    std::error_code ignored;
    std::filesystem::remove(path_of(file), ignored);
    return std::unexpected(SchematicAssetsError::hash_mismatch(file.file));
  }
  return std::move(*bytes);
}

// The error kind tells where it failed: I/O or hash mismatch comes from checked(), and a container
// error means that the bytes matched their digest but could not be decoded or do not give the
// named pack.
AssetsResult<tervane_block_assets::BakedPack> BundleStore::slice(const BundleFile& file, std::string_view pack) const {
  auto bytes = checked(file);
  if (!bytes) return std::unexpected(bytes.error());
  auto bundle = tervane_block_assets::Bundle::read(*bytes);
  if (!bundle) return std::unexpected(SchematicAssetsError::container(bundle.error().message()));
  auto baked = bundle->pack(pack);
  if (!baked) return std::unexpected(SchematicAssetsError::container(baked.error().message()));
  return std::move(*baked);
}

AssetsResult<tervane_block_assets::BlockNames> BundleStore::names(const BundleFile& file) const {
  auto bytes = checked(file);
  if (!bytes) return std::unexpected(bytes.error());
  auto names = tervane_block_assets::BlockNames::read(*bytes);
  if (!names) return std::unexpected(SchematicAssetsError::container(names.error().message()));
  return std::move(*names);
}

AssetsResult<tervane_block_assets::entity::EntityLayers> BundleStore::entity_layers(const BundleFile& file,
                                                                                    std::string_view version) const {
  auto bytes = checked(file);
  if (!bytes) return std::unexpected(bytes.error());
  auto bundle = tervane_block_assets::entity::EntityBundle::read(*bytes);
  if (!bundle) return std::unexpected(SchematicAssetsError::container(bundle.error().message()));
  return bundle->layers_of(version);
}

AssetsResult<std::vector<tervane_block_assets::BlockCatalog>> BundleStore::catalogs(
    const BundleFile& file, std::span<const std::string> packs) const {
  // The file is read, hashed and opened once for all names, which costs less than one call per
  // pack. With no names the result is an empty list, but the file must still pass its check.
  auto bytes = checked(file);
  if (!bytes) return std::unexpected(bytes.error());
  auto bundle = tervane_block_assets::Bundle::read(*bytes);
  if (!bundle) return std::unexpected(SchematicAssetsError::container(bundle.error().message()));
  std::vector<tervane_block_assets::BlockCatalog> out;
  out.reserve(packs.size());
  for (const std::string& pack : packs) {
    auto catalog = bundle->catalog(pack);
    if (!catalog) return std::unexpected(SchematicAssetsError::container(catalog.error().message()));
    out.push_back(std::move(*catalog));
  }
  return out;
}

std::vector<std::string> BundleStore::candidates(const tervane_transfer::SourceChain& chain,
                                                 std::string_view name) const {
  // Without a base the list is empty and not an error here; the fetch then fails with its own
  // message that there is no source.
  if (!base_) return {};
  return chain.candidates(*base_ + std::string(name));
}

std::vector<std::string> BundleStore::local_candidates(const tervane_transfer::SourceChain& chain,
                                                       std::string_view name) const {
  if (!base_) return {};
  return chain.local_candidates(*base_ + std::string(name));
}

AssetsResult<std::filesystem::path> BundleStore::download(const tervane_transfer::TransferEngine& engine,
                                                          const tervane_transfer::SourceChain& chain,
                                                          const BundleFile& file,
                                                          const tervane_transfer::CancellationToken& token) const {
  std::filesystem::path destination = path_of(file);
  // Creating the request and setting its digest can both fail. The second step runs only if the
  // first succeeded, and the single check after them reports either failure.
  auto request = tervane_transfer::TransferRequest::create("block-assets:" + file.file, candidates(chain, file.file),
                                                           destination);
  if (request) request = std::move(*request).expect_sha256(file.sha256);
  if (!request) return std::unexpected(SchematicAssetsError::fetch_failed(request.error().message()));
  // Zero means that the index gave no size, so the engine is left without an expected size and not
  // told to expect an empty file.
  if (file.size != 0) request->expected_size = file.size;
  for (const std::string& local : local_candidates(chain, file.file))
    request = std::move(*request).with_local_source(local);
  std::error_code failure;
  std::filesystem::create_directories(folder_, failure);
  if (failure)
    return std::unexpected(
        SchematicAssetsError::io(fmt::format("failed to create {}: {}", folder_.string(), failure.message())));
  // The folder has to exist by now, since the engine publishes straight to the destination. The
  // request is moved from and must not be used after this call.
  auto outcome = engine.transfer(std::move(*request), token);
  if (!outcome) {
    std::filesystem::remove(destination, failure);
    return std::unexpected(SchematicAssetsError::fetch_failed(outcome.error().message()));
  }
  return destination;
}

AssetsResult<BundleIndex> BundleStore::fetch_index(const tervane_transfer::TransferEngine& engine,
                                                   const tervane_transfer::SourceChain& chain,
                                                   const tervane_transfer::CancellationToken& token) const {
  // Holds the raw answer that parsed, so the stored file is byte for byte what was served and not
  // a rewritten form of the parsed index. It is set after a successful parse, so a rejected
  // candidate leaves nothing in it.
  std::vector<std::uint8_t> received;
  auto index = network::fetch_decoded(
      engine, candidates(chain, index_name),
      [&](const tervane_transfer::Bytes& bytes) -> std::expected<BundleIndex, std::string> {
        auto parsed = BundleIndex::parse(bytes);
        if (!parsed) return std::unexpected(parsed.error().message());
        received = bytes;
        return std::move(*parsed);
      },
      token, local_candidates(chain, index_name));
  if (!index) {
    const network::FetchError& error = index.error();
    // Separates a service that replied without a usable index from one that could not be reached:
    // an HTTP 404 gives NotOnServer, a closed port gives FetchFailed.
    if (error.kind() == network::FetchError::Kind::AllFailed && error.answered())
      return std::unexpected(SchematicAssetsError::not_on_server(error.message()));
    return std::unexpected(SchematicAssetsError::fetch_failed(error.message()));
  }
  // A copy that cannot be stored is fetched again next time.
  std::error_code failure;
  std::filesystem::create_directories(folder_, failure);
  // The result is dropped on purpose, because the caller gets the parsed index either way; a
  // failed store only means that cached_index() does not see this copy.
  if (!failure) (void)store_bytes(folder_ / index_name, received);
  return std::move(*index);
}

AssetsResult<std::filesystem::path> BundleStore::fetch_small(const tervane_transfer::TransferEngine& engine,
                                                             const tervane_transfer::SourceChain& chain,
                                                             const BundleFile& file,
                                                             const tervane_transfer::CancellationToken& token) const {
  // The digest is compared inside the decoder, so an answer with the wrong bytes counts as a
  // failed candidate and the next one is tried. Comparing after the fetch would let one stale
  // mirror fail the whole call. The body is held in memory, which suits small files; download() is
  // the way for large ones.
  auto body = network::fetch_decoded(
      engine, candidates(chain, file.file),
      [&](const tervane_transfer::Bytes& bytes) -> std::expected<tervane_transfer::Bytes, std::string> {
        if (!same_digest(sha256_hex(bytes), file.sha256))
          return std::unexpected(std::string("the file does not match the SHA-256 its index names"));
        return bytes;
      },
      token, local_candidates(chain, file.file));
  if (!body) return std::unexpected(SchematicAssetsError::fetch_failed(body.error().message()));
  // Created only after a matching body has arrived, so a failed fetch does not leave an empty
  // folder behind.
  std::error_code failure;
  std::filesystem::create_directories(folder_, failure);
  if (failure)
    return std::unexpected(
        SchematicAssetsError::io(fmt::format("failed to create {}: {}", folder_.string(), failure.message())));
  // Unlike in fetch_index, a failed store is an error here, because the caller gets a path and not
  // the bytes.
  if (auto stored = store_bytes(path_of(file), *body); !stored)
    return std::unexpected(SchematicAssetsError::io(stored.error()));
  return path_of(file);
}

}  // namespace tervane_core::worlds::schematic_assets
