#include "kelvara/formats/limits.hpp"

#include <limits>

#include "kelvara/universal_schematic.hpp"
#include "tervane_nbt/inflate.hpp"

namespace kelvara::formats::limits {
namespace {

std::uint64_t saturating_add(std::uint64_t a, std::uint64_t b) {
  return a > std::numeric_limits<std::uint64_t>::max() - b ? std::numeric_limits<std::uint64_t>::max() : a + b;
}

std::unexpected<FormatError> fail(std::string_view message) { return std::unexpected(FormatError::from(message)); }

}  // namespace

std::expected<void, FormatError> DecodeLimits::check_input(std::uint64_t byte_count) const {
  if (max_input_bytes == 0 || max_decompressed_bytes == 0 || max_dimension == 0 || max_volume == 0 ||
      max_regions == 0 || max_nbt_depth == 0 || max_nbt_string_bytes == 0 || max_nbt_collection_len == 0 ||
      max_nbt_nodes == 0) {
    return fail("decode limits must be greater than zero");
  }
  if (byte_count > max_input_bytes) {
    return fail("input byte limit exceeded: " + std::to_string(byte_count) + " > " + std::to_string(max_input_bytes));
  }
  return {};
}

std::expected<std::uint64_t, FormatError> DecodeLimits::check_dimensions(std::int64_t x, std::int64_t y,
                                                                         std::int64_t z) const {
  if (x <= 0 || y <= 0 || z <= 0) return fail("dimensions must be positive");
  const auto ux = static_cast<std::uint64_t>(x), uy = static_cast<std::uint64_t>(y), uz = static_cast<std::uint64_t>(z);
  if (ux > max_dimension || uy > max_dimension || uz > max_dimension) return fail("dimension limit exceeded");
  std::uint64_t volume = 0;
  if (__builtin_mul_overflow(ux, uy, &volume) || __builtin_mul_overflow(volume, uz, &volume)) {
    return fail("volume overflow");
  }
  if (volume > max_volume) return fail("volume limit exceeded");
  return volume;
}

std::expected<void, FormatError> DecodeLimits::validate_schematic(
    const universal_schematic::UniversalSchematic& schematic) const {
  if (saturating_add(schematic.other_regions.size(), 1) > max_regions) return fail("region limit exceeded");
  std::uint64_t total_volume = 0;
  std::uint64_t entities = 0;
  std::uint64_t block_entities = 0;
  auto visit = [&](const region::Region& region) -> std::expected<void, FormatError> {
    auto volume = check_dimensions(region.size.x, region.size.y, region.size.z);
    if (!volume) return std::unexpected(volume.error());
    if (__builtin_add_overflow(total_volume, *volume, &total_volume)) return fail("total volume overflow");
    if (total_volume > max_volume) return fail("total volume limit exceeded");
    if (region.palette.size() > max_palette_entries) return fail("palette limit exceeded");
    entities = saturating_add(entities, region.entities.size());
    block_entities = saturating_add(block_entities, region.block_entities.len());
    return {};
  };
  if (auto checked = visit(schematic.default_region); !checked) return checked;
  for (const auto& [name, region] : schematic.other_regions) {
    if (auto checked = visit(region); !checked) return checked;
  }
  if (entities > max_entities) return fail("entity limit exceeded");
  if (block_entities > max_block_entities) return fail("block-entity limit exceeded");
  return {};
}

std::expected<tervane_nbt::Tag, FormatError> parse_gzip_nbt(std::span<const std::uint8_t> bytes,
                                                            const DecodeLimits& limits) {
  if (auto checked = limits.check_input(bytes.size()); !checked) return std::unexpected(checked.error());
  // Output stops one byte past the limit, so a hostile ratio costs at most the limit in memory.
  const std::uint64_t cap =
      std::min<std::uint64_t>(limits.max_decompressed_bytes, std::numeric_limits<std::size_t>::max() - 1);
  auto inflated = tervane_nbt::inflate(bytes, tervane_nbt::Wrapper::Gzip, static_cast<std::size_t>(cap));
  if (!inflated) {
    if (inflated.error().kind == tervane_nbt::InflateError::Kind::TooLarge) {
      return fail("decompressed byte limit exceeded");
    }
    return std::unexpected(FormatError::io(inflated.error().detail));
  }
  if (auto checked = limits.check_input(inflated->size()); !checked) return std::unexpected(checked.error());
  nbt::io::Cursor cursor(*inflated);
  nbt::io::ReadBudget budget = limits.budget();
  auto root = nbt::io::read_nbt_with_limits(cursor, false, budget);
  if (!root) return std::unexpected(FormatError::io(std::move(root.error().message)));
  return tervane_nbt::Tag(root->as_map()->to_tag_compound());
}

}  // namespace kelvara::formats::limits
