/*
 * Answers which blocks, properties and values a release has, using index tables and one
 * newline-separated text pool. On first use the pool is split into views and one BlockList is made
 * per release. A lookup goes from the release to its member blocks, then to a block's words, whose
 * entries are indexes into the texts. Callers start with for_data_version, and the value span from
 * property can be passed to allows.
 */
#include "kelvara/dataconverter/version_blocks.hpp"

#include <algorithm>
#include <vector>

#include "kelvara/dataconverter/version_blocks_data.hpp"

namespace kelvara::dataconverter::version_blocks {

namespace {

struct Pool {
  std::vector<std::string_view> texts;
  std::vector<BlockList> lists;
};

const Pool& pool() {
  // A function-local static is built once even when several threads arrive together. The texts are
  // views into the data pool, not copies.
  static const Pool built = [] {
    Pool p;
    p.texts.reserve(data::text_count());
    std::string_view rest = data::text_pool();
    // A text's index is its line position, so empty lines must count too. The last piece has no
    // newline after it and is added before the break.
    while (true) {
      const auto end = rest.find('\n');
      p.texts.push_back(rest.substr(0, end));
      if (end == std::string_view::npos) break;
      rest.remove_prefix(end + 1);
    }
    for (std::size_t i = 0; i < data::releases().size(); ++i) p.lists.emplace_back(i);
    return p;
  }();
  return built;
}

std::string_view text(std::uint16_t index) { return pool().texts[index]; }

// The block's words: name, property count, properties.
std::span<const std::uint16_t> block_at(std::uint16_t block) {
  // The span runs on to the end of the whole table, so readers must stop by the counts stored in
  // the words.
  return data::block_words().subspan(data::block_starts()[block]);
}

std::span<const std::uint16_t> members_of(std::size_t release) {
  const auto& row = data::releases()[release];
  return data::members().subspan(row.first_member, row.member_count);
}

// Members are sorted by name, so a binary search finds a block.
std::optional<std::span<const std::uint16_t>> find_block(std::size_t release, std::string_view name) {
  const auto members = members_of(release);
  auto it = std::ranges::lower_bound(members, name, {}, [](std::uint16_t b) { return text(block_at(b)[0]); });
  // lower_bound gives the first name not less than the one sought, so a missing block lands on
  // another entry or the end.
  if (it == members.end() || text(block_at(*it)[0]) != name) return std::nullopt;
  return block_at(*it);
}

}  // namespace

std::string_view BlockList::release() const { return data::releases()[release_].release; }

bool BlockList::has_block(std::string_view name) const { return find_block(release_, name).has_value(); }

std::optional<std::span<const std::uint16_t>> BlockList::property(std::string_view name, std::string_view key) const {
  auto words = find_block(release_, name);
  if (!words) return std::nullopt;
  const std::size_t count = (*words)[1];
  // Properties start after the name and count, each as key, value count, values. With two values
  // in the first, the next key is at 2 + 2 + 2 = 6.
  std::size_t at = 2;
  for (std::size_t i = 0; i < count; ++i) {
    const std::size_t values = (*words)[at + 1];
    if (text((*words)[at]) == key) return words->subspan(at + 2, values);
    at += 2 + values;
  }
  return std::nullopt;
}

// Compares texts, not indexes, and does not look at the release; the span decides which values
// count.
bool BlockList::allows(std::span<const std::uint16_t> values, std::string_view value) const {
  return std::ranges::any_of(values, [&](std::uint16_t v) { return text(v) == value; });
}

std::vector<std::string_view> BlockList::block_names() const {
  std::vector<std::string_view> names;
  for (const std::uint16_t block : members_of(release_)) names.push_back(text(block_at(block)[0]));
  return names;
}

std::vector<BlockList::Property> BlockList::properties(std::string_view name) const {
  std::vector<Property> out;
  auto words = find_block(release_, name);
  if (!words) return out;
  std::size_t at = 2;
  for (std::size_t i = 0; i < (*words)[1]; ++i) {
    Property property{text((*words)[at]), {}};
    const std::size_t count = (*words)[at + 1];
    for (std::size_t v = 0; v < count; ++v) property.values.push_back(text((*words)[at + 2 + v]));
    out.push_back(std::move(property));
    at += 2 + count;
  }
  return out;
}

const BlockList& for_data_version(std::int32_t data_version) {
  const auto rows = data::releases();
  // The last row starting at or below the version wins, which relies on rows in ascending order.
  // With starts of 100, 200 and 300, version 250 picks the second; 50 falls back to the first.
  std::size_t chosen = 0;
  for (std::size_t i = 0; i < rows.size(); ++i)
    if (rows[i].first_data_version <= data_version) chosen = i;
  return pool().lists[chosen];
}

}  // namespace kelvara::dataconverter::version_blocks
