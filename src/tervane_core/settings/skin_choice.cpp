#include "tervane_core/settings/skin_choice.hpp"

namespace tervane_core::settings {

using tervane_json::Default;
using tervane_json::ObjectOnly;
using tervane_json::Record;
using tervane_json::Tag;

tervane_json::Enumeration<SkinModel> json_enum(Tag<SkinModel>) {
  return {"enum SkinModel", {{SkinModel::Wide, "wide"}, {SkinModel::Slim, "slim"}}};
}

Record<LocalSkin> json_record(Tag<LocalSkin>) {
  return Record<LocalSkin>("struct LocalSkin", ObjectOnly)
      .field("model", &LocalSkin::model, Default)
      .field("skin", &LocalSkin::skin)
      .field("cape", &LocalSkin::cape);
}

Record<LittleSkin> json_record(Tag<LittleSkin>) { return Record<LittleSkin>("struct LittleSkin", ObjectOnly); }

Record<CslSkin> json_record(Tag<CslSkin>) {
  return Record<CslSkin>("struct CslSkin", ObjectOnly).field("api", &CslSkin::api);
}

tervane_json::Variant<SkinChoice> json_variant(Tag<SkinChoice>) {
  return tervane_json::Variant<SkinChoice>::tagged("type", "internally tagged enum SkinChoice",
                                                   {"local", "little_skin", "csl"});
}

}  // namespace tervane_core::settings
