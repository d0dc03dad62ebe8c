/*
 * Hashes the bytes that remain after dropping tab, line feed, carriage return and space. The hash
 * starts from the number of kept bytes, so a file is read once to count and again to hash, and it
 * must not change between the two passes. Both passes go through the same block reader, and the
 * hasher carries an unfinished word from one block to the next, so block boundaries do not affect
 * the result.
 */
#include "tervane_core/content/installed/fingerprint.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <functional>

#include "tervane_io/descriptor.hpp"

namespace tervane_core::content::installed::fingerprint {
namespace {

constexpr std::uint32_t m = 0x5BD1E995;
constexpr std::size_t block = 65'536;

// Only these four values are dropped; other control bytes, such as vertical tab (11), are hashed.
constexpr bool skipped(std::uint8_t byte) { return byte == 9 || byte == 10 || byte == 13 || byte == 32; }

// Feeds the hashed bytes to `add` in order.
class Murmur2 {
 public:
  // `count` must equal the number of bytes later given to `add`. For no bytes the state starts as
  // 1 ^ 0 = 1.
  explicit Murmur2(std::uint32_t count) : h_(1U ^ count) {}

  void add(std::uint8_t byte) {
    pending_[held_++] = byte;
    if (held_ < 4) return;
    // Built low byte first whatever the host's byte order: "abcd" becomes 0x64636261.
    std::uint32_t k = static_cast<std::uint32_t>(pending_[0]) | (static_cast<std::uint32_t>(pending_[1]) << 8) |
                      (static_cast<std::uint32_t>(pending_[2]) << 16) | (static_cast<std::uint32_t>(pending_[3]) << 24);
    k *= m;
    k ^= k >> 24;
    k *= m;
    h_ *= m;
    h_ ^= k;
    held_ = 0;
  }

  // Mixes in the one to three bytes left over, falling through so that the multiplication happens
  // once. It changes the state, so call it once, after the last `add`.
  std::uint32_t finish() {
    switch (held_) {
      case 3: h_ ^= static_cast<std::uint32_t>(pending_[2]) << 16; [[fallthrough]];
      case 2: h_ ^= static_cast<std::uint32_t>(pending_[1]) << 8; [[fallthrough]];
      case 1:
        h_ ^= pending_[0];
        h_ *= m;
        break;
      default: break;
    }
    h_ ^= h_ >> 13;
    h_ *= m;
    h_ ^= h_ >> 15;
    return h_;
  }

 private:
  std::uint32_t h_;
  std::array<std::uint8_t, 4> pending_{};
  std::size_t held_ = 0;
};

// Streams the file's bytes through `each`; the error that stopped it otherwise.
std::error_code stream(const std::filesystem::path& path,
                       const std::function<void(std::span<const std::uint8_t>)>& each) {
  auto file = tervane_io::Descriptor::open(path, O_RDONLY);
  if (!file) return file.error();
  std::array<std::uint8_t, block> buffer{};
  for (;;) {
    const ssize_t got = ::read(file->get(), buffer.data(), buffer.size());
    if (got < 0) {
      // A signal interrupted the read before it delivered anything, so it is simply tried again.
      if (errno == EINTR) continue;
      return {errno, std::generic_category()};
    }
    if (got == 0) return {};
    each(std::span<const std::uint8_t>(buffer.data(), static_cast<std::size_t>(got)));
  }
}

std::uint32_t count_of(std::span<const std::uint8_t> bytes) {
  std::uint32_t count = 0;
  for (const std::uint8_t byte : bytes) count += skipped(byte) ? 0U : 1U;
  return count;
}

void hash_into(Murmur2& hash, std::span<const std::uint8_t> bytes) {
  for (const std::uint8_t byte : bytes)
    if (!skipped(byte)) hash.add(byte);
}

}  // namespace

std::expected<std::uint32_t, std::error_code> of_file(const std::filesystem::path& path) {
  std::uint32_t count = 0;
  if (auto code = stream(path, [&](std::span<const std::uint8_t> bytes) { count += count_of(bytes); }))
    return std::unexpected(code);
  Murmur2 hash(count);
  if (auto code = stream(path, [&](std::span<const std::uint8_t> bytes) { hash_into(hash, bytes); }))
    return std::unexpected(code);
  return hash.finish();
}

std::uint32_t of_bytes(std::span<const std::uint8_t> bytes) {
  Murmur2 hash(count_of(bytes));
  hash_into(hash, bytes);
  return hash.finish();
}

}  // namespace tervane_core::content::installed::fingerprint
