/*
 * Computes message digests through libcrypto's function table and CRC-32 through zlib. A Hasher
 * owns one libcrypto context: the constructor initialises it, update feeds it, and finish takes
 * the value out, after which the hasher is spent. The digest and digest_hex helpers run that
 * sequence over one buffer, while hash_file only feeds a hasher the caller owns and leaves
 * finishing to the caller. The fetched algorithms are shared by all hashers of the process.
 */
#include "tervane_io/digest.hpp"

#include <fcntl.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <limits>

#include "tervane_io/crypto_library.hpp"
#include "tervane_io/descriptor.hpp"
#include "tervane_io/hex.hpp"

namespace tervane_io {
namespace {

constexpr std::size_t read_size = 65536;

// The fallback for a failed fetch: these getters hand out libcrypto's own static objects.
const EVP_MD* built_in(const CryptoLibrary& crypto, DigestKind kind) {
  switch (kind) {
    case DigestKind::Md5: return crypto.EVP_md5();
    case DigestKind::Sha1: return crypto.EVP_sha1();
    case DigestKind::Sha256: return crypto.EVP_sha256();
    case DigestKind::Sha512: return crypto.EVP_sha512();
  }
  return crypto.EVP_sha256();
}

// Given a built-in digest, OpenSSL 3 looks its implementation up again at every init, allocating
// under a global lock: a download checks every file. Each is fetched once and kept instead.
const EVP_MD* algorithm(const CryptoLibrary& crypto, DigestKind kind) {
  // A function-local static is initialised once, even when several threads make their first hasher
  // together. The fetched objects are kept until the process ends and never freed, so the pointers
  // stay valid for every context.
  static const std::array<const EVP_MD*, 4> fetched = [&crypto] {
    std::array<const EVP_MD*, 4> out{};
    const DigestKind kinds[] = {DigestKind::Md5, DigestKind::Sha1, DigestKind::Sha256, DigestKind::Sha512};
    const char* const names[] = {"MD5", "SHA1", "SHA256", "SHA512"};
    // The slot order of kinds, names and the switch below must agree: slot 2 is SHA-256 in all
    // three. A kind whose fetch fails gets its built-in object, so no slot is left null by the
    // fetch.
    for (std::size_t i = 0; i < out.size(); ++i) {
      const EVP_MD* found = crypto.EVP_MD_fetch(nullptr, names[i], nullptr);
      out[i] = found != nullptr ? found : built_in(crypto, kinds[i]);
    }
    return out;
  }();
  switch (kind) {
    case DigestKind::Md5: return fetched[0];
    case DigestKind::Sha1: return fetched[1];
    case DigestKind::Sha256: return fetched[2];
    case DigestKind::Sha512: return fetched[3];
  }
  return fetched[2];
}

}  // namespace

std::size_t digest_size(DigestKind kind) noexcept {
  switch (kind) {
    case DigestKind::Md5: return 16;
    case DigestKind::Sha1: return 20;
    case DigestKind::Sha256: return 32;
    case DigestKind::Sha512: return 64;
  }
  return 0;
}

struct Hasher::State {
  const CryptoLibrary* crypto = nullptr;
  EVP_MD_CTX* context = nullptr;
  // The context is set after crypto, so a context that is not null implies a library to free it
  // with.
  ~State() {
    if (context != nullptr) crypto->EVP_MD_CTX_free(context);
  }
};

Hasher::Hasher(DigestKind kind) : kind_(kind), state_(std::make_unique<State>()) {
  const auto& crypto = crypto_library();
  if (!crypto) {
    // An empty digest would pass for content: two cached files under one name.
    std::fprintf(stderr, "cannot compute digests: %s\n", crypto.error().c_str());
    std::abort();
  }
  state_->crypto = *crypto;
  state_->context = state_->crypto->EVP_MD_CTX_new();
  if (state_->context != nullptr)
    state_->crypto->EVP_DigestInit_ex(state_->context, algorithm(**crypto, kind), nullptr);
}
// Defaulted here, where State is complete, because unique_ptr needs the full type to destroy it. A
// moved-from hasher has no state and may only be assigned to or destroyed.
Hasher::Hasher(Hasher&&) noexcept = default;
Hasher& Hasher::operator=(Hasher&&) noexcept = default;
Hasher::~Hasher() = default;

void Hasher::update(std::span<const std::uint8_t> bytes) {
  if (!bytes.empty() && state_->context != nullptr) {
    state_->crypto->EVP_DigestUpdate(state_->context, bytes.data(), bytes.size());
  }
}

void Hasher::update(std::string_view bytes) {
  update(std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
}

// Callable only on an rvalue, since a finalised context takes no more updates without a new init.
// The context itself is freed later, by State's destructor.
std::vector<std::uint8_t> Hasher::finish() && {
  if (state_->context == nullptr) return {};
  // Sized for the longest digest libcrypto makes; length then says how much of it this kind fills,
  // such as 20 bytes for SHA-1.
  std::array<std::uint8_t, EVP_MAX_MD_SIZE> value{};
  unsigned int length = 0;
  state_->crypto->EVP_DigestFinal_ex(state_->context, value.data(), &length);
  return {value.begin(), value.begin() + length};
}

std::string Hasher::finish_hex() && { return encode_lower_hex(std::move(*this).finish()); }

std::vector<std::uint8_t> digest(DigestKind kind, std::span<const std::uint8_t> bytes) {
  Hasher hasher(kind);
  hasher.update(bytes);
  return std::move(hasher).finish();
}

std::string digest_hex(DigestKind kind, std::span<const std::uint8_t> bytes) {
  return encode_lower_hex(digest(kind, bytes));
}

std::string digest_hex(DigestKind kind, std::string_view bytes) {
  return digest_hex(kind, std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
}

std::uint32_t crc32(std::span<const std::uint8_t> bytes, std::uint32_t crc) noexcept {
  uLong value = crc;
  while (!bytes.empty()) {
    // zlib takes the length as uInt, which can be narrower than size_t, so a longer span goes in
    // pieces. With a 32-bit uInt, 5368709120 bytes take two steps: 4294967295, then 1073741825.
    const auto step = std::min<std::size_t>(bytes.size(), std::numeric_limits<uInt>::max());
    // The leading :: picks zlib's function over this one of the same name. Each step continues
    // from the last value, so an empty span returns crc unchanged.
    value = ::crc32(value, bytes.data(), static_cast<uInt>(step));
    bytes = bytes.subspan(step);
  }
  return static_cast<std::uint32_t>(value);
}

// On a read error the hasher has already taken the bytes before it, so its state is no digest of
// the file and should be dropped.
std::expected<void, Error> hash_file(const std::filesystem::path& path, Hasher& hasher,
                                     std::optional<std::uint64_t> limit) {
  // Returns before the open, so a limit of 0 succeeds even when the path does not exist.
  if (limit == 0) return {};
  auto in = Descriptor::open(path, O_RDONLY);
  if (!in) return std::unexpected(Error{"open", path, in.error(), {}});
  std::vector<std::uint8_t> buffer(read_size);
  std::uint64_t remaining = limit.value_or(std::numeric_limits<std::uint64_t>::max());
  while (remaining > 0) {
    // Never asks for more than the limit leaves: with a limit of 100000 and full reads, wanted is
    // 65536 and then 34464.
    const auto wanted = static_cast<std::size_t>(std::min<std::uint64_t>(remaining, buffer.size()));
    const ssize_t got = ::read(in->get(), buffer.data(), wanted);
    if (got < 0) {
      if (errno == EINTR) continue;
      return std::unexpected(Error{"read", path, last_error(), {}});
    }
    // End of file before the limit is a success, with fewer bytes hashed.
    if (got == 0) break;
    hasher.update(std::span(buffer.data(), static_cast<std::size_t>(got)));
    remaining -= static_cast<std::uint64_t>(got);
  }
  return {};
}

}  // namespace tervane_io
