// An account's skin choice, stored with the account in `settings.json` under "skin": pictures
// from local files, the LittleSkin site, or a CustomSkinLoader skin site. The settings store
// only stores, copies and compares it; the appearance services load it.
//
// JSON: an object tagged by "type" ("local", "little_skin" or "csl"); the tag may stand
// anywhere when read and is written first.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <variant>

#include "tervane_json/codec.hpp"
#include "tervane_json/record.hpp"
#include "tervane_json/variant.hpp"

namespace tervane_core::settings {

// The arm model of a skin.
enum class SkinModel : std::uint8_t { Wide, Slim };

struct LocalSkin {
  SkinModel model = SkinModel::Wide;
  std::optional<std::filesystem::path> skin;
  std::optional<std::filesystem::path> cape;
  bool operator==(const LocalSkin&) const = default;
};

struct LittleSkin {
  bool operator==(const LittleSkin&) const = default;
};

// A CustomSkinLoader skin site; the address as the user typed it.
struct CslSkin {
  std::string api;
  bool operator==(const CslSkin&) const = default;
};

using SkinChoice = std::variant<LocalSkin, LittleSkin, CslSkin>;

tervane_json::Enumeration<SkinModel> json_enum(tervane_json::Tag<SkinModel>);
tervane_json::Record<LocalSkin> json_record(tervane_json::Tag<LocalSkin>);
tervane_json::Record<LittleSkin> json_record(tervane_json::Tag<LittleSkin>);
tervane_json::Record<CslSkin> json_record(tervane_json::Tag<CslSkin>);
tervane_json::Variant<SkinChoice> json_variant(tervane_json::Tag<SkinChoice>);

}  // namespace tervane_core::settings
