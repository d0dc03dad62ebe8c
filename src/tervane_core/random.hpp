// The operating system's random source (names of temporary files, nonces), behind an
// interface so tests can make the choices repeatable.
#pragma once

#include <cstddef>
#include <cstdint>
#include <expected>
#include <span>
#include <string>
#include <system_error>

namespace tervane_core {

// The source could not give random bytes; `message` is the source's own text.
struct RandomError {
  std::string message;
  std::error_code code;
};

template <class T>
using RandomResult = std::expected<T, RandomError>;

class RandomSource {
 public:
  virtual ~RandomSource() = default;
  // Fills all of `out`, or fails and leaves it unspecified.
  [[nodiscard]] virtual RandomResult<void> fill(std::span<std::byte> out) = 0;

  [[nodiscard]] RandomResult<std::uint64_t> next_u64();
  // `bytes` random bytes as lower-case hexadecimal digits.
  [[nodiscard]] RandomResult<std::string> hex(std::size_t bytes);

  // The operating system's source; thread-safe. A failing source is reported by each draw, so
  // the caller can refuse one operation instead of the program ending.
  static RandomSource& system();
};

// Repeatable bytes for tests (a small xorshift generator, not for secrets).
class SeededRandom final : public RandomSource {
 public:
  explicit SeededRandom(std::uint64_t seed) noexcept : state_(seed == 0 ? 0x9E3779B97F4A7C15 : seed) {}
  RandomResult<void> fill(std::span<std::byte> out) override;

 private:
  std::uint64_t state_;
};

}  // namespace tervane_core
