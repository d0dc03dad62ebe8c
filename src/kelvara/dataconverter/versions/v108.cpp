// Data version 108 (1.9): an entity's UUID is stored as two 64-bit halves instead of text.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "kelvara/dataconverter/registry.hpp"
#include "kelvara/dataconverter/uuid.hpp"
#include "kelvara/dataconverter/versions/modules.hpp"

namespace kelvara::dataconverter::versions::v108 {

namespace {

using registry::Registry;
using types::EncodedVersion;
using types::NbtMap;

constexpr std::int32_t kVersion = 108;

void uuid_to_halves(NbtMap& entity, EncodedVersion, EncodedVersion) {
  auto text = entity.get_string("UUID");
  if (!text) return;
  const std::string stored(*text);
  // Text that does not parse is dropped, not kept in a form the game no longer reads.
  entity.remove("UUID");
  const auto halves = uuid::parse_text(stored);
  if (!halves) return;
  entity.set_i64("UUIDMost", halves->most);
  entity.set_i64("UUIDLeast", halves->least);
}

void halves_to_uuid(NbtMap& entity, EncodedVersion, EncodedVersion) {
  auto most_value = entity.get_i64("UUIDMost");
  auto least_value = entity.get_i64("UUIDLeast");
  if (!most_value || !least_value) return;
  entity.remove("UUIDMost");
  entity.remove("UUIDLeast");
  entity.set_string("UUID", uuid::format_text({*most_value, *least_value}));
}

}  // namespace

void register_version(Registry& r) {
  r.entity.converters.push_back({types::encode(kVersion, 0), uuid_to_halves});
  r.entity.reverse_converters.push_back({types::encode(kVersion, 0), halves_to_uuid});
}

}  // namespace kelvara::dataconverter::versions::v108
