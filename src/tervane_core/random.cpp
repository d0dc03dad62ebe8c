#include "tervane_core/random.hpp"

#include <openssl/rand.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace tervane_core {
namespace {

class SystemRandom final : public RandomSource {
 public:
  void fill(std::span<std::byte> out) override {
    if (out.empty()) return;
    if (RAND_bytes(reinterpret_cast<unsigned char*>(out.data()), static_cast<int>(out.size())) !=
        1) {
      // Without a working random source no temporary name or nonce can be trusted.
      std::fputs("the system random source failed\n", stderr);
      std::abort();
    }
  }
};

}  // namespace

std::uint64_t RandomSource::next_u64() {
  std::uint64_t value = 0;
  std::byte bytes[sizeof value];
  fill(bytes);
  std::memcpy(&value, bytes, sizeof value);
  return value;
}

std::string RandomSource::hex(std::size_t bytes) {
  static constexpr char digits[] = "0123456789abcdef";
  std::string buffer(bytes, '\0');
  fill(std::as_writable_bytes(std::span(buffer.data(), buffer.size())));
  std::string out;
  out.reserve(bytes * 2);
  for (const char c : buffer) {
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

void SeededRandom::fill(std::span<std::byte> out) {
  for (auto& b : out) {
    state_ ^= state_ << 13;
    state_ ^= state_ >> 7;
    state_ ^= state_ << 17;
    b = static_cast<std::byte>(state_ & 0xFF);
  }
}

}  // namespace tervane_core
