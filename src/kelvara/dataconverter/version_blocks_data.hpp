#pragma once
// The generated block lists (version_blocks_data.cpp); version_blocks.hpp reads them.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

namespace kelvara::dataconverter::version_blocks::data {

struct ReleaseRow {
  std::int32_t first_data_version;
  std::string_view release;
  std::uint32_t first_member;  // into members()
  std::uint32_t member_count;
};

// The texts, each ended by a line feed but the last, sorted bytewise.
std::string_view text_pool();
std::size_t text_count();
// A block: name text, property count, then per property its key, its value count and its values.
std::span<const std::uint16_t> block_words();
std::span<const std::uint32_t> block_starts();  // into block_words(), one per block
std::span<const std::uint16_t> members();       // block indices of each release, by name
std::span<const ReleaseRow> releases();         // oldest first

}  // namespace kelvara::dataconverter::version_blocks::data
