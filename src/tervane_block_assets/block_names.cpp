/*
 * Reads, writes and queries display names kept per language. A names file is decompressed, its
 * header is checked and the JSON behind it fills the languages map; to_bytes() runs the same steps
 * backwards. Game language files take another way in: names_in_lang_file() filters their keys and
 * add() merges the result. Lookups build keys such as "block.minecraft.stone" and return views
 * into the stored map, so a view lasts only as long as its entry.
 */
#include "tervane_block_assets/block_names.hpp"

#include <fmt/format.h>

#include "tervane_block_assets/detail/framed_file.hpp"
#include "tervane_block_assets/detail/zstd.hpp"
#include "tervane_json/json.hpp"
#include "tervane_text/characters.hpp"

namespace tervane_block_assets {

namespace {

constexpr std::string_view names_magic = "TERVNAME";

struct NamesDocument {
  std::map<std::string, std::map<std::string, std::string>> languages;
};

// The field is required on reading: a document of "{}" is refused as missing `languages`.
tervane_json::Record<NamesDocument> json_record(tervane_json::Tag<NamesDocument>) {
  return tervane_json::Record<NamesDocument>("struct BlockNames")
      .field("languages", &NamesDocument::languages, tervane_json::KeepEmpty);
}

}  // namespace

// The size cap holds for the decompressed content, so a small file that expands beyond it is
// refused too.
std::expected<BlockNames, ContainerError> BlockNames::read(std::span<const std::uint8_t> bytes) {
  auto content = detail::decompress_file(bytes, max_names_bytes, "larger than any name file");
  if (!content) return std::unexpected(content.error());
  return from_decompressed(*content);
}

std::expected<BlockNames, ContainerError> BlockNames::from_decompressed(std::span<const std::uint8_t> bytes) {
  // The header is 12 bytes: 8 of magic and 4 of version. The JSON starts right behind it, so this
  // number and the subspan offset below must agree.
  if (auto header = detail::check_header(bytes, names_magic, 12); !header) return std::unexpected(header.error());
  auto document = tervane_json::read<NamesDocument>(detail::as_text(bytes.subspan(12)));
  if (!document) return std::unexpected(ContainerError::damaged("names: " + document.error().message()));
  return BlockNames{std::move(document->languages)};
}

std::expected<std::vector<std::uint8_t>, ContainerError> BlockNames::to_bytes() const {
  auto document = tervane_json::write_compact(NamesDocument{languages});
  if (!document) return std::unexpected(ContainerError::damaged("names: " + document.error().message()));
  std::vector<std::uint8_t> raw(names_magic.begin(), names_magic.end());
  // The format version, little-endian, directly after the magic; from_decompressed() expects this
  // order.
  detail::put_u32_le(raw, 1);
  raw.insert(raw.end(), document->begin(), document->end());
  auto compressed = detail::compress(raw, 3);
  if (!compressed) return std::unexpected(ContainerError::damaged("names: " + compressed.error()));
  return std::move(*compressed);
}

// Creates the language even when names is empty, which is why is_empty() looks inside each table.
// Texts already stored are left alone, so add the preferred source first.
void BlockNames::add(const std::string& language, const std::map<std::string, std::string>& names) {
  auto& table = languages[language];
  for (const auto& [key, text] : names) table.try_emplace(key, text);
}

// An item name serves when there is no block name: wheat_seeds is found as
// "item.minecraft.wheat_seeds".
std::optional<std::string_view> BlockNames::block(std::string_view id, std::string_view language) const {
  return first(id, {"block", "item"}, language);
}

std::optional<std::string_view> BlockNames::entity(std::string_view id, std::string_view language) const {
  return first(id, {"entity", "item"}, language);
}

std::optional<std::string_view> BlockNames::first(std::string_view id, std::initializer_list<std::string_view> kinds,
                                                  std::string_view language) const {
  // The state is cut before trimming, so blanks in front of "[" go as well.
  id = tervane_text::trim(id.substr(0, id.find('[')));
  std::size_t colon = id.find(':');
  std::string_view namespace_ = colon == std::string_view::npos ? "minecraft" : id.substr(0, colon);
  std::string_view path = colon == std::string_view::npos ? id : id.substr(colon + 1);
  auto look = [&](std::string_view code) -> std::optional<std::string_view> {
    auto found = languages.find(std::string(code));
    if (found == languages.end()) return std::nullopt;
    for (std::string_view kind : kinds) {
      auto text = found->second.find(fmt::format("{}.{}.{}", kind, namespace_, path));
      if (text != found->second.end()) return text->second;
    }
    return std::nullopt;
  };
  // Every kind is tried in the requested language before English is consulted, so an item text in
  // zh_cn beats a block text in en_us. An unknown language and a known one without the key fall
  // back alike.
  if (auto text = look(language)) return text;
  return look("en_us");
}

bool BlockNames::is_empty() const {
  for (const auto& [code, names] : languages) {
    if (!names.empty()) return false;
  }
  return true;
}

// For "block.minecraft.stone" the dots are at 5 and 15, and both parts after the kind are
// non-empty. "block..stone" has them at 5 and 6 and fails second > first + 1.
bool is_name_key(std::string_view key) {
  std::size_t first = key.find('.');
  if (first == std::string_view::npos) return false;
  std::size_t second = key.find('.', first + 1);
  if (second == std::string_view::npos || key.find('.', second + 1) != std::string_view::npos) return false;
  std::string_view kind = key.substr(0, first);
  return (kind == "block" || kind == "item" || kind == "entity") && second > first + 1 && second + 1 < key.size();
}

std::expected<std::map<std::string, std::string>, ContainerError> names_in_lang_file(
    std::span<const std::uint8_t> bytes) {
  // Values are read untyped so that one that is not a string is skipped below instead of failing
  // the whole file; a document that is not an object is still an error.
  auto document = tervane_json::read<std::map<std::string, tervane_json::Value>>(detail::as_text(bytes));
  if (!document) return std::unexpected(ContainerError::damaged("language file: " + document.error().message()));
  std::map<std::string, std::string> names;
  for (auto& [key, value] : *document) {
    if (is_name_key(key) && value.ref().is_string()) names.emplace(key, std::string(*value.ref().as_string()));
  }
  return names;
}

}  // namespace tervane_block_assets
