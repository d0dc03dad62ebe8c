#pragma once
// The block names, properties and values each game release knows, from the committed block lists
// (1.12: its legacy block states). A conversion without a block catalogue checks its result
// against the list in force at the target data version.
//
//   const auto& list = version_blocks::for_data_version(2586);  // 1.16.5
//   list.has_block("minecraft:copper_ore");                     // false
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

namespace kelvara::dataconverter::version_blocks {

class BlockList {
 public:
  explicit BlockList(std::size_t release) : release_(release) {}
  std::string_view release() const;
  bool has_block(std::string_view name) const;
  // The values the block allows for `key`; nothing when the block or the key is unknown.
  std::optional<std::span<const std::uint16_t>> property(std::string_view name, std::string_view key) const;
  bool allows(std::span<const std::uint16_t> values, std::string_view value) const;

  struct Property {
    std::string_view key;
    std::vector<std::string_view> values;  // in the list's order
  };
  // Every block of the release, by name, and a block's properties (none for an unknown block).
  std::vector<std::string_view> block_names() const;
  std::vector<Property> properties(std::string_view name) const;

 private:
  std::size_t release_;
};

// The list of the newest release whose data version is at most `data_version`; before 1451 the
// 1.12 list.
const BlockList& for_data_version(std::int32_t data_version);

}  // namespace kelvara::dataconverter::version_blocks
