/*
 * Turns version names and world data versions into generator numbers, and answers biome rectangle
 * requests through the C calls in `ffi`. The name table fixes the numbering: a data version
 * resolves to a name first, and both version thresholds are looked up by name. A biome request is
 * checked against the scale list, the side limit and the world limit before a buffer is allocated,
 * then filled through `ffi` and copied into a vector. The function-local statics are set on first
 * use and only read afterwards.
 */
#include "tervane_cubiomes/generator.hpp"

#include <array>

#include "tervane_cubiomes/detail/limits.hpp"
#include "tervane_cubiomes/detail/zeroed_buffer.hpp"
#include "tervane_cubiomes/ffi.hpp"

namespace tervane_cubiomes::generator {

namespace {

constexpr std::int32_t kFirstNumber = 3;

// The name of the version numbered i + 3.
constexpr std::array<std::string_view, 38> kNames = {
    "1.0.0",  "1.1",     "1.2.5",   "1.3.2",  "1.4.7",  "1.5.2",  "1.6.4",  "1.7.10", "1.8.9",  "1.9.4",
    "1.10.2", "1.11.2",  "1.12.2",  "1.13.2", "1.14.4", "1.15.2", "1.16.1", "1.16.5", "1.17.1", "1.18.2",
    "1.19.2", "1.19.4",  "1.20.6",  "1.21.1", "1.21.3", "1.21.4", "1.21.5", "1.21.6", "1.21.7", "1.21.8",
    "1.21.9", "1.21.10", "1.21.11", "26.1",   "26.1.1", "26.1.2", "26.2",   "26.3",
};

struct DataVersion {
  std::int32_t data_version;
  std::string_view name;
};

// Each name must match its kNames entry exactly, because the lookup continues through from_name
// and a different spelling would give nullopt.
constexpr DataVersion kDataVersions[] = {
    {2586, "1.16.5"}, {2975, "1.18.2"}, {4189, "1.21.4"}, {4325, "1.21.5"},  {4435, "1.21.6"},
    {4438, "1.21.7"}, {4440, "1.21.8"}, {4554, "1.21.9"}, {4556, "1.21.10"}, {4671, "1.21.11"},
    {4786, "26.1"},   {4788, "26.1.1"}, {4790, "26.1.2"}, {4903, "26.2"},    {5023, "26.3"},
};

constexpr std::int32_t kBiomeScales[] = {1, 4, 16, 64, 256};
constexpr std::int32_t kMaxBiomeSide = 256;

// The products are taken in 64 bits: 256 * 8388608 is already 2^31, past the int32 range. The far
// edge is exclusive, so it may equal the limit.
bool biome_axis_fits(std::int32_t scale, std::int32_t first, std::int32_t cells) {
  return std::int64_t{scale} * first >= -detail::kWorldLimit &&
         std::int64_t{scale} * (std::int64_t{first} + cells) <= detail::kWorldLimit;
}

}  // namespace

std::optional<Version> Version::from_name(std::string_view name) {
  for (std::size_t i = 0; i < kNames.size(); ++i) {
    if (kNames[i] == name) return Version(static_cast<std::int32_t>(i) + kFirstNumber);
  }
  return std::nullopt;
}

std::optional<Version> Version::from_data_version(std::int32_t data_version) {
  for (const DataVersion& known : kDataVersions) {
    // Data version 2975 gives "1.18.2", found at index 19, hence number 22.
    if (known.data_version == data_version) return from_name(known.name);
  }
  return std::nullopt;
}

// The index stays inside the table because a number is only ever made by from_name: 3 gives index
// 0 and 40 gives index 37.
std::string_view Version::name() const { return kNames[static_cast<std::size_t>(number_ - kFirstNumber)]; }

std::span<const std::uint8_t, 768> biome_colors() {
  // The kit's table, taken once: every tile reads it.
  static const std::array<std::uint8_t, 768> table = ffi::colors();
  return table;
}

Version generated_as(Version version) {
  static const std::optional<Version> newest = Version::from_name("1.21.4");
  // Number 40 becomes 28, while 28 and below come back unchanged.
  return newest && version.number() > newest->number() ? *newest : version;
}

bool from_1_18_2(Version version) {
  // Looked up by name, so the threshold moves with the table if versions are ever renumbered.
  static const std::optional<Version> threshold = Version::from_name("1.18.2");
  return threshold && version.number() >= threshold->number();
}

Result<std::vector<std::int32_t>> biomes_until(Version version, std::uint64_t seed, std::int32_t dimension,
                                               const BiomeArea& area, const Cancel& cancel) {
  bool known_scale = false;
  for (const std::int32_t scale : kBiomeScales) known_scale = known_scale || scale == area.scale;
  if (!known_scale || area.width < 1 || area.width > kMaxBiomeSide || area.height < 1 || area.height > kMaxBiomeSide ||
      !biome_axis_fits(area.scale, area.x, area.width) || !biome_axis_fits(area.scale, area.z, area.height)) {
    return std::unexpected(GeneratorError::Invalid);
  }
  // At most 256 * 256 = 65,536 ids, since both sides were checked above.
  detail::ZeroedBuffer<std::int32_t> ids(static_cast<std::size_t>(area.width) * static_cast<std::size_t>(area.height));
  if (!ids.ok()) return std::unexpected(GeneratorError::Failed);
  const int result = ffi::generate(version.number(), seed, dimension, area, ids.span(), cancel);
  if (result != 0) return std::unexpected(ffi::error_of(result, false));
  return std::vector<std::int32_t>(ids.data(), ids.data() + ids.size());
}

}  // namespace tervane_cubiomes::generator
