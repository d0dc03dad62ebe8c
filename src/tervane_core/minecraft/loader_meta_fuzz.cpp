// Fuzz target of the Fabric and Quilt loader servers' answers: the version list of a game version,
// and a loader's launch profile (also the release document inside a Forge installer), which is
// turned into a document that inherits from the game version. The first byte chooses (even: the
// list, odd: the profile); a profile's input starts with its id and game version on a line each.
// A list offers, in the document's order, exactly the entries that name a loader version, stable
// as the entry says or else as its text says; a profile keeps every member it had, with the id
// and the game version it inherits from set, and normalising it again changes nothing. Errors
// have a message.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tervane_core/minecraft/loader.hpp"
#include "tervane_json/json.hpp"
#include "tervane_text/utf8.hpp"

namespace fuzz_targets {
namespace loader_meta_checks {

using tervane_core::minecraft::LoaderError;
using tervane_core::minecraft::LoaderVersion;
using tervane_json::ValueRef;

void check_error(const LoaderError& error) {
  constexpr std::string_view lead = "unexpected loader answer: ";
  const std::string message = error.message();
  if (error.kind() != LoaderError::Kind::Unexpected || !message.starts_with(lead) || message.size() == lead.size())
    std::abort();
}

// A record's member by name, or by position when the record came as an array.
std::optional<ValueRef> member(ValueRef record, std::string_view key, std::size_t index) {
  if (record.is_object()) return record.find(key);
  if (record.is_array() && index < record.size()) return record.at(index);
  return std::nullopt;
}

void versions(std::string_view text) {
  const auto decoded = tervane_core::minecraft::loader::decode_versions(text);
  if (!decoded) return check_error(decoded.error());
  const auto tree = tervane_json::parse(text);
  if (!tree || !tree->ref().is_array()) std::abort();
  std::vector<LoaderVersion> expected;
  for (std::size_t i = 0; i < tree->size(); ++i) {
    const auto loader = member(tree->ref().at(i), "loader", 0);
    if (!loader || loader->is_null()) continue;
    const auto version = member(*loader, "version", 0);
    if (!version || version->is_null()) continue;
    const auto name = version->as_string();
    if (!name) std::abort();
    if (name->empty()) continue;
    bool stable = name->find_first_of("-+") == std::string_view::npos || name->find("+build") != std::string_view::npos;
    if (const auto marked = member(*loader, "stable", 1); marked && !marked->is_null()) {
      const auto flag = marked->as_bool();
      if (!flag) std::abort();
      stable = *flag;
    }
    expected.push_back({std::string(*name), stable});
  }
  if (*decoded != expected) std::abort();
  for (const LoaderVersion& version : *decoded)
    if (!tervane_text::is_valid_utf8(version.version)) std::abort();
  if (const auto pick = tervane_core::minecraft::loader::recommended(*decoded)) {
    if (std::ranges::find(*decoded, *pick) == decoded->end()) std::abort();
  } else if (!decoded->empty()) {
    std::abort();
  }
}

void profile(std::string_view input) {
  const auto take_line = [&input] {
    const auto end = input.find('\n');
    std::string line = tervane_text::lossy_utf8(input.substr(0, end));
    input = end == std::string_view::npos ? std::string_view{} : input.substr(end + 1);
    return line;
  };
  const std::string id = take_line();
  const std::string game = take_line();
  const auto normalized = tervane_core::minecraft::loader::normalize_profile(input, id, game);
  const auto original = tervane_json::parse(input);
  if (!normalized) {
    if (original && original->ref().is_object()) std::abort();
    return check_error(normalized.error());
  }
  if (!original || !original->ref().is_object() || !tervane_text::is_valid_utf8(*normalized)) std::abort();
  const auto tree = tervane_json::parse(*normalized);
  if (!tree || !tree->ref().is_object()) std::abort();
  const ValueRef before = original->ref();
  const ValueRef after = tree->ref();
  if (after.find("id") != std::optional<ValueRef>(tervane_json::Value(id).ref()) ||
      after.find("inheritsFrom") != std::optional<ValueRef>(tervane_json::Value(game).ref()))
    std::abort();
  // The members in their order, then "id" and "inheritsFrom" where they were missing.
  std::vector<std::string_view> keys;
  for (std::size_t i = 0; i < before.size(); ++i) keys.push_back(before.key_at(i));
  for (std::string_view added : {"id", "inheritsFrom"})
    if (!before.find(added)) keys.push_back(added);
  if (after.size() != keys.size()) std::abort();
  for (std::size_t i = 0; i < keys.size(); ++i) {
    if (after.key_at(i) != keys[i]) std::abort();
    if (keys[i] != "id" && keys[i] != "inheritsFrom" && !(after.at(i) == *before.find(keys[i]))) std::abort();
  }
  if (tervane_core::minecraft::loader::normalize_profile(*normalized, id, game) != *normalized) std::abort();
}

}  // namespace loader_meta_checks

int loader_meta_fuzz(const std::uint8_t* data, std::size_t size) {
  using namespace loader_meta_checks;
  if (size == 0) return 0;
  const std::string_view text(reinterpret_cast<const char*>(data) + 1, size - 1);
  if (data[0] % 2 == 0)
    versions(text);
  else
    profile(text);
  return 0;
}

}  // namespace fuzz_targets
