// Data version 108 (1.9): an entity's UUID is stored as two 64-bit halves instead of text.
#include <cstdint>
#include <optional>
#include <string_view>

#include <fmt/format.h>

#include "kelvara/dataconverter/registry.hpp"
#include "kelvara/dataconverter/versions/modules.hpp"

namespace kelvara::dataconverter::versions::v108 {

namespace {

using registry::Registry;
using types::EncodedVersion;
using types::NbtMap;

constexpr std::int32_t kVersion = 108;

std::optional<std::uint64_t> parse_hex(std::string_view text) {
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  if (text.empty()) return std::nullopt;
  std::uint64_t value = 0;
  for (char c : text) {
    std::uint64_t digit = 0;
    if (c >= '0' && c <= '9') digit = static_cast<std::uint64_t>(c - '0');
    else if (c >= 'a' && c <= 'f') digit = static_cast<std::uint64_t>(c - 'a' + 10);
    else if (c >= 'A' && c <= 'F') digit = static_cast<std::uint64_t>(c - 'A' + 10);
    else return std::nullopt;
    if (value > (UINT64_MAX >> 4)) return std::nullopt;
    value = (value << 4) | digit;
  }
  return value;
}

void uuid_to_halves(NbtMap& entity, EncodedVersion, EncodedVersion) {
  auto text = entity.get_string("UUID");
  if (!text) return;
  const std::string uuid(*text);
  // Text that does not parse is dropped, not kept in a form the game no longer reads.
  entity.remove("UUID");
  std::uint64_t parts[5] = {};
  std::size_t count = 0;
  std::string_view rest = uuid;
  while (true) {
    auto hyphen = rest.find('-');
    if (count == 5) return;
    auto value = parse_hex(rest.substr(0, hyphen));
    if (!value) return;
    parts[count++] = *value;
    if (hyphen == std::string_view::npos) break;
    rest.remove_prefix(hyphen + 1);
  }
  if (count != 5) return;
  const std::uint64_t most = ((parts[0] & 0xFFFFFFFFULL) << 32) | ((parts[1] & 0xFFFFULL) << 16) | (parts[2] & 0xFFFFULL);
  const std::uint64_t least = ((parts[3] & 0xFFFFULL) << 48) | (parts[4] & 0xFFFFFFFFFFFFULL);
  entity.set_i64("UUIDMost", static_cast<std::int64_t>(most));
  entity.set_i64("UUIDLeast", static_cast<std::int64_t>(least));
}

void halves_to_uuid(NbtMap& entity, EncodedVersion, EncodedVersion) {
  auto most_value = entity.get_i64("UUIDMost");
  auto least_value = entity.get_i64("UUIDLeast");
  if (!most_value || !least_value) return;
  entity.remove("UUIDMost");
  entity.remove("UUIDLeast");
  const auto most = static_cast<std::uint64_t>(*most_value);
  const auto least = static_cast<std::uint64_t>(*least_value);
  entity.set_string("UUID", fmt::format("{:08x}-{:04x}-{:04x}-{:04x}-{:012x}", most >> 32, (most >> 16) & 0xFFFF,
                                        most & 0xFFFF, least >> 48, least & 0xFFFFFFFFFFFFULL));
}

}  // namespace

void register_version(Registry& r) {
  r.entity.converters.push_back({types::encode(kVersion, 0), uuid_to_halves});
  r.entity.reverse_converters.push_back({types::encode(kVersion, 0), halves_to_uuid});
}

}  // namespace kelvara::dataconverter::versions::v108
