// Data version 101 (1.9): sign lines become JSON text components, and every villager may pick up
// loot.
#include <string>
#include <string_view>

#include "kelvara/dataconverter/helpers.hpp"
#include "kelvara/dataconverter/loss.hpp"
#include "kelvara/dataconverter/versions/modules.hpp"
#include "tervane_json/json.hpp"
#include "tervane_json/value.hpp"

namespace kelvara::dataconverter::versions::v101 {

namespace {

using types::EncodedVersion;
using types::NbtMap;

// Sign text and the villager loot flag are edited in place, each update paired with a revert that
// undoes it where the old form can hold the result. The sign pair runs one helper per direction
// over four fixed keys, and a line that is absent stays absent. A line that does not parse as JSON
// passes through the revert unchanged.
constexpr std::int32_t kVersion = 101;
constexpr std::string_view kLines[] = {"Text1", "Text2", "Text3", "Text4"};

void update_line(NbtMap& sign, std::string_view key) {
  if (auto line = sign.get_string(key)) sign.set_string(key, helpers::convert_from_lenient(*line));
}

// Only a plain text component goes back to plain text; anything richer stays JSON.
void revert_line(NbtMap& sign, std::string_view key) {
  auto line = sign.get_string(key);
  if (!line) return;
  auto parsed = tervane_json::parse(*line);
  if (!parsed) return;
  auto root = parsed->ref();
  // {"text":"Hi"} passes and becomes Hi, while {"text":"Hi","bold":true} has two keys and is left
  // as JSON.
  if (!root.is_object() || root.size() != 1 || root.key_at(0) != "text") return;
  auto text = root.at(0).as_string();
  if (!text) return;
  std::string plain(*text);
  if (plain.empty())
    loss::report_loss(kVersion, loss::LossKind::FingerprintCollapse, true,
                      std::string_view(R"(sign line: empty/"null" legacy strings both became {"text":""}; restoring "")"));
  sign.set_string(key, std::move(plain));
}

}  // namespace

void update_sign(NbtMap& sign, EncodedVersion, EncodedVersion) {
  for (std::string_view key : kLines) update_line(sign, key);
}

void revert_sign(NbtMap& sign, EncodedVersion, EncodedVersion) {
  for (std::string_view key : kLines) revert_line(sign, key);
}

void update_villager(NbtMap& villager, EncodedVersion, EncodedVersion) { villager.set_bool("CanPickUpLoot", true); }

void revert_villager(NbtMap& villager, EncodedVersion, EncodedVersion) {
  // An explicit false stays, since update_villager writes nothing but true.
  if (villager.get_bool("CanPickUpLoot") == true) villager.remove("CanPickUpLoot");
}

}  // namespace kelvara::dataconverter::versions::v101
