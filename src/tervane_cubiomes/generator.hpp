#pragma once
// The seed generator's typed front: the game versions it knows, the words every prediction
// shares (rectangles, positions, the error, the cancel callback), biome rectangles and the
// biome colours. The other predictions live beside it in `finders`, `decorations`, `veins`,
// `ravines` and `loot`; `ffi` holds the calls into the C entries.
//
//   const auto version = generator::Version::from_name("1.21.4");
//   const auto hits = decorations::decorations(*version, seed, 0, {decorations::Decoration::kFossil},
//                                              {-512, -512, 512, 512}, [&] { return stop.load(); });
//
// Every operation checks its arguments against fixed limits before any work, holds no state
// and may run on any thread. Nothing throws.

#include <cstdint>
#include <expected>
#include <functional>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

namespace tervane_cubiomes::generator {

// One game version known to the generator, by its generator number (3 "1.0.0" to 40 "26.3").
class Version {
 public:
  // The version whose name is exactly the text; no prefixes, no ranges.
  static std::optional<Version> from_name(std::string_view name);
  // The version of a world's data version; only the data versions of the releases listed.
  static std::optional<Version> from_data_version(std::int32_t data_version);

  std::int32_t number() const { return number_; }
  std::string_view name() const;

  friend bool operator==(Version, Version) = default;

 private:
  explicit Version(std::int32_t number) : number_(number) {}
  std::int32_t number_;
};

// True from 1.18.2 on, where ore veins and ravines are predicted.
bool from_1_18_2(Version version);

// The version whose biome and structure generation predicts this one: itself, or 1.21.4 (the
// kit's newest) for the versions after it, whose own changes are not shown.
Version generated_as(Version version);

enum class GeneratorError : std::uint8_t {
  Unsupported = 0,  // the version, dimension or kind has no such feature
  Invalid = 1,      // an argument outside its limits, or more results than the request allows
  Failed = 2,       // the entry layer reported another failure
  Cancelled = 3,    // the cancel callback asked to stop
};

template <class T>
using Result = std::expected<T, GeneratorError>;

// Asked between units of work; true stops the work. It must not throw: a failure cannot travel
// through the C side, and one that tries is taken as a wish to stop.
using Cancel = std::function<bool()>;

inline constexpr std::int32_t kOverworld = 0;
inline constexpr std::int32_t kNether = -1;
inline constexpr std::int32_t kEnd = 1;

// A block rectangle: min inclusive, max exclusive.
struct Bounds {
  std::int32_t min_x = 0;
  std::int32_t min_z = 0;
  std::int32_t max_x = 0;
  std::int32_t max_z = 0;
};

struct Position {
  std::int32_t x = 0;
  std::int32_t z = 0;
  friend bool operator==(const Position&, const Position&) = default;
};

// A biome request: blocks per cell, the first cell in scaled cells, and the size in cells.
struct BiomeArea {
  std::int32_t scale = 1;
  std::int32_t x = 0;
  std::int32_t z = 0;
  std::int32_t width = 0;
  std::int32_t height = 0;
};

// Red, green and blue of biome ids 0 to 255, three bytes per id.
std::span<const std::uint8_t, 768> biome_colors();

// width × height biome ids, row by row, sampled at block height 64. Versions after 1.21.4 are
// generated as 1.21.4 (`generated_as`).
Result<std::vector<std::int32_t>> biomes_until(Version version, std::uint64_t seed, std::int32_t dimension,
                                               const BiomeArea& area, const Cancel& cancel);

}  // namespace tervane_cubiomes::generator
