// The operating system's random source (names of temporary files, nonces), behind an
// interface so tests can make the choices repeatable.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

namespace tervane_core {

class RandomSource {
 public:
  virtual ~RandomSource() = default;
  virtual void fill(std::span<std::byte> out) = 0;

  std::uint64_t next_u64();
  // `bytes` random bytes as lower-case hexadecimal digits.
  std::string hex(std::size_t bytes);

  // The operating system's source; thread-safe.
  static RandomSource& system();
};

// Repeatable bytes for tests (a small xorshift generator, not for secrets).
class SeededRandom final : public RandomSource {
 public:
  explicit SeededRandom(std::uint64_t seed) noexcept : state_(seed == 0 ? 0x9E3779B97F4A7C15 : seed) {}
  void fill(std::span<std::byte> out) override;

 private:
  std::uint64_t state_;
};

}  // namespace tervane_core
