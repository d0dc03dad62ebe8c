/*
 * Draws random bytes and shapes them into numbers and hexadecimal text. `next_u64` and `hex` rest
 * on the virtual `fill`, so the system source and the seeded one share them, and an error from
 * `fill` passes through unchanged. The seeded source advances its state once per byte, so the
 * bytes a draw yields depend on how many were drawn before it.
 */
#include "tervane_core/random.hpp"

#include <cstring>

#include "tervane_io/crypto_library.hpp"

namespace tervane_core {
namespace {

class SystemRandom final : public RandomSource {
 public:
  RandomResult<void> fill(std::span<std::byte> out) override {
    // An empty request succeeds even when the library could not be loaded.
    if (out.empty()) return {};
    // Without a working random source no temporary name or nonce can be trusted: the draw fails.
    const auto& library = tervane_io::crypto_library();
    if (!library) {
      return std::unexpected(RandomError{"the system random source failed: " + library.error(),
                                         std::make_error_code(std::errc::io_error)});
    }
    const tervane_io::CryptoLibrary& crypto = **library;
    if (crypto.RAND_bytes(reinterpret_cast<unsigned char*>(out.data()), static_cast<int>(out.size())) == 1) return {};
    // This takes the oldest entry off the thread's error queue, and 0 means the queue was empty.
    // The rest is cleared so that a later failure does not report a stale cause.
    const unsigned long code = crypto.ERR_get_error();
    crypto.ERR_clear_error();
    std::string text = "the system random source failed";
    if (code != 0) {
      char buffer[256] = {};
      crypto.ERR_error_string_n(code, buffer, sizeof buffer);
      text += ": ";
      text += buffer;
    }
    return std::unexpected(RandomError{std::move(text), std::make_error_code(std::errc::io_error)});
  }
};

}  // namespace

RandomResult<std::uint64_t> RandomSource::next_u64() {
  std::uint64_t value = 0;
  std::byte bytes[sizeof value];
  if (auto filled = fill(bytes); !filled) return std::unexpected(std::move(filled.error()));
  std::memcpy(&value, bytes, sizeof value);
  return value;
}

RandomResult<std::string> RandomSource::hex(std::size_t bytes) {
  static constexpr char digits[] = "0123456789abcdef";
  std::string buffer(bytes, '\0');
  if (auto filled = fill(std::as_writable_bytes(std::span(buffer.data(), buffer.size()))); !filled) {
    return std::unexpected(std::move(filled.error()));
  }
  std::string out;
  out.reserve(bytes * 2);
  for (const char c : buffer) {
    // Plain `char` may be signed: without the cast, 0xAF could turn negative and index outside
    // `digits`. Here it gives "af".
    const auto b = static_cast<unsigned char>(c);
    out += digits[b >> 4];
    out += digits[b & 0x0F];
  }
  return out;
}

RandomSource& RandomSource::system() {
  static SystemRandom instance;
  return instance;
}

RandomResult<void> SeededRandom::fill(std::span<std::byte> out) {
  // Each shift-and-xor step can be undone, so a state that starts nonzero never reaches zero,
  // where the sequence would stick.
  for (auto& b : out) {
    state_ ^= state_ << 13;
    state_ ^= state_ >> 7;
    state_ ^= state_ << 17;
    b = static_cast<std::byte>(state_ & 0xFF);
  }
  return {};
}

}  // namespace tervane_core
