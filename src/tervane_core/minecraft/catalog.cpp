/*
 * Fetches the version catalogue and single release documents by giving `fetch_decoded` the chain's
 * addresses and a function that turns fetched bytes into a value or an error text. The checks sit
 * inside that function because its error counts against one candidate, after which the next is
 * tried; a check made after the fetch would fail the whole call instead. Both functions pass the
 * bytes through `utf8_text`, whose result is a view into them.
 */
#include "tervane_core/minecraft/catalog.hpp"

#include <fmt/format.h>

#include "tervane_core/network/fetch_decoded.hpp"
#include "tervane_io/digest.hpp"
#include "tervane_text/characters.hpp"
#include "tervane_text/utf8.hpp"

namespace tervane_core::minecraft::catalog {

namespace tt = tervane_transfer;

std::string catalog_url(const Endpoints& endpoints) {
  return join_origin(endpoints.version_meta, "/mc/game/version_manifest_v2.json");
}

std::expected<std::string_view, std::string> utf8_text(const tt::Bytes& bytes) {
  const std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  // Moves on by one whole character at a time; a length of 0 means that no valid character starts
  // at `at`. For `{"versions": ["` followed by the byte 0xff, the 15 leading bytes pass and the
  // error names index 15.
  for (std::size_t at = 0; at < text.size();) {
    char32_t ignored = 0;
    const std::size_t length = tervane_text::decode_at(text, at, ignored);
    if (length == 0) return std::unexpected(fmt::format("invalid utf-8 sequence from index {}", at));
    at += length;
  }
  // The view points into `bytes` and is valid only as long as they are.
  return text;
}

std::expected<tervane_minecraft::VersionCatalog, network::FetchError> fetch_catalog(
    const tt::TransferEngine& engine, const tt::SourceChain& chain, const Endpoints& endpoints,
    const tt::CancellationToken& token) {
  const std::string url = catalog_url(endpoints);
  return network::fetch_decoded(
      engine, chain.candidates(url),
      [](const tt::Bytes& bytes) -> std::expected<tervane_minecraft::VersionCatalog, std::string> {
        auto text = utf8_text(bytes);
        if (!text) return std::unexpected(std::move(text.error()));
        auto catalog = tervane_minecraft::VersionCatalog::decode_json(*text);
        if (!catalog) return std::unexpected(catalog.error().message());
        return std::move(*catalog);
      },
      token, chain.local_candidates(url));
}

std::expected<ReleaseDocument, network::FetchError> fetch_release(const tt::TransferEngine& engine,
                                                                  const tt::SourceChain& chain,
                                                                  const tervane_minecraft::CatalogEntry& entry,
                                                                  const tt::CancellationToken& token) {
  // Lower-cased because the comparison below is exact, so a checksum written in capitals still
  // matches. An entry without a checksum stays empty.
  const std::optional<std::string> expected = entry.sha1.transform(tervane_text::ascii_lower);
  return network::fetch_decoded(
      engine, chain.candidates(entry.url),
      [&expected](const tt::Bytes& bytes) -> std::expected<ReleaseDocument, std::string> {
        // The digest is taken from the raw bytes before they are decoded, so a differing copy is
        // reported as a mismatch even when it would read as a release.
        if (expected) {
          const std::string actual = tervane_io::digest_hex(tervane_io::DigestKind::Sha1, bytes);
          if (actual != *expected)
            return std::unexpected(fmt::format("SHA-1 mismatch: expected {}, got {}", *expected, actual));
        }
        auto text = utf8_text(bytes);
        if (!text) return std::unexpected(std::move(text.error()));
        auto manifest = tervane_minecraft::release::ReleaseManifest::decode_json(*text);
        if (!manifest) return std::unexpected(manifest.error().message());
        // The text is copied, since the view ends with the fetched bytes while the document is
        // handed to the caller.
        return ReleaseDocument{std::string(*text), std::move(*manifest)};
      },
      token, chain.local_candidates(entry.url));
}

}  // namespace tervane_core::minecraft::catalog
