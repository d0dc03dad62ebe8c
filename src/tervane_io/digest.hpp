#pragma once
// Digests of bytes and files: SHA-1, SHA-256 and SHA-512 (OpenSSL), MD5 where a format asks
// for it (never for checking content), and CRC-32 (zlib).
//
//   auto hasher = Hasher(DigestKind::Sha256);
//   hasher.update(bytes);
//   std::string hex = std::move(hasher).finish_hex();
//
// libcrypto is loaded by the first hasher. A digest stands for content (names in caches, checks
// of downloads), so none is made up: without libcrypto the process ends at the first hasher with
// the loader's sentence.

#include <cstdint>
#include <expected>
#include <filesystem>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "tervane_io/error.hpp"

namespace tervane_io {

enum class DigestKind : std::uint8_t { Md5, Sha1, Sha256, Sha512 };

// Bytes of a digest of the kind: 16, 20, 32 or 64.
std::size_t digest_size(DigestKind kind) noexcept;

// An incremental digest.
class Hasher {
 public:
  explicit Hasher(DigestKind kind);
  Hasher(Hasher&&) noexcept;
  Hasher& operator=(Hasher&&) noexcept;
  ~Hasher();

  DigestKind kind() const noexcept { return kind_; }
  void update(std::span<const std::uint8_t> bytes);
  void update(std::string_view bytes);
  // Ends the digest.
  [[nodiscard]] std::vector<std::uint8_t> finish() &&;
  // Lower-case hex. Ends the digest.
  [[nodiscard]] std::string finish_hex() &&;

 private:
  struct State;
  DigestKind kind_;
  std::unique_ptr<State> state_;
};

[[nodiscard]] std::vector<std::uint8_t> digest(DigestKind kind, std::span<const std::uint8_t> bytes);
[[nodiscard]] std::string digest_hex(DigestKind kind, std::span<const std::uint8_t> bytes);
[[nodiscard]] std::string digest_hex(DigestKind kind, std::string_view bytes);

// Continues `crc` (0 to start) over `bytes`.
[[nodiscard]] std::uint32_t crc32(std::span<const std::uint8_t> bytes, std::uint32_t crc = 0) noexcept;

// Feeds the file to the hasher, at most `limit` bytes when given (fewer when the file is
// shorter). Errors name the operation, "open" or "read", or "hash" when libcrypto is missing.
[[nodiscard]] std::expected<void, Error> hash_file(const std::filesystem::path& path, Hasher& hasher,
                                                   std::optional<std::uint64_t> limit = std::nullopt);

}  // namespace tervane_io
